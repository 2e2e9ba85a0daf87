#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "support/account/AccountTestSupport.h"

using platform::Keychain;

namespace {

// Each test keeps its keychain items in a file of its own: test processes run side by side and
// would otherwise share the session's Secret Service items.
struct KeychainFile {
  KeychainFile() { accounttest::freshKeychain(); }
  ~KeychainFile() {
    AccountPreferenceManager::instance().clearCacheForTesting();
    Keychain::resetForTesting();
  }
};

}  // namespace

TEST(LoginManager, AccountNameIsKeptAndStoredInTheKeychain) {
  accounttest::useOwnKeychain();
  LoginManager& login = LoginManager::instance();
  const QString account = QString::fromLatin1(LoginManager::kLoginAccountKeychainAccount);

  EXPECT_TRUE(login.setLoginAccountName(QStringLiteral("alice")));
  EXPECT_EQ(login.loginAccountName(), QStringLiteral("alice"));
  EXPECT_EQ(Keychain::readPassword(Keychain::getServiceName(), account).secret, QByteArray("alice"));

  AccountPreferenceManager::instance().setUUID(QStringLiteral("DEVICE-1"), QStringLiteral("alice"));
  EXPECT_EQ(login.loginUUID(), QStringLiteral("DEVICE-1"));

  // A null name is no name: nothing changes.
  EXPECT_FALSE(login.setLoginAccountName(QString()));
  EXPECT_EQ(login.loginAccountName(), QStringLiteral("alice"));
  EXPECT_TRUE(login.setLoginAccountName(QStringLiteral("")));
  EXPECT_TRUE(login.loginAccountName().isEmpty());
  EXPECT_EQ(Keychain::readPassword(Keychain::getServiceName(), account).status, Keychain::Status::NotFound);
  EXPECT_EQ(login.loginUUID(), QStringLiteral(""));
  Keychain::resetForTesting();
}

namespace {

const QString kService() {
  return Keychain::getServiceName();
}

TEST(LoginManager, TheNameLeftUnderTheOldKeychainAccountMovesOnce) {
  const KeychainFile keychain;
  const QString oldAccount = QString::fromLatin1(LoginManager::kOldLoginAccountKeychainAccount);
  const QString account = QString::fromLatin1(LoginManager::kLoginAccountKeychainAccount);
  ASSERT_EQ(account, QStringLiteral("bG9naW5pZA="));
  Keychain::deletePassword(kService(), account);
  ASSERT_TRUE(Keychain::savePassword(kService(), oldAccount, "carol"));
  EXPECT_EQ(LoginManager::migrateStoredLoginAccountName(), QStringLiteral("carol"));
  EXPECT_EQ(Keychain::readPassword(kService(), account).secret, QByteArray("carol"));
  EXPECT_EQ(Keychain::readPassword(kService(), oldAccount).status, Keychain::Status::NotFound);

  // A stale old item never wins over the current one.
  ASSERT_TRUE(Keychain::savePassword(kService(), oldAccount, "stale"));
  EXPECT_EQ(LoginManager::migrateStoredLoginAccountName(), QStringLiteral("carol"));
  EXPECT_EQ(Keychain::readPassword(kService(), oldAccount).status, Keychain::Status::NotFound);
  Keychain::deletePassword(kService(), account);
  EXPECT_EQ(LoginManager::migrateStoredLoginAccountName(), QStringLiteral(""));
}

TEST(LoginManager, ANonEmptyNameEndsAPendingLogoutAndTheEmptyOneDoesNot) {
  const KeychainFile keychain;
  LoginManager& login = LoginManager::instance();
  login.setNeedLogout(true);
  login.setLoginAccountName(QStringLiteral(""));
  EXPECT_TRUE(login.needLogout());
  login.setLoginAccountName(QStringLiteral("dave"));
  EXPECT_FALSE(login.needLogout());
  login.setLoginAccountName(QStringLiteral(""));
}

struct ListOps {
  const char* name;
  std::optional<QStringList> (LoginManager::*read)() const;
  void (LoginManager::*write)(const std::optional<QStringList>&);
  bool (LoginManager::*check)(const QString&) const;
  void (LoginManager::*add)(const QString&);
  void (LoginManager::*remove)(const QString&);
};

const ListOps kLists[] = {
    {"in-app accounts", &LoginManager::inAppAccounts, &LoginManager::setInAppAccounts,
     &LoginManager::checkAccountNameIsInAppAccounts, &LoginManager::addAccountNameToInAppAccounts,
     &LoginManager::deleteAccountNameFromInAppAccounts},
    {"remote-delete check list", &LoginManager::needCheckRemoteDeleteAccounts,
     &LoginManager::setNeedCheckRemoteDeleteAccounts, &LoginManager::checkAccountNameIsInNeedCheckRemoteDeleteAccounts,
     &LoginManager::addAccountNameToNeedCheckRemoteDeleteAccounts,
     &LoginManager::deleteAccountNameFromNeedCheckRemoteDeleteAccounts},
};

TEST(LoginManager, AccountListsKeepOneCopyCompareExactlyAndEmptyToNone) {
  const KeychainFile keychain;
  LoginManager& login = LoginManager::instance();
  for (const ListOps& ops : kLists) {
    SCOPED_TRACE(ops.name);
    (login.*ops.write)(std::nullopt);
    EXPECT_FALSE((login.*ops.read)().has_value());
    EXPECT_FALSE((login.*ops.check)(QStringLiteral("erin")));
    (login.*ops.add)(QStringLiteral("erin"));
    (login.*ops.add)(QStringLiteral("erin"));
    (login.*ops.add)(QStringLiteral("frank"));
    EXPECT_EQ((login.*ops.read)(), (QStringList{"erin", "frank"}));
    EXPECT_TRUE((login.*ops.check)(QStringLiteral("erin")));
    EXPECT_FALSE((login.*ops.check)(QStringLiteral("Erin")));
    EXPECT_FALSE((login.*ops.check)(QString()));
    (login.*ops.remove)(QStringLiteral("erin"));
    (login.*ops.remove)(QStringLiteral("nobody"));
    EXPECT_EQ((login.*ops.read)(), QStringList{"frank"});
    (login.*ops.remove)(QStringLiteral("frank"));
    EXPECT_FALSE((login.*ops.read)().has_value());
  }
}

TEST(LoginManager, ConcurrentListChangesLoseNothing) {
  const KeychainFile keychain;
  LoginManager& login = LoginManager::instance();
  for (const ListOps& ops : kLists) {
    SCOPED_TRACE(ops.name);
    (login.*ops.write)(std::nullopt);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kPerThread; ++i) {
          const QString name = QStringLiteral("user%1-%2").arg(t).arg(i);
          (login.*ops.add)(name);
          if (i % 2) (login.*ops.remove)(name);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    const QStringList list = (login.*ops.read)().value_or(QStringList());
    EXPECT_EQ(list.size(), kThreads * ((kPerThread + 1) / 2));
    for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kPerThread; i += 2) EXPECT_TRUE(list.contains(QStringLiteral("user%1-%2").arg(t).arg(i)));
    (login.*ops.write)(std::nullopt);
  }
}

