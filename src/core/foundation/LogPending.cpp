/*
 * Counts promised log lines under one process-wide mutex: each token raises the count, its deleter
 * lowers it, and a waiter wakes at zero.
 */
#include "core/foundation/LogPending.h"

#include <condition_variable>
#include <mutex>

namespace logpending {
namespace {

struct Pending {
  std::mutex mutex;
  std::condition_variable cv;
  int outstanding = 0;
};

Pending& pending() {
  static Pending instance;
  return instance;
}

}  // namespace

Token promise() {
  Pending& p = pending();
  {
    std::lock_guard lock(p.mutex);
    ++p.outstanding;
  }
  // The pointer is null, yet shared_ptr still runs the deleter once, when the last copy goes.
  return Token(static_cast<void*>(nullptr), [](void*) {
    Pending& p = pending();
    std::lock_guard lock(p.mutex);
    if (--p.outstanding == 0) p.cv.notify_all();
  });
}

bool waitUntilNone(std::chrono::milliseconds timeout) {
  Pending& p = pending();
  std::unique_lock lock(p.mutex);
  return p.cv.wait_for(lock, timeout, [&] { return p.outstanding == 0; });
}

}  // namespace logpending
