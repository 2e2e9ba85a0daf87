#pragma once
// A named thread that runs a Qt event loop, for objects that need one off the GUI thread (a web
// socket and its timers). Tasks posted to it run there in order. The thread lives until the
// process ends, so callbacks never race its teardown.
#include <QString>
#include <chrono>
#include <functional>

class QObject;
class QThread;

namespace platform {

class EventLoopThread {
 public:
  // The process-wide thread of that name, started on first use.
  static EventLoopThread& named(const QString& name);

  // Queues the task on the thread's event loop.
  void post(std::function<void()> task);
  // True when called on this thread.
  bool isCurrent() const;
  // An object living on the thread: the parent or context for objects and timers made there.
  QObject* context() const { return context_; }
  QThread* thread() const { return thread_; }

  EventLoopThread(const EventLoopThread&) = delete;
  EventLoopThread& operator=(const EventLoopThread&) = delete;

 private:
  explicit EventLoopThread(const QString& name);
  QThread* thread_ = nullptr;
  QObject* context_ = nullptr;
};

}  // namespace platform
