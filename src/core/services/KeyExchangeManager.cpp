/*
 * Checks that the account's stored private keys still belong to the public keys the service
 * publishes, and deposits and opens key exchanges that combine a KEM secret with an X25519 secret.
 * The status check reads the stored keys, requests the published ones and, when the reply arrives,
 * either saves the public keys or empties all four stored keys and calls the logout handler.
 * Requests about a contact need a signed-in session and answer through a completion. An exchange
 * is opened along one of two paths, depending on which side deposited it. The logout handler and
 * the crypto factory are process-wide and share one mutex.
 */
#include "core/services/KeyExchangeManager.h"

#include <QJsonValue>
#include <mutex>

#include "core/api/calls/PQKeyCalls.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/OQSWrapper.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

constexpr int kPQHashType = 10;
constexpr int kSharedSecretLength = 32;

const QString kPqVersion = QStringLiteral("pqVersion");
const QString kEcdh = QStringLiteral("ecdh");
const QString kKem = QStringLiteral("kem");
const QString kStatus = QStringLiteral("status");
const QString kTargetUserECDHPublicKey = QStringLiteral("targetUserECDHPublicKey");
const QString kIsCreator = QStringLiteral("isCreator");
const QString kCipher = QStringLiteral("cipher");
const QString kCreatorCipher = QStringLiteral("creatorCipher");
const QString kEncryptedSecret = QStringLiteral("encryptedSecret");
const QString kReceiverPQVersion = QStringLiteral("receiverPQVersion");
const QString kCreatorPQVersion = QStringLiteral("creatorPQVersion");
// These two name entries of the map that generateX25519KeyPair returns; the names above are fields
// of service replies.
const QString kPublicKey = QStringLiteral("publicKey");
const QString kPrivateKey = QStringLiteral("privateKey");

// Guards the two function-local statics below. Their accessors return bare references, so a caller
// must hold this mutex while it reads or assigns through them.
std::mutex seamMutex;
KeyExchangeManager::ServerLogout& logoutHandler() {
  static KeyExchangeManager::ServerLogout handler;
  return handler;
}
KeyExchangeManager::PQManagerFactory& pqFactory() {
  static KeyExchangeManager::PQManagerFactory factory;
  return factory;
}

std::unique_ptr<BVPQManager> makePQManager() {
  KeyExchangeManager::PQManagerFactory factory;
  {
    // The factory is copied under the lock and called after it is released. The mutex is not
    // recursive, so a factory that called the setter while the lock was held would deadlock.
    std::lock_guard lock(seamMutex);
    factory = pqFactory();
  }
  return factory ? factory() : BVPQManager::create();
}

// Uses the same copy-then-call pattern as makePQManager, so the handler runs without the lock and
// may replace itself. With no handler registered the request is only logged.
void serverLogout(const QString& accountName) {
  KeyExchangeManager::ServerLogout handler;
  {
    std::lock_guard lock(seamMutex);
    handler = logoutHandler();
  }
  if (handler) {
    handler(accountName);
  } else {
    DLogWarn("checkPQKeyStatus no logout handler registered");
  }
}

// Secret bytes, overwritten when they go out of scope.
struct Secret {
  QByteArray bytes;
  Secret() = default;
  explicit Secret(QByteArray b) : bytes(std::move(b)) {}
  // Deleting the copies also suppresses the implicit moves, so a Secret stays in the scope that
  // created it and its bytes are wiped there, on early returns too.
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { pqcrypto::wipe(bytes); }
};

// Strict standard Base64 of at least one byte; nothing for anything else.
std::optional<QByteArray> decodeBase64(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  // toLatin1 has no defined result for characters beyond Latin-1, so text that is not pure ASCII
  // is refused before the conversion.
  for (const QChar c : text)
    if (c.unicode() > 0x7f) return std::nullopt;
  auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result || result.decoded.isEmpty()) return std::nullopt;
  return std::move(result.decoded);
}

