#include "platform/NotificationCenter.h"

#include <atomic>
#include <vector>

namespace platform {

struct NotificationCenter::Observer {
  ObserverToken token = 0;
  QVariant object;
  DispatchQueue::Ptr queue;
  Callback callback;
  // Checked right before every call, so that removal also stops snapshots and queued deliveries.
  std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* const center = new NotificationCenter();
  return *center;
}

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter() {
  // Queued deliveries hold their observer, not the centre; make sure they do not run.
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [name, observers] : byName_)
    for (auto& [token, observer] : observers) observer->removed = true;
  for (auto& [token, observer] : anyName_) observer->removed = true;
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(const QString& name, const QVariant& object,
                                                                  DispatchQueue::Ptr queue, Callback callback) {
  auto observer = std::make_shared<Observer>();
  observer->object = object;
  observer->queue = std::move(queue);
  observer->callback = std::move(callback);

  std::lock_guard<std::mutex> lock(mutex_);
  observer->token = ++lastToken_;
  if (name.isEmpty())
    anyName_.emplace(observer->token, observer);
  else
    byName_[name].emplace(observer->token, observer);
  nameOf_.emplace(observer->token, name);
  return observer->token;
}

void NotificationCenter::removeObserver(ObserverToken token) {
  ObserverPtr observer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto nameIt = nameOf_.find(token);
    if (nameIt == nameOf_.end()) return;
    const QString name = nameIt->second;
    nameOf_.erase(nameIt);
    ObserverMap* observers = &anyName_;
    auto bucket = byName_.end();
    if (!name.isEmpty()) {
      bucket = byName_.find(name);
      if (bucket == byName_.end()) return;
      observers = &bucket->second;
    }
    auto it = observers->find(token);
    if (it == observers->end()) return;
    observer = std::move(it->second);
    // Set under the lock: a post that snapshots after this point no longer sees the observer,
    // and one that snapshotted before it sees the flag.
    observer->removed = true;
    observers->erase(it);
    if (bucket != byName_.end() && bucket->second.empty()) byName_.erase(bucket);
  }
  // `observer` (and its callback) is released here, outside the lock, unless a delivery holds it.
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
  post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<ObserverPtr> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const ObserverMap* named = nullptr;
    if (!notification.name.isEmpty()) {
      auto bucket = byName_.find(notification.name);
      if (bucket != byName_.end()) named = &bucket->second;
    }
    const auto matches = [&notification](const ObserverPtr& observer) {
      return !observer->object.isValid() || observer->object == notification.object;
    };
    // Merge the named and the every-name observers in registration order.
    auto a = named ? named->begin() : anyName_.end();
    const auto aEnd = named ? named->end() : anyName_.end();
    auto b = anyName_.begin();
    while (a != aEnd || b != anyName_.end()) {
      const bool takeA = b == anyName_.end() || (a != aEnd && a->first < b->first);
      const ObserverPtr& observer = takeA ? (a++)->second : (b++)->second;
      if (matches(observer)) targets.push_back(observer);
    }
  }
  for (const ObserverPtr& observer : targets) deliver(observer, notification);
}

void NotificationCenter::deliver(const ObserverPtr& observer, const Notification& notification) {
  if (observer->removed) return;
  if (!observer->queue) {
    observer->callback(notification);
    return;
  }
  observer->queue->async([observer, notification] {
    if (!observer->removed) observer->callback(notification);
  });
}

}  // namespace platform
