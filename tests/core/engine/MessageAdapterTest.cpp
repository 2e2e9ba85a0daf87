// The message adapter over each row class, on a real account database: equality by global id,
// the group flag, which conversation its last-message update touches, album photos left out of
// the message-table updates, and reloading from the row's own table.
#include "core/engine/MessageAdapter.h"

#include <gtest/gtest.h>

#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "core/database/ResultSet.h"
#include "core/database/records/Chat.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"

using database::Connection;

namespace {

// A message class the adapter does not know.
class OtherRow : public MessageProtocol {
 public:
  // The answers are fixed and the writers empty. The one test that uses this class checks that
  // setMessage refuses it, so no expectation depends on these values apart from isGroup, which is
  // false to contrast with the broadcast row it would replace.
  std::optional<qint64> chatId() const override { return 1; }
  bool isGroup() const override { return false; }
  bool isEqual(const MessageProtocol& other) const override { return this == &other; }
  QString getMessageString() const override { return QString(); }
  int getParseMode() const override { return 0; }
  bool checkIsSending() const override { return false; }
  bool checkChatIsExpired() const override { return false; }
  bool checkFileAliveByDays(int) const override { return true; }
  bool checkChatTypeCanForward() const override { return false; }
  bool checkChatCanForward() const override { return false; }
  bool checkChatCanKeep() const override { return false; }
  bool isReadToDeleteMsg() const override { return false; }
  void update() override {}
  void updateText() override {}
  void clearWithDB(Connection&) override {}
  void updateMsgTypeAndTextAndShowWithDB(Connection&) override {}
};

// Unsaved row with nothing but its global id set, nullopt meaning none. That is enough for the
// equality test, which runs without a database.
std::shared_ptr<Chat> chatWithGlobalId(std::optional<qint64> globalId) {
  auto row = std::make_shared<Chat>();
  row->global_id = globalId;
  return row;
}

// Fixture for the tests that read or write tables. The equality and class tests above and below it
// work on unsaved rows and do without an account.
class MessageAdapterTest : public recordtest::SignedInTest {
 protected:
  // First column of the first result row. With no row the QVariant stays invalid and converts to
  // 0, so an expected 0 needs a second check on the same id, such as the msg_type of 400 next to
  // the show flag of 0.
  QVariant value(const QString& sql, const QVariantList& args) {
    QVariant result;
    inDB([&](Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }
  // A stored shown text row of the table.
  template <typename Row>
  std::shared_ptr<Row> stored(int room, std::optional<qint64> globalId, int show = 1) {
    // The rows of a test share sender, time and text and differ in class, room, global id and show
    // flag, so a different outcome comes from one of these.
    const auto row = messagerows::MessageRow<Row>(room)
                         .sender(QStringLiteral("peer"))
                         .show(show)
                         .readCount(1)
                         .globalId(globalId)
                         .time(1700000000)
                         .serverTime(1700000000)
                         .text(QStringLiteral("{\"msg\":\"hi\"}"))
                         .build();
    // Saving is also what gives the row the local id that the tests read afterwards as
    // *row->chatId().
    inDB([&](Connection& db) { EXPECT_TRUE(row->createWithDB(db)); });
    return row;
  }
};

}  // namespace

// Two separate rows with global id 55 are equal in both directions, and 56 differs, so the
// comparison goes by the id and not by the row object.
TEST(MessageAdapterEqualityTest, EqualByGlobalIdOtherwiseOnlyToItself) {
  const MessageAdapter first(chatWithGlobalId(55));
  const MessageAdapter second(chatWithGlobalId(55));
  const MessageAdapter other(chatWithGlobalId(56));
  EXPECT_TRUE(first.isEqual(second));
  EXPECT_TRUE(second.isEqual(first));
  EXPECT_FALSE(first.isEqual(other));
  // The other side may also be a bare row; this one is a third object that shares just the id 55.
  EXPECT_TRUE(first.isEqual(*chatWithGlobalId(55)));

  // Without global ids only the same adapter is equal, even over the same row.
  const auto row = chatWithGlobalId(std::nullopt);
  // Both adapters hold the same row, so a comparison of the held pointers would wrongly call them
  // equal.
  const MessageAdapter a(row);
  const MessageAdapter b(row);
  EXPECT_TRUE(a.isEqual(a));
  EXPECT_FALSE(a.isEqual(b));
  EXPECT_FALSE(a.isEqual(*row));
  // An empty adapter has no global id to offer, so it matches nothing, whichever side it is on.
  EXPECT_FALSE(MessageAdapter().isEqual(first));
  EXPECT_FALSE(first.isEqual(MessageAdapter()));
}

// The five room numbers all differ, so a right answer from chatroom_id() shows that the value was
// read from the row at hand. Group and broadcast rows take it through setGroupID, the others
// through chatroomId.
TEST(MessageAdapterClassTest, GroupFlagAndRoomFollowTheRowClassAndUnknownClassesAreRefused) {
  auto broadcast = std::make_shared<BroadcastChat>();
  broadcast->setGroupID(31);
  auto groupPhoto = std::make_shared<AlbumMedia>();
  groupPhoto->setIsGroup(true);
  groupPhoto->chatroomId = 12;
  // The group flag is left unset here, so the expected false also pins its default.
  auto personPhoto = std::make_shared<AlbumMedia>();
  personPhoto->chatroomId = 13;
  auto group = std::make_shared<GroupChat>();
  group->setGroupID(14);
  auto person = std::make_shared<Chat>();
  person->chatroomId = 15;

  struct Case {
    const char* name;
    std::shared_ptr<MessageProtocol> row;
    bool isGroup;
    int room;
  };
  // Photos appear twice because their class does not tell the kind of conversation; the flag on
  // the row decides.
  for (const Case& c : {Case{"broadcast", broadcast, true, 31}, Case{"group photo", groupPhoto, true, 12},
                        Case{"person photo", personPhoto, false, 13}, Case{"group", group, true, 14},
                        Case{"person", person, false, 15}}) {
    SCOPED_TRACE(c.name);
    MessageAdapter adapter(c.row);
    EXPECT_EQ(adapter.message(), c.row);
    EXPECT_EQ(adapter.isGroup(), c.isGroup);
    EXPECT_EQ(adapter.chatroom_id(), c.room);
  }

  // The capture has to exist before the refused call, or its log line would be missed.
  recordtest::LogCapture log;
  MessageAdapter adapter(broadcast);
  // A refused row must leave the earlier one in place: the adapter still holds the broadcast and
  // reports a group, although OtherRow says it is none.
  adapter.setMessage(std::make_shared<OtherRow>());
  EXPECT_EQ(adapter.message(), broadcast);
  EXPECT_TRUE(adapter.isGroup());
  const QStringList refused = log.lines().filter(QStringLiteral("invalid class"));
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused.first().endsWith(" - invalid class")) << refused.first().toStdString();

