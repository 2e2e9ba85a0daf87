// The chat list's rooms with messages: which rooms the list holds when a stored last-message id
// is stale, hidden, foreign or shared, and the last message each room carries, over more rooms
// than one batch of last-message reads.
#include <gtest/gtest.h>

// Message rows are written with designated initializers naming only the columns a case cares about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QMap>

#include "ChatRoomTestSupport.h"

using database::Connection;
using roomtest::Msg;

namespace {

class ChatRoomListsTest : public roomtest::ChatRoomTest {
 protected:
  qint64 person(const QString& name, qint64 lastMsg = -1, QVariant show = QVariant()) {
    return addRoom(addContact(name), 0, lastMsg, QVariant(), show);
  }
  void setLast(qint64 room, qint64 message) {
    inDB([&](Connection& db) {
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {message, room}));
    });
  }
};

TEST_F(ChatRoomListsTest, EveryRoomCarriesTheMessageItsOwnReadGives) {
  struct Expected {
    qint64 lastMessage = 0;  // 0: none
    double time = 0;
  };
  QMap<qint64, Expected> expected;  // the rooms the list must hold

  // More rooms than one batch of reads, the odd ones in the middle and at the end.
  QList<qint64> plain;
  for (int i = 0; i < 110; ++i) {
    const qint64 room = person(QStringLiteral("p%1").arg(i));
    addMessage({.room = room, .serverTime = 1700000000.0 + i});
    const double time = 1700001000.0 + i;
    const qint64 last = addMessage({.room = room, .serverTime = time});
    setLast(room, last);
    expected.insert(room, {last, time});
    plain.append(room);
  }

  // Its stored last message is hidden: the room's newest shown one.
  const qint64 hidden = person(QStringLiteral("hidden"));
  const qint64 hiddenShown = addMessage({.room = hidden, .serverTime = 1700002000.0});
  setLast(hidden, addMessage({.room = hidden, .show = 0, .serverTime = 1700002001.0}));
  expected.insert(hidden, {hiddenShown, 1700002000.0});
  // Its stored id names another room's message, or no message at all: its own newest one.
  const qint64 foreign = person(QStringLiteral("foreign"));
  const qint64 foreignOwn = addMessage({.room = foreign, .serverTime = 1700002100.0});
  setLast(foreign, expected.value(plain.first()).lastMessage);
  expected.insert(foreign, {foreignOwn, 1700002100.0});
  const qint64 gone = person(QStringLiteral("gone"));
  const qint64 goneOwn = addMessage({.room = gone, .serverTime = 1700002200.0});
  setLast(gone, 999999);
  expected.insert(gone, {goneOwn, 1700002200.0});
  // Kept by its show mark, naming a message of another room and holding none of its own: it
  // carries that message, as reading it by id gives it.
  const qint64 shared = person(QStringLiteral("shared"), expected.value(plain.last()).lastMessage, 1);
  expected.insert(shared, {expected.value(plain.last()).lastMessage, expected.value(plain.last()).time});
  // Kept by its show mark without any message.
  const qint64 empty = person(QStringLiteral("empty"), -1, 1);
  expected.insert(empty, {0, 1600000000.0});
  // Not listed: its stored id names another room's shown message, but the room has none shown.
  const qint64 borrowed = person(QStringLiteral("borrowed"), expected.value(plain.at(1)).lastMessage);
  addMessage({.room = borrowed, .show = 0, .serverTime = 1700002300.0});
  // Not listed: only hidden messages.
  const qint64 onlyHidden = person(QStringLiteral("onlyhidden"));
  setLast(onlyHidden, addMessage({.room = onlyHidden, .show = 0, .serverTime = 1700002400.0}));
  // Later rooms, after the odd ones.
  for (int i = 0; i < 5; ++i) {
    const qint64 room = person(QStringLiteral("q%1").arg(i));
    const qint64 message = addMessage({.room = room, .serverTime = 1700003000.0 + i});
    setLast(room, message);
    expected.insert(room, {message, 1700003000.0 + i});
  }

  QList<ChatRoomPtr> rooms;
  inDB([&](Connection& db) { rooms = ChatRoom::listHaveMessageChatRoomsAvoidFavorite(db); });
  QList<qint64> listed = roomIds(rooms);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected.keys());
  EXPECT_FALSE(listed.contains(borrowed));
  EXPECT_FALSE(listed.contains(onlyHidden));

  QMap<qint64, ChatPtr> carried;
  for (const ChatRoomPtr& room : rooms) {
    const qint64 id = room->chatRoomId().value_or(0);
    const Expected want = expected.value(id);
    carried.insert(id, room->lastMessage);
    if (want.lastMessage == 0) {
      EXPECT_FALSE(room->lastMessage) << id;
      continue;
    }
    ASSERT_TRUE(room->lastMessage) << id;
    EXPECT_EQ(room->lastMessage->chatId(), want.lastMessage) << id;
    EXPECT_EQ(room->lastReceiveMessageId, want.lastMessage) << id;
    EXPECT_EQ(room->lastUpdateTime, want.time) << id;
    // The same record as reading that message alone.
    ChatPtr alone;
    inDB([&](Connection& db) { alone = Chat::read(want.lastMessage, db); });
    ASSERT_TRUE(alone);
    EXPECT_EQ(room->lastMessage->toDictionaryWithTemplate({}), alone->toDictionaryWithTemplate({})) << id;
  }
  // Two rooms naming one message hold a record each: a change to one room's does not reach the
  // other's.
  ASSERT_TRUE(carried.value(shared) && carried.value(plain.last()));
  EXPECT_NE(carried.value(shared).get(), carried.value(plain.last()).get());
  // The stale stored ids follow later, outside the read.
  const std::pair<qint64, qint64> repaired[] = {{hidden, hiddenShown}, {foreign, foreignOwn}, {gone, goneOwn}};
  for (const auto& pair : repaired) {
    const qint64 room = pair.first, message = pair.second;
    EXPECT_TRUE(testsupport::spinUntil([&] { return roomColumn(room, "last_msg_id").toLongLong() == message; }))
        << room;
  }
}

