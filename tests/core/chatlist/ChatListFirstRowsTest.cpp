// The top rows the chat list shows first, read from the rooms with the newest stored last update
// only: after any mix of received, deleted, hidden and read messages and favourites turned on and
// off, they are the whole list's first rows with the same unread counts; and the loader hands
// them over before the whole list.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QProcess>
#include <random>

#include "ChatListTestSupport.h"
#include "core/chatlist/ChatListLoader.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "platform/DispatchQueue.h"

using namespace chatlist;
using chatlisttest::groupRow;
using chatlisttest::MessageRow;

namespace {

constexpr int kTop = 12;

// The writer process of the kill test: the account file, its pass phrase and the rooms to write.
constexpr char kWriterFile[] = "DNMR_TEST_WRITER_FILE";
constexpr char kWriterKey[] = "DNMR_TEST_WRITER_KEY";
constexpr char kWriterRooms[] = "DNMR_TEST_WRITER_ROOMS";

class ChatListFirstRowsTest : public chatlisttest::ChatListTest {
 protected:
  // "r12:3" per row: the chat and its unread count.
  static QStringList withBadges(const QList<ChatListRow>& rows) {
    QStringList out = describe(rows);
    for (int i = 0; i < rows.size(); ++i) {
      qint64 badge = -1;
      if (const auto room = rowRoom(rows[i])) badge = room->badge;
      if (const auto group = rowGroup(rows[i])) badge = group->badge;
      out[i] += QStringLiteral(":%1").arg(badge);
    }
    return out;
  }

  // A message arriving in a room or group at `time`, stored and offered as its last message the
  // way the receiver does.
  qint64 receive(bool group, qint64 id, double time, bool unread) {
    MessageRow m = unread ? chatlisttest::unreadMessage() : MessageRow{};
    m.time = time;
    const qint64 row = group ? addGroupMessage(id, m) : addMessage(id, m);
    inDB([&](database::Connection& db) {
      if (group) {
        const GroupChatPtr chat = GroupChat::read(row, db);
        const GroupInfoPtr info = GroupInfo::readByGroupID(id, db);
        ASSERT_TRUE(chat && info);
        info->updateLastMessageID(chat, db);
      } else {
        const ChatPtr chat = Chat::read(row, db);
        const ChatRoomPtr room = ChatRoom::readByID(id, db);
        ASSERT_TRUE(chat && room);
        room->updateLastMessageID(chat, db);
      }
    });
    return row;
  }

