// The post-quantum exchange with a contact: the stored hybrid secrets for the current versions
// of both sides, or an exchange in the background that adopts the service's deposit or makes and
// deposits a new one.
#include <QtNumeric>
#include <atomic>

#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/OQSWrapper.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/services/KeyExchangeManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Numbers.h"

namespace {

const char kLogNoStoredKey[] = "getOrCreatePQKeyWithContact db no key, get from server";
const char kLogAdopted[] = "getOrCreatePQKeyWithContact get from server success";
const char kLogCreateNew[] = "getOrCreatePQKeyWithContact server no key, create new key";
const char kLogUploaded[] = "getOrCreatePQKeyWithContact upload key success and insert to db";

constexpr int kPQHashType = 10;

const QString kKem = QStringLiteral("kem");
const QString kEcdh = QStringLiteral("ecdh");
const QString kPqVersion = QStringLiteral("pqVersion");

bool isUsable(const PQEncryptKey& key) {
  return !key.ecdhSecret.isEmpty() && !key.kemSecret.isEmpty() && key.selfVersion != 0 && key.contactVersion != 0;
}

QString toBase64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

QByteArray fromBase64(const QString& text) {
  return QByteArray::fromBase64(text.toLatin1());
}

// One exchange with one contact, shared by the completions of its stages. Every stage that
// stops calls finish(); when the key manager never calls back, the exchange still ends once the
// request lets go of it.
struct PQExchange {
  QString account;         // the account the exchange is made for, whatever is signed in later
  ContactPtr contact;      // a private copy: id, name and the version seen at the start
  qint64 selfVersion = 0;  // the account's version at the start
  std::shared_ptr<KeyExchangeManager> keys = KeyExchangeManager::create();
  std::function<void()> onEnd;

  PQExchange() = default;
  PQExchange(const PQExchange&) = delete;
  PQExchange& operator=(const PQExchange&) = delete;
  ~PQExchange() { finish(); }
  void finish() {
    if (ended.exchange(true)) return;
    if (onEnd) onEnd();
  }

