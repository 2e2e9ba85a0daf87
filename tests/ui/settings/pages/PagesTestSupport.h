#pragma once
// The settings pages that talk to the service: the signed-in account known to an emulator of its
// own, with its token and user id stored.
#include "../../groupsettings/GroupSettingsTestSupport.h"
#include "core/settings/AccountPreferenceManager.h"

namespace pagestest {

inline constexpr qint64 kUserId = 4321;
inline const QString kToken = QStringLiteral("token-of-the-account");

class ServicePagesTest : public settingstest::SettingsTest {
 protected:
  void SetUp() override {
    settingstest::SettingsTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount(accountName, kToken, kUserId);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);
  }
  // A wrong token: the service refuses every call.
  void refuseCalls() {
    AccountPreferenceManager::instance().setAccountKeyChainPassword(
        QStringLiteral("stale"), QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
  }
};

}  // namespace pagestest
