#include "core/database/DatabaseKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace database {

namespace {

struct Held {
  QByteArray keyText;
  int users = 0;
};

struct Keys {
  std::mutex mutex;  // held while deriving, so that concurrent openers of a file derive once
  QHash<QByteArray, Held> held;
  int derivations = 0;
};

Keys& keys() {
  static Keys k;
  return k;
}

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

// One entry per file, salt (a file made anew gets a new one) and pass phrase; the pass phrase
// only enters as part of a digest.
QByteArray idFor(const QString& path, const QByteArray& salt, const QByteArray& passPhrase) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const QString canonical = QFileInfo(path).canonicalFilePath();
  hash.addData((canonical.isEmpty() ? path : canonical).toUtf8());
  hash.addData(QByteArrayView("\0", 1));
  hash.addData(salt);
  hash.addData(passPhrase);
  return hash.result();
}

}  // namespace

QByteArray DatabaseKey::readSalt(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray salt = file.read(kSaltBytes);
  return salt.size() == kSaltBytes ? salt : QByteArray();
}

QByteArray DatabaseKey::derive(const QByteArray& passPhrase, const QByteArray& salt) {
  QByteArray key(kKeyBytes, Qt::Uninitialized);
  const int ok =
      PKCS5_PBKDF2_HMAC(passPhrase.constData(), static_cast<int>(passPhrase.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                        kIterations, EVP_sha1(), kKeyBytes, reinterpret_cast<unsigned char*>(key.data()));
  if (ok != 1) {
    wipe(key);
    return {};
  }
  return key;
}

DatabaseKey::Lease DatabaseKey::acquire(const QString& path, const QByteArray& passPhrase) {
  if (passPhrase.isEmpty()) return {};
  const QByteArray salt = readSalt(path);
  if (salt.isEmpty()) return {};
  const QByteArray id = idFor(path, salt, passPhrase);
  Keys& k = keys();
  std::lock_guard lock(k.mutex);
  auto it = k.held.find(id);
  if (it == k.held.end()) {
    QByteArray raw = derive(passPhrase, salt);
    if (raw.isEmpty()) return {};
    ++k.derivations;
    QByteArray hex = raw.toHex();
    wipe(raw);
    Held entry;
    entry.keyText = "x'" + hex + "'";
    wipe(hex);
    it = k.held.insert(id, entry);
  }
  ++it->users;
  return {it->keyText, id};
}

void DatabaseKey::release(const QByteArray& id) {
  if (id.isEmpty()) return;
  Keys& k = keys();
  std::lock_guard lock(k.mutex);
  auto it = k.held.find(id);
  if (it == k.held.end() || --it->users > 0) return;
  // Leases share the entry's bytes and are gone by now, so this wipes them in place.
  wipe(it->keyText);
  k.held.erase(it);
}

int DatabaseKey::derivationsForTesting() {
  std::lock_guard lock(keys().mutex);
  return keys().derivations;
}

int DatabaseKey::heldKeysForTesting() {
  std::lock_guard lock(keys().mutex);
  return static_cast<int>(keys().held.size());
}

}  // namespace database
