// The message key record's store: HashKey's reads and writes of ContactKey and GroupKey.
#include "core/crypto/HashKey.h"

#include <QDateTime>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "platform/NetworkClock.h"

namespace {

constexpr char kContactDelete[] = "DELETE FROM ContactKey WHERE hash_type=? AND hash_id =? AND contact_id =?";
constexpr char kContactInsert[] =
    "INSERT INTO ContactKey (hash_type, key, hash_id, contact_id, create_date) VALUES(?,?,?,?,?)";
constexpr char kGroupDelete[] = "DELETE FROM GroupKey WHERE hash_type=? AND hash_id =? AND group_id =?";
constexpr char kGroupInsert[] =
    "INSERT INTO GroupKey (hash_type, key, hash_id, group_id, create_date) VALUES(?,?,?,?,?)";
constexpr char kContactLookup[] = "SELECT * FROM ContactKey WHERE contact_id=? AND hash_type=? AND hash_id=? ";
constexpr char kGroupLookup[] = "SELECT * FROM GroupKey WHERE group_id=? AND hash_type=? AND hash_id=? ";
constexpr char kGroupExists[] = "SELECT * FROM GroupKey WHERE group_id=? AND hash_id=? ";
constexpr char kSafeboxDelete[] = "DELETE FROM ContactKey WHERE contact_id =?";
constexpr char kSavepoint[] = "SAVEPOINT hash_key_replace";
constexpr char kRelease[] = "RELEASE SAVEPOINT hash_key_replace";
constexpr char kRollbackTo[] = "ROLLBACK TO SAVEPOINT hash_key_replace";

// Runs delete-then-insert as one unit: the delete only counts once the insert succeeded. A
// savepoint works both alone and inside a transaction the caller already holds.
bool replaceInOneUnit(database::Connection& db, const QString& deleteSql, const QVariantList& deleteArgs,
                      const QString& insertSql, const QVariantList& insertArgs) {
  if (!db.executeUpdate(QString::fromLatin1(kSavepoint))) return false;
  db.executeUpdate(deleteSql, deleteArgs);
  const bool ok = db.executeUpdate(insertSql, insertArgs);
  if (!ok) db.executeUpdate(QString::fromLatin1(kRollbackTo));
  db.executeUpdate(QString::fromLatin1(kRelease));
  return ok;
}

bool onWriteHandle(database::Connection* dataBase, const std::function<bool(database::Connection&)>& form) {
  if (dataBase) return form(*dataBase);
  return records::fromWriteQueue<bool>(form, false);
}

HashKeyPtr onReadHandle(database::Connection* dataBase, const std::function<HashKeyPtr(database::Connection&)>& form) {
  if (dataBase) return form(*dataBase);
  return records::fromReadPool<HashKeyPtr>(form, nullptr);
}

QVariant dateValue(std::optional<double> date) {
  return date ? QVariant(*date) : QVariant();
}

}  // namespace

HashKeyPtr HashKey::createRandomAESHashKey() {
  auto record = std::make_shared<HashKey>();
  record->hashType = kRoleEncode;
  record->sendCount = 0;
  record->hashId = QDateTime::currentMSecsSinceEpoch();
  record->key = HashKey::createRandomAESKeyString();
  record->createDate = platform::NetworkClock::sharedNetworkClock().now();
  return record;
}

void HashKey::setDataWithDBResult(const database::ResultSet& rs) {
  dbID = rs.longLongIntForColumn(QStringLiteral("id"));
  auto optLong = [&](const char* column) -> std::optional<qint64> {
    if (rs.columnIsNull(QString::fromLatin1(column))) return std::nullopt;
    return rs.longLongIntForColumn(QString::fromLatin1(column));
  };
  hashId = optLong("hash_id");
  if (auto v = optLong("send_count"))
    sendCount = int(*v);
  else
    sendCount.reset();
  key = rs.stringForColumn(QStringLiteral("key"));
  if (auto v = optLong("hash_type"))
    hashType = int(*v);
  else
    hashType.reset();
  if (rs.columnIsNull(QStringLiteral("create_date"))) {
    createDate.reset();
  } else {
    createDate = rs.doubleForColumn(QStringLiteral("create_date"));
  }
}

bool HashKey::setHashKeyToKeyTable(const QString& key, int type, qint64 keyId, std::optional<qint64> contactId,
                                   std::optional<double> createDate, database::Connection* dataBase) {
  return onWriteHandle(dataBase, [&](database::Connection& db) {
    return replaceInOneUnit(
        db, QString::fromLatin1(kContactDelete), {type, keyId, records::bindValue(contactId)},
        QString::fromLatin1(kContactInsert),
        {type, records::bindValue(key), keyId, records::bindValue(contactId), dateValue(createDate)});
  });
}