  // Null is not an unknown class. It is accepted and empties the adapter, whose global id then
  // reads as none.
  adapter.setMessage(nullptr);
  EXPECT_FALSE(adapter.message());
  EXPECT_FALSE(adapter.global_id());
}

// Room and group both have id 1, so an update sent to the wrong table would still hit a row and be
// noticed. Each adapter is called through the method named after the other kind of conversation.
TEST_F(MessageAdapterTest, LastMessageUpdatesFollowTheGroupFlagNotTheOperationName) {
  // A person room and a group of the same id, each naming a hidden row as its last message.
  const auto personEarlier = stored<Chat>(1, 10);
  // Show 0 hides the newer row, so the update has to fall back to the earlier shown one.
  const auto personLast = stored<Chat>(1, 11, 0);
  const auto groupEarlier = stored<GroupChat>(1, 20);
  const auto groupLast = stored<GroupChat>(1, 21, 0);
  inDB([&](Connection& db) {
    // The contact goes in first, and nothing may be inserted before the next statement, which
    // takes lastInsertRowId() as the contact of the room.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, friend) VALUES ('peer', 1)"), {}));
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral(
            "INSERT INTO ChatRoom (id, contact_id, type, last_msg_id, last_update_time) VALUES (1, ?, 0, ?, 1)"),
        {db.lastInsertRowId(), *personLast->chatId()}));
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO GroupInfo (id, group_name, last_msg_id) VALUES (1, 'g', ?)"),
                         {*groupLast->chatId()}));
  });
  const auto roomLast = [&] { return value("SELECT last_msg_id FROM ChatRoom WHERE id = 1", {}).toLongLong(); };
  const auto groupLastId = [&] { return value("SELECT last_msg_id FROM GroupInfo WHERE id = 1", {}).toLongLong(); };

  MessageAdapter person(personLast);
  inDB([&](Connection& db) { person.updateGroupLastMessageidWithDB(db); });
  EXPECT_EQ(roomLast(), *personEarlier->chatId());
  // The group still names its hidden row here, which proves that the first call left it alone; the
  // second call then moves it.
  EXPECT_EQ(groupLastId(), *groupLast->chatId());

  MessageAdapter group(groupLast);
  inDB([&](Connection& db) { group.updateChatRoomLastMessageidWithDB(db); });
  EXPECT_EQ(groupLastId(), *groupEarlier->chatId());
}

