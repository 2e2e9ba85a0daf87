// What a signed-in session shows of its connection: the login status (the main window's network
// tip follows it) turns "unstable" within seconds of the web socket going down, and back once the
// socket is up again; a token the service refuses ends the session once, with its reason, while
// passing failures only retry.
#include <gtest/gtest.h>

#include <QFile>
#include <mutex>

#include "SocketSessionTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRWebSocket.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace signintest {
namespace {

class ConnectionState : public SocketSessionTest {
 protected:
  void SetUp() override {
    SocketSessionTest::SetUp();
    if (HasFatalFailure()) return;
    signInWithTheSocketUp();
    if (HasFatalFailure()) return;
    // Every "userLogout" from here on, with its reason.
    logoutObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kUserLogoutNotification, QVariant(), nullptr, [this](const platform::Notification& note) {
          std::lock_guard lock(logoutMutex_);
          logoutReasons_ << note.userInfo.value(QString::fromLatin1(LoginManager::kLogoutReasonKey)).toString();
        });
    observing_ = true;
  }
  void TearDown() override {
    if (observing_) platform::NotificationCenter::defaultCenter().removeObserver(logoutObserver_);
    SocketSessionTest::TearDown();
  }
  QStringList logoutReasons() {
    std::lock_guard lock(logoutMutex_);
    return logoutReasons_;
  }
  // Runs the GUI thread's queue up to now, so every "userLogout" already asked for has been posted.
  static void drainMainQueue() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    platform::DispatchQueue::main()->async([done] { done->store(true); });
    ASSERT_TRUE(testsupport::spinUntil([done] { return done->load(); }));
  }
  static QString tokenRefused() { return QString::fromLatin1(LoginManager::kLogoutReasonTokenRefused); }
  // The ended session keeps the account's local data and token, as a logout the service asks for does.
  // Unlinked with its data kept; the refused token is gone, so the next start asks to sign in.
  static void expectLocalDataKeptWithoutTheToken() {
    auto& manager = LoginManager::instance();
    EXPECT_FALSE(manager.checkAccountNameIsInAppAccounts(QString::fromLatin1(kAccount)));
    EXPECT_TRUE(manager.checkAccountNameIsInNeedCheckRemoteDeleteAccounts(QString::fromLatin1(kAccount)));
    EXPECT_EQ(AccountPreferenceManager::instance().getTokenByAccountName(QString::fromLatin1(kAccount)), "");
    EXPECT_TRUE(QFile::exists(DataBaseManager::databasePathForAccount(QString::fromLatin1(kAccount))));
  }

  static quint64 status() { return LoginManager::instance().loginStatus(); }

 private:
  platform::NotificationCenter::ObserverToken logoutObserver_{};
  bool observing_ = false;
  std::mutex logoutMutex_;
  QStringList logoutReasons_;
};

TEST_F(ConnectionState, ADroppedSocketShowsUnstableUntilItIsBack) {
  // The service refuses the socket's reconnects for now and closes the open one.
  emulator->control(QStringLiteral("ws.refuse"), {{"account", kAccount}, {"times", -1}});
  emulator->control(QStringLiteral("ws.drop"), {{"account", kAccount}, {"hard", true}});
  ASSERT_TRUE(testsupport::spinUntil([] { return status() == 1; }, 8000)) << "status " << status();

  emulator->control(QStringLiteral("ws.refuse"), {{"account", kAccount}, {"times", 0}});
  EXPECT_TRUE(testsupport::spinUntil([] { return status() == 2; }, 15000)) << "status " << status();
  EXPECT_EQ(socket()->sessionStatusCode(), BVSocketServicer::kStatusConnected);
  // Refusals with 503 are the service being away, not the end of the session.
  drainMainQueue();
  EXPECT_TRUE(logoutReasons().isEmpty()) << logoutReasons().join(QLatin1Char(',')).toStdString();
}

// A service that keeps the socket open but stops answering (no pong, no frame) is as good as
// gone: the status turns unstable within seconds, and back once it answers again.
TEST_F(ConnectionState, ASocketTheServiceStopsAnsweringShowsUnstableUntilItAnswers) {
  emulator->control(QStringLiteral("ws.stall"), {{"account", kAccount}, {"on", true}});
  ASSERT_TRUE(testsupport::spinUntil([] { return status() == 1; }, 10000)) << "status " << status();

  emulator->control(QStringLiteral("ws.stall"), {{"account", kAccount}, {"on", false}});
  EXPECT_TRUE(testsupport::spinUntil([] { return status() == 2; }, 15000)) << "status " << status();
}

// The service forgot the token (restarted with fresh state, say): it refuses the socket's upgrade
// with 401. Reconnecting cannot help, so the session ends, once, with the reason shown at login.
TEST_F(ConnectionState, ASocketRefusedForItsTokenEndsTheSessionOnce) {
  emulator->control(QStringLiteral("ws.refuse"), {{"account", kAccount}, {"times", -1}, {"status", 401}});
  emulator->control(QStringLiteral("ws.drop"), {{"account", kAccount}, {"hard", true}});
  ASSERT_TRUE(testsupport::spinUntil([this] { return !logoutReasons().isEmpty(); }, 15000)) << "no logout";
  EXPECT_EQ(logoutReasons(), QStringList{tokenRefused()});
  // The token is cleared just after the logout is posted, which this observer hears on the posting thread.
  EXPECT_TRUE(testsupport::spinUntil([] {
    return AccountPreferenceManager::instance().getTokenByAccountName(QString::fromLatin1(kAccount)).isEmpty();
  })) << "the refused token stayed";
  expectLocalDataKeptWithoutTheToken();
  EXPECT_TRUE(testsupport::spinUntil([] { return !socket(); })) << "the engine stopped";

  // A refusal that was on its way when the session ended (a poll's, say) ends nothing more.
  platform::NotificationCenter::defaultCenter().post(
      foundation::kApiReceiveTokenFailNotification, QVariant(),
      QVariantMap{{QStringLiteral("accountName"), QString::fromLatin1(kAccount)}});
  drainMainQueue();
  EXPECT_EQ(logoutReasons().size(), 1);
}

}  // namespace
}  // namespace signintest
