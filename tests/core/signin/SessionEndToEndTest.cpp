// A whole session on the emulator: an account signs in, imports its keys from the phone's archive,
// connects (engine and web socket up), a second account signs in and the first comes back, and
// each logs out, one keeping and one deleting its data. After every step the keychain, the
// preferences, the database files and the media folders hold what they should, and the log files
// written at debug level hold no secret.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ConnectKeySyncTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace signintest {
namespace {

struct Phone {
  RsaPair pair;
  QString archive;
};

class SessionEndToEnd : public ConnectTest {
 protected:
  void SetUp() override {
    ConnectTest::SetUp();
    if (HasFatalFailure()) return;
    // Nobody is signed in before the test's own sign-in.
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                                            [] { return std::make_shared<BVSocketServicer>(); });
    LoginManager::setRetryUnitForTesting(std::chrono::milliseconds(100));
    emulator->addAccount(QStringLiteral("bob"), tokenOf("bob"), 602, {{"uuid", "bob-device-uuid"}});
    logFolder = testsupport::freshDir(QStringLiteral("session-logs"));
    logs = DNMRLogManager::create(logFolder);
    ASSERT_TRUE(logs);
  }
  void TearDown() override {
    logs.reset();
    ConnectTest::TearDown();
  }
  static QString tokenOf(const char* account) { return QString::fromLatin1(account) + QStringLiteral("-login-token"); }
  static AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }

  // The phone exports the account's keys for the next key-sync request.
  Phone phoneExportsKeys(const QString& account) {
    Phone phone{makeRsaPair(), {}};
    phone.archive = phoneArchive(phoneExport(QStringLiteral("carol"), phone.pair), verifyCode());
    emulator->control(QStringLiteral("maintenance.prepareKeySync"), {{"name", account}, {"key", phone.archive}});
    emulator->control(QStringLiteral("keys.setDefaultKey"),
                      {{"account", account}, {"defaultKey", phone.pair.publicKey}, {"createDate", 1700000000000LL}});
    return phone;
  }
  // What the sign-in window hands over: the service's reply, stored, then made current.
  void signIn(const char* account, qint64 userId, const QString& uuid) {
    auto& manager = LoginManager::instance();
    manager.setLoginParmsByResponse(QJsonObject{{"user_name", account},
                                                {"token", tokenOf(account)},
                                                {"id", userId},
                                                {"competence", 1},
                                                {"email", QStringLiteral("%1@example.test").arg(account)},
                                                {"nickname", QString::fromLatin1(account).toUpper()}},
                                    uuid, true);
    // The two-factor step stores the archive's code for the key sync.
    ASSERT_TRUE(prefs().setLoginVerifyCode(verifyCode(), QString::fromLatin1(account)));
    ASSERT_TRUE(manager.switchAccount(QString::fromLatin1(account)));
  }
  // The account's engine and socket run and its keys are in place.
  void expectConnected(const QString& account, const Phone& phone) {
    auto& system = DNMRIMSystem::defaultIMSystem();
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return system.getIMWebServicerWithAccountName(account) != nullptr; }, 30000))
        << account.toStdString() << ": the engine started";
    const auto socket = std::dynamic_pointer_cast<BVSocketServicer>(system.getSocketServicer(account));
    ASSERT_TRUE(socket);
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected; }, 15000));
    EXPECT_EQ(LoginManager::instance().loginAccountName(), account);
    EXPECT_EQ(prefs().getTokenByAccountName(account), account + QStringLiteral("-login-token"));
    EXPECT_EQ(prefs().getDefaultPrikeyByAccountName(account), phone.pair.privateKey);
    EXPECT_NE(prefs().getHashKeyUpdateByAccountName(account), 0);
    // Neither the archive nor its code is kept after the import.
    EXPECT_TRUE(prefs().getKeyZipStringByAccountName(account).isEmpty());
    EXPECT_TRUE(prefs().getLoginVerifyCodeByAccountName(account).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(DataBaseManager::databasePathForAccount(account)));
    EXPECT_TRUE(QDir(mediaFolderOf(account)).exists());
  }
  static QString mediaFolderOf(const QString& account) {
    return QFileInfo(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("probe.jpg"), account)).absolutePath();
  }
  QByteArray logText() {
    logs->fileLogger()->waitUntilWritten(std::chrono::seconds(10));
    QByteArray text;
    for (const QString& name : QDir(logFolder).entryList({QStringLiteral("*.log")}, QDir::Files)) {
      QFile file(logFolder + QLatin1Char('/') + name);
      if (file.open(QIODevice::ReadOnly)) text += file.readAll();
    }
    return text;
  }

  QString logFolder;
  std::shared_ptr<DNMRLogManager> logs;
};

