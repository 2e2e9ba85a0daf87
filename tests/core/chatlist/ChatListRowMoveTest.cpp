// Whole loads read on the read-only pool, so the write queue is never held by them; and one changed
// chat moved in place gives exactly the list a whole load gives, or nothing (the caller loads).
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <future>
#include <thread>

#include "ChatListTestSupport.h"
#include "TestSupport.h"
#include "core/chatlist/ChatListLoader.h"
#include "core/chatlist/ChatListRowMove.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"

using namespace chatlist;
using chatlisttest::GroupRow;
using chatlisttest::groupRow;
using chatlisttest::longDraft;
using chatlisttest::MessageRow;
using chatlisttest::RoomRow;
using chatlisttest::unreadMessage;

namespace {

class ChatListRowMoveTest : public chatlisttest::ChatListTest {
 public:
  using ChatListTest::addMessage;
  using ChatListTest::exec;

 protected:
  void SetUp() override {
    ChatListTest::SetUp();
    // Two favourite rooms and a favourite group on top.
    favA = chat(QStringLiteral("fava"), 1700000100, true);
    favB = chat(QStringLiteral("favb"), 1700000050, true);
    addGroup(701, groupRow(QStringLiteral("favgroup"), 1, 0, true));
    groupMessage(701, 1700000070);
    // Rooms and groups below, each with its messages.
    amy = chat(QStringLiteral("amy"), 1700000400);
    ben = chat(QStringLiteral("ben"), 1700000300);
    cid = chat(QStringLiteral("cid"), 1700000200);
    addGroup(702, groupRow(QStringLiteral("team")));
    groupMessage(702, 1700000250);
    // Exists only because of its draft.
    RoomRow draftOnly;
    draftOnly.show = 0;
    draftOnly.inputText = longDraft();
    draftOnly.draftServerTime = 1700000150.0;
    drafted = addPerson(QStringLiteral("dora"), draftOnly);
    // Hidden: its only message is not shown, nor is the room.
    RoomRow hiddenRoom;
    hiddenRoom.show = 0;
    hidden = addPerson(QStringLiteral("hugo"), hiddenRoom);
    MessageRow unseen;
    unseen.show = 0;
    unseen.time = 1700000010;
    addMessage(hidden, unseen);
    // Invited, not joined.
    addGroup(703, groupRow(QStringLiteral("invite"), 0));
    groupMessage(703, 1700000020);
  }

