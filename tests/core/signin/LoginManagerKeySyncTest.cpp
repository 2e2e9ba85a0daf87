// Key sync: importing the phone's archive (stored or fetched), its failures, and the checks of
// the default RSA key pair.
#include <gtest/gtest.h>

#include <QFile>

#include "ConnectKeySyncTestSupport.h"
#include "NetworkDrain.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/AskKey.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

namespace signintest {
namespace {

const QString kLogoutPath = QStringLiteral("/web/logout/v1");

class LoginManagerKeySync : public ConnectTest {
 protected:
  AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }
  QString account() const { return QString::fromLatin1(kAccount); }
  void runSync() {
    auto& manager = LoginManager::instance();
    manager.checkSyncKey();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !manager.checkingSyncKey(); }, 15000));
  }
  void expectImported(const RsaPair& pair) {
    EXPECT_EQ(prefs().getHashKeyUpdateByAccountName(account()), 1);
    EXPECT_EQ(prefs().getDefaultPrikeyByAccountName(account()), pair.privateKey);
    const ContactPtr bob = Contact::readByAccountName(QStringLiteral("bob"));
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->encodeHashID, 1700000000001LL);
    const auto encode = HashKey::getHashKeyFromKeyTableByType(1, 1700000000001LL, bob->contactId(), nullptr);
    ASSERT_TRUE(encode);
    EXPECT_EQ(encode->key, QString(64, QLatin1Char('a')));
    const auto decode = HashKey::getHashKeyFromKeyTableByType(2, 1700000000002LL, bob->contactId(), nullptr);
    ASSERT_TRUE(decode);
    EXPECT_EQ(decode->key, QString(64, QLatin1Char('b')));
    // The entry with an empty key wrote nothing.
    EXPECT_FALSE(HashKey::getHashKeyFromKeyTableByType(1, 1700000000009LL, bob->contactId(), nullptr));
    EXPECT_EQ(prefs().getAccountKyberKemPrikeyByAccountName(account()), QStringLiteral("kem-secret-from-phone"));
    EXPECT_EQ(prefs().getECPrikeyByAccountName(account()), QStringLiteral("ecdh-secret-from-phone"));
    EXPECT_EQ(prefs().getPQVersionByAccountName(account()), 2);
    // Neither the archive nor its password outlives the import.
    EXPECT_EQ(prefs().getKeyZipStringByAccountName(account()), QString());
    EXPECT_EQ(prefs().getLoginVerifyCodeByAccountName(account()), QString());
  }
  void expectLoggedOut() {
    EXPECT_TRUE(prefs().getTokenByAccountName(account()).isEmpty());
    EXPECT_TRUE(LoginManager::instance().needLogout());
  }
  int askKeyRows() {
    int rows = 0;
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM AskKey"), {});
      if (rs.next()) rows = rs.intForColumn(QStringLiteral("n"));
    });
    return rows;
  }
};

struct ArchiveCase {
  const char* name;
  bool stored;     // the sign-in stored the archive; else the phone hands it to the service
  bool camelCase;  // "encodeKeys"/"decodeKeys" lists
};

class LoginManagerKeySyncImport : public LoginManagerKeySync, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(LoginManagerKeySyncImport, ImportsKeysAndForgetsTheArchive) {
  const RsaPair pair = makeRsaPair();
  const QString archive = phoneArchive(phoneExport(QStringLiteral("bob"), pair, GetParam().camelCase), verifyCode());
  if (GetParam().stored)
    ASSERT_TRUE(prefs().setKeyZipString(archive, account()));
  else
    phonePreparesArchive(archive);
  recordtest::LogCapture log;
  runSync();
  expectImported(pair);
  EXPECT_EQ(emulator->requests(QStringLiteral("/AccountSystem/dunmar/user_service/key_sync_get")).size(),
            GetParam().stored ? 0 : 1);
  EXPECT_TRUE(log.contains(QStringLiteral("update RSA PRI KEY SUCCESS")));
  // No secret of the sync reaches the log.
  for (const QString& line : log.lines()) {
    for (const QString& secret : {archive.left(40), verifyCode(), pair.privateKey.mid(8, 40),
                                  QStringLiteral("kem-secret-from-phone"), token(), QString(64, QLatin1Char('a'))})
      EXPECT_FALSE(line.contains(secret)) << line.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, LoginManagerKeySyncImport,
                         ::testing::Values(ArchiveCase{"stored", true, false}, ArchiveCase{"fetched", false, false},
                                           ArchiveCase{"fetchedCamelCase", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginManagerKeySync, SecondCheckWhileFetchingDoesNothing) {
  const RsaPair pair = makeRsaPair();
  phonePreparesArchive(phoneArchive(phoneExport(QStringLiteral("bob"), pair), verifyCode()));
  emulator->respond({{"path", "/AccountSystem/dunmar/user_service/key_sync_get"}, {"delayMs", 500}});
  auto& manager = LoginManager::instance();
  manager.checkSyncKey();
  EXPECT_TRUE(manager.checkingSyncKey());
  manager.checkSyncKey();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager.checkingSyncKey(); }, 15000));
  EXPECT_EQ(emulator->requests(QStringLiteral("/AccountSystem/dunmar/user_service/key_sync_get")).size(), 1);
}

