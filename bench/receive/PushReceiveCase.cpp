/*
 * Times single envelopes through two rival units of work and prints medians and 90th percentiles
 * side by side. For each push, a worker queue runs the unit while the calling thread pumps its
 * event loop until the shared `heard` flag is set, by a hub notification on the program's turn or
 * by a queued call on the floor's. It has to be called on the main thread, since both signals
 * arrive through the main queue. The first problem ends the run and no table is printed.
 */
#include "PushReceiveCase.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "core/database/records/MessageProtocol.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace receivebench {
namespace {

using platform::DispatchQueue;
using platform::NotificationCenter;

constexpr int kPushTimeoutMs = 20000;

struct PushTimes {
  std::vector<double> toRow;   // ms from arrival until the unit committed
  std::vector<double> toView;  // ms from arrival until the main thread heard of the row
};

// Nearest rank on a sorted copy, so the caller's order stays. With 20 values, p = 0.9 gives 0.9 *
// 19 + 0.5 = 17.6, cut to index 17, the 18th smallest. An empty list gives 0.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// One push: the unit runs on `worker`; the main thread's loop runs until `heard` is set, by the
// hub's notification (program) or the queued call (floor). False when it did not come in time.
bool timeOne(const DispatchQueue::Ptr& worker, const std::function<bool()>& unit, std::atomic<bool>& heard,
             QElapsedTimer& clock, PushTimes& times, bool program, QStringList& problems) {
  std::atomic<double> committedMs{-1};
  std::atomic<bool> failed{false};
  QEventLoop loop;
  // Cleared before the unit is queued; a flag left set by the previous turn would end the wait at
  // once.
  heard = false;
  clock.start();
  worker->async([&] {
    if (!unit()) failed = true;
    committedMs = clock.nsecsElapsed() / 1e6;
    if (!program) DispatchQueue::main()->async([&] { heard = true; });
  });
  // The wait below blocks until some event arrives, so this timer also serves to wake it when no
  // announcement comes.
  QTimer guard;
  guard.setSingleShot(true);
  guard.start(kPushTimeoutMs);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  while (!heard && guard.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  const double viewMs = clock.nsecsElapsed() / 1e6;
  // The queued lambda holds references to this frame's locals, so it must have finished before any
  // return, after a timeout too. The view time is already taken, so this wait is not counted in
  // it.
  worker->sync([] {});
  const char* side = program ? "program" : "bare";
  // Checked before `heard`, because the floor's call is queued even when its unit failed.
  if (failed) {
    problems.append(QStringLiteral("%1: a push was not stored").arg(QLatin1String(side)));
    return false;
  }
  if (!heard) {
    problems.append(
        QStringLiteral("%1: a push was not announced within %2 ms").arg(QLatin1String(side)).arg(kPushTimeoutMs));
    return false;
  }
  times.toRow.push_back(committedMs);
  times.toView.push_back(viewMs);
  return true;
}

void printRow(const char* what, const std::vector<double>& program, const std::vector<double>& bare) {
  const double p50 = percentile(program, 0.5);
  const double b50 = percentile(bare, 0.5);
  std::printf("  %-34s %9.2f %9.2f %9.2f %9.2f %8.1f\n", what, p50, percentile(program, 0.9), b50,
              percentile(bare, 0.9), b50 > 0 ? p50 / b50 : 0.0);
}

}  // namespace

void runPushCase(int pushes, const PushSides& sides, QStringList& problems) {
  const auto worker = DispatchQueue::create(QStringLiteral("DNMR.Bench.PushArrival"));
  std::atomic<bool> heard{false};
  std::atomic<qint64> awaited{0};
  QElapsedTimer clock;
  // The open chat view listens for this notification; the row is known by its global id.
  const auto token = NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageIncomingMultiNotification, QVariant(), DispatchQueue::main(),
      [&](const platform::Notification& n) {
        for (const QVariant& chat : n.userInfo.value(engine::hub::kChatsKey).toList()) {
          const auto record = chat.value<std::shared_ptr<MessageProtocol>>();
          if (record && record->global_id == awaited.load()) heard = true;
        }
      });
  PushTimes program;
  PushTimes bare;
  for (int i = 0; i < pushes && problems.isEmpty(); ++i) {
    // Set before either side runs, so the observer can match the row however early its
    // notification comes.
    awaited = sides.globalId(i);
    const auto runProgram = [&] {
      return timeOne(
          worker, [&] { return sides.programUnit(i); }, heard, clock, program, true, problems);
    };
    const auto runBare = [&] {
      return timeOne(
          worker, [&] { return sides.bareUnit(i); }, heard, clock, bare, false, problems);
    };
    // Even pushes start with the program, odd ones with the floor. The second side is skipped if
    // the first failed.
    if (i % 2 == 0) {
      if (runProgram()) runBare();
    } else {
      if (runBare()) runProgram();
    }
  }
  // Removed ahead of the early return, as the observer refers to locals of this function.
  NotificationCenter::defaultCenter().removeObserver(token);
  if (!problems.isEmpty()) return;
  std::printf("\nA pushed one-to-one envelope, %d pushes, one at a time (ms):\n", pushes);
  std::printf("  %-34s %9s %9s %9s %9s %8s\n", "from arrival until", "program", "p90", "floor", "p90", "ratio");
  printRow("the room's row committed", program.toRow, bare.toRow);
  printRow("the chat view's notification", program.toView, bare.toView);
  std::printf("  (the hub announces rows on its %d ms tick; the floor's notification is one queued call)\n",
              IMManager::kNotifyIntervalMs);
}

}  // namespace receivebench
