// Connecting: the one chain of attempts, its back-off, the engine start once the account is
// ready, socket reports and the daily token refresh.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <mutex>
#include <thread>
#include <vector>

#include "ConnectKeySyncTestSupport.h"
#include "NetworkDrain.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/UserDefaults.h"

namespace signintest {
namespace {

const QString kKeySyncPath = QStringLiteral("/AccountSystem/dunmar/user_service/key_sync_get");

class LoginManagerConnect : public ConnectTest {
 protected:
  // Records the delays of the retries scheduled, in retry units.
  void recordRetries() {
    LoginManager::setRetryObserverForTesting([this](int units) {
      std::lock_guard lock(retryMutex);
      retries.push_back(units);
    });
  }
  std::vector<int> retriesSoFar() {
    std::lock_guard lock(retryMutex);
    return retries;
  }
  std::mutex retryMutex;
  std::vector<int> retries;
};

TEST_F(LoginManagerConnect, ConcurrentCallsStartTheEngineOnceWhenReady) {
  const RsaPair pair = makeRsaPair();
  phonePreparesArchive(phoneArchive(phoneExport(QStringLiteral("bob"), pair), verifyCode()));
  publishDefaultKey(pair.publicKey);
  auto& manager = LoginManager::instance();

  std::vector<std::thread> callers;
  for (int i = 0; i < 6; ++i) callers.emplace_back([&] { manager.connectToServer(); });
  for (auto& caller : callers) caller.join();
  // The first attempt found the keys missing (they arrive with it) and waits 1 unit.
  ASSERT_TRUE(testsupport::spinUntil([&] { return engineStarts() > 0; }, 20000));
  for (int i = 0; i < 3; ++i) manager.connectToServer();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(engineStarts(), 1);
  EXPECT_EQ(manager.failedTime(), 0);
  // One chain: one key-sync request, not one per call.
  EXPECT_EQ(emulator->requests(kKeySyncPath).size(), 1);
}

TEST_F(LoginManagerConnect, CallsWhileARetryWaitsJoinTheChain) {
  LoginManager::setRetryUnitForTesting(std::chrono::milliseconds(40));
  recordRetries();
  auto& manager = LoginManager::instance();
  manager.connectToServer();  // no archive on the service yet: not ready
  ASSERT_TRUE(testsupport::spinUntil([&] { return retriesSoFar().size() >= 2; }, 20000));
  std::vector<std::thread> callers;
  for (int i = 0; i < 5; ++i) callers.emplace_back([&] { manager.connectToServer(); });
  for (auto& caller : callers) caller.join();

  const RsaPair pair = makeRsaPair();
  publishDefaultKey(pair.publicKey);
  phonePreparesArchive(phoneArchive(phoneExport(QStringLiteral("bob"), pair), verifyCode()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return engineStarts() > 0; }, 20000));
  testsupport::spinFor(500);
  EXPECT_EQ(engineStarts(), 1);
  // Every attempt asked for the archive once; a second chain would have asked more often than
  // the one chain's retries.
  const auto scheduled = retriesSoFar();
  EXPECT_LE(emulator->requests(kKeySyncPath).size(), qsizetype(scheduled.size()) + 1);
  for (size_t i = 1; i < scheduled.size(); ++i) EXPECT_GE(scheduled[i], scheduled[i - 1]) << i;
}

struct BackOffCase {
  const char* name;
  bool serviceReachable;
};

class LoginManagerBackOff : public LoginManagerConnect, public ::testing::WithParamInterface<BackOffCase> {};

TEST_P(LoginManagerBackOff, RetriesAfter1248ThenEvery16Units) {
  if (!GetParam().serviceReachable) emulator->respond({{"prefix", "/"}, {"times", -1}, {"drop", true}});
  LoginManager::setRetryUnitForTesting(std::chrono::milliseconds(5));
  recordRetries();
  auto& manager = LoginManager::instance();
  manager.connectToServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return retriesSoFar().size() >= 7; }, 30000));
  manager.disconnectServer();
  const auto scheduled = retriesSoFar();
  const std::vector<int> expected{1, 2, 4, 8, 16, 16, 16};
  EXPECT_EQ(std::vector<int>(scheduled.begin(), scheduled.begin() + 7), expected);
  EXPECT_EQ(manager.failedTime(), 5);
  // The disconnect ended the chain: nothing more is scheduled.
  const size_t after = retriesSoFar().size();
  testsupport::spinFor(300);
  EXPECT_EQ(retriesSoFar().size(), after);
  EXPECT_EQ(engineStarts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Service, LoginManagerBackOff,
                         ::testing::Values(BackOffCase{"reachable", true}, BackOffCase{"unreachable", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginManagerConnect, EmptyTokenEndsTheChainWithoutRetry) {
  recordRetries();
  recordtest::LogCapture log;
  AccountPreferenceManager::instance().setToken(QStringLiteral(""), QString::fromLatin1(kAccount));
  LoginManager::instance().connectToServer();
  ASSERT_TRUE(log.waitFor(QStringLiteral("Be logout")));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(retriesSoFar().empty());
  EXPECT_EQ(engineStarts(), 0);
}

TEST_F(LoginManagerConnect, EverySocketConnectRedoesOnceHoweverSoonAfterTheLast) {
  QStringList calls;
  std::mutex callsMutex;
  auto note = [&](const QString& what) {
    std::lock_guard lock(callsMutex);
    calls << what;
  };
  LoginManager::setReconnectRedoHandlers({[&] { note(QStringLiteral("persistent")); },
                                          [&] { note(QStringLiteral("group")); },
                                          [&](const QString& account) { note(QStringLiteral("receive ") + account); }});
  auto& manager = LoginManager::instance();
  manager.mqttStatusNotif({{"status_code", 3}});
  EXPECT_EQ(manager.mqttState(), 3);
  EXPECT_TRUE(calls.isEmpty());

  manager.mqttStatusNotif({{"status_code", 2}, {"status_desc", "connected"}});
  EXPECT_EQ(manager.mqttState(), 2);
  EXPECT_EQ(calls, QStringList({"persistent", "group", "receive alice"}));
  manager.mqttStatusNotif({{"status_code", 2}});  // the same connection reported again
  EXPECT_EQ(calls.size(), 3);

  // Dropped and back within the same second: a new connection, so everything is driven again.
  manager.mqttStatusNotif({{"status_code", 4}});
  EXPECT_EQ(calls.size(), 3);
  manager.mqttStatusNotif({{"status_code", 2}});
  EXPECT_EQ(calls.size(), 6);
}

TEST_F(LoginManagerConnect, UnreachableNetworkSetsNoNetworkStatus) {
  auto& manager = LoginManager::instance();
  manager.setLoginStatus(2);
  manager.onReachabilityChanged(false);
  EXPECT_EQ(manager.loginStatus(), 3u);
  EXPECT_FALSE(manager.networkReachable());
  manager.onReachabilityChanged(true);
  EXPECT_EQ(manager.loginStatus(), 3u);  // until the engine's next poll
  EXPECT_TRUE(manager.networkReachable());
}

TEST_F(LoginManagerConnect, TokenRefreshedOnlyAfterADay) {
  auto& prefs = AccountPreferenceManager::instance();
  const QString account = QString::fromLatin1(kAccount);
  const double now = double(QDateTime::currentSecsSinceEpoch());
  auto& manager = LoginManager::instance();

  prefs.setTokenLastUpdateTime(now - 86000, account);
  manager.checkNeedChangeToken();
  EXPECT_FALSE(manager.isTokenUpdating());

  prefs.setTokenLastUpdateTime(now - 90000, account);
  manager.checkNeedChangeToken();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager.isTokenUpdating(); }, 15000));
  EXPECT_EQ(emulator->requests(QStringLiteral("/api/v4/sub-device/access-token")).size(), 1);
  const QString refreshed = prefs.getTokenByAccountName(account);
  EXPECT_FALSE(refreshed.isEmpty());
  EXPECT_NE(refreshed, token());
  EXPECT_GT(prefs.getTokenLastUpdateTime(account), now - 10);
}

}  // namespace
}  // namespace signintest

