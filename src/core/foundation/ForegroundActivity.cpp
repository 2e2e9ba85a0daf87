/*
 * Keeps the time of the latest user input in one process-wide atomic, which noteActivity
 * overwrites and lastActivityMs reads, both on the clock of nowMs.
 */
#include "core/foundation/ForegroundActivity.h"

#include <atomic>
#include <chrono>

namespace foreground {

namespace {
std::atomic<qint64> lastActivity{0};
}  // namespace

qint64 nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void noteActivity() {
  lastActivity.store(nowMs(), std::memory_order_relaxed);
}

qint64 lastActivityMs() {
  return lastActivity.load(std::memory_order_relaxed);
}

}  // namespace foreground
