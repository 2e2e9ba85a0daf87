#pragma once
// One post-quantum hybrid key agreement with a contact, table ContactPQKey: the X25519 and the
// ML-KEM-1024 shared secret (standard Base64 texts) and both sides' key versions. Rows are found
// by contact name and combined version (own + contact's version), which one-to-one messages of
// hash type 10 carry as their key id. A plain value object, filled by a read or by its fields.
#include <QString>
#include <QtGlobal>

namespace database {
class Connection;
}
class Contact;

class PQEncryptKey {
 public:
  static constexpr char kTableName[] = "ContactPQKey";
  static constexpr char kReadSQL[] = "SELECT * FROM ContactPQKey WHERE contact_name=? AND pq_key_version=?";
  static constexpr char kInsertSQL[] =
      "INSERT INTO ContactPQKey (contact_name, ecdh_secret, kem_secret, self_version, contact_version, "
      "pq_key_version) VALUES(?, ?, ?, ?, ?, ?)";
  static constexpr char kDeleteSQL[] = "DELETE FROM ContactPQKey WHERE contact_name=?";

  QString ecdhSecret = QStringLiteral("");
  QString kemSecret = QStringLiteral("");
  qint64 selfVersion = 0;
  qint64 contactVersion = 0;

  // Fills the fields from the matching rows (the last one returned wins); without a row, or when
  // the query fails, the fields keep their values. A NULL secret reads as the empty text.
  void getContactPQKeyWithContactName(const QString& contactName, qint64 pqKeyVersion, database::Connection& db);
  // The same on the logged-in account's write queue; blocks until done. Must not be called from
  // inside that queue.
  void getContactPQKeyWithContactName(const QString& contactName, qint64 pqKeyVersion);

  // Adds a row for the contact under selfVersion + contactVersion; the same agreement written
  // twice gives two rows. Nothing is written for a contact without account name or when the sum
  // does not fit in 64 bits. The outcome is not reported.
  void insertContactPQKeyWithContact(const Contact& contact, database::Connection& db) const;
  void insertContactPQKeyWithContact(const Contact& contact) const;

  // Removes every row of the contact, of every version.
  static void deleteContactPQKeyWithContactName(const QString& contactName, database::Connection& db);
  static void deleteContactPQKeyWithContactName(const QString& contactName);
};
