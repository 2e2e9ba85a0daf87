#pragma once
// Dispatch queues: the main queue (the Qt GUI thread's event loop), labelled serial queues that
// run one task at a time on a shared thread pool, and the global concurrent queue.
//
// The pool grows whenever a task is submitted and no worker is idle, so a task that blocks in
// sync() never starves other queues. sync() onto a queue that the calling code already holds
// (directly, or through a chain of sync() calls) would dead-lock: it is refused and reported.
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  using Task = std::function<void()>;
  using Ptr = std::shared_ptr<DispatchQueue>;
  enum class Kind { Main, Serial, Concurrent };

  // A new serial queue with the given label (e.g. "DNMR.Manager.Log").
  static Ptr create(const QString& label);
  // The queue of the GUI thread's event loop; needs a QCoreApplication.
  static Ptr main();
  // The shared concurrent queue.
  static Ptr global();

  // Label of the queue whose task is running on this thread, or an empty text.
  static QString currentLabel();
  // True when the calling code runs in a task of this queue (or holds it through sync()).
  bool isCurrent() const;

  const QString& label() const { return label_; }
  Kind kind() const { return kind_; }

  // Queues the task and returns at once.
  void async(Task task);
  // Runs the task on the queue and waits for it. Answers false, without running the task and
  // with an error log line, when waiting would dead-lock (the caller holds this queue).
  bool sync(const Task& task);
  // Queues the task after the delay.
  void after(std::chrono::milliseconds delay, Task task);

  // What the queues have been given so far, for tests that wait until the work they started has
  // settled instead of sleeping: `queued` counts every task handed to any queue (the main queue's
  // too; an after() task once its delay is over), `running` the tasks of serial queues and the
  // global queue that have not finished yet. Any thread.
  struct Activity {
    quint64 queued = 0;
    int running = 0;
  };
  static Activity activity();

  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  struct State;  // implementation detail, shared with pool tasks

 private:
  DispatchQueue(QString label, Kind kind);
  QString label_;
  Kind kind_;
  std::shared_ptr<State> state_;
};

}  // namespace platform