  // With drafts ordered (or left out, as some editions do), the top rows are the whole list's.
  void expectTopRowsAgree(const QString& when) {
    for (const bool disableDraftSync : {false, true}) {
      ChatListOptions options;
      options.disableDraftSync = disableDraftSync;
      const ChatListFilterSnapshot s = snapshot(std::nullopt, options);
      const QStringList whole = withBadges(getChatRoomData(s)).mid(0, kTop);
      const QStringList first = withBadges(getFirstRowsOfAll(s, kTop));
      EXPECT_EQ(first, whole) << when.toStdString() << (disableDraftSync ? ", drafts left out" : "");
    }
  }
};

TEST_F(ChatListFirstRowsTest, TopRowsMatchTheWholeListThroughRandomWritesDeletesAndReads) {
  QList<qint64> rooms, contacts;
  for (int i = 0; i < 40; ++i) {
    const qint64 contact = addContact(QStringLiteral("peer%1").arg(i), /*favorite=*/i % 13 == 0);
    contacts << contact;
    chatlisttest::RoomRow room;
    room.show = 0;  // listed only once a message came
    rooms << addRoom(contact, room);
  }
  // More groups than the top rows hold, so that the top rows' limited read of groups is tried.
  QList<qint64> groups{701, 702};
  addGroup(701, groupRow(QStringLiteral("one")));
  addGroup(702, groupRow(QStringLiteral("two"), 1, 0, /*favorite=*/true));
  addGroup(703, groupRow(QStringLiteral("invited"), 0));
  for (qint64 id = 710; id < 710 + 2 * kTop; ++id) {
    addGroup(id, groupRow(QStringLiteral("g%1").arg(id)));
    groups << id;
  }

  for (const unsigned seed : {1u, 7u, 42u}) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    QList<std::pair<bool, qint64>> messages;  // (group, row id) still stored
    double clock = 1700000000.0 + seed * 100000.0;
    for (int step = 1; step <= 90; ++step) {
      const int what = pick(10);
      if (what < 5 || messages.isEmpty()) {
        // Times step forward unevenly, and now and then a late message from the past arrives.
        clock += 1.0 + pick(50) / 10.0;
        const double time = pick(8) == 0 ? clock - 200.0 - pick(1000) : clock;
        const bool group = pick(2) == 0;
        const qint64 id = group ? groups[pick(groups.size())] : rooms[pick(rooms.size())];
        messages.append({group, receive(group, id, time, pick(3) == 0)});
      } else if (what == 5) {
        const auto [group, row] = messages.takeAt(pick(messages.size()));
        if (group) {
          if (const GroupChatPtr chat = GroupChat::read(row)) chat->deleteNoNotify();
        } else if (const ChatPtr chat = Chat::read(row)) {
          chat->deleteNoNotify();
        }
      } else if (what == 6) {
        const auto [group, row] = messages.takeAt(pick(messages.size()));
        if (group) {
          if (const GroupChatPtr chat = GroupChat::read(row)) chat->hideNoNotify();
        } else if (const ChatPtr chat = Chat::read(row)) {
          chat->hideNoNotify();
        }
      } else if (what == 7) {
        const auto [group, row] = messages.at(pick(messages.size()));
        exec(group ? QStringLiteral("UPDATE GroupMessage SET read_count = 1 WHERE id = ?")
                   : QStringLiteral("UPDATE Message SET read_count = 1 WHERE id = ?"),
             {row});
      } else if (what == 8 && pick(3) == 0) {
        exec(QStringLiteral("UPDATE Contact SET favorite = 1 - favorite WHERE id = ?"),
             {contacts[pick(contacts.size())]});
      } else if (what == 9) {
        // A draft typed into a room; the edition's order may leave drafts out, the lists must agree.
        clock += 1.0;
        exec(QStringLiteral("UPDATE ChatRoom SET input_text = ?, draft_server_time = ? WHERE id = ?"),
             {chatlisttest::longDraft(), clock, rooms[pick(rooms.size())]});
      }
      if (step % 10 == 0) expectTopRowsAgree(QStringLiteral("seed %1, step %2").arg(seed).arg(step));
    }
  }
}

TEST_F(ChatListFirstRowsTest, FreshTopRowsGoOnTopOfTheShownListEachChatOnce) {
  const qint64 a = addPerson(QStringLiteral("a"));
  const qint64 b = addPerson(QStringLiteral("b"));
  const qint64 c = addPerson(QStringLiteral("c"));
  addGroup(801, groupRow(QStringLiteral("g")));
  const auto room = [](qint64 id) {
    auto r = std::make_shared<ChatRoom>();
    r->setID(id);
    return ChatListRow(r);
  };
  const auto group = [](qint64 id) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    return ChatListRow(g);
  };
  const ChatListRow noId(std::make_shared<ChatRoom>());
  struct Case {
    QList<ChatListRow> shown, first;
    QStringList want;
  };
  const QList<Case> cases{
      {{}, {room(a), group(801)}, {r(a), g(801)}},
      {{room(a), room(b), room(c)}, {room(c)}, {r(c), r(a), r(b)}},
      // A group and a room of the same id are different chats.
      {{room(801), group(801)}, {group(801)}, {g(801), r(801)}},
      // Rows without an id are never taken for another.
      {{noId, room(b)}, {noId, room(b)}, {QStringLiteral("r?"), r(b), QStringLiteral("r?")}},
      {{room(a), room(b)}, {}, {r(a), r(b)}},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(mergeFirstRows(c.shown, c.first)), c.want);
}

TEST_F(ChatListFirstRowsTest, TheLoaderHandsOverTheTopRowsFirstThenTheWholeList) {
  for (int i = 0; i < 12; ++i) {
    const qint64 room = addPerson(QStringLiteral("p%1").arg(i));
    receive(false, room, 1700000000.0 + i, false);
  }
  ChatListLoader loader;
  QList<ChatListLoader::LoadResult> results;
  ChatListFilterSnapshot s = snapshot();
  s.firstRows = 5;
  const quint64 generation = loader.requestLoad(s, [&](const ChatListLoader::LoadResult& r) { results << r; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return results.size() == 2; }));
  EXPECT_FALSE(results[0].complete);
  EXPECT_TRUE(results[1].complete);
  EXPECT_EQ(results[0].generation, generation);
  EXPECT_EQ(results[1].generation, generation);
  EXPECT_EQ(describe(results[0].rows), describe(results[1].rows).mid(0, 5));
  EXPECT_EQ(results[1].rows.size(), 12);

  // Other filters, and loads that do not ask for it, hand over the whole list only.
  results.clear();
  s.tagIndex = 1;  // Friend
  loader.requestLoad(s, [&](const ChatListLoader::LoadResult& r) { results << r; });
  s.tagIndex.reset();
  s.firstRows = 0;
  loader.requestLoad(s, [&](const ChatListLoader::LoadResult& r) { results << r; });
  // Both loads have run once the queue is drained, and whatever they handed to the main queue
  // comes before this marker.
  loader.queue()->sync([] {});
  bool drained = false;
  platform::DispatchQueue::main()->async([&] { drained = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return drained; }));
  ASSERT_EQ(results.size(), 1) << "the first request was outdated by the second";
  EXPECT_TRUE(results[0].complete);
}

