#include "app/IdleMemoryReturn.h"

#include <malloc.h>

#include "core/foundation/ForegroundActivity.h"

namespace app {

bool IdleMemoryReturn::due(qint64 nowMs, qint64 lastInputMs, qint64 lastTrimMs, qint64 startedMs) {
  if (lastInputMs > 0 && nowMs - lastInputMs < kQuietMs) return false;
  const qint64 since = lastTrimMs > 0 ? lastTrimMs : startedMs;
  // Input since the last trim, now paused: what it made the program allocate is done with.
  if (lastInputMs > since) return true;
  return nowMs - since >= kLongestMs;
}

IdleMemoryReturn::IdleMemoryReturn(QObject* parent)
    : QObject(parent),
      queue_(platform::DispatchQueue::create(QStringLiteral("DNMR.MemoryReturn"))),
      startedMs_(foreground::nowMs()) {
  timer_.setInterval(kCheckMs);
  connect(&timer_, &QTimer::timeout, this, &IdleMemoryReturn::check);
  timer_.start();
}

void IdleMemoryReturn::check() {
  const qint64 now = foreground::nowMs();
  if (!due(now, foreground::lastActivityMs(), lastTrimMs_, startedMs_)) return;
  lastTrimMs_ = now;
  queue_->async([] { malloc_trim(0); });
}

}  // namespace app
