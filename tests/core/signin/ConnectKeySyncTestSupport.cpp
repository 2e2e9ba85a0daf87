/*
 * Builds the signed-in starting point for the connection and key-sync tests and the phone's side
 * of the exchange. SetUp() creates the same account on the emulator and in the local stores, then
 * replaces the engine's servicers with a single one that counts its starts. The helpers make key
 * pairs, export documents and archives, and hand them to the emulator for the client to fetch.
 * Much of the state lives in process-wide singletons, so TearDown() first lets running work finish
 * and then resets them one by one.
 */
#include "ConnectKeySyncTestSupport.h"
#include "support/account/AccountTestSupport.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

namespace signintest {

namespace {

// Does no work beyond counting. The counter is shared with the fixture, so the count stays
// readable after the engine has dropped the servicer.
class CountingServicer : public DNMRIMServicerProtocol {
 public:
  explicit CountingServicer(std::shared_ptr<std::atomic<int>> starts) : starts_(std::move(starts)) {}
  void launchSchedule() override { ++*starts_; }
  void terminateSchedule() override {}

 private:
  std::shared_ptr<std::atomic<int>> starts_;
};

// Both SetUp() and TearDown() walk this list, so a servicer kind missing from it keeps whatever
// factory it had.
const char* const kKinds[] = {DNMRIMSystem::kSocketServicer,         DNMRIMSystem::kDownloadFileServicer,
                              DNMRIMSystem::kMessageReceiveServicer, DNMRIMSystem::kRetainMessageServicer,
                              DNMRIMSystem::kSafeBoxServicer,        DNMRIMSystem::kTagServicer,
                              DNMRIMSystem::kPostServicer,           DNMRIMSystem::kStickerServicer};

}  // namespace

RsaPair makeRsaPair() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  RsaPair pair;
  unsigned char* der = nullptr;
  // Given a null pointer, the i2d functions allocate the buffer themselves and the caller frees it
  // with OPENSSL_free(). The Base64 text is made before that, so nothing refers to the buffer
  // afterwards.
  int length = i2d_PrivateKey(key, &der);
  pair.privateKey = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
  OPENSSL_free(der);
  // Must be null again: with a non-null pointer i2d_PUBKEY() would write into the buffer just
  // freed.
  der = nullptr;
  length = i2d_PUBKEY(key, &der);
  pair.publicKey = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
  OPENSSL_free(der);
  EVP_PKEY_free(key);
  return pair;
}

// Besides usable keys the document holds odd shapes for the importer: an entry with an empty key,
// a hash_id given once as a number and once as text, and a second user whose name is the number 42
// and who has no key lists. The flag changes only the names of the two lists.
QJsonObject phoneExport(const QString& contact, const RsaPair& pair, bool camelCaseKeyLists) {
  const QJsonArray encode{QJsonObject{{"key", QString(64, QLatin1Char('a'))}, {"hash_id", 1700000000001LL}},
                          QJsonObject{{"key", ""}, {"hash_id", 1700000000009LL}}};
  const QJsonArray decode{QJsonObject{{"key", QString(64, QLatin1Char('b'))}, {"hash_id", "1700000000002"}}};
  QJsonObject user{{"user_name", contact}};
  user.insert(camelCaseKeyLists ? "encodeKeys" : "encode_keys", encode);
  user.insert(camelCaseKeyLists ? "decodeKeys" : "decode_keys", decode);
  return QJsonObject{{"user", QJsonArray{user, QJsonObject{{"user_name", 42}}}},
                     {"pri_key", HashKey::hashRSAPriKey(pair.privateKey)},
                     {"kem_pri_key", "kem-secret-from-phone"},
                     {"ecdh_pri_key", "ecdh-secret-from-phone"},
                     {"pq_version", 2}};
}

QString phoneArchive(const QJsonObject& document, const QString& password) {
  return HashKey::getZipCompressString(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)),
                                       password);
}

void ConnectTest::SetUp() {
  accounttest::freshStores();
  apitest::EmulatorTest::SetUp();
  // A failed ASSERT in the base class returns only from the base SetUp(), so without this check
  // the code below would go on without a working emulator.
  if (HasFatalFailure()) return;
  // The block table the mobile client shares for the private-key scramble.
  emulator->setDeployment(
      {{"keySyncBlockTable",
        QJsonObject{{"pairs", QJsonArray{QJsonArray{17, 7}, QJsonArray{28, 1}, QJsonArray{31, 7}, QJsonArray{29, 3}}},
                    {"reversed", 24},
                    {"order", QJsonArray{22, 8,  29, 7,  3,  11, 30, 14, 26, 31, 16, 23, 20, 6,  18, 17,
                                         0,  10, 24, 12, 19, 9,  28, 4,  1,  5,  15, 2,  27, 13, 21, 25}}}}});
  const QString account = QString::fromLatin1(kAccount);
  // TearDown() resets the keychain, so a database left by an earlier test could no longer be
  // opened with its key.
  accounttest::removeDatabaseOf(account);
  // Token, id 601 and device id must equal the values stored locally just below, or the two sides
  // would describe different sign-ins.
  emulator->addAccount(account, token(), 601, {{"uuid", "alice-device-uuid"}});
  auto& prefs = AccountPreferenceManager::instance();
  ASSERT_TRUE(prefs.setToken(token(), account));
  ASSERT_TRUE(prefs.setUUID(QStringLiteral("alice-device-uuid"), account));
  ASSERT_TRUE(prefs.setAccountID(601, account));
  ASSERT_TRUE(prefs.setLoginVerifyCode(verifyCode(), account));
  // 0 marks the keys as not yet imported; it becomes 1 once an archive has been taken in.
  ASSERT_TRUE(prefs.setHashKeyUpdate(0, account));
  LoginManager::instance().setLoginAccountName(account);
  ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
  // The factory captures this copy instead of the fixture, because it is held by the process-wide
  // engine and may outlive the test object.
  auto starts = starts_;
  for (const char* kind : kKinds)
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(kind), {});
  // Comes after the loop, which also covers this kind and would otherwise put the empty factory in
  // its place.
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
      [starts] { return std::make_shared<CountingServicer>(starts); });
}

void ConnectTest::TearDown() {
  auto& manager = LoginManager::instance();
  manager.disconnectServer();
  // A key check or token update still running would otherwise reach the emulator and the stores
  // while they are being taken down.
  testsupport::spinUntil([&] { return !manager.checkingSyncKey() && !manager.isTokenUpdating(); });
  LoginManager::setRetryObserverForTesting({});
  LoginManager::setRetryUnitForTesting(std::chrono::milliseconds(1000));
  LoginManager::setReconnectRedoHandlers({});
  manager.resetFailedTimeForTesting();
  for (const char* kind : kKinds)
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(kind), {});
  apitest::EmulatorTest::TearDown();
  DataBaseManager::instance().resetForTesting();
  manager.setLoginAccountName(QStringLiteral(""));
  AccountPreferenceManager::instance().clearCacheForTesting();
  platform::Keychain::resetForTesting();
}

void ConnectTest::phonePreparesArchive(const QString& archive) {
  emulator->control(QStringLiteral("maintenance.prepareKeySync"), {{"name", kAccount}, {"key", archive}});
}

// For a pair that matches after the import, pass the public half of the same RsaPair whose private
// half went into phoneExport().
void ConnectTest::publishDefaultKey(const QString& publicKey) {
  emulator->control(QStringLiteral("keys.setDefaultKey"),
                    {{"account", kAccount}, {"defaultKey", publicKey}, {"createDate", 1700000000000LL}});
}

}  // namespace signintest
