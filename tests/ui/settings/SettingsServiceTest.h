/*
 * Signs in through the base fixture, starts a service emulator and registers that account there
 * under a fixed token and user ID. The same token and ID go into the account preferences, so both
 * sides agree on who is signed in.
 */
#pragma once
// A signed-in account known to a running service emulator, for the pages that talk to the
// service (account, privacy, crop sheet).
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/settings/AccountPreferenceManager.h"

namespace settingsuitest {

class SettingsServiceTest : public recordtest::SignedInTest {
 protected:
  static constexpr qint64 kUserId = 4242;
  static inline const QString kToken = QStringLiteral("settings-token");

  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // A fatal failure in the base only returns from its own SetUp, so without this check the
    // emulator would start without a signed-in account.
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    emulator->addAccount(accountName, kToken, kUserId);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);
  }
  void TearDown() override {
    testsupport::drain();
    emulator.reset();
    recordtest::SignedInTest::TearDown();
  }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
};

}  // namespace settingsuitest
