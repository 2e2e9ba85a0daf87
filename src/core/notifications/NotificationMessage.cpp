/*
 * Stores and reads the entries of the notification list through the database handle each caller
 * passes. A record is filled from a result row or a dictionary and can be turned back into a
 * dictionary. Creating an entry also marks the account as having something new and asks the
 * interface, on the main queue, to reload the list. Later changes address a row either by its row
 * id, which an insert fills in, or by the message's global id.
 */
#include "core/notifications/NotificationMessage.h"

#include <QDateTime>

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"

namespace {
// These names serve both as database columns and as dictionary keys, so changing one affects row
// reading and the dictionary form together.
const QString kId = QStringLiteral("id");
const QString kType = QStringLiteral("type");
const QString kSender = QStringLiteral("sender");
const QString kGroupId = QStringLiteral("group_id");
const QString kGlobalId = QStringLiteral("global_id");
const QString kTime = QStringLiteral("time");
const QString kUnread = QStringLiteral("unread");
const QString kContent = QStringLiteral("content");

// Seconds since 1970 with a fraction: 1500 milliseconds give 1.5.
double nowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
}  // namespace

void NotificationMessage::setDataWithDBResult(const database::ResultSet& rs) {
  type = rs.intForColumn(kType);
  // A NULL time stays unset instead of reading as 0, which would mean 1970.
  time = rs.columnIsNull(kTime) ? std::nullopt : std::optional<double>(rs.doubleForColumn(kTime));
  messageId = rs.longLongIntForColumn(kId);
  sender = rs.stringForColumn(kSender);
  unread = rs.boolForColumn(kUnread);
  global_id = rs.longLongIntForColumn(kGlobalId);
  group_id = rs.longLongIntForColumn(kGroupId);
  content = rs.stringForColumn(kContent);
}

// Missing values do not fail the call: a missing group id or type becomes 0, and the result is
// true in every case.
bool NotificationMessage::initWithDictionary(const QVariantMap& dict) {
  messageId = records::longLongFrom(dict, kId);
  sender = records::textFrom(dict, kSender);
  global_id = records::longLongFrom(dict, kGlobalId);
  group_id = records::longLongFrom(dict, kGroupId).value_or(0);
  const QVariant when = dict.value(kTime);
  // A null variant would convert to 0, so it is told apart from a real time first.
  time = when.isValid() && !when.isNull() ? std::optional<double>(when.toDouble()) : std::nullopt;
  type = records::intFrom(dict, kType).value_or(0);
  content = records::textFrom(dict, kContent);
  unread = records::boolFrom(dict, kUnread);
  return true;
}

QVariantMap NotificationMessage::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kId, records::bindValue(messageId));
  foundation::setObjectIfExist(dict, kSender, records::bindValue(sender));
  foundation::setObjectIfExist(dict, kGlobalId, records::bindValue(global_id));
  // Group id, type and unread are plain values and are written every time, even when 0 or false;
  // the other fields go through setObjectIfExist.
  dict.insert(kGroupId, group_id);
  foundation::setObjectIfExist(dict, kTime, records::bindValue(time));
  dict.insert(kType, type);
  foundation::setObjectIfExist(dict, kContent, records::bindValue(content));
  dict.insert(kUnread, unread);
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool NotificationMessage::createWithDB(database::Connection& db) {
  // The values must stay in the order of the placeholders in kInsertFormat.
  const bool ok = db.executeUpdate(platform::stringWithFormat(kInsertFormat, DBTableName()),
                                   {group_id, records::bindValue(global_id), type, records::bindValue(sender),
                                    records::bindValue(time), unread ? 1 : 0, records::bindValue(content)});
  DNMR_LOG_DB_WRITE(records::kCreateLog, DBTableName(), ok);
  // The row id is taken from the same connection straight after the insert, before another insert
  // can change it. After a failure messageId keeps its former value.
  if (ok) messageId = db.lastInsertRowId();
  return ok;
}