QString toBase64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

// A JSON number with an integral value (the directory's integers).
std::optional<qint64> integerField(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isDouble()) return std::nullopt;
  const qint64 integer = value.toInteger();
  // toInteger answers 0 for a number with a fraction, and the comparison catches that: 3.5 gives
  // 0, which differs from 3.5, so nothing is returned, while 7 gives 7 and passes.
  if (static_cast<double>(integer) != value.toDouble()) return std::nullopt;
  return integer;
}

// Tells a missing or non-string field (nothing) from an empty string, which is returned as a
// value.
std::optional<QString> textField(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// Compares without an early exit, so timing tells nothing about where secrets differ.
bool equalBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are collected with OR, so one differing byte is enough: 01 02 against 01 03 gives
  // 0 and then 1, and diff ends as 1. Two empty arrays count as equal.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Proves that two X25519 keys form a pair without comparing them directly. A throwaway pair is
// made, then stored private with fresh public and fresh private with published public are
// computed; the results agree when the published key belongs to the stored one. A null pq, an
// undecodable key or a failed computation gives false.
bool runECTest(BVPQManager* pq, const QString& publishedPublicKey, const QString& storedPrivateKey) {
  std::optional<BVPQManager::ByteMap> fresh;
  if (pq) fresh = pq->generateX25519KeyPair();
  if (!fresh || !fresh->contains(kPublicKey) || !fresh->contains(kPrivateKey)) {
    DLogDebug("%@", KeyExchangeManager::kLogX25519KeyPairFailed);
    return false;
  }
  const QByteArray freshPublic = fresh->value(kPublicKey);
  Secret freshPrivate(fresh->value(kPrivateKey));
  // QByteArray shares its buffer implicitly, so the map would still hold the private key bytes.
  // Clearing it drops that reference before freshPrivate is wiped.
  fresh->clear();

  std::optional<QByteArray> first;
  if (auto stored = decodeBase64(storedPrivateKey)) {
    // The decoded private key lives just for this block, so it is wiped before the second half of
    // the test starts.
    Secret own(std::move(*stored));
    first = pq->computeX25519SharedSecretWithPrivateKey(own.bytes, freshPublic);
  }
  if (!first) {
    DLogDebug("%@", KeyExchangeManager::kLogTestingInputFailed);
    return false;
  }
  Secret s1(std::move(*first));

  std::optional<QByteArray> second;
  if (auto published = decodeBase64(publishedPublicKey))
    second = pq->computeX25519SharedSecretWithPrivateKey(freshPrivate.bytes, *published);
  if (!second) {
    DLogDebug("%@", KeyExchangeManager::kLogInputTestingFailed);
    return false;
  }
  Secret s2(std::move(*second));

  const bool same = equalBytes(s1.bytes, s2.bytes);
  DLogDebug("%@%@", KeyExchangeManager::kLogTestEC, same ? "success" : "fail");
  return same;
}

// Encapsulates a new secret to the published key and opens the ciphertext with the stored secret
// key. The keys belong together when both ends hold the same bytes.
bool runKemTest(BVPQManager* pq, const QString& publishedPublicKey, const QString& storedSecretKey) {
  std::optional<BVPQManager::ByteMap> encapsulated;
  if (pq) {
    if (auto publicKey = decodeBase64(publishedPublicKey)) encapsulated = pq->kemEncapsulateWithPublicKey(*publicKey);
  }
  if (!encapsulated || !encapsulated->contains(OQSWrapper::kCiphertextKey) ||
      !encapsulated->contains(OQSWrapper::kSharedSecretKey)) {
    DLogDebug("%@", KeyExchangeManager::kLogEncapsulateFailed);
    return false;
  }
  const QByteArray ciphertext = encapsulated->value(OQSWrapper::kCiphertextKey);
  Secret sent(encapsulated->value(OQSWrapper::kSharedSecretKey));
  // Releases the map's shared reference to the secret, as in runECTest.
  encapsulated->clear();

  std::optional<QByteArray> opened;
  if (auto stored = decodeBase64(storedSecretKey)) {
    Secret secretKey(std::move(*stored));
    opened = pq->kemDecapsulateWithCiphertext(ciphertext, secretKey.bytes);
  }
  if (!opened) {
    DLogDebug("%@", KeyExchangeManager::kLogDecapsulateFailed);
    return false;
  }
  Secret received(std::move(*opened));

  // Successful decapsulation alone proves nothing: a KEM such as Kyber answers a wrong key with a
  // different secret instead of an error, so the comparison decides.
  const bool same = equalBytes(sent.bytes, received.bytes);
  DLogDebug("%@%@", KeyExchangeManager::kLogTestKem, same ? "success" : "fail");
  return same;
}

// The signed-in account and its token, or nothing when either is missing (no request can be
// authorized without them).
struct Session {
  QString account;
  QString token;
};
std::optional<Session> signedInSession(const char* operation) {
  Session session{LoginManager::instance().loginAccountName(), LoginManager::instance().token()};
  if (session.account.isEmpty()) return std::nullopt;
  if (session.token.isEmpty()) {
    DLogDebug("%s no login token", operation);
    return std::nullopt;
  }
  return session;
}

// Opens the exchange as the side that deposited it; nothing on any failure.
std::optional<PQEncryptKey> openAsCreator(BVPQManager* pq, const QJsonObject& reply, const QString& peerPublic,
                                          const QString& kemSecretKey, const QString& ecPrivate) {
  const auto creatorCipher = textField(reply, kCreatorCipher);
  const auto encryptedSecret = textField(reply, kEncryptedSecret);
  const auto creatorVersion = integerField(reply, kCreatorPQVersion);
  const auto receiverVersion = integerField(reply, kReceiverPQVersion);
  // A reply lacking one of these fields, or carrying a version that is not a whole number, is
  // refused before any key is touched.
  if (!creatorCipher || !encryptedSecret || !creatorVersion || !receiverVersion) return std::nullopt;
  if (!pq) return std::nullopt;

  const auto ciphertext = decodeBase64(*creatorCipher);
  auto secretKey = decodeBase64(kemSecretKey);
  if (!ciphertext || !secretKey) return std::nullopt;
  Secret ownKey(std::move(*secretKey));
  auto decapsulated = pq->kemDecapsulateWithCiphertext(*ciphertext, ownKey.bytes);
  if (!decapsulated) return std::nullopt;
  // This secret is not the exchange's KEM secret. It is the creator's own, and serves to unseal
  // the receiver's secret, which the creator kept in encryptedSecret.
  Secret creatorShared(std::move(*decapsulated));

  // The sealing key is the hexadecimal text of the shared secret, not its raw bytes. It is held as
  // Latin-1 bytes so that Secret can wipe it.
  Secret sealKey(HashKey::dataToHexString(creatorShared.bytes).toLatin1());
  const QString kemSecret = HashKey::decodeStr(*encryptedSecret, HashKey::pqHashContentKey(),
                                               QString::fromLatin1(sealKey.bytes), kPQHashType);
  // The sealed text is the Base64 of the receiver's 32-byte secret; anything else is a failure.
  auto kemBytes = decodeBase64(kemSecret);
  if (!kemBytes) return std::nullopt;
  // The decoded bytes are needed just for the length check; the key returned below carries the
  // unsealed Base64 text itself.
  Secret kemCheck(std::move(*kemBytes));
  if (kemCheck.bytes.size() != kSharedSecretLength) return std::nullopt;

  const auto peer = decodeBase64(peerPublic);
  auto privateKey = decodeBase64(ecPrivate);
  if (!peer || !privateKey) return std::nullopt;
  Secret ownPrivate(std::move(*privateKey));
  auto ecdh = pq->computeX25519SharedSecretWithPrivateKey(ownPrivate.bytes, *peer);
  if (!ecdh) return std::nullopt;
  Secret ecdhSecret(std::move(*ecdh));

  PQEncryptKey key;
  key.kemSecret = kemSecret;
  key.ecdhSecret = toBase64(ecdhSecret.bytes);
  key.selfVersion = *creatorVersion;
  key.contactVersion = *receiverVersion;
  return key;
}

// Opens the exchange as the side it was deposited for; nothing on any failure.
std::optional<PQEncryptKey> openAsReceiver(BVPQManager* pq, const QJsonObject& reply, const QString& peerPublic,
                                           const QString& kemSecretKey, const QString& ecPrivate) {
  const auto cipher = textField(reply, kCipher);
  const auto receiverVersion = integerField(reply, kReceiverPQVersion);
  const auto creatorVersion = integerField(reply, kCreatorPQVersion);
  if (!cipher || !receiverVersion || !creatorVersion) return std::nullopt;
  if (!pq) return std::nullopt;

  const auto ciphertext = decodeBase64(*cipher);
  auto secretKey = decodeBase64(kemSecretKey);
  if (!ciphertext || !secretKey) return std::nullopt;
  Secret ownKey(std::move(*secretKey));
  // The receiver's KEM result is the exchange secret itself, so nothing has to be unsealed here,
  // unlike in openAsCreator.
  auto decapsulated = pq->kemDecapsulateWithCiphertext(*ciphertext, ownKey.bytes);
  if (!decapsulated) return std::nullopt;
  Secret receiverShared(std::move(*decapsulated));

  auto ecdh = pq->computeX25519SharedSecretWithPrivateKeyStr(ecPrivate, peerPublic);
  if (!ecdh) return std::nullopt;
  Secret ecdhSecret(std::move(*ecdh));

  PQEncryptKey key;
  // Encoded as Base64 because the creator's side unseals the secret in that form, which gives both
  // sides the same kemSecret text.
  key.kemSecret = toBase64(receiverShared.bytes);
  key.ecdhSecret = toBase64(ecdhSecret.bytes);
  // The versions are seen from the own side, so they are swapped against openAsCreator. With
  // creatorPQVersion 3 and receiverPQVersion 5, the receiver gets selfVersion 5 and contactVersion
  // 3, the creator 3 and 5.
  key.selfVersion = *receiverVersion;
  key.contactVersion = *creatorVersion;
  return key;
}

}  // namespace

