// Many rooms read by id at once, each as readByID reads it: the rooms, their contacts, their
// last messages and their unread counts each in one statement per hundred rooms, on one handle.
#include <QHash>
#include <QSet>

#include "core/database/records/IdChunks.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"

using database::Connection;
using database::ResultSet;

namespace {

const QString& roomsSql() {
  static const QString sql = QStringLiteral("SELECT * FROM ChatRoom WHERE id IN %1").arg(records::idChunkMarks());
  return sql;
}
const QString& contactsSql() {
  static const QString sql = QStringLiteral("SELECT * FROM Contact WHERE id IN %1").arg(records::idChunkMarks());
  return sql;
}
// Chat::read's statement for many ids.
const QString& shownMessagesSql() {
  static const QString sql =
      QStringLiteral("SELECT * FROM Message WHERE id IN %1 AND show=1").arg(records::idChunkMarks());
  return sql;
}

// Row id -> the record of each row the statement reads (the last of a repeated id), `make`ing
// each record from its row.
template <typename Ptr, typename Make>
QHash<qint64, Ptr> readKeyed(Connection& db, const QString& sql, const QList<qint64>& ids, Make make) {
  QHash<qint64, Ptr> out;
  records::forEachIdChunk(ids, {}, [&](const QVariantList& values) {
    ResultSet rs = db.executeQuery(sql, values);
    while (rs.next()) out.insert(rs.longLongIntForColumn(QStringLiteral("id")), make(rs));
    rs.close();
  });
  return out;
}

}  // namespace

QHash<qint64, ChatRoomPtr> ChatRoom::readByIDs(const QList<qint64>& roomIds, Connection& db) {
  rooms::LastMessageHold::settle(db);
  QHash<qint64, ChatRoomPtr> rooms = readKeyed<ChatRoomPtr>(db, roomsSql(), roomIds, [](const ResultSet& rs) {
    auto room = std::make_shared<ChatRoom>();
    room->setDataWithDBResult(rs, false);
    room->setID(rs.longLongIntForColumn(QStringLiteral("id")));
    return room;
  });
  QList<qint64> contactIds;
  QList<qint64> messageIds;
  QList<qint64> counted;
  for (const ChatRoomPtr& room : std::as_const(rooms)) {
    if (room->contactId) contactIds.append(*room->contactId);
    counted.append(room->chatRoomId().value_or(0));
    if (room->lastReceiveMessageId != kNoLastMessage && room->type != kTypeAnnounce)
      messageIds.append(room->lastReceiveMessageId);
  }
  const QHash<qint64, ContactPtr> contacts =
      readKeyed<ContactPtr>(db, contactsSql(), contactIds, [](const ResultSet& rs) {
        auto contact = std::make_shared<Contact>();
        contact->setDataWithDBResult(rs);
        return contact;
      });
  const QHash<qint64, ChatPtr> messages =
      readKeyed<ChatPtr>(db, shownMessagesSql(), messageIds, [](const ResultSet& rs) {
        auto message = std::make_shared<Chat>();
        message->setDataWithDBResult(rs);
        return message;
      });
  const QHash<qint64, int> badges = Chat::unreadMessagesByRooms(counted, db);
  // A record per room, as one read per room gives: two rooms naming one contact or message get
  // copies.
  QSet<const void*> taken;
  auto own = [&taken](const auto& record) {
    using Record = typename std::decay_t<decltype(record)>::element_type;
    if (!record || !taken.contains(record.get())) {
      if (record) taken.insert(record.get());
      return record;
    }
    return std::make_shared<Record>(*record);
  };
  for (const ChatRoomPtr& room : std::as_const(rooms)) {
    room->ownContact = own(room->contactId ? contacts.value(*room->contactId) : nullptr);
    if (room->ownContact) room->searchKey = room->ownContact->searchKey();
    room->badge = badges.value(room->chatRoomId().value_or(0));
    if (room->lastReceiveMessageId == kNoLastMessage) continue;
    if (room->type == kTypeAnnounce)
      room->lastAnnounce = Announce::read(room->lastReceiveMessageId, db);
    else
      room->lastMessage = own(messages.value(room->lastReceiveMessageId));
  }
  return rooms;
}
