#pragma once
// Fixture of the preference store tests: a private keychain file that can be damaged to make the
// keychain refuse, emptied user defaults, a fresh account per test, and a capture of log lines.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "LogCapture.h"
#include "TestSupport.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "support/account/AccountTestSupport.h"

namespace preferencetest {

using LogCapture = testlog::LogCapture;

class AccountPreferenceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    keychainFile_ = accounttest::freshKeychain();
    platform::UserDefaults::standard().reset();
    // A unique account per test keeps the shared defaults file apart.
    account_ = QStringLiteral("user%1@example.com").arg(++counter_);
  }
  void TearDown() override { platform::Keychain::resetForTesting(); }

  static AccountPreferenceManager& store() { return AccountPreferenceManager::instance(); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  // A keychain that cannot answer: the store's file is damaged. Repairing starts it empty;
  // restoring gives back the items it held before it was damaged.
  void breakKeychain() {
    QFile file(keychainFile_);
    if (file.open(QIODevice::ReadOnly)) savedKeychain_ = file.readAll();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ this is not a keychain");
  }
  void repairKeychain() { QFile::remove(keychainFile_); }
  void restoreKeychain() {
    QFile file(keychainFile_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(savedKeychain_);
  }

  // The keychain item and the user-defaults entry of a key for this test's account.
  platform::Keychain::ReadResult item(const QString& key) const {
    return platform::Keychain::readPassword(platform::Keychain::getServiceName(), key + QLatin1Char('-') + account_);
  }
  QVariant entry(const QString& key) const { return defaults().objectForKey(key + QLatin1Char('-') + account_); }

  QString keychainFile_;
  QByteArray savedKeychain_;
  QString account_;
  static inline int counter_ = 0;
};

}  // namespace preferencetest
