#pragma once
// The message key record: one key of a contact or of the safe box (table ContactKey) or of a
// group (table GroupKey). Replacing a key runs as one unit on one handle, so a failed insert
// leaves the key it was meant to replace in place.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class HashKeyRecord;
using HashKeyRecordPtr = std::shared_ptr<HashKeyRecord>;

class HashKeyRecord : public DNMRModelProtocol {
 public:
  // Key roles kept in hash_type.
  static constexpr int kRoleEncode = 1;
  static constexpr int kRoleDecode = 2;
  static constexpr int kRoleSafebox = 3;
  static constexpr int kRoleGroup = 9;
  static constexpr qint64 kSafeboxContactId = -1;
  // Keys older than this many whole seconds are left out of lists and exports.
  static constexpr qint64 kExpireSeconds = 5184000;

  std::optional<qint64> dbID;
  std::optional<int> hashType;
  std::optional<qint64> contactId;
  std::optional<qint64> groupID;
  QString key;
  std::optional<qint64> hashId;
  std::optional<int> sendCount;
  std::optional<double> createDate;  // seconds since 1970

  // A new, unstored sending key: role 1, send count 0, hash id the local clock in ms.
  static HashKeyRecordPtr createRandomAESHashKey();

  // `dataBase` null: writes run on the account's write queue, reads in its read pool.
  static bool setHashKeyToKeyTable(const QString& key, int type, qint64 keyId, std::optional<qint64> contactId,
                                   std::optional<double> createDate, database::Connection* dataBase);
  static bool setHashKeyToKeyTableGroup(const QString& key, int type, qint64 keyId, std::optional<qint64> groupId,
                                        std::optional<double> createDate, database::Connection* dataBase);
  static HashKeyRecordPtr getHashKeyFromKeyTableByType(int type, qint64 keyId, std::optional<qint64> contactId,
                                                       database::Connection* dataBase);
  static HashKeyRecordPtr getHashKeyFromKeyTableByTypeGroup(int type, qint64 keyId, std::optional<qint64> groupId,
                                                            database::Connection* dataBase);
  static bool checkHashKeyIsExit(qint64 keyId, std::optional<qint64> groupId, database::Connection* dataBase);

  bool create() override;
  bool updateSendCount();
  bool deleteRecord();  // `delete`
  bool deleteWithDB(database::Connection& db) override;
  // Expiry against the given current time (seconds since 1970).
  bool isExpireAt(double now) const;
  bool isExpire() const;  // against the network clock

  static QList<HashKeyRecordPtr> listHaskKey();
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static QList<QVariantMap> allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  bool initWithDictionary(const QVariantMap& dict) override;
  static void createModels(const QList<HashKeyRecordPtr>& keys);

  static HashKeyRecordPtr getSafeboxHashKeyWithDataBase(database::Connection& dataBase);
  static bool setSafeboxHashKey(const QString& key, std::optional<qint64> keyId, std::optional<double> createDate,
                                database::Connection& dataBase);

  void setDataWithDBResult(const database::ResultSet& rs);
};