TEST_F(LoginManagerKeySync, ArchiveThatDoesNotOpenLogsOutWithoutSecrets) {
  const RsaPair pair = makeRsaPair();
  const QString archive = phoneArchive(phoneExport(QStringLiteral("bob"), pair), QStringLiteral("111111"));
  ASSERT_TRUE(prefs().setKeyZipString(archive, account()));
  recordtest::LogCapture log;
  runSync();
  expectLoggedOut();
  EXPECT_FALSE(LoginManager::instance().checkingSyncKey());
  EXPECT_EQ(prefs().getHashKeyUpdateByAccountName(account()), 0);
  EXPECT_TRUE(emulator->waitForRequests(kLogoutPath, 1));
  EXPECT_EQ(prefs().getKeyZipStringByAccountName(account()), QString());
  EXPECT_EQ(prefs().getLoginVerifyCodeByAccountName(account()), QString());
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(archive.left(40))) << line.toStdString();
    EXPECT_FALSE(line.contains(verifyCode())) << line.toStdString();
  }
}

TEST_F(LoginManagerKeySync, ServiceAnswersDecideTheReaction) {
  // 3: local logout only.
  emulator->respond(
      {{"path", "/AccountSystem/dunmar/user_service/key_sync_get"}, {"json", QJsonObject{{"status", 3}}}});
  recordtest::LogCapture log;
  runSync();
  expectLoggedOut();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(kLogoutPath).size(), 0);
}

TEST_F(LoginManagerKeySync, OtherStatusOnlyLogs) {
  recordtest::LogCapture log;
  runSync();  // no archive prepared: the service answers 2
  EXPECT_TRUE(log.contains(QStringLiteral("check sync key error 2")));
  EXPECT_FALSE(prefs().getTokenByAccountName(account()).isEmpty());
  EXPECT_EQ(prefs().getHashKeyUpdateByAccountName(account()), 0);
}

TEST_F(LoginManagerKeySync, MissingPrivateKeyLogsOutButKeepsPostQuantumKeys) {
  QJsonObject document = phoneExport(QStringLiteral("bob"), makeRsaPair());
  document.remove(QStringLiteral("pri_key"));
  document.insert(QStringLiteral("pq_version"), 0);
  prefs().setPQVersion(1, account());
  ASSERT_TRUE(prefs().setKeyZipString(phoneArchive(document, verifyCode()), account()));
  recordtest::LogCapture log;
  runSync();
  EXPECT_TRUE(log.contains(QStringLiteral("Sync Key fail, pri_key is nil")));
  EXPECT_TRUE(log.contains(QStringLiteral("Sync Key pri_key error need logout")));
  expectLoggedOut();
  EXPECT_EQ(prefs().getHashKeyUpdateByAccountName(account()), 0);
  EXPECT_EQ(prefs().getAccountKyberKemPrikeyByAccountName(account()), QStringLiteral("kem-secret-from-phone"));
  EXPECT_EQ(prefs().getPQVersionByAccountName(account()), 1);  // 0 leaves it alone
}

// The keychain stops taking writes after the archive and its password were read (they are
// cached): keys it does not take end the session instead of a sign-in that loses them at the next
// start.
TEST_F(LoginManagerKeySync, KeysTheKeychainRefusesLogOut) {
  const RsaPair pair = makeRsaPair();
  ASSERT_TRUE(prefs().setKeyZipString(phoneArchive(phoneExport(QStringLiteral("bob"), pair), verifyCode()), account()));
  ASSERT_FALSE(prefs().getLoginVerifyCodeByAccountName(account()).isEmpty());
  const QString blocker = testsupport::freshDir(QStringLiteral("refusing")) + QStringLiteral("/not-a-folder");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  platform::Keychain::useFileStoreForTesting(blocker + QStringLiteral("/keychain.json"));
  recordtest::LogCapture log;
  runSync();
  EXPECT_TRUE(log.contains(QStringLiteral("Sync Key fail, the keychain did not take the keys, need logout")));
  expectLoggedOut();
  EXPECT_EQ(prefs().getHashKeyUpdateByAccountName(account()), 0);
  EXPECT_TRUE(prefs().getDefaultPrikeyByAccountName(account()).isEmpty());
  EXPECT_TRUE(emulator->waitForRequests(kLogoutPath, 1));
}

