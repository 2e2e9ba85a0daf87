/*
 * Moves a chatroom's deletion marker between database rows, dictionaries and the bound values of
 * its SQL statements. The chatroom name identifies a marker: equality, update, delete and lookup
 * all go by it. The static readers turn result rows into markers, while the write methods bind the
 * fields by position and log the outcome under the class name. All database work runs on the
 * connection the caller passes in.
 */
#include "core/database/records/DeletedChatroom.h"

#include "core/foundation/DictionaryUtil.h"

namespace {
const QString kChatroomName = QStringLiteral("chatroom_name");
const QString kDeleteTime = QStringLiteral("delete_time");
const QString kTimeAfter = QStringLiteral("time_after");  // the server's name for the delete time
const QString kIsDeleted = QStringLiteral("is_deleted");
}  // namespace

void DeletedChatroom::setDataWithDBResult(const database::ResultSet& rs) {
  chatroom_name = rs.stringForColumn(kChatroomName);
  delete_time = rs.longLongIntForColumn(kDeleteTime);
  // Only a stored 1 counts as deleted; any other number reads as false.
  is_deleted = rs.longLongIntForColumn(kIsDeleted) == 1;
}

bool DeletedChatroom::initWithDictionary(const QVariantMap& dict) {
  chatroom_name = records::textFrom(dict, kChatroomName);
  delete_time = records::longLongFrom(dict, kDeleteTime);
  // The fallback is consulted only when delete_time gave nothing, so delete_time wins when a
  // dictionary carries both names.
  if (!delete_time) delete_time = records::longLongFrom(dict, kTimeAfter);
  is_deleted = records::boolFrom(dict, kIsDeleted);
  // The result is true whatever the dictionary held, so a caller that needs a name has to look at
  // chatroom_name itself.
  return true;
}

QVariantMap DeletedChatroom::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kChatroomName, records::bindValue(chatroom_name));
  foundation::setObjectIfExist(dict, kDeleteTime, records::bindValue(delete_time));
  // The flag is written in either state, so false appears in the dictionary too. The template is
  // merged last, once the marker's own fields are in place.
  dict.insert(kIsDeleted, is_deleted);
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool DeletedChatroom::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* marker = dynamic_cast<const DeletedChatroom*>(&other);
  // Time and flag play no part in equality. Two markers without a name are not equal, though the
  // identity test above makes each equal to itself. An object of another class fails the cast and
  // gives false.
  return marker && !marker->chatroom_name.isNull() && !chatroom_name.isNull() && chatroom_name == marker->chatroom_name;
}

bool DeletedChatroom::createWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kInsertSQL),
                                   {records::bindValue(chatroom_name), records::bindValue(delete_time), is_deleted});
  DNMR_LOG_DB_WRITE(records::kDBCreateLog, kClassName, ok);
  return ok;
}

bool DeletedChatroom::updateWithDB(database::Connection& db) {
  // The name is bound last here but first in the insert; each list follows the placeholders of its
  // own statement.
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                                   {records::bindValue(delete_time), is_deleted, records::bindValue(chatroom_name)});
  DNMR_LOG_DB_WRITE(records::kDBUpdateLog, kClassName, ok);
  return ok;
}

bool DeletedChatroom::deleteWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(chatroom_name)});
  DNMR_LOG_DB_WRITE(records::kDBDeleteLog, kClassName, ok);
  return ok;
}

// Nothing is returned, so a caller can't tell a failure from success; it reaches the log only.
void DeletedChatroom::deleteAllWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteAllSQL));
  DNMR_LOG_DB_WRITE(records::kDBDeleteAllLog, kClassName, ok);
}

QList<DeletedChatroomPtr> DeletedChatroom::listAllWithDB(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
  return records::readAll<DeletedChatroom>(rs);
}

QList<DeletedChatroomPtr> DeletedChatroom::loadByIsDeleted(bool isDeleted, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadByIsDeletedSQL), {isDeleted});
  return records::readAll<DeletedChatroom>(rs);
}

DeletedChatroomPtr DeletedChatroom::loadByChatroomName(const QString& name, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadByNameSQL), {records::bindValue(name)});
  // The rows found are reduced to one marker by taking the last.
  return records::readLast<DeletedChatroom>(rs);
}

// The clear-history marker is kept like any other, under the fixed name kClearHistoryName, and is
// found by the ordinary lookup by name.
DeletedChatroomPtr DeletedChatroom::loadClearHistoryWithDB(database::Connection& db) {
  return loadByChatroomName(QString::fromLatin1(kClearHistoryName), db);
}
