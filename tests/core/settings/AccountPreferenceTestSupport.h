#pragma once
// Fixture of the preference store tests: a private keychain file that can be damaged to make the
// keychain refuse, emptied user defaults, a fresh account per test, and a capture of log lines.
#include <gtest/gtest.h>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include <QFile>
#include <QStringList>
#include <memory>
#include <mutex>

#include "TestSupport.h"
#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

namespace preferencetest {

// Every line logged while an instance lives; the logger goes back to standard error after.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) {
    logger_ = std::make_shared<spdlog::logger>("preferences-test", sink_);
    logger_->set_level(spdlog::level::trace);
    dnmrlog::install(logger_, [] {});
  }
  ~LogCapture() { dnmrlog::uninstall(logger_.get()); }
  QStringList lines() const {
    std::lock_guard lock(sink_->mutex);
    return sink_->lines;
  }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    QStringList lines;
    mutable std::mutex mutex;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(mutex);
      lines.append(QString::fromUtf8(msg.payload.data(), static_cast<qsizetype>(msg.payload.size())));
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> logger_;
};

class AccountPreferenceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    keychainFile_ = testsupport::freshDir(QStringLiteral("keychain")) + QStringLiteral("/keychain.json");
    platform::Keychain::useFileStoreForTesting(keychainFile_);
    store().clearCacheForTesting();
    platform::UserDefaults::standard().reset();
    // A unique account per test keeps the shared defaults file apart.
    account_ = QStringLiteral("user%1@example.com").arg(++counter_);
  }
  void TearDown() override { platform::Keychain::resetForTesting(); }

  static AccountPreferenceManager& store() { return AccountPreferenceManager::instance(); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  // A keychain that cannot answer: the store's file is damaged.
  void breakKeychain() {
    QFile file(keychainFile_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ this is not a keychain");
  }
  void repairKeychain() { QFile::remove(keychainFile_); }

  // The keychain item and the user-defaults entry of a key for this test's account.
  platform::Keychain::ReadResult item(const QString& key) const {
    return platform::Keychain::readPassword(platform::Keychain::getServiceName(), key + QLatin1Char('-') + account_);
  }
  QVariant entry(const QString& key) const { return defaults().objectForKey(key + QLatin1Char('-') + account_); }

  QString keychainFile_;
  QString account_;
  static inline int counter_ = 0;
};

}  // namespace preferencetest