TEST_F(LoginManagerKeySync, NewPrivateKeyDropsKeyRequestsTheSameKeepsThem) {
  const RsaPair pair = makeRsaPair();
  auto addRequest = [] {
    DataBaseManager::instance().getDBQueue()->inDatabase(
        [](database::Connection& db) { AskKey::saveAskKeyRecord(QStringLiteral("bob"), 7, 1, 1700000000, db); });
  };
  addRequest();
  ASSERT_EQ(askKeyRows(), 1);
  prefs().setDefaultPrikey(pair.privateKey, account());
  prefs().setKeyZipString(phoneArchive(phoneExport(QStringLiteral("bob"), pair), verifyCode()), account());
  runSync();
  EXPECT_EQ(askKeyRows(), 1);

  prefs().setHashKeyUpdate(0, account());
  prefs().setLoginVerifyCode(verifyCode(), account());
  prefs().setKeyZipString(phoneArchive(phoneExport(QStringLiteral("bob"), makeRsaPair()), verifyCode()), account());
  runSync();
  EXPECT_EQ(askKeyRows(), 0);
}

TEST_F(LoginManagerKeySync, DefaultKeyCheckPassesAMatchingPairAndLogsOutOtherwise) {
  const RsaPair pair = makeRsaPair();
  const RsaPair other = makeRsaPair();
  EXPECT_TRUE(LoginManager::testRSAKeyPair(pair.publicKey, pair.privateKey));
  EXPECT_FALSE(LoginManager::testRSAKeyPair(other.publicKey, pair.privateKey));
  EXPECT_FALSE(LoginManager::testRSAKeyPair(QStringLiteral("not a key"), pair.privateKey));

  prefs().setDefaultPrikey(pair.privateKey, account());
  publishDefaultKey(pair.publicKey);
  recordtest::LogCapture log;
  auto& manager = LoginManager::instance();
  manager.checkDefaultKeyStatus(account());
  EXPECT_TRUE(log.contains(QStringLiteral("RSA Test OK")));
  EXPECT_EQ(prefs().getDefaultPubkeyByAccountName(account()), pair.publicKey);
  EXPECT_FALSE(prefs().getTokenByAccountName(account()).isEmpty());

  publishDefaultKey(other.publicKey);
  manager.checkDefaultKeyStatus(account());
  EXPECT_TRUE(log.contains(QStringLiteral("LOGOUT checkDefaultKeyStatus testKey fail")));
  EXPECT_EQ(prefs().getDefaultPubkeyByAccountName(account()), QString());
  EXPECT_EQ(prefs().getDefaultPrikeyByAccountName(account()), QString());
  expectLoggedOut();
  EXPECT_TRUE(emulator->waitForRequests(kLogoutPath, 1));
}

TEST_F(LoginManagerKeySync, NeedShowVerifyAnswers) {
  auto ask = [&] {
    std::optional<std::pair<bool, QString>> answer;
    LoginManager::instance().checkNeedShowVerify(
        account(), 601, token(), [&](bool need, const QString& error) { answer = std::make_pair(need, error); });
    EXPECT_TRUE(testsupport::spinUntil([&] { return answer.has_value(); }, 15000));
    return answer.value_or(std::make_pair(false, QStringLiteral("no answer")));
  };
  // No private key: the code is needed, and nothing is asked.
  auto answer = ask();
  EXPECT_TRUE(answer.first);
  EXPECT_TRUE(answer.second.isNull());
  EXPECT_EQ(emulator->requests(QStringLiteral("/brisvane/user/601/defaultkey")).size(), 0);

  const RsaPair pair = makeRsaPair();
  prefs().setDefaultPrikey(pair.privateKey, account());
  prefs().setDefaultPubkey(pair.publicKey, account());
  publishDefaultKey(pair.publicKey);
  answer = ask();
  EXPECT_FALSE(answer.first);
  EXPECT_TRUE(answer.second.isNull());

  publishDefaultKey(makeRsaPair().publicKey);  // the service publishes another key
  answer = ask();
  EXPECT_TRUE(answer.first);

  emulator->respond({{"path", "/brisvane/user/601/defaultkey"}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  answer = ask();
  EXPECT_FALSE(answer.first);
  EXPECT_EQ(answer.second, foundation::localized(QStringLiteral("msg_unknown_error")) + QStringLiteral(" (500)"));
}

}  // namespace
}  // namespace signintest