namespace signintest {
namespace {

// The daily v5 profile refresh stores the reply's top-level fields for the account it names.
TEST_F(LoginManagerConnect, TheProfileRefreshStoresTheAccountsOwnFields) {
  emulator->control("profile.setProfile", {{"name", "alice"},
                                           {"nickname", "Alice A."},
                                           {"email", "alice@example.test"},
                                           {"bio", "hello"},
                                           {"textBubbleColor", 4},
                                           {"customId", 1234},
                                           {"photo", "new-photo"}});
  auto& prefs = AccountPreferenceManager::instance();
  // The avatar the account had: cached in memory and kept as a file.
  ASSERT_TRUE(prefs.setPhotoKey(QStringLiteral("old-photo"), QStringLiteral("alice")));
  auto& media = DNMRMediaFileManager::instance();
  QImage old(2, 2, QImage::Format_RGB32);
  old.fill(Qt::blue);
  media.storeImage(old, QStringLiteral("old-photo"));
  const QString oldFile = DNMRMediaFileManager::getProfilePathByFileName(QStringLiteral("old-photo"));
  ASSERT_FALSE(oldFile.isEmpty());
  QDir().mkpath(QFileInfo(oldFile).absolutePath());
  QFile file(oldFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("jpeg");
  file.close();
  platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("ProfileUpdateTime_alice"));
  LoginManager::instance().getUserProfileV5(QStringLiteral("alice"));
  // The refresh time is written last.
  ASSERT_TRUE(testsupport::spinUntil([] {
    return platform::UserDefaults::standard().objectForKey(QStringLiteral("ProfileUpdateTime_alice")).isValid();
  }));
  EXPECT_EQ(prefs.getDisplayNameByAccountName(QStringLiteral("alice")), QStringLiteral("Alice A."));
  EXPECT_EQ(prefs.getEmailByAccountName(QStringLiteral("alice")), QStringLiteral("alice@example.test"));
  EXPECT_EQ(prefs.getStatusMessageByAccountName(QStringLiteral("alice")), QStringLiteral("hello"));
  EXPECT_EQ(prefs.getCustomID(QStringLiteral("alice")), QStringLiteral("1234"));
  EXPECT_EQ(prefs.getPhotoKeyByAccountName(QStringLiteral("alice")), QStringLiteral("new-photo"));
  EXPECT_TRUE(media.imageFromCacheForKey(QStringLiteral("old-photo")).isNull());
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFile::exists(oldFile); }));
}

}  // namespace
}  // namespace signintest