std::shared_ptr<KeyExchangeManager> KeyExchangeManager::instance() {
  static const std::shared_ptr<KeyExchangeManager> shared = create();
  return shared;
}

std::shared_ptr<KeyExchangeManager> KeyExchangeManager::create() {
  // The object has to be owned by a shared_ptr, since the status check takes weak_from_this;
  // without an owner the reply callback could not lock it and would drop the reply.
  return std::shared_ptr<KeyExchangeManager>(new KeyExchangeManager());
}

// Replaces the previous handler. An empty one unregisters it, after which a logout request is just
// logged.
void KeyExchangeManager::setServerLogoutHandler(ServerLogout handler) {
  std::lock_guard lock(seamMutex);
  logoutHandler() = std::move(handler);
}

// An empty factory brings back BVPQManager::create.
void KeyExchangeManager::setPQManagerFactoryForTesting(PQManagerFactory factory) {
  std::lock_guard lock(seamMutex);
  pqFactory() = std::move(factory);
}

// Builds a manager for this one call. False also covers a manager that could not be created, so it
// does not by itself prove a mismatch; handlePublicKeyReply tells the two apart before it tests.
bool KeyExchangeManager::testECDecryption(const QString& publishedPublicKey, const QString& storedPrivateKey) {
  auto pq = makePQManager();
  return runECTest(pq.get(), publishedPublicKey, storedPrivateKey);
}

