/*
 * Drives callbacks from one shared timer that runs only while there are subscriptions. Subscribing
 * and unsubscribing both end in updateRunning(), which starts or stops the timer to match the map.
 * Each tick hands the same time value to every callback it runs.
 */
#include "ui/foundation/FrameClock.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <vector>

namespace foundation {

namespace {

int refreshIntervalMs() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The negated range test also catches NaN. At 60 Hz, 1000 / 60 = 16.67 rounds to 17 ms; at 144
  // Hz the interval is 7 ms.
  double rate = screen ? screen->refreshRate() : 0.0;
  // Offscreen and some virtual screens report nothing useful.
  if (!(rate >= 24.0 && rate <= 240.0)) rate = 60.0;
  return std::max(1, static_cast<int>(std::lround(1000.0 / rate)));
}

}  // namespace

FrameClock::FrameClock() {
  elapsed_.start();
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(refreshIntervalMs());
  connect(&timer_, &QTimer::timeout, this, &FrameClock::tick);
}

FrameClock::~FrameClock() {
  // The map is destroyed before QObject drops its connections, so an owner dying in between would
  // otherwise reach unsubscribe() on a dead map.
  for (auto& [id, subscriber] : subscribers_) disconnect(subscriber.destroyed);
}

FrameClock& FrameClock::instance() {
  static FrameClock clock;
  return clock;
}

int FrameClock::subscribe(QObject* owner, Callback callback) {
  if (!owner || !callback) return 0;
  const int id = nextId_++;
  Subscriber subscriber{owner, std::move(callback), {}};
  subscriber.destroyed = connect(owner, &QObject::destroyed, this, [this, id] { unsubscribe(id); });
  subscribers_.emplace(id, std::move(subscriber));
  updateRunning();
  return id;
}

void FrameClock::unsubscribe(int id) {
  const auto it = subscribers_.find(id);
  if (it == subscribers_.end()) return;
  disconnect(it->second.destroyed);
  subscribers_.erase(it);
  updateRunning();
}

void FrameClock::tick() {
  const qint64 now = nowMs();
  // A callback may subscribe or cancel (itself or others): walk the ids of this tick.
  std::vector<int> ids;
  ids.reserve(subscribers_.size());
  for (const auto& [id, subscriber] : subscribers_) ids.push_back(id);
  for (const int id : ids) {
    // Looked up afresh each time: with ids 1, 2, 3, if callback 1 cancels 2 and adds 4, this tick
    // still runs 3, and 4 waits for the next.
    const auto it = subscribers_.find(id);
    if (it == subscribers_.end()) continue;
    if (!it->second.owner) {
      unsubscribe(id);
      continue;
    }
    // A copy: the callback may end its own subscription.
    const Callback callback = it->second.callback;
    callback(now);
  }
}

// A running timer is left alone, since start() would begin its interval again and delay the next
// tick.
void FrameClock::updateRunning() {
  if (subscribers_.empty()) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();
  }
}

}  // namespace foundation