TEST(LoginManager, DeviceUUIDIsFoundByNameLowerCaseEmailOrPhone) {
  const KeychainFile keychain;
  LoginManager& login = LoginManager::instance();
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  login.setInAppAccounts(QStringList{"gina"});
  login.setNeedCheckRemoteDeleteAccounts(QStringList{"hank"});
  prefs.setUUID(QStringLiteral("UUID-GINA"), QStringLiteral("gina"));
  prefs.setEmail(QStringLiteral("Gina@Example.com"), QStringLiteral("gina"));
  prefs.setUUID(QStringLiteral("UUID-HANK"), QStringLiteral("hank"));
  prefs.setPhone(QStringLiteral("+886912345678"), QStringLiteral("hank"));

  EXPECT_EQ(LoginManager::getUUIDFromLoginKey(QStringLiteral("gina")), QStringLiteral("UUID-GINA"));
  EXPECT_EQ(LoginManager::getUUIDFromLoginKey(QStringLiteral("gina@example.com")), QStringLiteral("UUID-GINA"));
  EXPECT_EQ(LoginManager::getUUIDFromLoginKey(QStringLiteral("+886912345678")), QStringLiteral("UUID-HANK"));
  // The stored address is lower-cased, the key is not.
  const QString fresh = LoginManager::getUUIDFromLoginKey(QStringLiteral("GINA@EXAMPLE.COM"));
  EXPECT_EQ(fresh.size(), 40);
  EXPECT_EQ(fresh, fresh.toLower());
  EXPECT_NE(fresh, LoginManager::getUUIDFromLoginKey(QStringLiteral("GINA@EXAMPLE.COM")));
  EXPECT_EQ(LoginManager::getUUIDFromLoginKey(QString()).size(), 40);
  // A match without a stored UUID gives a fresh one.
  prefs.setUUID(QString(), QStringLiteral("hank"));
  EXPECT_EQ(LoginManager::getUUIDFromLoginKey(QStringLiteral("hank")).size(), 40);
  login.setInAppAccounts(std::nullopt);
  login.setNeedCheckRemoteDeleteAccounts(std::nullopt);
}

TEST(LoginManager, ApplicationWideValuesAndTheirDefaults) {
  const KeychainFile keychain;
  LoginManager& login = LoginManager::instance();
  EXPECT_EQ(login.getWebLoginDeviceId(), QStringLiteral(""));
  EXPECT_FALSE(login.getAutoLoginEnable());
  EXPECT_TRUE(login.setWebLoginDeviceId(QStringLiteral("dev-9")));
  EXPECT_EQ(login.getWebLoginDeviceId(), QStringLiteral("dev-9"));
  login.setWebLoginDeviceId(QString());
  EXPECT_EQ(login.getWebLoginDeviceId(), QStringLiteral(""));
  EXPECT_TRUE(login.setAutoLoginEnable(true));
  EXPECT_TRUE(login.getAutoLoginEnable());

  EXPECT_FALSE(login.checkCurrentTimeIsServerUM());
  login.setServerUMEndDate(QDateTime::currentDateTimeUtc().addSecs(3600));
  EXPECT_TRUE(login.checkCurrentTimeIsServerUM());
  login.setServerUMEndDate(QDateTime::currentDateTimeUtc().addSecs(-3600));
  EXPECT_FALSE(login.checkCurrentTimeIsServerUM());
}

TEST(LoginManager, StatusChangesArePostedOnceAndUnknownOnesShowAsNone) {
  const KeychainFile keychain;
  EXPECT_EQ(LoginManager::getServerLoginString(7), QStringLiteral("ServerLoginStatusNone"));
  int posts = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(foundation::kLoginStatusChangeNotification, {}, nullptr,
                                        [&](const platform::Notification&) { ++posts; });
  LoginManager::instance().setLoginStatus(3);
  LoginManager::instance().setLoginStatus(3);
  LoginManager::instance().setLoginStatus(0);
  center.removeObserver(token);
  EXPECT_EQ(posts, 2);
}

}  // namespace
