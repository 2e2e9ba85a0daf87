#pragma once
// Shared fixture of the key exchange tests: the emulator's key directory, a signed-in account
// with its keyed database and keychain, real ML-KEM-1024 and X25519 key pairs, the logout seam
// recorded, and a capture of every log line.
#include <QFile>
#include <QStringList>

#include "ApiTestSupport.h"
#include "RecordTestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/OQSWrapper.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/services/KeyExchangeManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

namespace kextest {

// One account's key pairs, Base64 as the keychain and the directory hold them.
struct AccountKeys {
  QString ecPublic;
  QString ecPrivate;
  QString kemPublic;
  QString kemSecret;

  static AccountKeys generate() {
    auto pq = BVPQManager::create();
    EXPECT_TRUE(pq);
    if (!pq) return {};
    const auto ec = pq->generateX25519KeyPair();
    const auto kem = pq->generateKyberKeypair();
    EXPECT_TRUE(ec && kem);
    if (!ec || !kem) return {};
    auto b64 = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); };
    return {b64(ec->value("publicKey")), b64(ec->value("privateKey")), b64(kem->value("publicKey")),
            b64(kem->value("private"))};
  }
};

// The deposit the creating side builds from the receiver's published keys and its own keys,
// and the hybrid secrets it keeps for itself.
struct Exchange {
  QString cipher;
  QString creatorCipher;
  QString encryptedSecret;
  PQEncryptKey creatorKey;
  QString receiverSecretHex;  // ss_r, for the log checks
  QString creatorSecretHex;   // ss_c
};

inline Exchange buildExchange(const QString& receiverEcdh, const QString& receiverKem, qint64 receiverVersion,
                              const QString& creatorEcPrivate, const QString& creatorKemPublic, qint64 creatorVersion) {
  Exchange out;
  auto pq = BVPQManager::create();
  EXPECT_TRUE(pq);
  if (!pq) return out;
  const auto toReceiver = pq->kemEncapsulateWithPublicKey(QByteArray::fromBase64(receiverKem.toLatin1()));
  const auto ecdh = pq->computeX25519SharedSecretWithPrivateKey(QByteArray::fromBase64(creatorEcPrivate.toLatin1()),
                                                                QByteArray::fromBase64(receiverEcdh.toLatin1()));
  const auto toCreator = pq->kemEncapsulateWithPublicKey(QByteArray::fromBase64(creatorKemPublic.toLatin1()));
  EXPECT_TRUE(toReceiver && ecdh && toCreator);
  if (!toReceiver || !ecdh || !toCreator) return out;
  const QByteArray ssR = toReceiver->value(OQSWrapper::kSharedSecretKey);
  const QByteArray ssC = toCreator->value(OQSWrapper::kSharedSecretKey);
  out.cipher = QString::fromLatin1(toReceiver->value(OQSWrapper::kCiphertextKey).toBase64());
  out.creatorCipher = QString::fromLatin1(toCreator->value(OQSWrapper::kCiphertextKey).toBase64());
  out.receiverSecretHex = HashKey::dataToHexString(ssR);
  out.creatorSecretHex = HashKey::dataToHexString(ssC);
  out.encryptedSecret =
      HashKey::encodeStr(QString::fromLatin1(ssR.toBase64()), out.creatorSecretHex, HashKey::pqHashContentKey(), 10);
  EXPECT_FALSE(out.encryptedSecret.isEmpty());
  out.creatorKey.kemSecret = QString::fromLatin1(ssR.toBase64());
  out.creatorKey.ecdhSecret = QString::fromLatin1(ecdh->toBase64());
  out.creatorKey.selfVersion = creatorVersion;
  out.creatorKey.contactVersion = receiverVersion;
  return out;
}

// Calls of the logout seam, by account.
class LogoutRecorder {
 public:
  LogoutRecorder() {
    auto state = state_;
    KeyExchangeManager::setServerLogoutHandler([state](const QString& account) {
      std::lock_guard lock(state->mutex);
      state->accounts.append(account);
    });
  }
  ~LogoutRecorder() { KeyExchangeManager::setServerLogoutHandler({}); }
  QStringList accounts() const {
    std::lock_guard lock(state_->mutex);
    return state_->accounts;
  }

 private:
  struct State {
    std::mutex mutex;
    QStringList accounts;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class KeyExchangeTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    accounttest::freshStores();
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    // Each test keys its databases anew; files of an earlier test of this process would not open.
    for (const QString& name : {QStringLiteral("alice"), QStringLiteral("bob")}) {
      accounttest::removeDatabaseOf(name);
    }
    addAccount(QStringLiteral("alice"));
    addAccount(QStringLiteral("bob"));
    signIn(QStringLiteral("alice"));
  }
  void TearDown() override {
    KeyExchangeManager::setPQManagerFactoryForTesting({});
    apitest::EmulatorTest::TearDown();
    DataBaseManager::instance().resetForTesting();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }

  static QString tokenOf(const QString& account) { return account + QStringLiteral("-login-token"); }
  static QString uuidOf(const QString& account) { return account + QStringLiteral("-device-uuid"); }

  // The account on the service and on this computer: token, device and user id.
  void addAccount(const QString& account) {
    static qint64 nextUserId = 100;
    const qint64 userId = ++nextUserId;
    emulator->addAccount(account, tokenOf(account), userId, {{"uuid", uuidOf(account)}});
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setAccountKeyChainPassword(tokenOf(account), AccountPreferenceManager::kToken, account));
    ASSERT_TRUE(prefs.setUUID(uuidOf(account), account));
    ASSERT_TRUE(prefs.setAccountPreference(userId, AccountPreferenceManager::kAccountID, account));
  }
  static void signIn(const QString& account) {
    LoginManager::instance().setLoginAccountName(account);
    ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
  }
  // The private keys and version the key sync stores.
  static void storeOwnKeys(const QString& account, const AccountKeys& keys, qint64 version) {
    ASSERT_TRUE(AccountPreferenceManager::instance().setECPrikey(keys.ecPrivate, account));
    ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKyberKemPrikey(keys.kemSecret, account));
    ASSERT_TRUE(AccountPreferenceManager::instance().setPQVersion(version, account));
  }
  void publish(const QString& account, const AccountKeys& keys, qint64 version) {
    emulator->control("pqkeys.publish",
                      {{"account", account}, {"pqVersion", version}, {"ecdh", keys.ecPublic}, {"kem", keys.kemPublic}});
  }
};

}  // namespace kextest