 private:
  std::atomic<bool> ended{false};
};
using PQExchangePtr = std::shared_ptr<PQExchange>;

// Stores the secrets for the contact in the exchange's own account database; the same secrets
// already stored under their combined version are not written twice. The contact's combined
// version follows when the secrets are for its current version.
//
// The contact's own version is learnt here too: nothing else records it, and while it stays
// unknown the stored secrets are never found and every message falls back to the per-peer key.
// The directory's answer (`versionIsCurrent`) is the contact's current version; an adopted
// exchange only tells of a newer one than is known (an older exchange is stale).
void storeKey(const PQExchange& run, const PQEncryptKey& key, bool versionIsCurrent) {
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(run.account);
  if (!queue) return;
  queue->inTransaction([&](database::Connection& db, bool&) {
    qint64 combined = 0;
    if (qAddOverflow(key.selfVersion, key.contactVersion, &combined)) return;
    PQEncryptKey stored;
    stored.getContactPQKeyWithContactName(run.contact->accountName, combined, db);
    const bool same = stored.ecdhSecret == key.ecdhSecret && stored.kemSecret == key.kemSecret &&
                      stored.selfVersion == key.selfVersion && stored.contactVersion == key.contactVersion;
    if (!same) key.insertContactPQKeyWithContact(*run.contact, db);
    const qint64 known = run.contact->pqVersion.value_or(0);
    if (key.contactVersion > 0 && key.contactVersion != known && (versionIsCurrent || key.contactVersion > known)) {
      run.contact->pqVersion = key.contactVersion;
      run.contact->updatePQVersionWithDB(db);
    }
    if (key.contactVersion != run.contact->pqVersion.value_or(0)) return;
    qint64 pqKeyVersion = 0;
    if (qAddOverflow(run.selfVersion, key.contactVersion, &pqKeyVersion)) return;
    run.contact->pqKeyVersion = pqKeyVersion;
    run.contact->updatePQKeyVersionWithDB(db);
  });
}

void createExchange(const PQExchangePtr& run);

// Stage A: the exchange the service holds for the pair. `thenCreate`: make a new one when the
// service holds none.
void adoptExchange(const PQExchangePtr& run, bool thenCreate) {
  run->keys->getEncryptedSecretWithReceiver(
      run->contact->accountName, [run, thenCreate](qint64 status, const std::optional<PQEncryptKey>& key) {
        if (status == 1 && key && !key->ecdhSecret.isEmpty() && !key->kemSecret.isEmpty() && key->contactVersion > 0 &&
            key->selfVersion > 0) {
          DLogInfo(kLogAdopted);
          storeKey(*run, *key, false);
          run->finish();
          return;
        }
        if (!thenCreate) {
          run->finish();
          return;
        }
        DLogInfo(kLogCreateNew);
        createExchange(run);
      });
}

// Builds a new exchange from the contact's published keys and deposits it; false when it stops
// before the upload (keys missing or unusable).
bool depositNewExchange(const PQExchangePtr& run, const QJsonObject& reply) {
  const QJsonValue kemValue = reply.value(kKem);
  const QJsonValue ecdhValue = reply.value(kEcdh);
  if (!kemValue.isString() || !ecdhValue.isString()) return false;
  const QString contactKem = kemValue.toString();
  const QString contactEcdh = ecdhValue.toString();
  if (contactKem.isEmpty() || contactEcdh.isEmpty()) return false;
  const std::optional<qint64> contactVersion = platform::checkedInt64(reply.value(kPqVersion));
  if (!contactVersion) return false;

  auto pq = BVPQManager::create();
  if (!pq) return false;
  auto toContact = pq->kemEncapsulateWithPublicKey(fromBase64(contactKem));
  if (!toContact) return false;
  const QByteArray contactCipher = toContact->value(OQSWrapper::kCiphertextKey);
  QByteArray contactSecret = toContact->value(OQSWrapper::kSharedSecretKey);
  toContact.reset();

  auto& prefs = AccountPreferenceManager::instance();
  QByteArray ownEcPrivate = fromBase64(prefs.getECPrikeyByAccountName(run->account));
  std::optional<QByteArray> ecdhSecret =
      pq->computeX25519SharedSecretWithPrivateKey(ownEcPrivate, fromBase64(contactEcdh));
  pqcrypto::wipe(ownEcPrivate);
  const QString ownKem = prefs.getAccountKyberKemPubkeyByAccountName(run->account);
  std::optional<BVPQManager::ByteMap> toSelf;
  if (ecdhSecret && !ownKem.isEmpty()) toSelf = pq->kemEncapsulateWithPublicKey(fromBase64(ownKem));
  if (!ecdhSecret || !toSelf) {
    pqcrypto::wipe(contactSecret);
    if (ecdhSecret) pqcrypto::wipe(*ecdhSecret);
    return false;
  }
  const QByteArray selfCipher = toSelf->value(OQSWrapper::kCiphertextKey);
  QByteArray selfSecret = toSelf->value(OQSWrapper::kSharedSecretKey);
  toSelf.reset();

  PQEncryptKey created;
  created.kemSecret = toBase64(contactSecret);
  created.ecdhSecret = toBase64(*ecdhSecret);
  created.contactVersion = *contactVersion;
  created.selfVersion = run->selfVersion;
  QString selfKey = HashKey::dataToHexString(selfSecret);
  const QString encryptedSecret =
      HashKey::encodeStr(created.kemSecret, selfKey, HashKey::pqHashContentKey(), kPQHashType);
  pqcrypto::wipe(contactSecret);
  pqcrypto::wipe(*ecdhSecret);
  pqcrypto::wipe(selfSecret);
  selfKey.fill(QLatin1Char('0'));
  if (encryptedSecret.isEmpty()) return false;

  run->keys->uploadEncapedKeyWithReceiver(run->contact->accountName, toBase64(contactCipher), toBase64(selfCipher),
                                          *contactVersion, run->selfVersion, encryptedSecret,
                                          [run, created](qint64 status) {
                                            // Not accepted (the pair may have an exchange already): only the service's
                                            // secret may be stored, never this local one.
                                            if (status != 1) {
                                              adoptExchange(run, false);
                                              return;
                                            }
                                            DLogInfo(kLogUploaded);
                                            storeKey(*run, created, true);
                                            run->finish();
                                          });
  return true;
}

// Stage B: a new exchange from the contact's published keys, deposited with the service.
void createExchange(const PQExchangePtr& run) {
  run->keys->getContactPublicKeyWithTargetAccountName(run->contact->accountName, [run](const QJsonObject& reply) {
    if (!depositNewExchange(run, reply)) run->finish();
  });
}

}  // namespace

std::shared_ptr<PQEncryptKey> PersistentIMManager::getOrCreatePQKeyWithContact(const ContactPtr& contact) {
  if (!contact || contact->accountName.isEmpty()) return {};
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return {};
  const qint64 selfVersion = AccountPreferenceManager::instance().getPQVersionByAccountName(account);
  const qint64 contactVersion = contact->pqVersion.value_or(0);
  qint64 combined = 0;
  if (contactVersion != 0 && !qAddOverflow(contactVersion, selfVersion, &combined)) {
    auto key = std::make_shared<PQEncryptKey>();
    key->getContactPQKeyWithContactName(contact->accountName, combined);
    if (isUsable(*key)) return key;
  }

  // One exchange per contact: messages sent while it runs fall back like this one.
  const QString mark = contact->accountName.toLower();
  {
    std::lock_guard<std::mutex> lock(pqMutex_);
    if (pqExchangesRunning_.contains(mark)) return {};
    pqExchangesRunning_.insert(mark);
  }
  DLogDebug(kLogNoStoredKey);
  auto run = std::make_shared<PQExchange>();
  run->onEnd = [this, mark] {
    std::lock_guard<std::mutex> lock(pqMutex_);
    pqExchangesRunning_.remove(mark);
  };
  run->account = account;
  run->contact = std::make_shared<Contact>(*contact);
  run->selfVersion = selfVersion;
  adoptExchange(run, true);
  return {};
}

bool PersistentIMManager::isPQExchangeRunning(const QString& contactAccountName) const {
  std::lock_guard<std::mutex> lock(pqMutex_);
  return pqExchangesRunning_.contains(contactAccountName.toLower());
}
