#pragma once
// The key-sync archive: the account's message keys and private keys as they come from the
// user's mobile device, a password-protected zip of one entry "sync" (Base64 of a JSON
// document), carried as Base64 text. The archive is opened and built in memory only: no
// decrypted key material is written to a file, and the buffers are wiped after use.
//
// The account's RSA private key travels in the document scrambled into 2,048 characters; the
// block table of the scramble is shared with the other clients and comes from the deployment
// setting "keySyncBlockTable" {"pairs": four [a, b] block pairs, "reversed": a block,
// "order": the 32 blocks in output order}.
#include <QJsonObject>
#include <QString>

class KeySyncArchive {
 public:
  static constexpr int kScrambledLength = 2048;
  static constexpr int kMaxExportKeys = 501;

  // Clears the encode hash id of every contact on the account's write queue.
  static void syncPreprocess();
  // The document text, or null (wrong password, damaged archive, entry not Base64 of UTF-8).
  static QString getZipUnCompressString(const QString& archive, const QString& password);
  // The document built from the account's unexpired keys.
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
