// Idle auto-logout: the stored limit and its labels, and the check against a signed-in account
// on the emulator, with the idle time given by the test.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTimer>
#include <atomic>
#include <optional>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/IdleLogout.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/account/AccountTestSupport.h"

namespace {

const QString kLimitKey = QString::fromLatin1(IdleLogout::kIdleCheckTimeKey);
const QString kLogoutPath = QStringLiteral("/web/logout/v1");

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standard();
}

class IdleLogoutLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults().removeObjectForKey(kLimitKey);
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  void TearDown() override {
    defaults().removeObjectForKey(kLimitKey);
    BundleEx::setResourceRootForTesting(QString());
  }
};

TEST_F(IdleLogoutLimitTest, EveryChoiceHasItsLabelAndOtherLimitsNone) {
  EXPECT_EQ(IdleLogout::idleCheckTimeChoices(), (QList<int>{-1, 300, 900, 1800, 3600, 10800}));
  const QList<QPair<int, QString>> labels = {
      {-1, "Off"},      {300, "5 minutes"}, {900, "15 minutes"}, {1800, "30 minutes"},
      {3600, "1 hour"}, {10800, "3 hours"}, {600, ""},           {0, ""},
  };
  for (const auto& [seconds, label] : labels)
    EXPECT_EQ(IdleLogout::idelCheck_getIdleCheckTimeString(seconds), label) << seconds;

  // Looked up in the interface language.
  BundleEx::setLanguage(QStringLiteral("zh-Hant"));
  EXPECT_EQ(IdleLogout::idelCheck_getIdleCheckTimeString(-1), QStringLiteral("關閉"));
  EXPECT_EQ(IdleLogout::idelCheck_getIdleCheckTimeString(900), QStringLiteral("15 分鐘"));
  EXPECT_EQ(IdleLogout::idelCheck_getIdleCheckTimeString(3600), QStringLiteral("1 小時"));
}

TEST_F(IdleLogoutLimitTest, TheStoredLimitReadsOffWhenMissingOrUnusable) {
  EXPECT_EQ(IdleLogout::idleCheck_getCuurentIdleCheckTime(), -1);
  EXPECT_EQ(IdleLogout::idelCheck_getCurrentIdleCheckTimeString(), "Off");

  IdleLogout::idleCheck_setIdeleCheckTime(1800);
  EXPECT_EQ(defaults().integerForKey(kLimitKey), 1800);
  EXPECT_EQ(IdleLogout::idleCheck_getCuurentIdleCheckTime(), 1800);
  EXPECT_EQ(IdleLogout::idelCheck_getCurrentIdleCheckTimeString(), "30 minutes");

  IdleLogout::idleCheck_setIdeleCheckTime(600);
  EXPECT_EQ(IdleLogout::idleCheck_getCuurentIdleCheckTime(), 600);
  EXPECT_EQ(IdleLogout::idelCheck_getCurrentIdleCheckTimeString(), "");

  // Numeric text reads as its number, as the user defaults read integers.
  defaults().setObject(QStringLiteral("300"), kLimitKey);
  EXPECT_EQ(IdleLogout::idleCheck_getCuurentIdleCheckTime(), 300);
  defaults().setObject(QStringLiteral("soon"), kLimitKey);
  EXPECT_EQ(IdleLogout::idleCheck_getCuurentIdleCheckTime(), -1);
  defaults().setInteger(qint64(1) << 40, kLimitKey);
  EXPECT_EQ(IdleLogout::idleCheck_getCuurentIdleCheckTime(), -1);
}

TEST(IdleLogoutTimerTest, StartsOneRepeatingMinuteTimer) {
  IdleLogout logout([](std::function<void(double)> answer) { answer(0); });
  EXPECT_EQ(logout.idleCheckTimer(), nullptr);
  logout.idelCheck_startIdleTimer();
  const QTimer* timer = logout.idleCheckTimer();
  ASSERT_NE(timer, nullptr);
  logout.idelCheck_startIdleTimer();
  EXPECT_EQ(logout.idleCheckTimer(), timer);
  EXPECT_TRUE(timer->isActive());
  EXPECT_FALSE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), 60000);
}

