#pragma once
// Whether the network can be reached, from the system's network information (Qt's default
// backend). Without a backend the network is taken as reachable, so that nothing waits for a
// report that never comes; a backend that cannot tell (unknown) counts as reachable too.
#include <QObject>
#include <QString>
#include <atomic>

namespace platform {

// Posted on every change; userInfo "reachable": the new state (bool); object: the Reachability.
extern const QString kNetworkReachabilityChangedNotification;

class Reachability : public QObject {
  Q_OBJECT

 public:
  // The process-wide instance, made on first use (thread-safely) and living on the main thread.
  static Reachability& instance();

  // Safe from any thread.
  bool isReachable() const { return reachable_.load(); }
  // True once a backend that reports reachability has been loaded.
  bool hasBackend() const { return hasBackend_.load(); }

  // Takes a newly observed state: when it differs from the current one, emits
  // reachabilityChanged and posts kNetworkReachabilityChangedNotification. The backend reports
  // through here; tests call it to simulate a change.
  void updateReachable(bool reachable);

 Q_SIGNALS:
  void reachabilityChanged(bool reachable);

 private:
  Reachability();
  void attachBackend(bool announce);

  std::atomic<bool> reachable_{true};
  std::atomic<bool> hasBackend_{false};
};

}  // namespace platform
