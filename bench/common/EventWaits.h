#pragma once
// The GUI-thread waits the window benchmarks share: for a state, and for every queue to settle.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "platform/DispatchQueue.h"

namespace benchwait {

// Runs the GUI thread's events, waking for each one (and at least every millisecond), until
// `done` answers true; false after the timeout. The longest time between two calls of `done` goes
// into `longestStep` when given.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs, double* longestStep = nullptr) {
  QElapsedTimer elapsed;
  elapsed.start();
  qint64 lastLook = 0;
  // Answers from the worker threads arrive as posted events and wake the wait at once; the tick
  // only bounds a wait with nothing posted.
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.start(1);
  while (true) {
    const bool finished = done();
    const qint64 now = elapsed.nsecsElapsed();
    if (longestStep) *longestStep = std::max(*longestStep, (now - lastLook) / 1e9);
    lastLook = now;
    if (finished) return true;
    if (elapsed.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

// Waits until no task of any dispatch queue runs and two rounds of the GUI thread's events, a
// moment apart, queue nothing new.
inline bool settle(int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  quint64 seen = ~quint64{0};
  int quietRounds = 0;
  while (elapsed.elapsed() < timeoutMs) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const platform::DispatchQueue::Activity activity = platform::DispatchQueue::activity();
    if (activity.running == 0 && activity.queued == seen) {
      if (++quietRounds >= 2) return true;
    } else {
      quietRounds = 0;
    }
    seen = activity.queued;
    QThread::msleep(5);
  }
  return false;
}

}  // namespace benchwait
