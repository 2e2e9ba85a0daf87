// The call manager as the application starts it: the chat header's and the contact profile's
// calls reach it, and its call windows are the program's.
#include <gtest/gtest.h>

#include <mutex>

#include "LogCapture.h"
#include "TestSupport.h"
#include "app/CallsWiring.h"
#include "app/ContactsWiring.h"
#include "core/api/DomainConfig.h"
#include "core/calls/SignalManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/calls/BVCallWindows.h"
#include "ui/calls/CallWindows.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"

namespace {

// The deployment here is the staging one: the chat header and the profile place calls of the
// newer generation, which, with nobody signed in, end at the manager's first check.
TEST(CallsWiringTest, ChatHeaderAndProfileCallsReachTheCallManager) {
  // A keychain of its own: nobody is signed in, whatever other tests keep in the shared one.
  accounttest::useOwnKeychain();
  std::mutex mutex;
  QStringList alerts;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupNormalAlertNotification, {}, nullptr, [&](const platform::Notification& n) {
        std::lock_guard lock(mutex);
        alerts << n.userInfo.value(QStringLiteral("msg")).toString();
      });
  ASSERT_EQ(api::DomainConfig::instance().getEnv(), api::kDomainEnvStaging);
  EXPECT_TRUE(LoginManager::isAccountInWhiteList(QStringLiteral("bob")));
  app::installContacts();
  app::installCalls();
  testlog::LogCapture log;
  const auto header = IMViewController::headServices().callFreeCallWithAccountName;
  ASSERT_TRUE(header);
  header(QStringLiteral("bob"), 1);
  const auto profile = editcontactlater::later().callFreeCallWithAccountName;
  ASSERT_TRUE(profile);
  profile(QStringLiteral("bob"), 0);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(log.count("startCall(callee:isVideoMode:)"), 2);
  EXPECT_EQ(log.count("startCall(callee:isVideoMode:) accountName is nil"), 2);
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_FALSE(calls::SignalManager::instance().haveAnotherCall());
  calls::SignalManager::instance().setCallViewHost(nullptr);
  editcontactlater::setLater({});
  MainViewController::resetHooksForTesting();
  platform::Keychain::resetForTesting();
}

// Once the event loop has ended (a quit, a language restart), an open call window of either
// generation is closed as by its user, and the newer one's view, let go on a later turn, is gone
// before the program goes on to tear its windows down.
TEST(CallsWiringTest, CallsEndBeforeTheProgramEnds) {
  app::installCalls();
  calls::SignalManager& manager = calls::SignalManager::instance();
  EXPECT_TRUE(app::endCallsBeforeExit()) << "no call: nothing to wait for";

  manager.showOutgoingRTCCallViewController(QStringLiteral("bob"), 0);
  ASSERT_TRUE(manager.hasCallView());
  ASSERT_NE(CallWindows::installed()->window(), nullptr);
  EXPECT_TRUE(app::endCallsBeforeExit());
  EXPECT_FALSE(manager.hasCallView());
  EXPECT_EQ(CallWindows::installed()->window(), nullptr);

  manager.setupCallWindow(true, QStringLiteral("alice"), QStringLiteral("token"), QStringLiteral("bob"), false);
  ASSERT_TRUE(manager.hasBVCallWindow());
  ASSERT_TRUE(manager.bvCallViewController());
  EXPECT_TRUE(app::endCallsBeforeExit());
  EXPECT_FALSE(manager.hasBVCallWindow());
  EXPECT_EQ(BVCallWindows::installed()->window(), nullptr);
  EXPECT_FALSE(manager.bvCallViewController()) << "the view outlives the end of the program's events";
  manager.setCallViewHost(nullptr);
  manager.setBVCallViewHost(nullptr);
}

}  // namespace