// The check against a real session: a signed-in account on the emulator.
class IdleLogoutCheckTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    accounttest::freshStores();
    EmulatorTest::SetUp();
    defaults().removeObjectForKey(kLimitKey);
    login().setInAppAccounts(std::nullopt);
    login().setNeedCheckRemoteDeleteAccounts(std::nullopt);
    login().setWebLoginDeviceId(QStringLiteral("dev-idle"));
    logoutToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kUserLogoutNotification, {}, nullptr, [this](const platform::Notification&) { ++logouts; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(logoutToken_);
    defaults().removeObjectForKey(kLimitKey);
    login().disconnectServer();
    login().setLoginAccountName(QStringLiteral(""));
    login().setInAppAccounts(std::nullopt);
    login().setNeedCheckRemoteDeleteAccounts(std::nullopt);
    BVSocketServicer::setSessionActions({});
    EmulatorTest::TearDown();
    DataBaseManager::instance().resetForTesting();
    prefs().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  static LoginManager& login() { return LoginManager::instance(); }
  static AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }

  void signIn(const QString& name, const QString& token, qint64 userId) {
    emulator->addAccount(name, token, userId);
    login().setLoginParmsByResponse(
        QJsonObject{{"user_name", name}, {"token", token}, {"id", userId}, {"email", name + "@example.com"}},
        QStringLiteral("dev-idle"), true);
    login().setLoginAccountName(name);
  }

  // Runs one check with the given idle time; answers whether it logged out. `asked` counts the
  // idle-time questions.
  bool check(IdleLogout& logout) {
    std::optional<bool> result;
    logout.idleCheck_idleCheckTimer([&](bool loggedOut) { result = loggedOut; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }, 15000));
    return result.value_or(false);
  }
  IdleLogout::IdleReader idleOf(double seconds) {
    return [this, seconds](std::function<void(double)> answer) {
      ++asked;
      answer(seconds);
    };
  }

  std::atomic<int> logouts{0};
  int asked = 0;
  platform::NotificationCenter::ObserverToken logoutToken_ = 0;
};

// Idle for longer than the limit: the server hears of the logout with the account's token, the
// account's local data is deleted and the interface is told.
TEST_F(IdleLogoutCheckTest, IdleLongerThanTheLimitLogsOutAndDeletesTheAccount) {
  signIn(QStringLiteral("olga"), QStringLiteral("tok-olga"), 51);
  IdleLogout::idleCheck_setIdeleCheckTime(300);
  emulator->clearRequests();
  recordtest::LogCapture log;

  IdleLogout logout(idleOf(300.5));
  EXPECT_TRUE(check(logout));
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(emulator->waitForRequests(kLogoutPath, 1));
  const QJsonObject headers = emulator->lastRequest(kLogoutPath).value("headers").toObject();
  EXPECT_EQ(headers.value("authorization").toString(), apitest::bearer("tok-olga"));
  EXPECT_EQ(headers.value("x-username").toString(), "olga");
  EXPECT_EQ(login().token(), "");
  EXPECT_FALSE(login().checkAccountNameIsInAppAccounts("olga"));
  EXPECT_FALSE(login().checkAccountNameIsInNeedCheckRemoteDeleteAccounts("olga"));
  EXPECT_EQ(prefs().getEmailByAccountName("olga"), "");
  EXPECT_TRUE(testsupport::spinUntil([&] { return logouts.load() == 1; }));
  EXPECT_TRUE(log.contains(QStringLiteral("LOGOUT by idleCheck idleTime:300.500000, checkTime:300")))
      << log.lines().join('\n').toStdString();

  // Signed out now: later ticks ask nothing.
  EXPECT_FALSE(check(logout));
  EXPECT_EQ(asked, 1);
}

