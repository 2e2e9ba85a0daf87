#pragma once
// Fixture of the export sheets' tests: the signed-in account with a one-to-one room whose messages
// lie on chosen local days, and a recorder of posted notifications.
#include <gtest/gtest.h>

#include <QDateTime>
#include <mutex>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/NotificationCenter.h"

namespace exportsheettest {

// The notifications of one name posted while it lives (delivered on the posting thread).
class Posted {
 public:
  explicit Posted(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(name, QVariant(), nullptr,
                                                                       [this](const platform::Notification& n) {
                                                                         std::lock_guard lock(mutex_);
                                                                         seen_.append(n);
                                                                       });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QList<platform::Notification> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  QList<platform::Notification> seen_;
  platform::NotificationCenter::ObserverToken token_ = 0;
};

class ExportSheetTest : public roomtest::ChatRoomTest {
 protected:
  static constexpr int kRoom = 7;

  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    BundleEx::setLanguage(QStringLiteral("en"));
    addContact(QStringLiteral("bob"));
  }
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    roomtest::ChatRoomTest::TearDown();
  }

  // A stored text from bob at the local time.
  void storeText(const QDateTime& local, const QString& text) {
    messagerows::chat(kRoom)
        .sender(QStringLiteral("bob"))
        .time(double(local.toSecsSinceEpoch()))
        .serverTime(double(local.toSecsSinceEpoch()))
        .text(QStringLiteral("{\"msg\":\"%1\"}").arg(text))
        .store();
  }
};

}  // namespace exportsheettest
