#include "core/database/records/UnFinishedControl.h"

namespace {
const QString kId = QStringLiteral("id");
const QString kControlType = QStringLiteral("control_type");
const QString kPayload = QStringLiteral("payload");
}  // namespace

void UnFinishedControl::setDataWithDBResult(const database::ResultSet& rs) {
  identifier = rs.longLongIntForColumn(kId);
  control_type = rs.intForColumn(kControlType);
  payload = rs.stringForColumn(kPayload);
}

bool UnFinishedControl::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* job = dynamic_cast<const UnFinishedControl*>(&other);
  return job && job->identifier && identifier == job->identifier;
}

bool UnFinishedControl::createWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kInsertSQL),
                                   {records::bindValue(control_type), records::bindValue(payload)});
  DNMR_LOG_DB_WRITE(records::kCreateLog, kClassName, ok);
  if (ok) identifier = db.lastInsertRowId();
  return ok;
}

bool UnFinishedControl::updateWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                       {records::bindValue(control_type), records::bindValue(payload), records::bindValue(identifier)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, kClassName, ok);
  return ok;
}

bool UnFinishedControl::deleteWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(identifier)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, kClassName, ok);
  return ok;
}

void UnFinishedControl::deleteAllWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteAllSQL));
  DNMR_LOG_DB_WRITE(records::kDeleteAllLog, kClassName, ok);
}

QList<UnFinishedControlPtr> UnFinishedControl::listWithControlType(int controlType, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListByTypeSQL), {controlType});
  return records::readAll<UnFinishedControl>(rs);
}
