#pragma once
// A read on the read pool held on its thread until the test lets it go, counting the reads and
// noting whether each ran off the GUI thread.
#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class HeldPoolRead {
 public:
  // At the start of a read: counts it, notes its thread and waits until released. `note` runs
  // under the gate's lock (what the read was asked).
  template <typename Note>
  void enter(Note note) {
    std::unique_lock lock(mutex_);
    ++reads_;
    note();
    offGuiThread_ = offGuiThread_ && QThread::currentThread() != qApp->thread();
    released_.wait(lock, [this] { return open_; });
  }
  void enter() {
    enter([] {});
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }
  int readCount() {
    std::lock_guard lock(mutex_);
    return reads_;
  }
  bool offGuiThread() {
    std::lock_guard lock(mutex_);
    return offGuiThread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  int reads_ = 0;
  bool offGuiThread_ = true;
};

}  // namespace testsupport