bool KeyExchangeManager::testKemDecryption(const QString& publishedPublicKey, const QString& storedSecretKey) {
  auto pq = makePQManager();
  return runKemTest(pq.get(), publishedPublicKey, storedSecretKey);
}

// --- Status check ---

void KeyExchangeManager::checkPQKeyStatusWithCheckAccountName(const QString& accountName) {
  if (accountName.isEmpty()) return;
  if (AccountPreferenceManager::instance().getAccountID(accountName) == -1) return;

  // The keys and the version are read before the request and travel with the callback, so the
  // reply is judged against what was stored when the check began.
  const QString kemSecretKey = AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName(accountName);
  const QString ecPrivate = AccountPreferenceManager::instance().getECPrikeyByAccountName(accountName);
  const qint64 version = AccountPreferenceManager::instance().getPQVersionByAccountName(accountName);
  const QString token = LoginManager::instance().token();

  // The pending request holds a weak reference, so it does not keep the manager alive; a reply
  // that arrives after its destruction is ignored.
  std::weak_ptr<KeyExchangeManager> weak = weak_from_this();
  api::PQKeyCalls::instance().getPublicKeyWithAccountName(
      accountName, token, accountName, true, true, true,
      [weak, accountName, kemSecretKey, ecPrivate, version](const QJsonValue& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A reply that is not an object is passed on as an empty one, which fails the field check
        // and leaves keys and session unchanged.
        self->handlePublicKeyReply(accountName, reply.isObject() ? reply.toObject() : QJsonObject(), kemSecretKey,
                                   ecPrivate, version);
      });
}