bool HashKey::setHashKeyToKeyTableGroup(const QString& key, int type, qint64 keyId, std::optional<qint64> groupId,
                                        std::optional<double> createDate, database::Connection* dataBase) {
  return onWriteHandle(dataBase, [&](database::Connection& db) {
    return replaceInOneUnit(db, QString::fromLatin1(kGroupDelete), {type, keyId, records::bindValue(groupId)},
                            QString::fromLatin1(kGroupInsert),
                            {type, records::bindValue(key), keyId, records::bindValue(groupId), dateValue(createDate)});
  });
}

HashKeyPtr HashKey::getHashKeyFromKeyTableByType(int type, qint64 keyId, std::optional<qint64> contactId,
                                                 database::Connection* dataBase) {
  return onReadHandle(dataBase, [&](database::Connection& db) {
    auto rs = db.executeQuery(QString::fromLatin1(kContactLookup), {records::bindValue(contactId), type, keyId});
    auto record = records::readLast<HashKey>(rs);
    if (record) record->contactId = contactId;
    return record;
  });
}

HashKeyPtr HashKey::getHashKeyFromKeyTableByTypeGroup(int type, qint64 keyId, std::optional<qint64> groupId,
                                                      database::Connection* dataBase) {
  return onReadHandle(dataBase, [&](database::Connection& db) {
    auto rs = db.executeQuery(QString::fromLatin1(kGroupLookup), {records::bindValue(groupId), type, keyId});
    auto record = records::readLast<HashKey>(rs);
    if (record) record->groupID = groupId;
    return record;
  });
}

bool HashKey::checkHashKeyIsExit(qint64 keyId, std::optional<qint64> groupId, database::Connection* dataBase) {
  auto form = [&](database::Connection& db) {
    auto rs = db.executeQuery(QString::fromLatin1(kGroupExists), {records::bindValue(groupId), keyId});
    bool found = false;
    while (rs.next()) {
      if (rs.stringForColumn(QStringLiteral("key")).length() > 0) {
        found = true;
        break;
      }
    }
    rs.close();
    return found;
  };
  if (dataBase) return form(*dataBase);
  return records::fromReadPool<bool>(form, false);
}

bool HashKey::create() {
  return records::fromWriteQueue<bool>(
      [&](database::Connection& db) {
        return db.executeUpdate(QString::fromLatin1(kContactInsert),
                                {records::bindValue(hashType), records::bindValue(key), records::bindValue(hashId),
                                 records::bindValue(contactId), dateValue(createDate)});
      },
      false);
}

bool HashKey::updateSendCount() {
  QString sql;
  if (groupID) {
    sql = QStringLiteral("UPDATE GroupKey SET send_count = ? WHERE id = ?");
  } else if (contactId) {
    sql = QStringLiteral("UPDATE ContactKey SET send_count = ? WHERE id = ?");
  } else {
    DLogError("hashkey update error no group and contact id");
    return false;
  }
  return records::fromWriteQueue<bool>(
      [&](database::Connection& db) {
        return db.executeUpdate(sql, {records::bindValue(sendCount), records::bindValue(dbID)});
      },
      false);
}

bool HashKey::deleteWithDB(database::Connection& db) {
  QString sql;
  if (groupID) {
    sql = QStringLiteral("DELETE FROM GroupKey WHERE id = ?");
  } else if (contactId) {
    sql = QStringLiteral("DELETE FROM ContactKey WHERE id = ?");
  } else {
    DLogError("hashkey delete error no group and contact id");
    return false;
  }
  return db.executeUpdate(sql, {records::bindValue(dbID)});
}

bool HashKey::deleteRecord() {
  if (!groupID && !contactId) {
    DLogError("hashkey delete error no group and contact id");
    return false;
  }
  return records::fromWriteQueue<bool>([&](database::Connection& db) { return deleteWithDB(db); }, false);
}

bool HashKey::isExpireAt(double now) const {
  if (!createDate) return false;
  return MiscUtil::secondsBetweenDate(*createDate, now) > kExpireSeconds;
}

bool HashKey::isExpire() const {
  return isExpireAt(platform::NetworkClock::sharedNetworkClock().now());
}

QList<HashKeyPtr> HashKey::listHaskKey() {
  QList<HashKeyPtr> all;
  records::inReadPool([&](database::Connection& db) {
    auto contacts = db.executeQuery(QStringLiteral("SELECT * FROM ContactKey ORDER BY id"));
    while (contacts.next()) {
      auto record = std::make_shared<HashKey>();
      record->setDataWithDBResult(contacts);
      if (!contacts.columnIsNull(QStringLiteral("contact_id")))
        record->contactId = contacts.longLongIntForColumn(QStringLiteral("contact_id"));
      all.append(record);
    }
    contacts.close();
    auto groups = db.executeQuery(QStringLiteral("SELECT * FROM GroupKey ORDER BY id"));
    while (groups.next()) {
      auto record = std::make_shared<HashKey>();
      record->setDataWithDBResult(groups);
      if (!groups.columnIsNull(QStringLiteral("group_id")))
        record->groupID = groups.longLongIntForColumn(QStringLiteral("group_id"));
      all.append(record);
    }
    groups.close();
  });
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  QList<HashKeyPtr> live;
  for (const auto& record : all)
    if (!record->isExpireAt(now)) live.append(record);
  return live;
}

