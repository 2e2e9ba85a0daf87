// Many rooms read at once against one read each: the same record of every room, whatever it
// holds, across more rooms than one statement binds.
#include <gtest/gtest.h>

// Message rows are written with designated initializers naming only the columns a case cares about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QJsonDocument>
#include <QJsonObject>

#include "ChatRoomTestSupport.h"
#include "core/database/records/IdChunks.h"
#include "core/rooms/Announce.h"

using database::Connection;
using roomtest::Msg;

namespace {

// What a reader of the record finds in it, as text.
std::string readable(const ChatRoomPtr& room) {
  QVariantMap out = room->toDictionary();
  out.insert(QStringLiteral("searchKey"), room->searchKey);
  out.insert(QStringLiteral("badge"), room->badge);
  out.insert(QStringLiteral("contact"), room->ownContact ? room->ownContact->toDictionary() : QVariantMap());
  out.insert(QStringLiteral("last"), room->lastMessage ? room->lastMessage->toDictionary() : QVariantMap());
  out.insert(QStringLiteral("announce"), room->lastAnnounce ? room->lastAnnounce->toDictionary() : QVariantMap());
  return QJsonDocument(QJsonObject::fromVariantMap(out)).toJson().toStdString();
}

class ChatRoomsByIdsTest : public roomtest::ChatRoomTest {
 protected:
  void setLast(qint64 room, qint64 message) {
    inDB([&](Connection& db) {
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {message, room}));
    });
  }
};

TEST_F(ChatRoomsByIdsTest, EachRoomIsReadAsItsOwnReadReadsIt) {
  QList<qint64> ids;
  // Its last message unread among read ones: the message and a badge of one.
  const qint64 unread = addRoom(addContact(QStringLiteral("ann")), 0);
  addMessage({.room = unread, .serverTime = 1700000010.0});
  setLast(unread, addMessage({.room = unread, .serverTime = 1700000020.0, .readCount = 0}));
  // Its last message hidden: none, the shown unread row still counted.
  const qint64 hiddenLast = addRoom(addContact(QStringLiteral("ben")), 0);
  addMessage({.room = hiddenLast, .serverTime = 1700000030.0, .readCount = 0});
  setLast(hiddenLast, addMessage({.room = hiddenLast, .show = 0, .serverTime = 1700000040.0}));
  // No last message: none, its unread row counted all the same.
  const qint64 noLast = addRoom(addContact(QStringLiteral("cat")), 0);
  addMessage({.room = noLast, .serverTime = 1700000050.0, .readCount = 0});
  // An announcement room: its last message is an announcement.
  const qint64 news = addRoom(addContact(QStringLiteral("news")), ChatRoom::kTypeAnnounce);
  setLast(news, addAnnounce(news, 1700000060.0, 0));
  // Its contact is gone.
  const qint64 orphan = addRoom(9999, 0);
  // Two rooms of one contact naming the same message: each its own records.
  const qint64 shared = addContact(QStringLiteral("dan"), true);
  const qint64 first = addRoom(shared, 0);
  const qint64 second = addRoom(shared, ChatRoom::kTypeBusiness);
  const qint64 both = addMessage({.room = first, .serverTime = 1700000070.0});
  setLast(first, both);
  setLast(second, both);
  ids << unread << hiddenLast << noLast << news << orphan << first << second;
  // More rooms than one statement binds.
  for (int i = 0; i < records::kIdChunk + 20; ++i) {
    const qint64 room = addRoom(addContact(QStringLiteral("peer%1").arg(i)), 0);
    if (i % 3 == 0) setLast(room, addMessage({.room = room, .serverTime = 1700001000.0 + i, .readCount = i % 2}));
    ids << room;
  }

  inDB([&](Connection& db) {
    const QHash<qint64, ChatRoomPtr> rooms = ChatRoom::readByIDs(QList<qint64>(ids) << 123456, db);
    EXPECT_EQ(rooms.size(), ids.size());  // none for an id without a room
    for (qint64 id : ids) {
      SCOPED_TRACE(id);
      const ChatRoomPtr one = ChatRoom::readByID(id, db);
      ASSERT_TRUE(one && rooms.value(id));
      EXPECT_EQ(readable(rooms.value(id)), readable(one));
    }
    // The cases are what they say.
    EXPECT_EQ(rooms.value(unread)->badge, 1);
    EXPECT_TRUE(rooms.value(unread)->lastMessage);
    EXPECT_FALSE(rooms.value(hiddenLast)->lastMessage);
    EXPECT_EQ(rooms.value(hiddenLast)->badge, 1);
    EXPECT_EQ(rooms.value(noLast)->badge, 1);
    EXPECT_FALSE(rooms.value(noLast)->lastMessage);
    EXPECT_TRUE(rooms.value(news)->lastAnnounce);
    EXPECT_FALSE(rooms.value(orphan)->ownContact);
    const ChatRoomPtr a = rooms.value(first);
    const ChatRoomPtr b = rooms.value(second);
    ASSERT_TRUE(a->ownContact && b->ownContact && a->lastMessage && b->lastMessage);
    EXPECT_NE(a->ownContact.get(), b->ownContact.get());
    EXPECT_NE(a->lastMessage.get(), b->lastMessage.get());
    EXPECT_TRUE(ChatRoom::readByIDs({}, db).isEmpty());
  });
}

}  // namespace