bool NotificationMessage::deleteWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(messageId)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, DBTableName(), ok);
  return ok;
}

// Writes the record's current unread field, so the caller sets that field first. The row is found
// by messageId, which a record has after being read or created.
bool NotificationMessage::updateUnread(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateUnreadSQL), {unread ? 1 : 0, records::bindValue(messageId)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, DBTableName(), ok);
  return ok;
}

bool NotificationMessage::createNotificaionMessage(int type, const QString& sender, std::optional<qint64> globalID,
                                                   std::optional<qint64> groupID, std::optional<double> time,
                                                   const QString& content, database::Connection& db,
                                                   const QString& dbAccountName) {
  // A null sender is refused, but an empty one passes. A missing group id is accepted too and
  // stored as 0. The check comes first so that a refused entry neither sets the new flag nor
  // triggers a reload.
  if (type >= notificationtype::kFirstRefused || sender.isNull() || !globalID || !time || !db.isOpen()) return false;
  AccountPreferenceManager::instance().setNotificationMessageNew(1, dbAccountName);
  // The flag belongs to the account whose database is written, while the reload names the
  // signed-in one; the two can differ. The name is read here and captured by value because the
  // block runs later on the main queue.
  const QString loginAccount = LoginManager::instance().loginAccountName();
  platform::DispatchQueue::main()->async([loginAccount] {
    platform::NotificationCenter::defaultCenter().post(foundation::kReloadNotificationListNotification, loginAccount);
  });
  NotificationMessage record;
  record.type = type;
  record.group_id = groupID.value_or(0);
  record.time = time;
  record.global_id = globalID;
  record.sender = sender;
  record.unread = true;
  record.content = content;
  return record.createWithDB(db);
}

// Global id and type must both match, so the same message may have entries of different types.
bool NotificationMessage::checkExist(int type, qint64 globalID, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kCheckExistSQL), {globalID, type});
  const bool found = rs.next();
  rs.close();
  return found;
}

QList<NotificationMessagePtr> NotificationMessage::listNotificationsBy21Day(database::Connection& db,
                                                                            std::optional<double> now) {
  database::ResultSet rs =
      db.executeQuery(QString::fromLatin1(kListSinceSQL), {now.value_or(nowSeconds()) - kListSeconds});
  return records::readAll<NotificationMessage>(rs);
}

QList<NotificationMessagePtr> NotificationMessage::listNotificationWithLimit(int limit, database::Connection& db,
                                                                             std::optional<double> now) {
  database::ResultSet rs =
      db.executeQuery(QString::fromLatin1(kListSinceLimitSQL), {now.value_or(nowSeconds()) - kListSeconds, limit});
  return records::readAll<NotificationMessage>(rs);
}

// Unlike the two lists above, this applies no time window.
QList<NotificationMessagePtr> NotificationMessage::listAll(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
  return records::readAll<NotificationMessage>(rs);
}

// Takes the row id, not the message's global id; without one nothing is written.
void NotificationMessage::setToRead(std::optional<qint64> rowId, database::Connection& db) {
  if (!rowId) return;
  db.executeUpdate(QString::fromLatin1(kSetToReadSQL), {*rowId});
}

NotificationMessagePtr NotificationMessage::readByGlobalID(std::optional<qint64> globalID, database::Connection& db) {
  if (!globalID) return nullptr;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kReadByGlobalIDSQL), {*globalID});
  // Several rows can share a global id, and the last one the query returns is used.
  return records::readLast<NotificationMessage>(rs);
}

bool NotificationMessage::deleteByGlobalId(std::optional<qint64> globalID, const QString& sender,
                                           database::Connection& db) {
  // Ids of zero or less are refused before the database is touched, so entries stored with such an
  // id cannot be removed this way.
  if (!globalID || *globalID <= 0) return false;
  // The sender is bound along with the id, so the id alone does not decide which row goes.
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteByGlobalIdSQL), {*globalID, records::bindValue(sender)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, DBTableName(), ok);
  return ok;
}
