/*
 * Moves one deletion marker between its table row, a dictionary and the member fields, and runs
 * its SQL on a connection handed in by the caller. Values are bound by position, so each list of
 * values must follow the order of the question marks in the header's statement. Writes log their
 * outcome, and reads build fresh records through the shared row readers.
 */
#include "core/database/records/DeletedMessage.h"

#include "core/foundation/DictionaryUtil.h"

namespace {
const QString kGlobalId = QStringLiteral("global_id");
const QString kServerTime = QStringLiteral("server_time");
const QString kIsDeleted = QStringLiteral("is_deleted");
}  // namespace

void DeletedMessage::setDataWithDBResult(const database::ResultSet& rs) {
  global_id = rs.longLongIntForColumn(kGlobalId);
  server_time = rs.longLongIntForColumn(kServerTime);
  // Just the value 1 counts as deleted; a stored 2, for instance, reads as false.
  is_deleted = rs.longLongIntForColumn(kIsDeleted) == 1;
}

bool DeletedMessage::initWithDictionary(const QVariantMap& dict) {
  global_id = records::longLongFrom(dict, kGlobalId);
  server_time = records::longLongFrom(dict, kServerTime);
  is_deleted = records::boolFrom(dict, kIsDeleted);
  return true;
}

QVariantMap DeletedMessage::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kGlobalId, records::bindValue(global_id));
  foundation::setObjectIfExist(dict, kServerTime, records::bindValue(server_time));
  // The flag has no nil state, so it is put in even when false, while the two optional numbers go
  // through setObjectIfExist.
  dict.insert(kIsDeleted, is_deleted);
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool DeletedMessage::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* marker = dynamic_cast<const DeletedMessage*>(&other);
  // Equality rests on the global id alone, so differing times or flags don't matter. Two separate
  // markers without an id are unequal.
  return marker && marker->global_id && global_id == marker->global_id;
}

bool DeletedMessage::createWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kInsertSQL),
                                   {records::bindValue(global_id), records::bindValue(server_time), is_deleted});
  DNMR_LOG_DB_WRITE(records::kDBCreateLog, kClassName, ok);
  return ok;
}

bool DeletedMessage::updateWithDB(database::Connection& db) {
  // The id is bound last because the WHERE mark comes after both SET marks. The id itself can't be
  // changed here, as it selects the row.
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                                   {records::bindValue(server_time), is_deleted, records::bindValue(global_id)});
  DNMR_LOG_DB_WRITE(records::kDBUpdateLog, kClassName, ok);
  return ok;
}

bool DeletedMessage::deleteWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(global_id)});
  DNMR_LOG_DB_WRITE(records::kDBDeleteLog, kClassName, ok);
  return ok;
}

void DeletedMessage::deleteAllWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteAllSQL));
  // Failure shows up only in the log, since nothing is returned.
  DNMR_LOG_DB_WRITE(records::kDBDeleteAllLog, kClassName, ok);
}

QList<DeletedMessagePtr> DeletedMessage::listAllWithDB(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
  return records::readAll<DeletedMessage>(rs);
}

QList<DeletedMessagePtr> DeletedMessage::loadByIsDeleted(bool isDeleted, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadByIsDeletedSQL), {isDeleted});
  return records::readAll<DeletedMessage>(rs);
}

DeletedMessagePtr DeletedMessage::loadByGlobalID(qint64 globalId, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadByGlobalIDSQL), {globalId});
  return records::readLast<DeletedMessage>(rs);
}
