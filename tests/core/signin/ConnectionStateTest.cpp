// What a signed-in session shows of its connection: the login status (the main window's network
// tip follows it) turns "unstable" within seconds of the web socket going down, and back once the
// socket is up again.
#include <gtest/gtest.h>

#include "ConnectKeySyncTestSupport.h"
#include "TestSupport.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRWebSocket.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace signintest {
namespace {

class ConnectionState : public ConnectTest {
 protected:
  void SetUp() override {
    ConnectTest::SetUp();
    if (HasFatalFailure()) return;
    // The reconnect check runs every second so recovery is quick.
    DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/1000, /*pingMs=*/500, /*pongTimeoutMs=*/1500});
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    // As the application does at start: the session follows the socket's reports.
    LoginManager::observeSessionEvents();
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                                            [] { return std::make_shared<BVSocketServicer>(); });
    LoginManager::setRetryUnitForTesting(std::chrono::milliseconds(100));
    const RsaPair pair = makeRsaPair();
    emulator->control(
        QStringLiteral("maintenance.prepareKeySync"),
        {{"name", kAccount}, {"key", phoneArchive(phoneExport(QStringLiteral("carol"), pair), verifyCode())}});
    emulator->control(QStringLiteral("keys.setDefaultKey"),
                      {{"account", kAccount}, {"defaultKey", pair.publicKey}, {"createDate", 1700000000000LL}});
    auto& manager = LoginManager::instance();
    manager.setLoginParmsByResponse(QJsonObject{{"user_name", kAccount},
                                                {"token", token()},
                                                {"id", 601},
                                                {"competence", 1},
                                                {"email", "alice@example.test"},
                                                {"nickname", "ALICE"}},
                                    QStringLiteral("alice-device-uuid"), true);
    ASSERT_TRUE(AccountPreferenceManager::instance().setLoginVerifyCode(verifyCode(), kAccount));
    ASSERT_TRUE(manager.switchAccount(kAccount));
    ASSERT_TRUE(testsupport::spinUntil([] { return socket() && socket()->sessionStatusCode() == 2; }, 30000))
        << "the socket came up";
  }
  void TearDown() override {
    DNMRWebSocket::setTimingForTesting({});
    ConnectTest::TearDown();
  }
  static std::shared_ptr<BVSocketServicer> socket() {
    return std::dynamic_pointer_cast<BVSocketServicer>(
        DNMRIMSystem::defaultIMSystem().getSocketServicer(QString::fromLatin1(kAccount)));
  }
  static quint64 status() { return LoginManager::instance().loginStatus(); }
};

TEST_F(ConnectionState, ADroppedSocketShowsUnstableUntilItIsBack) {
  // The service refuses the socket's reconnects for now and closes the open one.
  emulator->control(QStringLiteral("ws.refuse"), {{"account", kAccount}, {"times", -1}});
  emulator->control(QStringLiteral("ws.drop"), {{"account", kAccount}, {"hard", true}});
  ASSERT_TRUE(testsupport::spinUntil([] { return status() == 1; }, 8000)) << "status " << status();

  emulator->control(QStringLiteral("ws.refuse"), {{"account", kAccount}, {"times", 0}});
  EXPECT_TRUE(testsupport::spinUntil([] { return status() == 2; }, 15000)) << "status " << status();
  EXPECT_EQ(socket()->sessionStatusCode(), BVSocketServicer::kStatusConnected);
}

}  // namespace
}  // namespace signintest