TEST_F(SessionEndToEnd, SignInKeysConnectSwitchAndLogOutWithAndWithoutData) {
  auto& manager = LoginManager::instance();
  auto& system = DNMRIMSystem::defaultIMSystem();

  // 1. Alice signs in: her keys come from the phone's archive and her engine and socket start.
  const Phone alicePhone = phoneExportsKeys(QStringLiteral("alice"));
  signIn("alice", 601, QStringLiteral("alice-device-uuid"));
  expectConnected(QStringLiteral("alice"), alicePhone);
  EXPECT_EQ(manager.inAppAccounts().value_or(QStringList()), QStringList{QStringLiteral("alice")});
  EXPECT_EQ(prefs().getUUIDByAccountName(QStringLiteral("alice")), QStringLiteral("alice-device-uuid"));
  EXPECT_EQ(prefs().getEmailByAccountName(QStringLiteral("alice")), QStringLiteral("alice@example.test"));
  const QString aliceMedia = mediaFolderOf(QStringLiteral("alice"));

  // 2. Bob signs in on the same computer: alice's engine stops, her data stays.
  const Phone bobPhone = phoneExportsKeys(QStringLiteral("bob"));
  signIn("bob", 602, QStringLiteral("bob-device-uuid"));
  expectConnected(QStringLiteral("bob"), bobPhone);
  EXPECT_FALSE(system.getIMWebServicerWithAccountName(QStringLiteral("alice")));
  EXPECT_EQ(manager.inAppAccounts().value_or(QStringList()),
            (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
  EXPECT_EQ(prefs().getTokenByAccountName(QStringLiteral("alice")), tokenOf("alice"));
  EXPECT_TRUE(QFileInfo::exists(DataBaseManager::databasePathForAccount(QStringLiteral("alice"))));

  // 3. Back to alice: her session comes up again from what is stored.
  ASSERT_TRUE(manager.switchAccount(QStringLiteral("alice")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !system.getIMWebServicerWithAccountName(QStringLiteral("bob")); }));
  expectConnected(QStringLiteral("alice"), alicePhone);

  // 4. Alice logs out keeping her data: the server hears it with her token, the token is gone
  // locally, her database and media stay, and she waits on the remote-delete check list.
  emulator->clearRequests();
  manager.logoutCurrentAccount(false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !system.getIMWebServicerWithAccountName(QStringLiteral("alice")); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !emulator->requests(QStringLiteral("/web/logout")).isEmpty(); }));
  EXPECT_EQ(emulator->requests(QStringLiteral("/web/logout"))[0].toObject().value("headers").toObject().value(
                "authorization"),
            QStringLiteral("Bearer ") + QString::fromLatin1(tokenOf("alice").toUtf8().toBase64()));
  EXPECT_TRUE(prefs().getTokenByAccountName(QStringLiteral("alice")).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(DataBaseManager::databasePathForAccount(QStringLiteral("alice"))));
  EXPECT_TRUE(QDir(aliceMedia).exists());
  EXPECT_EQ(prefs().getDefaultPrikeyByAccountName(QStringLiteral("alice")), alicePhone.pair.privateKey);
  EXPECT_TRUE(manager.checkAccountNameIsInNeedCheckRemoteDeleteAccounts(QStringLiteral("alice")));
  EXPECT_FALSE(manager.checkAccountNameIsInAppAccounts(QStringLiteral("alice")));

  // 5. Bob comes back and logs out deleting his data: the server hears it with his token first,
  // then his preferences, keys, database file and media folders are gone.
  ASSERT_TRUE(manager.switchAccount(QStringLiteral("bob")));
  expectConnected(QStringLiteral("bob"), bobPhone);
  const QString bobMedia = mediaFolderOf(QStringLiteral("bob"));
  emulator->clearRequests();
  manager.logoutCurrentAccount(true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !system.getIMWebServicerWithAccountName(QStringLiteral("bob")); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !emulator->requests(QStringLiteral("/web/logout")).isEmpty(); }));
  EXPECT_EQ(emulator->requests(QStringLiteral("/web/logout"))[0].toObject().value("headers").toObject().value(
                "authorization"),
            QStringLiteral("Bearer ") + QString::fromLatin1(tokenOf("bob").toUtf8().toBase64()));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return !QFileInfo::exists(DataBaseManager::databasePathForAccount(QStringLiteral("bob"))); }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QDir(bobMedia).exists(); }));
  // The wipe removes every keychain item of the account: the session, the key pairs and the
  // account's copy of the device identity (a sign-in writes it again); the numeric user id stays.
  EXPECT_TRUE(prefs().getTokenByAccountName(QStringLiteral("bob")).isEmpty());
  EXPECT_TRUE(prefs().getDefaultPrikeyByAccountName(QStringLiteral("bob")).isEmpty());
  EXPECT_TRUE(prefs().getDefaultPubkeyByAccountName(QStringLiteral("bob")).isEmpty());
  EXPECT_TRUE(prefs().getAccountKyberKemPrikeyByAccountName(QStringLiteral("bob")).isEmpty());
  EXPECT_TRUE(prefs().getECPrikeyByAccountName(QStringLiteral("bob")).isEmpty());
  EXPECT_EQ(prefs().getContactListUpdateByAccountName(QStringLiteral("bob")), 0);
  EXPECT_EQ(prefs().getUUIDByAccountName(QStringLiteral("bob")), QStringLiteral(""));
  EXPECT_EQ(prefs().getAccountID(QStringLiteral("bob")), 602);
  EXPECT_FALSE(manager.checkAccountNameIsInAppAccounts(QStringLiteral("bob")));
  EXPECT_FALSE(manager.checkAccountNameIsInNeedCheckRemoteDeleteAccounts(QStringLiteral("bob")));
  // Alice's kept data is untouched by bob's deletion.
  EXPECT_TRUE(QFileInfo::exists(DataBaseManager::databasePathForAccount(QStringLiteral("alice"))));
  EXPECT_TRUE(QDir(aliceMedia).exists());

  // 6. The log files, written at debug level throughout, name no secret.
  const QByteArray log = logText();
  EXPECT_TRUE(log.contains("setAccountKeyChainPassword")) << "debug lines were written";
  for (const Phone* phone : {&alicePhone, &bobPhone}) {
    EXPECT_FALSE(log.contains(phone->archive.left(32).toUtf8()));
    EXPECT_FALSE(log.contains(phone->pair.privateKey.mid(8, 40).toUtf8()));
  }
  for (const QString& secret :
       {tokenOf("alice"), tokenOf("bob"), verifyCode(), QString::fromLatin1(tokenOf("alice").toUtf8().toBase64()),
        QString::fromLatin1(tokenOf("bob").toUtf8().toBase64()), QStringLiteral("kem-secret-from-phone"),
        QStringLiteral("ecdh-secret-from-phone")})
    EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
}

}  // namespace
}  // namespace signintest
