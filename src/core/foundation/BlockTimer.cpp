#include "core/foundation/BlockTimer.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <climits>
#include <cmath>

namespace foundation {

namespace {

// Seconds to the whole milliseconds QTimer takes; a positive interval never becomes 0, which
// would make a repeating timer spin.
int intervalMilliseconds(double seconds) {
  if (!(seconds > 0.0)) return 0;  // also NaN
  const double ms = std::round(seconds * 1000.0);
  if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
  return qMax(1, static_cast<int>(ms));
}

}  // namespace

BlockTimer::BlockTimer(double seconds, bool repeats, Block block)
    : interval_(seconds),
      repeats_(repeats),
      block_(block ? std::make_shared<const Block>(std::move(block)) : nullptr) {}

BlockTimer::~BlockTimer() {
  // Never delete directly: this may run inside the timer's own timeout signal or on another thread.
  if (timer_) timer_->deleteLater();
}

BlockTimer::Ptr BlockTimer::cht_scheduledTimerWithTimeInterval(double seconds, bool repeats, Block block) {
  Ptr timer = cht_timerWithTimeInterval(seconds, repeats, std::move(block));
  timer->schedule();
  return timer;
}

BlockTimer::Ptr BlockTimer::cht_timerWithTimeInterval(double seconds, bool repeats, Block block) {
  return Ptr(new BlockTimer(seconds, repeats, std::move(block)));
}

void BlockTimer::cht_invokeBlock(BlockTimer& timer) {
  std::shared_ptr<const Block> block;
  {
    std::lock_guard lock(timer.mutex_);
    block = timer.block_;  // our own reference: the block may invalidate the timer while it runs
  }
  if (block && *block) (*block)(timer);
}

void BlockTimer::schedule() {
  std::lock_guard lock(mutex_);
  if (!valid_ || timer_) return;
  timer_ = new QTimer;
  timer_->setTimerType(Qt::PreciseTimer);  // like a run-loop timer, never early
  timer_->setSingleShot(!repeats_);
  timer_->setInterval(intervalMilliseconds(interval_));
  QObject::connect(timer_, &QTimer::timeout, timer_, [weak = weak_from_this()] {
    if (const Ptr self = weak.lock()) self->fire();
  });
  scheduledSelf_ = shared_from_this();
  timer_->start();
}

void BlockTimer::fire() {
  if (!isValid()) return;
  cht_invokeBlock(*this);
  if (!repeats_) invalidate();
}

void BlockTimer::invalidate() {
  // Released after the lock, in this order: the block, then the event loop's hold, which may be
  // the last reference to this timer.
  Ptr hold;
  std::shared_ptr<const Block> block;
  QTimer* timer = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!valid_) return;
    valid_ = false;
    hold = std::move(scheduledSelf_);
    block = std::move(block_);
    timer = timer_;
  }
  if (!timer) return;
  if (timer->thread() == QThread::currentThread()) {
    timer->stop();
  } else {
    QMetaObject::invokeMethod(timer, &QTimer::stop, Qt::QueuedConnection);
  }
}

bool BlockTimer::isValid() const {
  std::lock_guard lock(mutex_);
  return valid_;
}

}  // namespace foundation
