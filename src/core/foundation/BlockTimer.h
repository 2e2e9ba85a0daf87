#pragma once
// Timers that call a block instead of a target object, so a timer never keeps the object that
// created it alive: the block decides what it captures.
//
// Ownership: a scheduled timer is held by the event loop of the thread it was scheduled on
// until it is invalidated (or, for a one-shot timer, until it has fired), exactly like a timer
// added to a run loop. The returned pointer is the caller's handle for invalidate(); dropping
// it does not stop the timer. invalidate() releases the block (and whatever it captured).
// Schedule on a thread that runs an event loop (the main thread); a pool thread never fires it.
#include <QtGlobal>
#include <functional>
#include <memory>
#include <mutex>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace foundation {

class BlockTimer : public std::enable_shared_from_this<BlockTimer> {
 public:
  using Ptr = std::shared_ptr<BlockTimer>;
  // Called with the timer that fires; it may invalidate the timer from inside.
  using Block = std::function<void(BlockTimer& timer)>;

  // A timer scheduled on the current thread's event loop, first firing after `seconds`.
  static Ptr cht_scheduledTimerWithTimeInterval(double seconds, bool repeats, Block block);
  // The same timer, not yet scheduled: the caller starts it with schedule().
  static Ptr cht_timerWithTimeInterval(double seconds, bool repeats, Block block);
  // Calls the timer's block with the timer; does nothing when it has none (any more).
  static void cht_invokeBlock(BlockTimer& timer);

  // Adds the timer to the current thread's event loop; nothing when it is already scheduled or
  // has been invalidated.
  void schedule();
  // Stops the timer for good and releases its block. Safe from inside the block and from any
  // thread; calling it again does nothing.
  void invalidate();
  bool isValid() const;

  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }

  ~BlockTimer();
  BlockTimer(const BlockTimer&) = delete;
  BlockTimer& operator=(const BlockTimer&) = delete;

 private:
  BlockTimer(double seconds, bool repeats, Block block);
  void fire();

  const double interval_;
  const bool repeats_;
  mutable std::mutex mutex_;
  bool valid_ = true;
  std::shared_ptr<const Block> block_;
  QTimer* timer_ = nullptr;  // made by schedule() on the thread whose event loop runs it
  Ptr scheduledSelf_;        // the event loop's hold on a scheduled timer
};

}  // namespace foundation
