// The main window's network tip over a session on the emulator: a service that refuses the web
// socket while the system reports the network up reads "Service cannot be reached"; the
// network gone (reachability says none) reads "No network connection".
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "ConnectKeySyncTestSupport.h"
#include "TestSupport.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRWebSocket.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "ui/shell/BVNetworkTipView.h"
#include "ui/shell/NetworkTipPresenter.h"

namespace {

using shell::NetworkTipPresenter;

class NetworkTipSession : public signintest::ConnectTest {
 protected:
  void SetUp() override {
    ConnectTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/1000, /*pingMs=*/500, /*pongTimeoutMs=*/1500});
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    LoginManager::registerSessionHooks();
    LoginManager::observeSessionEvents();
    postReachable(true);
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                                            [] { return std::make_shared<BVSocketServicer>(); });
    LoginManager::setRetryUnitForTesting(std::chrono::milliseconds(100));
    const signintest::RsaPair pair = signintest::makeRsaPair();
    emulator->control(
        QStringLiteral("maintenance.prepareKeySync"),
        {{"name", kAccount},
         {"key", signintest::phoneArchive(signintest::phoneExport(QStringLiteral("carol"), pair), verifyCode())}});
    emulator->control(QStringLiteral("keys.setDefaultKey"),
                      {{"account", kAccount}, {"defaultKey", pair.publicKey}, {"createDate", 1700000000000LL}});
    tip = std::make_unique<BVNetworkTipView>();
    tip->awakeFromNib();
    presenter = std::make_unique<NetworkTipPresenter>(tip.get());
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
    presenter.reset();
    postReachable(true);
    DNMRWebSocket::setTimingForTesting({});
    ConnectTest::TearDown();
  }
  static void postReachable(bool reachable) {
    platform::NotificationCenter::defaultCenter().post(platform::kNetworkReachabilityChangedNotification, {},
                                                       {{QStringLiteral("reachable"), reachable}});
  }
  static std::shared_ptr<BVSocketServicer> socket() {
    return std::dynamic_pointer_cast<BVSocketServicer>(
        DNMRIMSystem::defaultIMSystem().getSocketServicer(QString::fromLatin1(kAccount)));
  }
  // The tip shown with the text of the key, within the socket's grace period and its retries.
  bool waitShown(const QString& key) {
    const QString text = foundation::localized(key);
    return testsupport::spinUntil([&] { return !tip->isHidden() && tip->tipLabel()->text() == text; }, 15000);
  }

  std::unique_ptr<BVNetworkTipView> tip;
  std::unique_ptr<NetworkTipPresenter> presenter;
};

TEST_F(NetworkTipSession, AServiceRefusingTheSocketIsNotCalledTheNetworksFault) {
  EXPECT_TRUE(tip->isHidden());
  // The service on loopback answers no more web socket upgrades and closes the open one; the
  // system still reports the network reachable.
  emulator->control(QStringLiteral("ws.refuse"), {{"account", kAccount}, {"times", -1}});
  emulator->control(QStringLiteral("ws.drop"), {{"account", kAccount}, {"hard", true}});
  ASSERT_TRUE(waitShown(NetworkTipPresenter::kServiceUnreachableTextKey))
      << "status " << LoginManager::instance().loginStatus() << ", tip " << tip->tipLabel()->text().toStdString();
  EXPECT_EQ(LoginManager::instance().loginStatus(), 1u);

  // It answers again: the socket connects and the tip goes.
  emulator->control(QStringLiteral("ws.refuse"), {{"account", kAccount}, {"times", 0}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return tip->isHidden(); }, 15000))
      << "status " << LoginManager::instance().loginStatus();

  // The network itself goes away: that is what the tip says then.
  postReachable(false);
  ASSERT_TRUE(waitShown(NetworkTipPresenter::kNoNetworkTextKey)) << tip->tipLabel()->text().toStdString();
  EXPECT_EQ(LoginManager::instance().loginStatus(), 3u);
}

}  // namespace
