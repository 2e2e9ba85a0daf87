/*
 * Paces, times and counts the frames of a table scrolled upwards. Each call sleeps until the tick
 * is due, times one scroll with its event handling, then compares the table with its state before
 * to update the figures and tell the caller whether to go on.
 */
#include "TableFrames.h"

#include <QCoreApplication>
#include <QThread>

#include "../common/BenchSupport.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/FrameClock.h"

namespace bench {

TableFrames::TableFrames(IMTableView& table, int memoryMark, std::function<int(int row)> messagesFrom)
    : table_(table),
      memoryMark_(memoryMark),
      messagesFrom_(std::move(messagesFrom)),
      intervalNs_(qint64(foundation::FrameClock::instance().intervalMs()) * 1000000) {
  pace_.start();
  // Puts the first tick at 0, so the first frame does not wait.
  frameStart_ = -intervalNs_;
}

TableFrames::Next TableFrames::next(double step, const std::function<bool()>& olderComing) {
  const qint64 due = frameStart_ + intervalNs_;
  const qint64 now = pace_.nsecsElapsed();
  if (now < due) QThread::usleep(static_cast<unsigned long>((due - now) / 1000));
  // Taken after the sleep, so a late frame moves the later ticks back instead of making them
  // hurry.
  frameStart_ = pace_.nsecsElapsed();

  QElapsedTimer timer;
  timer.start();
  const int heldBefore = table_.numberOfRows() > 0 ? messagesFrom_(0) : 0;
  if (table_.visibleRect().top() <= 0) ++framesAtTop;
  table_.scrollToPoint(table_.visibleRect().top() - step);
  // The due events, the window's update request among them: the frame is painted once, as the
  // event loop paints it. (A repaint on top of them painted every frame twice.)
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  frames.push_back(timer.nsecsElapsed() / 1e9);

  if (table_.numberOfRows() > 0 && messagesFrom_(0) > heldBefore) ++pagesApplied;
  const int top = table_.topVisibleRow();
  const int past = top < 0 ? 0 : messagesFrom_(top);
  // Read only in a frame that crosses the mark from below.
  if (scrolledPast < memoryMark_ && past >= memoryMark_) rssAtMark = benchsupport::residentMegabytes();
  scrolledPast = past;
  if (table_.visibleRect().top() > 0) {
    waiting_ = 0;
    return Next::Go;
  }
  if (!olderComing()) return Next::Oldest;
  return ++waiting_ > kPageWaitFrames ? Next::PageLate : Next::Go;
}

}  // namespace bench