QList<QVariantMap> HashKey::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QList<QVariantMap> list;
  for (const auto& record : listHaskKey()) list.append(record->toDictionaryWithTemplate(tmpl));
  return list;
}

QVariantMap HashKey::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  if (dbID) dict.insert(QStringLiteral("id"), *dbID);
  if (hashType) dict.insert(QStringLiteral("hash_type"), *hashType);
  if (hashId) dict.insert(QStringLiteral("hash_id"), *hashId);
  if (!key.isNull()) dict.insert(QStringLiteral("key"), key);
  if (sendCount) dict.insert(QStringLiteral("send_count"), *sendCount);
  if (createDate) dict.insert(QStringLiteral("create_date"), MiscUtil::msStringFromDate(createDate));
  if (groupID) {
    dict.insert(QStringLiteral("group_id"), *groupID);
  } else if (contactId) {
    dict.insert(QStringLiteral("contact_id"), *contactId);
    if (auto contact = Contact::readByContactDBId(contactId); contact && !contact->accountName.isNull())
      dict.insert(QStringLiteral("account_name"), contact->accountName);
  }
  records::mergeTemplate(dict, tmpl);
  return dict;
}

bool HashKey::initWithDictionary(const QVariantMap& dict) {
  dbID = records::longLongFrom(dict, QStringLiteral("id"));
  hashType = records::intFrom(dict, QStringLiteral("hash_type"));
  hashId = records::longLongFrom(dict, QStringLiteral("hash_id"));
  key = records::textFrom(dict, QStringLiteral("key"));
  sendCount = records::intFrom(dict, QStringLiteral("send_count"));
  createDate = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("create_date")));
  if (auto group = records::longLongFrom(dict, QStringLiteral("group_id"))) {
    groupID = group;
  } else if (auto contact = records::longLongFrom(dict, QStringLiteral("contact_id"))) {
    contactId = contact;
    const QString account = records::textFrom(dict, QStringLiteral("account_name"));
    if (!account.isNull()) {
      // A dictionary made on another database names the contact; its local id may differ here.
      if (auto local = Contact::readByAccountName(account); local && local->contactId()) contactId = local->contactId();
    }
  }
  return true;
}

void HashKey::createModels(const QList<HashKeyPtr>& keys) {
  records::createEachInOwnTransaction(
      keys.size(),
      [&](database::Connection& db, qsizetype i) {
        const auto& k = *keys.at(i);
        if (k.groupID)
          return db.executeUpdate(QString::fromLatin1(kGroupInsert),
                                  {records::bindValue(k.hashType), records::bindValue(k.key),
                                   records::bindValue(k.hashId), *k.groupID, dateValue(k.createDate)});
        return db.executeUpdate(
            QString::fromLatin1(kContactInsert),
            {records::bindValue(k.hashType), records::bindValue(k.key), records::bindValue(k.hashId),
             records::bindValue(k.contactId), dateValue(k.createDate)});
      },
      [&](qsizetype i) {
        const auto& k = *keys.at(i);
        if (k.groupID)
          DLogError("createModels -- create GroupKey fail -- %@", *k.groupID);
        else
          DLogError("createModels -- create ContactKey fail -- %@",
                    k.contactId ? QString::number(*k.contactId) : QString());
      });
}

HashKeyPtr HashKey::getSafeboxHashKeyWithDataBase(database::Connection& dataBase) {
  auto rs =
      dataBase.executeQuery(QStringLiteral("SELECT * FROM ContactKey WHERE contact_id = %1").arg(kSafeboxContactId));
  auto record = records::readLast<HashKey>(rs);
  if (record) record->contactId = kSafeboxContactId;
  return record;
}

bool HashKey::setSafeboxHashKey(const QString& key, std::optional<qint64> keyId, std::optional<double> createDate,
                                database::Connection& dataBase) {
  const bool ok = replaceInOneUnit(
      dataBase, QString::fromLatin1(kSafeboxDelete), {kSafeboxContactId}, QString::fromLatin1(kContactInsert),
      {kRoleSafebox, records::bindValue(key), records::bindValue(keyId), kSafeboxContactId, dateValue(createDate)});
  if (!ok) DLogError("%s -- fail", "setSafeboxHashKey:keyID:createDate:dataBase:");
  return ok;
}
