// The call manager as the application starts it: the chat header's and the contact profile's
// calls reach it, and its call windows are the program's.
#include <gtest/gtest.h>

#include <mutex>

#include "TestSupport.h"
#include "app/CallsWiring.h"
#include "app/ContactsWiring.h"
#include "core/calls/CallTexts.h"
#include "core/calls/SignalManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"

namespace {

TEST(CallsWiringTest, ChatHeaderAndProfileCallsReachTheCallManager) {
  std::mutex mutex;
  QStringList alerts;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupNormalAlertNotification, {}, nullptr, [&](const platform::Notification& n) {
        std::lock_guard lock(mutex);
        alerts << n.userInfo.value(QStringLiteral("msg")).toString();
      });
  app::installContacts();
  app::installCalls();
  const auto header = IMViewController::headServices().callFreeCallWithAccountName;
  ASSERT_TRUE(header);
  // No callee: the manager's own refusal, before any window or request.
  header(QString(), 1);
  const auto profile = editcontactlater::later().callFreeCallWithAccountName;
  ASSERT_TRUE(profile);
  profile(QString(), 0);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  const QString busy = foundation::localized(calls::texts::kCallReasonBusy);
  EXPECT_EQ(alerts, (QStringList{busy, busy}));
  EXPECT_FALSE(calls::SignalManager::instance().haveAnotherCall());
  calls::SignalManager::instance().setCallViewHost(nullptr);
  editcontactlater::setLater({});
  MainViewController::resetHooksForTesting();
}

}  // namespace