// Nothing happens at the limit, without a positive limit or without a signed-in account; the
// idle time is asked only when a check could log out.
TEST_F(IdleLogoutCheckTest, NothingHappensAtTheLimitWhenOffOrSignedOut) {
  struct Case {
    const char* name;
    std::optional<int> limit;  // none: nothing stored
    double idle;
    bool signedIn;
    int asked;
  };
  const Case cases[] = {
      {"exactly the limit", 300, 300.0, true, 1},
      {"below the limit", 900, 12.0, true, 1},
      {"nothing stored", std::nullopt, 1e6, true, 0},
      {"off", -1, 1e6, true, 0},
      {"zero", 0, 1e6, true, 0},
      {"other negative", -5, 1e6, true, 0},
      {"signed out", 300, 1e6, false, 0},
  };
  signIn(QStringLiteral("pete"), QStringLiteral("tok-pete"), 52);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.limit)
      IdleLogout::idleCheck_setIdeleCheckTime(*c.limit);
    else
      defaults().removeObjectForKey(kLimitKey);
    login().setLoginAccountName(c.signedIn ? QStringLiteral("pete") : QStringLiteral(""));
    asked = 0;
    IdleLogout logout(idleOf(c.idle));
    EXPECT_FALSE(check(logout));
    EXPECT_EQ(asked, c.asked);
  }
  login().setLoginAccountName(QStringLiteral("pete"));
  EXPECT_EQ(login().token(), "tok-pete");
  EXPECT_TRUE(login().checkAccountNameIsInAppAccounts("pete"));
  EXPECT_TRUE(emulator->requests(kLogoutPath).isEmpty());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(logouts.load(), 0);
}

// A limit that is not one of the choices still works as a limit.
TEST_F(IdleLogoutCheckTest, AnyPositiveLimitWorks) {
  signIn(QStringLiteral("quin"), QStringLiteral("tok-quin"), 53);
  IdleLogout::idleCheck_setIdeleCheckTime(600);
  IdleLogout atLimit(idleOf(600));
  EXPECT_FALSE(check(atLimit));
  IdleLogout beyond(idleOf(600.25));
  EXPECT_TRUE(check(beyond));
  EXPECT_FALSE(login().checkAccountNameIsInAppAccounts("quin"));
}

// While the idle time is being asked: a second tick does nothing, and an account that signed
// out (or another that signed in) in the meantime is not logged out for the old answer.
TEST_F(IdleLogoutCheckTest, AnswersThatArriveLateAreCheckedAgainstTheSession) {
  signIn(QStringLiteral("rita"), QStringLiteral("tok-rita"), 54);
  signIn(QStringLiteral("sam"), QStringLiteral("tok-sam"), 55);
  login().setLoginAccountName(QStringLiteral("rita"));
  IdleLogout::idleCheck_setIdeleCheckTime(300);
  std::function<void(double)> pending;
  IdleLogout logout([&](std::function<void(double)> answer) {
    ++asked;
    pending = std::move(answer);
  });

  std::optional<bool> first;
  logout.idleCheck_idleCheckTimer([&](bool loggedOut) { first = loggedOut; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return bool(pending); }));
  EXPECT_FALSE(check(logout));  // the second tick
  EXPECT_EQ(asked, 1);

  // Another account became current while the question was out.
  login().setLoginAccountName(QStringLiteral("sam"));
  pending(1e6);
  ASSERT_TRUE(testsupport::spinUntil([&] { return first.has_value(); }));
  EXPECT_FALSE(*first);
  EXPECT_TRUE(login().checkAccountNameIsInAppAccounts("rita"));
  EXPECT_TRUE(login().checkAccountNameIsInAppAccounts("sam"));
  EXPECT_EQ(login().token(), "tok-sam");

  // The same account, but its token went (a logout) while the question was out.
  pending = {};
  first.reset();
  logout.idleCheck_idleCheckTimer([&](bool loggedOut) { first = loggedOut; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return bool(pending); }));
  login().clearTokenNotLogout();
  pending(1e6);
  ASSERT_TRUE(testsupport::spinUntil([&] { return first.has_value(); }));
  EXPECT_FALSE(*first);
  EXPECT_TRUE(login().checkAccountNameIsInAppAccounts("sam"));
  EXPECT_TRUE(emulator->requests(kLogoutPath).isEmpty());
}

}  // namespace
