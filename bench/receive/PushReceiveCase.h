#pragma once
// The pushed case of the receive benchmark: single envelopes arriving one at a time, as a push
// brings them, timed until the room's row is committed and until the main thread hears of the row.
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace receivebench {

// What one push asks of each side. Both units run on a thread of their own, as the engine's fetch
// queue runs a page; each answers whether its row and its room's row were committed.
struct PushSides {
  // Decrypt ahead, then the page's unit of work on the write queue; its rows go to the message hub.
  std::function<bool(int push)> programUnit;
  // Decrypt, insert and the room's last message in one transaction; then a queued main-thread call.
  std::function<bool(int push)> bareUnit;
  // The global id the program's row of the push carries, to know it in the hub's notification.
  std::function<qint64(int push)> globalId;
};

// Runs `pushes` pushes through both sides, taking turns, and prints the case's table. What went
// wrong is appended to `problems`.
void runPushCase(int pushes, const PushSides& sides, QStringList& problems);

}  // namespace receivebench
