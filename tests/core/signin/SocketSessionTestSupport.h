#pragma once
// Fixture of the tests that need alice signed in with her web socket up on the emulator, the
// session following the socket's reports as the application wires it at start.
#include <memory>

#include "ConnectKeySyncTestSupport.h"
#include "TestSupport.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRWebSocket.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace signintest {

class SocketSessionTest : public ConnectTest {
 protected:
  void TearDown() override {
    DNMRWebSocket::setTimingForTesting({});
    ConnectTest::TearDown();
  }

  // Signs alice in and waits until her web socket is up. The reconnect check runs every second so
  // recovery is quick; the session hears the socket's reports and refused tokens.
  void signInWithTheSocketUp() {
    DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/1000, /*pingMs=*/500, /*pongTimeoutMs=*/1500});
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    LoginManager::registerSessionHooks();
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

  static std::shared_ptr<BVSocketServicer> socket() {
    return std::dynamic_pointer_cast<BVSocketServicer>(
        DNMRIMSystem::defaultIMSystem().getSocketServicer(QString::fromLatin1(kAccount)));
  }
};

}  // namespace signintest
