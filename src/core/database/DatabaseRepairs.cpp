// One-time repairs run at the end of the schema step, on its own connection.
#include "core/database/DatabaseRepairs.h"

#include <QList>
#include <QtDebug>
#include <algorithm>

#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "platform/UserDefaults.h"

using database::Connection;
using database::ResultSet;

namespace {

struct ContactRow {
  qint64 contactId = 0;
  QString accountName;  // null for NULL
};

QList<ContactRow> listContacts(Connection& db) {
  QList<ContactRow> contacts;
  ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM Contact WHERE id IS NOT NULL"));
  while (rs.next())
    contacts.append(
        {rs.longLongIntForColumn(QStringLiteral("id")), rs.stringForColumn(QStringLiteral("account_name"))});
  return contacts;
}

// The contact's one-to-one room of type 0: its id, or -1 when there is none.
qint64 personRoomOf(Connection& db, qint64 contactId) {
  ResultSet rs =
      db.executeQuery(QStringLiteral("SELECT * FROM ChatRoom WHERE contact_id=? AND type = ?"), {contactId, 0});
  qint64 roomId = -1;
  while (rs.next()) roomId = rs.longLongIntForColumn(QStringLiteral("id"));  // the last row stands
  return roomId;
}

qint64 messageCountAvoidChatroom(Connection& db, qint64 roomId) {
  ResultSet rs = db.executeQuery(
      QStringLiteral("SELECT count(*) FROM Message WHERE msg_type<>? AND msg_type<>? AND chat_room_id = ?"),
      {foundation::kTypeHidden, foundation::kTypeRemovedByTimer, roomId});
  return rs.next() ? rs.longLongIntForColumn(0) : 0;
}

// Deletes a person room as the room record does: the row, its scheduled messages, and every
// shown message of it hidden as removed.
void deleteRoom(Connection& db, qint64 roomId) {
  db.executeUpdate(QStringLiteral("DELETE FROM ChatRoom WHERE id=?"), {roomId});
  db.executeUpdate(QStringLiteral("DELETE FROM ScheduleMessage WHERE chatroom_id = ?"), {roomId});
  QList<qint64> shown;
  {
    ResultSet rs = db.executeQuery(
        QStringLiteral("SELECT id, msg, msg_type, show FROM Message WHERE chat_room_id=? AND show=1"), {roomId});
    while (rs.next()) shown.append(rs.longLongIntForColumn(QStringLiteral("id")));
  }
  for (qint64 id : shown) {
    db.executeUpdate(QStringLiteral("UPDATE Message SET msg_type = ?, msg = ?, show = ? WHERE id = ?"),
                     {foundation::kTypeHidden, QString(QLatin1String("")), 0, id});
  }
}

void deleteContactAndRoom(Connection& db, qint64 contactId) {
  const qint64 roomId = personRoomOf(db, contactId);
  if (roomId >= 0) deleteRoom(db, roomId);
  db.executeUpdate(QStringLiteral("DELETE FROM Contact WHERE id=?"), {contactId});
}

}  // namespace

QString DatabaseRepairs::contactRepairKey(const QString& accountName) {
  return QStringLiteral("fix_db_") + accountName;
}

QString DatabaseRepairs::keyRepairKey(const QString& accountName) {
  return QStringLiteral("fixServerDefaultKeySetError_") + accountName;
}

void DatabaseRepairs::fixContacts(const QString& accountName, Connection& db) {
  auto& defaults = platform::UserDefaults::standard();
  const QString marker = contactRepairKey(accountName);
  if (defaults.objectForKey(marker).isValid()) return;

  // Read once: rows deleted below stay in the list, so both of two empty duplicates go.
  const QList<ContactRow> contacts = listContacts(db);
  for (const ContactRow& contact : contacts) {
    for (const ContactRow& other : contacts) {
      // A contact without a name is nobody's duplicate.
      if (other.contactId == contact.contactId || contact.accountName.isNull() || other.accountName.isNull() ||
          other.accountName != contact.accountName)
        continue;
      qInfo().noquote() << QStringLiteral("TRACE_SAME_CONTACT 有重複");
      const qint64 roomId = personRoomOf(db, contact.contactId);
      if (roomId < 0 || messageCountAvoidChatroom(db, roomId) < 1) {
        if (roomId >= 0) deleteRoom(db, roomId);
        db.executeUpdate(QStringLiteral("DELETE FROM Contact WHERE id=?"), {contact.contactId});
      }
      break;
    }
    if (contact.accountName.size() == 1) {
      qInfo().noquote() << QStringLiteral("TRACE_SAME_CONTACT 長度為1");
      deleteContactAndRoom(db, contact.contactId);
    }
    if (contact.accountName.contains(QLatin1Char(' '))) {
      qInfo().noquote() << QStringLiteral("TRACE_SAME_CONTACT 有空白");
      deleteContactAndRoom(db, contact.contactId);
    }
  }
  qInfo().noquote() << QStringLiteral("TRACE_SAME_CONTACT end list");
  defaults.setObject(1, marker);
  defaults.synchronize();
}

void DatabaseRepairs::fixServerDefaultKeySetError(const QString& accountName, Connection& db) {
  auto& defaults = platform::UserDefaults::standard();
  const QString marker = keyRepairKey(accountName);
  if (defaults.objectForKey(marker).isValid()) return;
  deleteAllContactEncodeKeyFrom(kBadKeyWindowStart, kBadKeyWindowEnd, db);
  deleteAskKeyRecordFrom(kBadKeyWindowStart / 1000, kBadKeyWindowEnd / 1000, db);
  defaults.setObject(1, marker);
  defaults.synchronize();
}

void DatabaseRepairs::deleteAllContactEncodeKeyFrom(qint64 fromKeyId, qint64 toKeyId, Connection& db) {
  // Strictly between the two, in either order: "below the first and above the second" would
  // clear nothing for a window given lower bound first.
  db.executeUpdate(
      QStringLiteral("UPDATE Contact SET encode_hash_id =? WHERE encode_hash_id > ? AND encode_hash_id < ?"),
      {QVariant(), std::min(fromKeyId, toKeyId), std::max(fromKeyId, toKeyId)});
}

void DatabaseRepairs::deleteAskKeyRecordFrom(qint64 fromDate, qint64 toDate, Connection& db) {
  db.executeUpdate(QStringLiteral("DELETE FROM AskKey WHERE send_time > ? AND send_time < ?"),
                   {std::min(fromDate, toDate), std::max(fromDate, toDate)});
}
