#pragma once
// Named notifications within the process: observers register for a name (or every name) and an
// object (or any object) and are called when a matching notification is posted.
//
// Delivery is synchronous on the posting thread, in the order the observers were added, unless
// the observer gave a queue: then each delivery is queued there (e.g. DispatchQueue::main()).
// Posting, adding and removing are safe from any thread, and a callback may add or remove
// observers (itself included): no lock is held while callbacks run.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/DispatchQueue.h"

namespace platform {

struct Notification {
  QString name;
  QVariant object;  // the sender or subject; invalid when none
  QVariantMap userInfo;
};

class NotificationCenter {
 public:
  // Identifies one registration; 0 is never handed out.
  using ObserverToken = quint64;
  using Callback = std::function<void(const Notification&)>;

  // The process-wide centre (created on first use, thread-safely, and never destroyed, so that
  // observers may still be removed while the process exits).
  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Observes notifications named `name` (an empty name: every notification) whose object equals
  // `object` (an invalid QVariant: any object). With a queue, each delivery runs there
  // asynchronously; without one, on the posting thread before post() returns (so posts from
  // several threads may call it at the same time).
  ObserverToken addObserver(const QString& name, const QVariant& object, DispatchQueue::Ptr queue, Callback callback);

  // After this returns, no delivery that starts later calls the callback, queued deliveries that
  // have not run yet included. A call already running on another thread may still finish, and the
  // callback object itself is released only once no delivery holds it. Unknown tokens are ignored.
  void removeObserver(ObserverToken token);

  void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});
  void post(const Notification& notification);

 private:
  struct Observer;
  using ObserverPtr = std::shared_ptr<Observer>;
  using ObserverMap = std::map<ObserverToken, ObserverPtr>;  // ordered by token = by registration

  static void deliver(const ObserverPtr& observer, const Notification& notification);

  std::mutex mutex_;
  ObserverToken lastToken_ = 0;
  std::map<QString, ObserverMap> byName_;
  ObserverMap anyName_;
  std::map<ObserverToken, QString> nameOf_;
};

}  // namespace platform