TEST_F(MessageAdapterTest, AlbumPhotosAreLeftOutOfMessageTableUpdates) {
  const auto chat = stored<Chat>(1, 10);
  auto photo = AlbumMedia::createMedia(QJsonObject{{"image_key", "k"}}, 2, 1, "peer", 3, "album", 0, false);
  // Shown before saving, so that a stray write of the 0 set below would be visible in the table.
  photo->show = 1;
  inDB([&](Connection& db) { ASSERT_TRUE(photo->createWithDB(db)); });

  for (const std::shared_ptr<MessageProtocol>& row : std::vector<std::shared_ptr<MessageProtocol>>{chat, photo}) {
    MessageAdapter adapter(row);
    // Both rows get the same new values through the adapter, but only those of the chat may reach
    // a table: its Message row ends at 400 and 0, while the AlbumMedia row keeps 2 and 1.
    adapter.setMessageType(400);
    adapter.setShow(0);
    inDB([&](Connection& db) {
      adapter.updateMsgTypeAndTextAndShowWithDB(db);
      adapter.updateLastMessageidWithDB(db);
    });
  }
  EXPECT_EQ(value("SELECT msg_type FROM Message WHERE id = ?", {*chat->chatId()}).toInt(), 400);
  EXPECT_EQ(value("SELECT show FROM Message WHERE id = ?", {*chat->chatId()}).toInt(), 0);
  EXPECT_EQ(value("SELECT msg_type FROM AlbumMedia WHERE id = ?", {*photo->chatId()}).toInt(), 2);
  EXPECT_EQ(value("SELECT show FROM AlbumMedia WHERE id = ?", {*photo->chatId()}).toInt(), 1);
}

TEST_F(MessageAdapterTest, ReloadReadsTheStoredRowFromItsOwnTable) {
  // The same global id in the group and the broadcast tables: each adapter finds its own.
  const auto chat = stored<Chat>(1, 70);
  const auto group = stored<GroupChat>(2, 71);
  const auto broadcast = stored<BroadcastChat>(3, 71);
  // Its global id 72 is in the table, so a failed reload can only be due to the show flag of 0.
  const auto hidden = stored<Chat>(1, 72, 0);
  auto photo = AlbumMedia::createMedia(QJsonObject{}, 2, 1, "peer", 3, "album", 0, false);
  inDB([&](Connection& db) {
    ASSERT_TRUE(photo->createWithDB(db));
    // The counts are changed in the tables alone. The chat object was built with a count of 1, so
    // the 9 read at the end can only come from the database.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Message SET read_count = 9 WHERE id = ?"), {*chat->chatId()}));
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE AlbumMedia SET read_count = 8 WHERE id = ?"), {*photo->chatId()}));
  });

  struct Case {
    const char* name;
    std::shared_ptr<MessageProtocol> row;
    bool found;
  };
  for (const Case& c : {Case{"one-to-one", chat, true}, Case{"group", group, true}, Case{"broadcast", broadcast, true},
                        Case{"photo", photo, true}, Case{"hidden", hidden, false},
                        Case{"no global id", std::make_shared<Chat>(), false}}) {
    SCOPED_TRACE(c.name);
    MessageAdapter adapter(c.row);
    inDB([&](Connection& db) { adapter.reloadWithDB(db); });
    // A row that cannot be reloaded leaves the adapter empty instead of holding on to the outdated
    // object.
    if (!c.found) {
      EXPECT_FALSE(adapter.message());
      continue;
    }
    ASSERT_TRUE(adapter.message());
    // Reloading puts a new object into the adapter and does not refresh the row that the caller
    // passed in.
    EXPECT_NE(adapter.message(), c.row);
    EXPECT_EQ(adapter.chatId(), c.row->chatId());
    // Ids are counted per table, so rows of different classes can share a chat id. The dynamic
    // class settles which table was read.
    EXPECT_EQ(typeid(*adapter.message()), typeid(*c.row));
  }
  MessageAdapter reread(chat);
  inDB([&](Connection& db) { reread.reloadWithDB(db); });
  EXPECT_EQ(reread.readCount(), 9);
  MessageAdapter rereadPhoto(photo);
  inDB([&](Connection& db) { rereadPhoto.reloadWithDB(db); });
  EXPECT_EQ(rereadPhoto.readCount(), 8);
}
