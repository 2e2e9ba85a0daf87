/*
 * Registers an observer on construction and removes it on destruction; a post in between adds one
 * to the atomic counter that count() reads.
 */
#pragma once
// Counts the posts of one notification while it lives (any thread).
#include <QString>
#include <atomic>
#include <memory>

#include "platform/NotificationCenter.h"

namespace testsupport {

class NotificationCount {
 public:
  explicit NotificationCount(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, {}, [count = count_](const platform::Notification&) { count->fetch_add(1); });
  }
  ~NotificationCount() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  NotificationCount(const NotificationCount&) = delete;
  NotificationCount& operator=(const NotificationCount&) = delete;
  int count() const { return count_->load(); }

 private:
  // The observer holds its own share of this counter, so a callback still running on another
  // thread while the object goes away does not touch freed memory.
  std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
  platform::NotificationCenter::ObserverToken token_{};
};

}  // namespace testsupport
