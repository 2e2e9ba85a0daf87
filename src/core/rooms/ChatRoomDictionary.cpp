// The room's dictionary form, the full list of rooms and inserting rooms with their own ids.
#include <QDebug>

#include "core/database/DataBaseManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Format.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;

namespace {

// createModels() binds the room id first and then what insertValues() returns, so the seven
// columns after id must stay in the order of that list. The columns show and draft_server_time are
// left out and get whatever the table gives a new row.
const char kInsertWithIdSQL[] =
    "INSERT INTO ChatRoom (id, last_update_time, input_text, last_msg_id, type, contact_id, last_read_time, "
    "background_file_name) VALUES(?, ?, ?, ?, ?, ?, ?, ?)";
const char kListAllSQL[] = "SELECT * FROM ChatRoom WHERE id IS NOT NULL ORDER BY id";
const char kCreateModelsFailLog[] = "createModels -- create ChatRoom fail -- %@";
const char kContactChangedLog[] = "chatroom change contact id %d %d";

// An empty id becomes 0.
int roomId32(const std::optional<qint64>& id) {
  return static_cast<int>(id.value_or(0));
}

}  // namespace

// Neither draftServerTime nor showInChatroomList goes into the dictionary, so a room rebuilt by
// fromDictionary() starts with their defaults.
QVariantMap ChatRoom::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, QStringLiteral("id"), chatRoomId_);
  foundation::setObjectIfExist(dict, QStringLiteral("type"), QVariant(type));
  foundation::setObjectIfExist(dict, QStringLiteral("contact_id"), contactId);
  foundation::setObjectIfExist(dict, QStringLiteral("input_text"), bindValue(inputText));
  foundation::setObjectIfExist(dict, QStringLiteral("background_file_name"), bindValue(bgFileName));
  foundation::setObjectIfExist(dict, QStringLiteral("last_msg_id"), QVariant(lastReceiveMessageId));
  // Dates are held in seconds; MiscUtil converts them to millisecond text here and
  // initWithDictionary() converts them back.
  foundation::setObjectIfExist(dict, QStringLiteral("last_update_time"),
                               bindValue(MiscUtil::msStringFromDate(lastUpdateTime)));
  foundation::setObjectIfExist(dict, QStringLiteral("last_read_time"),
                               bindValue(MiscUtil::msStringFromDate(lastReadTime)));
  // contact_id is a row id of this database, so the account name goes along with it:
  // initWithDictionary() uses the name to find the contact's row again.
  if (ContactPtr contact = Contact::readByContactDBId(contactId)) {
    foundation::setObjectIfExist(dict, QStringLiteral("account_name"), bindValue(contact->accountName));
  }
  records::mergeTemplate(dict, tmpl);
  return dict;
}

// Fills this object only and writes nothing to the database. A missing type becomes 0, which is
// kTypePerson, and the result is true whatever the dictionary holds.
bool ChatRoom::initWithDictionary(const QVariantMap& dict) {
  chatRoomId_ = records::longLongFrom(dict, QStringLiteral("id"));
  inputText = records::textFrom(dict, QStringLiteral("input_text"));
  type = records::longLongFrom(dict, QStringLiteral("type")).value_or(0);
  contactId = records::longLongFrom(dict, QStringLiteral("contact_id"));
  bgFileName = records::textFrom(dict, QStringLiteral("background_file_name"));
  // A dictionary without "last_msg_id" leaves the new room's "none".
  lastReceiveMessageId = records::longLongFrom(dict, QStringLiteral("last_msg_id")).value_or(lastReceiveMessageId);
  lastUpdateTime = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("last_update_time")));
  lastReadTime = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("last_read_time")));
  const QString accountName = records::textFrom(dict, QStringLiteral("account_name"));
  if (!accountName.isNull()) {
    if (ContactPtr contact = Contact::readByAccountName(accountName)) {
      // A contact found by account name overrides the given contact_id. With contact_id 7 in the
      // dictionary and the account stored in row 12, contactId becomes 12 and the change is logged
      // as "7 12"; with no such contact, 7 stays.
      const std::optional<qint64> given = contactId;
      contactId = contact->contactId();
      if (contactId != given) {
        qDebug().noquote() << platform::stringWithFormat(kContactChangedLog, given.value_or(0), contactId.value_or(0));
      }
    }
  }
  return true;
}

ChatRoomPtr ChatRoom::fromDictionary(const QVariantMap& dict) {
  auto room = std::make_shared<ChatRoom>();
  room->initWithDictionary(dict);
  return room;
}

// Reads the plain rows first and completes each room with further queries. A hidden room without
// last message and a room whose contact cannot be read are left out.
QList<ChatRoomPtr> ChatRoom::listAll() {
  QList<ChatRoomPtr> rooms;
  records::inReadPool([&](Connection& db) {
    ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
    QList<ChatRoomPtr> rows;
    while (rs.next()) {
      auto room = std::make_shared<ChatRoom>();
      room->setDataWithDBResult(rs, false);
      // A plain ChatRoom row has its id under "id", while the joined rows of the other lists have
      // it under "RoomID".
      room->setID(rs.longLongIntForColumn(QStringLiteral("id")));
      rows.append(room);
    }
    // Closed before the loop below runs its own statements on the same handle.
    rs.close();
    for (const ChatRoomPtr& room : rows) {
      if (room->type == kTypeHiddenPerson && room->lastReceiveMessageId == kNoLastMessage) continue;
      room->ownContact = Contact::readByContactDBId(room->contactId, db);
      if (!room->ownContact) continue;
      const int roomId = roomId32(room->chatRoomId_);
      if (room->lastReceiveMessageId != kNoLastMessage) {
        // The type decides which table last_msg_id points into; the same number in the other table
        // would be an unrelated row.
        if (room->type == kTypeAnnounce) {
          room->lastAnnounce = Announce::read(room->lastReceiveMessageId, db);
          room->badge = Announce::unreadAnnouncesByRoom(roomId, db);
        } else {
          room->lastMessage = Chat::read(room->lastReceiveMessageId, db);
          // Three unread messages and two unread album photos give a badge of 5.
          room->badge = Chat::unreadMessagesByRoom(roomId, db) + AlbumMedia::unreadMessagesCount(false, roomId, db);
        }
      }
      room->unSendmessagesCount = Chat::unsendMessagesByRoom(roomId, db);
      room->searchKey = room->ownContact->searchKey();
      rooms.append(room);
    }
  });
  return rooms;
}

QList<QVariantMap> ChatRoom::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QList<QVariantMap> list;
  for (const ChatRoomPtr& room : listAll()) list.append(room->toDictionaryWithTemplate(tmpl));
  return list;
}

// A room that fails to insert is logged by its contact id and does not undo the others.
void ChatRoom::createModels(const QList<ChatRoomPtr>& rooms) {
  records::createEachInOwnTransaction(
      rooms.size(),
      [&](Connection& db, qsizetype i) {
        ChatRoom& room = *rooms.at(i);
        QVariantList values = room.insertValues();
        values.prepend(bindValue(room.chatRoomId_));
        const bool ok = db.executeUpdate(QString::fromLatin1(kInsertWithIdSQL), values);
        // The object takes over the id its row really got, which matters for a room that came
        // without one.
        if (ok) room.chatRoomId_ = db.lastInsertRowId();
        return ok;
      },
      [&](qsizetype i) {
        const std::optional<qint64>& id = rooms.at(i)->contactId;
        DLogDebug(kCreateModelsFailLog, id ? platform::FormatArg(*id) : platform::FormatArg(QString()));
      });
  // Set even when some inserts failed or the list was empty.
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}
