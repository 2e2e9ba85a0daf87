/*
 * Reads and writes rows of the AskKey table, which are identified by account, hash id and hash
 * type together. The static methods take that key as arguments, while the two updates use the
 * record's own fields, so those must be filled first, as a lookup does.
 */
#include "core/database/records/AskKey.h"

#include "core/database/records/RecordSupport.h"

AskKeyPtr AskKey::getAskKeyFromAccount(const QString& account, qint64 hashID, int hashType, database::Connection& db) {
  AskKeyPtr record;
  database::ResultSet rs =
      db.executeQuery(QString::fromLatin1(kSelectSQL), {records::bindValue(account), hashID, hashType});
  while (rs.next()) {
    // Each row gets a fresh record, so the last one would be returned if several matched; with no
    // row the pointer stays null.
    record = std::make_shared<AskKey>();
    record->account = rs.stringForColumn(QStringLiteral("account"));
    record->hashID = rs.longLongIntForColumn(QStringLiteral("hash_id"));
    record->hashType = rs.intForColumn(QStringLiteral("hash_type"));
    record->sendTime = rs.doubleForColumn(QStringLiteral("send_time"));
    // A NULL column reads as 0 here, so a loaded record holds 0 days and not an empty value.
    record->coldDown_ = rs.intForColumn(QStringLiteral("cold_down"));
  }
  rs.close();
  return record;
}

bool AskKey::saveAskKeyRecord(const QString& account, qint64 hashID, int hashType, double sendTime,
                              database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kInsertSQL), {records::bindValue(account), hashID, hashType, sendTime});
}

void AskKey::udpateSendTimeWithDB(database::Connection& db) {
  db.executeUpdate(QString::fromLatin1(kUpdateSendTimeSQL), {records::bindValue(sendTime), records::bindValue(account),
                                                             records::bindValue(hashID), records::bindValue(hashType)});
}

void AskKey::udpateColdDownWithDB(database::Connection& db) {
  // coldDown() turns an empty period into 0, so this update writes a number and not NULL.
  db.executeUpdate(QString::fromLatin1(kUpdateColdDownSQL),
                   {coldDown(), records::bindValue(account), records::bindValue(hashID), records::bindValue(hashType)});
}

void AskKey::deleteAllAskKeyRecord(database::Connection& db) {
  db.executeUpdate(QString::fromLatin1(kDeleteAllSQL));
}

void AskKey::deleteAskKeyRecordFrom(double from, double to, database::Connection& db) {
  // Both bounds are exclusive: from 100 to 200, rows at exactly 100 or 200 stay. A row with a NULL
  // send_time matches neither comparison and stays too.
  db.executeUpdate(QString::fromLatin1(kDeleteBetweenSQL), {from, to});
}
