/*
 * Loads, stores and deletes the shared secrets agreed with a contact. Each operation has a form
 * that runs its SQL on a given handle and one that passes that form to the account's write queue;
 * code already on the queue needs the first. Insert files a row under the sum of both versions,
 * and a read has to ask for that same sum to find it.
 */
#include "core/database/records/PQEncryptKey.h"

#include <QtNumeric>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"

namespace {
const QString kEcdhSecret = QStringLiteral("ecdh_secret");
const QString kKemSecret = QStringLiteral("kem_secret");
const QString kSelfVersion = QStringLiteral("self_version");
const QString kContactVersion = QStringLiteral("contact_version");

// Callers test for an empty secret, so a NULL column must not come back as a null text.
QString nonNull(const QString& text) {
  return text.isNull() ? QStringLiteral("") : text;
}
}  // namespace

void PQEncryptKey::getContactPQKeyWithContactName(const QString& contactName, qint64 pqKeyVersion,
                                                  database::Connection& db) {
  // The two values follow the order of the question marks in the statement: name, then combined
  // version.
  database::ResultSet rs =
      db.executeQuery(QString::fromLatin1(kReadSQL), {records::bindValue(contactName), QVariant(pqKeyVersion)});
  // The fields are written only inside the loop, so a reused object still holds its earlier
  // secrets when no row matches.
  while (rs.next()) {
    ecdhSecret = nonNull(rs.stringForColumn(kEcdhSecret));
    kemSecret = nonNull(rs.stringForColumn(kKemSecret));
    selfVersion = rs.longLongIntForColumn(kSelfVersion);
    contactVersion = rs.longLongIntForColumn(kContactVersion);
  }
  rs.close();
}

void PQEncryptKey::getContactPQKeyWithContactName(const QString& contactName, qint64 pqKeyVersion) {
  // The lambda captures by reference, which holds because the call returns only after it has run.
  records::inWriteQueue(
      [&](database::Connection& db) { getContactPQKeyWithContactName(contactName, pqKeyVersion, db); });
}

void PQEncryptKey::insertContactPQKeyWithContact(const Contact& contact, database::Connection& db) const {
  // Own version 3 and contact version 4 are filed under 7, as 5 and 2 would be; the sum does not
  // identify the pair, so both parts are stored too.
  qint64 pqKeyVersion = 0;
  // Versions come from the server; a sum that wraps would file the secrets under a wrong id.
  if (qAddOverflow(selfVersion, contactVersion, &pqKeyVersion)) return;
  if (contact.accountName.isEmpty()) return;
  // Only the name and version are logged; the secrets must stay out of this line.
  DLogDebug("insertContactPQKeyWithContact contact_name: %@ pq_key_version: %lld", contact.accountName, pqKeyVersion);
  db.executeUpdate(
      QString::fromLatin1(kInsertSQL),
      {records::bindValue(contact.accountName), records::bindValue(ecdhSecret), records::bindValue(kemSecret),
       QVariant(selfVersion), QVariant(contactVersion), QVariant(pqKeyVersion)});
}

void PQEncryptKey::insertContactPQKeyWithContact(const Contact& contact) const {
  records::inWriteQueue([&](database::Connection& db) { insertContactPQKeyWithContact(contact, db); });
}

void PQEncryptKey::deleteContactPQKeyWithContactName(const QString& contactName, database::Connection& db) {
  db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(contactName)});
}

void PQEncryptKey::deleteContactPQKeyWithContactName(const QString& contactName) {
  records::inWriteQueue([&](database::Connection& db) { deleteContactPQKeyWithContactName(contactName, db); });
}