void KeyExchangeManager::handlePublicKeyReply(const QString& accountName, const QJsonObject& reply,
                                              const QString& storedKemSecret, const QString& storedEcPrivate,
                                              qint64 storedVersion) {
  const auto published = integerField(reply, kPqVersion);
  const auto ecdh = textField(reply, kEcdh);
  const auto kem = textField(reply, kKem);
  if (!published || !ecdh || !kem) {
    DLogDebug("%@", kLogGetPublicKeyFail);
    return;
  }
  // Version 0 ends the check before the private keys are looked at, so an account without stored
  // keys is not logged out in this case.
  if (*published == 0) {
    DLogDebug("%@", kLogPQVersionZero);
    return;
  }
  // A private key is missing although the service publishes a version, so no test is possible. The
  // account is logged out, and the stored values are left as they are.
  if (storedKemSecret.isEmpty() || storedEcPrivate.isEmpty()) {
    DLogDebug("%@", kLogNoPrivateKey);
    serverLogout(accountName);
    return;
  }

  // Versions are compared first, because differing ones settle the matter without cryptography:
  // stored 4 against published 5 goes straight to clearing and logout.
  bool match = storedVersion == *published;
  if (match) {
    auto pq = makePQManager();
    if (!pq) {
      // Without the library nothing was proven either way: keep the keys and the session.
      DLogError("%@", kLogKemUnavailable);
      return;
    }
    // The KEM test runs only after the X25519 test has passed. A key that does not decode makes
    // its test false and so counts as a mismatch.
    match = runECTest(pq.get(), *ecdh, storedEcPrivate) && runKemTest(pq.get(), *kem, storedKemSecret);
  }
  if (match) {
    DLogDebug("%@", kLogKeyOk);
    // The public keys are saved only here, after both tests have shown that they match the stored
    // private keys.
    AccountPreferenceManager::instance().setECPubkey(*ecdh, accountName);
    AccountPreferenceManager::instance().setAccountKyberKemPubkey(*kem, accountName);
    return;
  }

  DLogDebug("%@", kLogClearAndLogout);
  // All four keys are emptied before the logout, so the handler already finds them gone. A later
  // check would then stop at the missing private keys.
  AccountPreferenceManager::instance().setECPrikey(QStringLiteral(""), accountName);
  AccountPreferenceManager::instance().setECPubkey(QStringLiteral(""), accountName);
  AccountPreferenceManager::instance().setAccountKyberKemPrikey(QStringLiteral(""), accountName);
  AccountPreferenceManager::instance().setAccountKyberKemPubkey(QStringLiteral(""), accountName);
  serverLogout(accountName);
}