TEST_F(ChatRoomListsTest, DraftListCarriesLastMessagesTheSameWay) {
  const QString draftText = QStringLiteral("{\"type\":0,\"text\":\"a draft longer than twenty\"}");
  const qint64 withMessage = addRoom(addContact(QStringLiteral("a")), 0, -1, draftText);
  const qint64 message = addMessage({.room = withMessage, .serverTime = 1700000500.0});
  setLast(withMessage, message);
  const qint64 draftOnly = addRoom(addContact(QStringLiteral("b")), 0, -1, draftText);
  QList<ChatRoomPtr> rooms;
  inDB([&](Connection& db) { rooms = ChatRoom::listHaveDraftChatRoomsWithDB(db); });
  ASSERT_EQ(rooms.size(), 2);
  for (const ChatRoomPtr& room : rooms) {
    if (room->chatRoomId() == withMessage) {
      ASSERT_TRUE(room->lastMessage);
      EXPECT_EQ(room->lastMessage->chatId(), message);
      EXPECT_EQ(room->lastUpdateTime, 1700000500.0);
    } else {
      EXPECT_EQ(room->chatRoomId(), draftOnly);
      EXPECT_FALSE(room->lastMessage);
    }
  }
}

}  // namespace

namespace {

// A list of many rooms keeps one text per author, not one per room: the peer's last message
// shares the peer's name, the account's own last messages one text among them; the values stay
// as stored, a spelling that differs from the peer's name included.
TEST_F(ChatRoomListsTest, LastMessageAuthorsShareTheirNameText) {
  struct Case {
    QString peer;
    QString owner;
    bool sharesPeerName;
  };
  const Case cases[] = {
      {QStringLiteral("peer-a"), QStringLiteral("peer-a"), true},
      {QStringLiteral("peer-b"), QStringLiteral("me"), false},
      {QStringLiteral("peer-c"), QStringLiteral("me"), false},
      {QStringLiteral("peer-d"), QStringLiteral("PEER-D"), false},
  };
  QMap<qint64, Case> byRoom;
  for (const Case& c : cases) {
    const qint64 room = person(c.peer);
    setLast(room, addMessage({.room = room, .serverTime = 1700000000.0, .owner = c.owner}));
    byRoom.insert(room, c);
  }
  QList<ChatRoomPtr> rooms;
  inDB([&](Connection& db) { rooms = ChatRoom::listHaveMessageChatRoomsAvoidFavorite(db); });
  ASSERT_EQ(rooms.size(), byRoom.size());
  const QChar* ownText = nullptr;
  for (const ChatRoomPtr& room : rooms) {
    const Case c = byRoom.value(room->chatRoomId().value_or(0));
    ASSERT_TRUE(room->lastMessage && room->ownContact);
    const QString& sender = room->lastMessage->sender;
    EXPECT_EQ(sender, c.owner);
    EXPECT_EQ(sender.constData() == room->ownContact->accountName.constData(), c.sharesPeerName) << qPrintable(c.peer);
    if (c.owner != QStringLiteral("me")) continue;
    if (!ownText) ownText = sender.constData();
    EXPECT_EQ(sender.constData(), ownText) << qPrintable(c.peer);
  }
  EXPECT_TRUE(ownText);
}

}  // namespace
