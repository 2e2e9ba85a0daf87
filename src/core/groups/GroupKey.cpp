// The group's own message keys in table GroupKey: one row per group, key version and cipher
// code, written and read by the group record.
#include "core/groups/GroupInfo.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;

namespace {

const char kInsertSQL[] = "INSERT INTO GroupKey (hash_type, hash_id, key, group_id) VALUES(?,?,?,?)";
// The table has no unique index on (group, version, cipher), so a second key of the same
// version replaces the first rather than standing beside it.
const char kReplaceSQL[] = "UPDATE GroupKey SET key = ? WHERE group_id=? AND hash_id=? AND hash_type=?";
const char kReadSQL[] = "SELECT * FROM GroupKey WHERE group_id=? AND hash_id=? AND hash_type=?";

QString readKey(std::optional<qint64> groupId, std::optional<qint64> version, Connection& db) {
  ResultSet rs = db.executeQuery(QString::fromLatin1(kReadSQL),
                                 {bindValue(groupId), bindValue(version), GroupInfo::kGroupKeyHashType});
  QString key;
  while (rs.next()) key = rs.stringForColumn(QStringLiteral("key"));
  rs.close();
  return key;
}

}  // namespace

void GroupInfo::addGroupEncrypt(const QString& key, Connection& db) {
  const bool replaced = db.executeUpdate(QString::fromLatin1(kReplaceSQL),
                                         {bindValue(key), bindValue(groupId), bindValue(keyVer), kGroupKeyHashType}) &&
                        db.changes() > 0;
  if (replaced) return;
  db.executeUpdate(QString::fromLatin1(kInsertSQL),
                   {kGroupKeyHashType, bindValue(keyVer), bindValue(key), bindValue(groupId)});
}

void GroupInfo::addGroupEncrypt(const QString& key) {
  records::inWriteQueue([&](Connection& db) { addGroupEncrypt(key, db); });
}

QString GroupInfo::getGroupEncryptWithDB(Connection& db) const {
  return readKey(groupId, keyVer, db);
}

QString GroupInfo::getGroupEncrypt() const {
  return records::fromReadPool<QString>([this](Connection& db) { return getGroupEncryptWithDB(db); }, QString());
}

QString GroupInfo::getGroupEncryptWithHashId(std::optional<qint64> version, Connection& db) const {
  return readKey(groupId, version, db);
}

QString GroupInfo::getGroupEncryptWithHashId(std::optional<qint64> version) const {
  return records::fromReadPool<QString>([&](Connection& db) { return getGroupEncryptWithHashId(version, db); },
                                        QString());
}
