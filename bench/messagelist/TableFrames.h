#pragma once
// The frames of a real chat view's message table scrolled towards older messages: one frame per
// tick of the frame clock (the wait until the tick is not the list's work, so it is not timed),
// each a scroll, the GUI thread's due events (page answers, the clock's tick, the view's timers)
// and the table's paint through its window; with the figures the cases print.
#include <QElapsedTimer>
#include <functional>
#include <vector>

class IMTableView;

namespace bench {

class TableFrames {
 public:
  // `messagesFrom` answers how many of the conversation's messages run from the row's message to
  // the newest (the view holds a bounded run of rows, so a row's index does not say it).
  // `memoryMark`: messages gone past at which the resident memory is read.
  TableFrames(IMTableView& table, int memoryMark, std::function<int(int row)> messagesFrom);

  enum class Next { Go, Oldest, PageLate };
  // Waits for the next tick, then scrolls by `step` points towards older rows and paints.
  // Answers Oldest when the table stands at its top and `olderComing` (the view has older rows
  // or is reading them) says no; PageLate when the top has waited for a page too many frames.
  Next next(double step, const std::function<bool()>& olderComing);

  // An older page not in after this many frames at the top (about five seconds) has gone wrong.
  static constexpr int kPageWaitFrames = 300;

  std::vector<double> frames;  // seconds of each frame's work
  int framesAtTop = 0;         // frames that began with the table at its top
  int pagesApplied = 0;        // frames in which older rows came in
  int scrolledPast = 0;        // messages from the top of the screen to the newest
  double rssAtMark = 0;

 private:
  IMTableView& table_;
  int memoryMark_;
  std::function<int(int row)> messagesFrom_;
  qint64 intervalNs_;
  QElapsedTimer pace_;
  qint64 frameStart_;
  int waiting_ = 0;
};

}  // namespace bench
