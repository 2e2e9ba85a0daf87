/*
 * Keeps one optional process-wide observer and calls it on the thread that asks, through a copy
 * taken under the lock.
 */
#include "core/database/DatabaseCallers.h"

#include <atomic>
#include <mutex>

namespace database::callers {

namespace {

struct Watch {
  std::atomic<bool> set{false};
  std::mutex mutex;
  std::function<void()> observer;
};

Watch& watch() {
  static Watch w;
  return w;
}

}  // namespace

void setObserverForTesting(std::function<void()> observer) {
  Watch& w = watch();
  std::lock_guard lock(w.mutex);
  w.set.store(static_cast<bool>(observer));
  w.observer = std::move(observer);
}

void noteCall() {
  Watch& w = watch();
  if (!w.set.load(std::memory_order_relaxed)) return;
  std::function<void()> observer;
  {
    std::lock_guard lock(w.mutex);
    observer = w.observer;
  }
  // The lock is already released here, so the observer may itself replace or clear the watch
  // without deadlocking.
  if (observer) observer();
}

}  // namespace database::callers
