#include "core/api/ServiceAnswers.h"

#include <QList>
#include <QPair>
#include <atomic>
#include <mutex>

namespace api::serviceanswers {

namespace {
std::mutex lock;
QList<QPair<quint64, Listener>> listeners;
quint64 lastKey = 0;
// Most replies find nobody listening: they skip the lock.
std::atomic<int> listenerCount{0};
}  // namespace

quint64 add(Listener listener) {
  std::lock_guard locker(lock);
  listeners.append({++lastKey, std::move(listener)});
  listenerCount = static_cast<int>(listeners.size());
  return lastKey;
}

void remove(quint64 key) {
  std::lock_guard locker(lock);
  listeners.removeIf([key](const auto& entry) { return entry.first == key; });
  listenerCount = static_cast<int>(listeners.size());
}

void replied(int httpStatus) {
  if (httpStatus <= 0 || httpStatus >= 500 || listenerCount.load() == 0) return;
  QList<QPair<quint64, Listener>> current;
  {
    std::lock_guard locker(lock);
    current = listeners;
  }
  for (const auto& entry : current) entry.second();
}

}  // namespace api::serviceanswers