// --- Contact keys, deposit, fetch ---

void KeyExchangeManager::getContactPublicKeyWithTargetAccountName(const QString& targetAccountName,
                                                                  PublicKeyCompletion completion) {
  const auto session = signedInSession(__func__);
  // Without a session no request is sent and the completion does not run.
  if (!session) return;
  api::PQKeyCalls::instance().getPublicKeyWithAccountName(
      session->account, session->token, targetAccountName, false, true, true,
      [completion = std::move(completion)](const QJsonValue& reply) {
        if (!completion) return;
        const QJsonObject object = reply.toObject();
        // The reply is handed on whole only when the version and both keys are present with the
        // right types. Otherwise the completion gets an empty object, which is the caller's sign
        // of failure.
        const bool usable =
            reply.isObject() && integerField(object, kPqVersion) && textField(object, kEcdh) && textField(object, kKem);
        completion(usable ? object : QJsonObject());
      });
}

void KeyExchangeManager::uploadEncapedKeyWithReceiver(const QString& receiver, const QString& cipher,
                                                      const QString& selfCipher, qint64 pqVersion, qint64 selfVersion,
                                                      const QString& encryptedSecret, StatusCompletion completion) {
  const auto session = signedInSession(__func__);
  if (!session) return;
  api::PQKeyCalls::instance().uploadEncapedKeyWithAccountName(
      session->account, session->token, receiver, cipher, pqVersion, selfCipher, selfVersion, encryptedSecret,
      [completion = std::move(completion)](const QJsonValue& reply) {
        if (!completion) return;
        // 0 stands for a reply that is not an object. A whole-number status from the service is
        // passed on unchanged.
        if (!reply.isObject()) {
          completion(0);
          return;
        }
        if (const auto status = integerField(reply.toObject(), kStatus)) completion(*status);
      });
}

void KeyExchangeManager::getEncryptedSecretWithReceiver(const QString& receiver, SecretCompletion completion) {
  const auto session = signedInSession(__func__);
  if (!session) return;
  // The callback reads the private keys of this captured account, even if another one has signed
  // in by the time the reply arrives.
  const QString account = session->account;
  api::PQKeyCalls::instance().getEncapedKeyWithAccountName(
      account, session->token, receiver, [account, completion = std::move(completion)](const QJsonValue& value) {
        if (!completion) return;
        if (!value.isObject()) {
          completion(0, std::nullopt);
          return;
        }
        const QJsonObject reply = value.toObject();
        // Only a status that is present and not 1 stops here: 2 is reported as 2 without a key. A
        // reply without a status goes on, and the field checks of the opening functions decide.
        if (const auto status = integerField(reply, kStatus); status && *status != 1) {
          completion(*status, std::nullopt);
          return;
        }
        const QString kemSecretKey =
            AccountPreferenceManager::instance().getAccountKyberKemPrikeyByAccountName(account);
        const QString ecPrivate = AccountPreferenceManager::instance().getECPrikeyByAccountName(account);
        auto pq = makePQManager();
        const auto peerPublic = textField(reply, kTargetUserECDHPublicKey);
        if (!peerPublic) {
          completion(0, std::nullopt);
          return;
        }
        // Compared as optionals, so a missing isCreator, or one that is not a number, such as
        // true, selects the receiver's path.
        const bool creator = integerField(reply, kIsCreator) == std::optional<qint64>(1);
        const std::optional<PQEncryptKey> key =
            creator ? openAsCreator(pq.get(), reply, *peerPublic, kemSecretKey, ecPrivate)
                    : openAsReceiver(pq.get(), reply, *peerPublic, kemSecretKey, ecPrivate);
        // Status 1 is reported together with an opened key; an exchange that did not open does not
        // run the completion.
        if (key) completion(1, key);
      });
}
