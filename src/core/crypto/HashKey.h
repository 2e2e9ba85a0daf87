#pragma once
// The message cipher: every payload's plain text to the Base64 text that travels as
// "hash_content", and back, under a 64-character message key and a 40-character content key.
// AES-256-CBC with PKCS#7 padding; the key and IV come from the two keys by the payload's hash
// type, so no IV travels with the ciphertext. Also the random message keys, the shared key table
// and the two fixed content keys.
//
// The selection tables, the key table and the content-key texts are shared with every other
// client of the service and come from the deployment settings. "nil" is a null QString (or an
// empty map / list). Every operation is a pure function and safe on any thread.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class HashKey {
 public:
  // Hash types 2, 5, 6, 8 and 10; anything else gives nil (7 and 9 included).
  static QString encodeStr(const QString& text, const QString& key, const QString& hashContentKey, int hashType);
  // Hash types 2, 5, 6 and 10; anything else gives nil.
  static QString decodeStr(const QString& text, const QString& hashContentKey, const QString& key, int hashType);
  // Always the derived key and IV, whatever the payload's hash type.
  static QString decodeStr(const QString& text, const QString& hashContentKey, const QString& key);

  // {"msgEncodeKey": 64 hex digits, "iv": 32 hex digits}; empty when the content key is not 40
  // characters, the key not 64, or the deployment lacks usable selection tables.
  static QMap<QString, QString> findMsgEncodeKeyAndIVFromHashKey(const QString& hashContentKey,
                                                                 const QString& aesKey);

  // 32 upper-case hex digits of the MD5 of the text's UTF-8 bytes.
  static QString md5(const QString& text);
  // 64 lower-case hex digits; null only when the system's random source fails.
  static QString createRandomAESKeyString();
  // The 100 entries of the key table; empty when the deployment lacks a usable one.
  static QStringList getKeyArray();
  // The sum of the text's UTF-16 code units, wrapping as a 32-bit signed integer.
  static qint32 getTxtNum(const QString& text);
  // The key-table key of a name; null without a usable key table.
  static QString getGroupAESByAccountName(const QString& accountName);
  // 40 lower-case hex digits; null when the deployment lacks the text.
  static QString safeboxHashContentKey();
  static QString pqHashContentKey();
  // Two lower-case hex digits per byte.
  static QString dataToHexString(const QByteArray& data);

  // Self-tests nothing in the program calls.
  static void aesStringTest();
  static void testEncode();
};
