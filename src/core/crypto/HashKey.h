#pragma once
// The message cipher and the message key record.
//
// The cipher: every payload's plain text to the Base64 text that travels as
// "hash_content", and back, under a 64-character message key and a 40-character content key.
// AES-256-CBC with PKCS#7 padding; the key and IV come from the two keys by the payload's hash
// type, so no IV travels with the ciphertext. Also the random message keys, the shared key table
// and the two fixed content keys.
//
// The selection tables, the key table and the content-key texts are shared with every other
// client of the service and come from the deployment settings. "nil" is a null QString (or an
// empty map / list). Every cipher operation is a pure function and safe on any thread.
//
// The record: one key of a contact or of the safe box (table ContactKey) or of a group (table
// GroupKey). Replacing a key runs as one unit on one handle, so a failed insert leaves the key it
// was meant to replace in place. The record's code lives in HashKeyStore.cpp.
//
// The key-sync archive's operations (below) are HashKey's too.
//
// Where the code lives: the cipher in HashKey.cpp, the key record's store in HashKeyStore.cpp,
// the key-sync archive in KeySyncArchive.cpp.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class HashKey;
using HashKeyPtr = std::shared_ptr<HashKey>;

class HashKey : public DNMRModelProtocol {
 public:
  // Hash types 2, 5, 6, 8 and 10; anything else gives nil (7 and 9 included).
  static QString encodeStr(const QString& text, const QString& key, const QString& hashContentKey, int hashType);
  // Hash types 2, 5, 6 and 10; anything else gives nil.
  static QString decodeStr(const QString& text, const QString& hashContentKey, const QString& key, int hashType);
  // Always the derived key and IV, whatever the payload's hash type.
  static QString decodeStr(const QString& text, const QString& hashContentKey, const QString& key);

  // {"msgEncodeKey": 64 hex digits, "iv": 32 hex digits}; empty when the content key is not 40
  // characters, the key not 64, the deployment lacks usable selection tables or a digest fails.
  // The cipher uses the same derivation as bytes.
  static QMap<QString, QString> findMsgEncodeKeyAndIVFromHashKey(const QString& hashContentKey, const QString& aesKey);

  // 32 upper-case hex digits of the MD5 of the text's UTF-8 bytes; null when the digest fails.
  static QString md5(const QString& text);
  // 64 lower-case hex digits; null when the system's random source or the digest fails.
  static QString createRandomAESKeyString();
  // The 100 entries of the key table; empty when the deployment lacks a usable one.
  static QStringList getKeyArray();
  // The sum of the text's UTF-16 code units, wrapping as a 32-bit signed integer.
  static qint32 getTxtNum(const QString& text);
  // The key-table key of a name; null without a usable key table or when the digest fails.
  static QString getGroupAESByAccountName(const QString& accountName);
  // The key-table key of a group without a key of its own; null for a negative id or without a
  // usable key table.
  static QString getGroupAESByGroupId(qint64 groupId);
  // 40 lower-case hex digits; null when the deployment lacks the text or the digest fails.
  static QString safeboxHashContentKey();
  static QString pqHashContentKey();
  // Two lower-case hex digits per byte.
  static QString dataToHexString(const QByteArray& data);

  // Self-tests nothing in the program calls.
  static void aesStringTest();
  static void testEncode();

  // The message key record.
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

  // A new, unstored sending key: role 1, send count 0, hash id the local clock in ms. Its key is
  // null when no random key could be made; the cipher refuses a null key.
  static HashKeyPtr createRandomAESHashKey();

  // `dataBase` null: writes run on the account's write queue, reads in its read pool.
  static bool setHashKeyToKeyTable(const QString& key, int type, qint64 keyId, std::optional<qint64> contactId,
                                   std::optional<double> createDate, database::Connection* dataBase);
  static bool setHashKeyToKeyTableGroup(const QString& key, int type, qint64 keyId, std::optional<qint64> groupId,
                                        std::optional<double> createDate, database::Connection* dataBase);
  static HashKeyPtr getHashKeyFromKeyTableByType(int type, qint64 keyId, std::optional<qint64> contactId,
                                                 database::Connection* dataBase);
  static HashKeyPtr getHashKeyFromKeyTableByTypeGroup(int type, qint64 keyId, std::optional<qint64> groupId,
                                                      database::Connection* dataBase);
  static bool checkHashKeyIsExit(qint64 keyId, std::optional<qint64> groupId, database::Connection* dataBase);

  [[nodiscard]] bool create() override;
  bool updateSendCount();
  bool deleteRecord();  // `delete`
  bool deleteWithDB(database::Connection& db) override;
  // Expiry against the given current time (seconds since 1970).
  bool isExpireAt(double now) const;
  bool isExpire() const;  // against the network clock

  static QList<HashKeyPtr> listHaskKey();
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static QList<QVariantMap> allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  bool initWithDictionary(const QVariantMap& dict) override;
  static void createModels(const QList<HashKeyPtr>& keys);

  static HashKeyPtr getSafeboxHashKeyWithDataBase(database::Connection& dataBase);
  static bool setSafeboxHashKey(const QString& key, std::optional<qint64> keyId, std::optional<double> createDate,
                                database::Connection& dataBase);

  void setDataWithDBResult(const database::ResultSet& rs);

  // The key-sync archive: the account's message keys and private keys as they come from the
  // user's mobile device, a password-protected zip of one entry "sync" (Base64 of a JSON
  // document), carried as Base64 text. The archive is opened and built in memory only: no
  // decrypted key material is written to a file, and the buffers are wiped after use. The code
  // lives in KeySyncArchive.cpp.
  //
  // The account's RSA private key travels in the document scrambled into 2,048 characters; the
  // block table of the scramble is shared with the other clients and comes from the deployment
  // setting "keySyncBlockTable" {"pairs": four [a, b] block pairs, "reversed": a block,
  // "order": the 32 blocks in output order}.
  static constexpr int kScrambledLength = 2048;
  static constexpr int kMaxExportKeys = 501;
  // Import limits, far above a real archive (a few kilobytes): the archive text in characters
  // and the entry's uncompressed bytes, whatever its header declares.
  static constexpr qsizetype kMaxSyncArchiveTextLength = 1 << 20;
  static constexpr qsizetype kMaxSyncEntrySize = 4 << 20;

  // Clears the encode hash id of every contact on the account's write queue.
  static void syncPreprocess();
  // The document text, or null: wrong or empty password, an entry not encrypted (traditional or
  // AES) with the password, the archive text or the entry past the limits above, a damaged
  // archive, an entry not Base64 of UTF-8.
  static QString getZipUnCompressString(const QString& archive, const QString& password);
  // The document built from the account's unexpired keys: contact keys of every role but 0,
  // group keys of role 1 only.
  static QJsonObject getSyncHashKeyDict();
  // Archive text of the document, or null when the archive cannot be made.
  static QString getZipCompressString(const QString& document, const QString& password);
  // The 2,048-character scrambled text; null for a key text longer than 2,048 characters
  // (the format cannot carry it) or without a usable block table.
  static QString hashRSAPriKey(const QString& priKey);
  // The key text from the first "MIIE" on; null when absent, for a text shorter than 2,048
  // characters, or without a usable block table.
  static QString deHashRSAPriKey(const QString& scrambled);
  // Random characters of the padding alphabet (letters and digits without 'M', 'I', 'E').
  static QString randomStringWithLength(int length);
  // Self-test nothing in the program calls: builds, packs and unpacks the document.
  static void testSyncKey();
};