// The account's file written by another process through the record layer (a received message
// and its room's last message in one transaction, deletes and hides as the program makes them)
// and killed at an arbitrary moment: whatever it left, the top rows are still the whole list's.
TEST_F(ChatListFirstRowsTest, AWriterKilledMidWayLeavesTopRowsThatAgreeWithTheWholeList) {
  QStringList rooms;
  for (int i = 0; i < 30; ++i) {
    const qint64 room = addPerson(QStringLiteral("w%1").arg(i));
    receive(false, room, 1700000000.0 + i, false);
    rooms << QString::number(room);
  }
  QProcess writer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kWriterFile), DataBaseManager::databasePathForAccount(accountName));
  env.insert(QString::fromLatin1(kWriterKey), DataBaseManager::getSecureUUID());
  env.insert(QString::fromLatin1(kWriterRooms), rooms.join(QLatin1Char(',')));
  writer.setProcessEnvironment(env);
  writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ChatListKillWriter.*")});
  ASSERT_TRUE(writer.waitForStarted());
  QByteArray output;
  const bool wroteEnough = testsupport::spinUntil(
      [&] {
        output += writer.readAllStandardOutput();
        return output.contains("written 300\n") || writer.state() == QProcess::NotRunning;
      },
      60000);
  writer.kill();
  writer.waitForFinished();
  output += writer.readAll();
  ASSERT_TRUE(wroteEnough && output.contains("written 300\n")) << output.toStdString();
  expectTopRowsAgree(QStringLiteral("after the writer was killed"));
}

// The writer of the test above, in a process of its own; it writes until it is killed.
TEST(ChatListKillWriter, WritesUntilKilled) {
  const QString file = qEnvironmentVariable(kWriterFile);
  if (file.isEmpty()) GTEST_SKIP() << "runs only as the writer of the kill test";
  QList<qint64> rooms;
  for (const QString& id : qEnvironmentVariable(kWriterRooms).split(QLatin1Char(','))) rooms << id.toLongLong();
  database::Connection db(file);
  ASSERT_TRUE(db.open(SQLITE_OPEN_READWRITE, qEnvironmentVariable(kWriterKey).toUtf8()));
  std::mt19937 random(std::random_device{}());
  const auto pick = [&](qsizetype n) { return static_cast<qsizetype>(random() % static_cast<unsigned>(n)); };
  QList<qint64> written;
  double clock = 1700100000.0;
  for (int n = 1;; ++n) {
    clock += 0.5 + static_cast<double>(pick(20)) / 10.0;
    const qint64 room = rooms[pick(rooms.size())];
    ASSERT_TRUE(db.beginTransaction());
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, read_count, "
                                                "status, owner, global_id, msg) VALUES (?, 0, 1, ?, ?, 2, 'peer', "
                                                "?, '{\"msg\":\"hi\"}')"),
                                 {room, clock, static_cast<int>(pick(2)), n}));
    const qint64 row = db.lastInsertRowId();
    const ChatPtr chat = Chat::read(row, db);
    const ChatRoomPtr chatRoom = ChatRoom::readByID(room, db);
    ASSERT_TRUE(chat && chatRoom);
    chatRoom->updateLastMessageID(chat, db);
    ASSERT_TRUE(db.commit());
    written << row;
    if (n % 4 == 0) {
      if (const ChatPtr old = Chat::read(written.takeAt(pick(written.size())), db)) (void)old->deleteNoNotifyWithDB(db);
    } else if (n % 7 == 0) {
      if (const ChatPtr old = Chat::read(written.takeAt(pick(written.size())), db)) old->hideNoNotifyWithDB(db);
    }
    std::printf("written %d\n", n);
    std::fflush(stdout);
  }
}

}  // namespace