  // A room with one read message at the time, its stored last update the same.
 public:
  qint64 chat(const QString& name, double time, bool favorite = false) {
    const qint64 room = addPerson(name, {}, favorite);
    newMessage(room, time, false);
    return room;
  }
  void newMessage(qint64 room, double time, bool unread = true) {
    MessageRow m = unread ? unreadMessage() : MessageRow();
    m.time = time;
    const qint64 id = addMessage(room, m);
    exec(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ?, last_update_time = ? WHERE id = ?"), {id, time, room});
  }
  void groupMessage(qint64 group, double time) {
    MessageRow m = unreadMessage();
    m.time = time;
    const qint64 id = addGroupMessage(group, m);
    exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ?, last_update_time = ? WHERE id = ?"), {id, time, group});
  }

  // What a row shows and orders by, beyond its place.
 protected:
  static QString facts(const ChatListRow& row) {
    const auto time = [](const std::optional<double>& t) {
      return t ? QString::number(*t, 'f', 3) : QStringLiteral("-");
    };
    if (const auto room = rowRoom(row)) {
      return QStringLiteral("r%1 badge %2 last %3 draft %4 fav %5 msg %6 expired %7 input %8 key %9")
          .arg(room->chatRoomId().value_or(0))
          .arg(room->badge)
          .arg(time(room->lastUpdateTime), time(room->draftServerTime))
          .arg(room->favorite())
          .arg(room->lastMessage ? room->lastMessage->chatId().value_or(0) : -1)
          .arg(room->haveExpiredMessages)
          .arg(room->inputText, room->searchKey);
    }
    if (const auto group = rowGroup(row)) {
      return QStringLiteral("g%1 badge %2 last %3 draft %4 fav %5 msg %6 expired %7 input %8 key %9")
          .arg(group->groupId.value_or(0))
          .arg(group->badge)
          .arg(time(group->lastUpdateTime), time(group->draftServerTime))
          .arg(group->favorite)
          .arg(group->lastMessage ? group->lastMessage->chatId().value_or(0) : -1)
          .arg(group->haveExpiredMessages)
          .arg(group->inputText, group->searchKey());
    }
    return QStringLiteral("-");
  }
  static QStringList allFacts(const QList<ChatListRow>& rows) {
    QStringList out;
    for (const ChatListRow& row : rows) out << facts(row);
    return out;
  }

 public:
  qint64 favA = 0, favB = 0, amy = 0, ben = 0, cid = 0, drafted = 0, hidden = 0;
};

// --- Whole loads never take the write queue ---

TEST_F(ChatListRowMoveTest, WholeLoadsRunWhileTheWriteQueueIsHeld) {
  addTag(1, QStringLiteral("close"));
  addTagMember(1, QStringLiteral("amy"), 0, 1);
  addTagMember(1, QString(), 702, 2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> holding{false};
  // A long write (a send, a received page) holds the write queue.
  std::thread writer([&] {
    DataBaseManager::instance().getDBQueueWithAccountName(accountName)->inDatabase([&](database::Connection&) {
      holding = true;
      released.wait();
    });
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return holding.load(); }));
  const ChatListFilterSnapshot all = snapshot();
  const ChatListFilterSnapshot friends = snapshot(1);
  const ChatListFilterSnapshot groups = snapshot(2);
  const ChatListFilterSnapshot tag = snapshot(4);
  ASSERT_EQ(tag.tags.size(), 5);
  auto loads = std::async(std::launch::async, [&] {
    return QList<QStringList>{describe(getChatRoomData(all)), describe(getFirstRowsOfAll(all, 3)),
                              describe(getChatRoomData(friends)), describe(getChatRoomData(groups)),
                              describe(getChatRoomData(tag))};
  });
  const bool finishedWhileHeld =
      testsupport::spinUntil([&] { return loads.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  release.set_value();
  writer.join();
  ASSERT_TRUE(finishedWhileHeld) << "a whole load waited for the write queue";
  const QList<QStringList> lists = loads.get();
  // The same lists as read with nothing held.
  EXPECT_EQ(lists, (QList<QStringList>{describe(getChatRoomData(all)), describe(getFirstRowsOfAll(all, 3)),
                                       describe(getChatRoomData(friends)), describe(getChatRoomData(groups)),
                                       describe(getChatRoomData(tag))}));
  EXPECT_EQ(lists.at(4), (QStringList{r(amy), g(702)}));
  EXPECT_EQ(lists.at(0), (QStringList{r(favA), g(701), r(favB), r(drafted), r(amy), r(ben), g(702), r(cid), g(703)}));
}

TEST_F(ChatListRowMoveTest, AFavouriteWithoutItsRoomIsStillGivenOneByTheWholeLoad) {
  const qint64 contact = addContact(QStringLiteral("newfav"), true);
  const QStringList rows = describe(getChatRoomData(snapshot()));
  const QVariant created =
      value(QStringLiteral("SELECT id FROM ChatRoom WHERE contact_id = ? AND type = 0"), {contact});
  ASSERT_TRUE(created.isValid()) << "the favourite contact's room was not created";
  EXPECT_TRUE(rows.contains(r(created.toLongLong())));
  // Once made, the next load reads it on the pool like the others.
  EXPECT_EQ(describe(getChatRoomData(snapshot())), rows);
}

// --- A changed chat moved in place ---

struct MoveCase {
  const char* name;
  RowKind kind;
  std::function<qint64(ChatListRowMoveTest&)> change;  // changes the chat, answers its id
  bool moves;                                          // false: only a whole load can place it
};

// One after another on the same account: each case starts from the list the one before left.
TEST_F(ChatListRowMoveTest, AMovedRowGivesTheWholeLoadsListOrNothing) {
  using T = ChatListRowMoveTest;
  const QList<MoveCase> cases = {
      {"a room below the favourites gets a text", RowKind::Room,
       [](T& t) {
         t.newMessage(t.cid, 1700000900);
         return t.cid;
       },
       true},
      {"an older text: the room moves to the end", RowKind::Room,
       [](T& t) {
         t.newMessage(t.cid, 1700000001);
         return t.cid;
       },
       true},
      {"a text at the same time as another room's", RowKind::Room,
       [](T& t) {
         t.newMessage(t.cid, 1700000300);  // ben's time: the order then follows the source lists
         return t.cid;
       },
       false},
      {"a favourite room gets a text", RowKind::Room,
       [](T& t) {
         t.newMessage(t.favB, 1700000950);
         return t.favB;
       },
       true},
      {"a group gets a text", RowKind::Group,
       [](T& t) {
         t.groupMessage(702, 1700000990);
         return qint64(702);
       },
       true},
      {"a favourite group gets a text", RowKind::Group,
       [](T& t) {
         t.groupMessage(701, 1700000999);
         return qint64(701);
       },
       true},
      {"a room listed for its draft alone", RowKind::Room,
       [](T& t) {
         t.exec(QStringLiteral("UPDATE ChatRoom SET draft_server_time = ? WHERE id = ?"), {1700000999.0, t.drafted});
         return t.drafted;
       },
       false},
      {"a hidden room gets a hidden text", RowKind::Room,
       [](T& t) {
         MessageRow m;
         m.show = 0;
         m.time = 1700000999;
         t.addMessage(t.hidden, m);
         return t.hidden;
       },
       false},
      {"a group not joined gets a text", RowKind::Group,
       [](T& t) {
         t.groupMessage(703, 1700000999);
         return qint64(703);
       },
       false},
      {"a room gets a draft", RowKind::Room,
       [](T& t) {
         t.exec(QStringLiteral("UPDATE ChatRoom SET input_text = ?, draft_server_time = ? WHERE id = ?"),
                {longDraft(), 1700000990.0, t.cid});
         return t.cid;
       },
       true},
      {"a room leaves the favourites", RowKind::Room,
       [](T& t) {
         t.exec(QStringLiteral("UPDATE Contact SET favorite = 0 WHERE id = (SELECT contact_id FROM ChatRoom WHERE "
                               "id = ?)"),
                {t.favB});
         return t.favB;
       },
       true},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatListFilterSnapshot all = snapshot();
    const QList<ChatListRow> shown = getChatRoomData(all);
    const qint64 id = c.change(*this);
    const std::optional<ChatListRow> fresh = readChangedRowOfAll(all, c.kind, id);
    const std::optional<QList<ChatListRow>> moved =
        fresh ? moveChangedRow(shown, *fresh, all.options.disableDraftSync) : std::nullopt;
    const QList<ChatListRow> whole = getChatRoomData(all);
    EXPECT_EQ(moved.has_value(), c.moves);
    if (moved) {
      EXPECT_EQ(allFacts(*moved), allFacts(whole));
    }
  }
}

// Two changes of one chat while its read waits on the loader's queue are served by that one read,
// which sees both.
TEST_F(ChatListRowMoveTest, ChangesOfAChatWhoseReadIsQueuedShareThatRead) {
  ChatListLoader loader;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  loader.queue()->async([released] { released.wait(); });
  int answers = 0;
  std::optional<ChatListRow> row;
  const auto handler = [&](const std::optional<ChatListRow>& fresh) {
    ++answers;
    row = fresh;
  };
  newMessage(cid, 1700000900);
  EXPECT_TRUE(loader.requestChangedRow(snapshot(), RowKind::Room, cid, handler));
  exec(QStringLiteral("UPDATE ChatRoom SET input_text = ?, draft_server_time = ? WHERE id = ?"),
       {longDraft(), 1700000990.0, cid});
  EXPECT_FALSE(loader.requestChangedRow(snapshot(), RowKind::Room, cid, handler)) << "served by the queued read";
  int others = 0;
  EXPECT_TRUE(
      loader.requestChangedRow(snapshot(), RowKind::Room, amy, [&](const std::optional<ChatListRow>&) { ++others; }));
  release.set_value();
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers == 1 && others == 1; }));
  ASSERT_TRUE(row && rowRoom(*row));
  EXPECT_EQ(rowRoom(*row)->draftServerTime, std::optional<double>(1700000990.0)) << "the read saw both changes";
  // Once its read has started, a new change asks for a read of its own.
  EXPECT_TRUE(loader.requestChangedRow(snapshot(), RowKind::Room, cid, handler));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers == 2; }));
}

TEST_F(ChatListRowMoveTest, OnlyAWholeListInDisplayOrderIsMovedIn) {
  const ChatListFilterSnapshot all = snapshot();
  const QList<ChatListRow> shown = getChatRoomData(all);
  newMessage(cid, 1700000900);
  const std::optional<ChatListRow> fresh = readChangedRowOfAll(all, RowKind::Room, cid);
  ASSERT_TRUE(fresh);
  // Shown twice, not shown, or a list out of order around the place: the whole load decides.
  EXPECT_FALSE(moveChangedRow(shown + QList<ChatListRow>{shown.at(7)}, *fresh, false));
  QList<ChatListRow> without = shown;
  without.removeAt(7);
  EXPECT_FALSE(moveChangedRow(without, *fresh, false));
  QList<ChatListRow> unsorted = shown;
  unsorted.swapItemsAt(3, 4);  // the draft room and amy, on either side of the place
  EXPECT_FALSE(moveChangedRow(unsorted, *fresh, false));
  // Other filters are never moved in.
  EXPECT_FALSE(readChangedRowOfAll(snapshot(1), RowKind::Room, cid));
}

}  // namespace
