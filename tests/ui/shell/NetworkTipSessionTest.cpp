// The main window's network tip over a session on the emulator: a service that refuses the web
// socket while the system reports the network up reads "Service cannot be reached"; the
// network gone (reachability says none) reads "No network connection".
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "SocketSessionTestSupport.h"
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

class NetworkTipSession : public signintest::SocketSessionTest {
 protected:
  void SetUp() override {
    SocketSessionTest::SetUp();
    if (HasFatalFailure()) return;
    LoginManager::observeSessionEvents();
    postReachable(true);
    tip = std::make_unique<BVNetworkTipView>();
    tip->awakeFromNib();
    presenter = std::make_unique<NetworkTipPresenter>(tip.get());
    signInWithTheSocketUp();
  }
  void TearDown() override {
    presenter.reset();
    postReachable(true);
    SocketSessionTest::TearDown();
  }
  static void postReachable(bool reachable) {
    platform::NotificationCenter::defaultCenter().post(platform::kNetworkReachabilityChangedNotification, {},
                                                       {{QStringLiteral("reachable"), reachable}});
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
