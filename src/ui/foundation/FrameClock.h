#pragma once
// The one clock for everything on screen that moves (spinners, highlight flashes, animated
// pictures): a single timer at the screen's refresh rate that runs only while a subscriber wants
// frames. Subscribers are callbacks bound to an object; a subscription ends with its object or
// when it is cancelled, and the timer stops with the last one. GUI thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>

namespace foundation {

class FrameClock : public QObject {
  Q_OBJECT

 public:
  using Callback = std::function<void(qint64 monotonicMs)>;

  FrameClock();
  ~FrameClock() override;

  // The clock the application's lists share.
  static FrameClock& instance();

  // Calls `callback` on every tick until cancelled or until `owner` is destroyed; answers the
  // subscription's id (never 0). A null owner subscribes nothing and answers 0.
  int subscribe(QObject* owner, Callback callback);
  void unsubscribe(int id);
  bool isSubscribed(int id) const { return subscribers_.count(id) != 0; }

  bool isRunning() const { return timer_.isActive(); }
  int subscriberCount() const { return static_cast<int>(subscribers_.size()); }
  // Milliseconds between ticks, from the primary screen's refresh rate (60 Hz when unknown).
  int intervalMs() const { return timer_.interval(); }
  // Monotonic milliseconds since the clock was made; the value each tick passes.
  qint64 nowMs() const { return elapsed_.elapsed(); }

 private:
  struct Subscriber {
    QPointer<QObject> owner;
    Callback callback;
    QMetaObject::Connection destroyed;
  };

  void tick();
  void updateRunning();

  QTimer timer_;
  QElapsedTimer elapsed_;
  std::map<int, Subscriber> subscribers_;
  int nextId_ = 1;
};

}  // namespace foundation
