#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct DispatchQueue::State {
  QString label;
  Kind kind;
  std::mutex mutex;
  struct Item {
    Task task;
    std::vector<const State*> inherited;  // queues held by a sync() caller while it waits
  };
  std::deque<Item> items;
  bool draining = false;
};

namespace {

using State = DispatchQueue::State;

// activity(): tasks queued ever, and pool tasks not finished yet.
std::atomic<quint64> g_queued{0};
std::atomic<int> g_running{0};

// Queues held by the code running on this thread, innermost last.
thread_local std::vector<const State*> t_held;

class HeldScope {
 public:
  HeldScope(std::vector<const State*> held) : saved_(std::move(t_held)) { t_held = std::move(held); }
  ~HeldScope() { t_held = std::move(saved_); }

 private:
  std::vector<const State*> saved_;
};

// The application object main-queue tasks are posted to: set as it is made, and cleared under
// the lock by a post routine, which runs before its teardown starts. Checking the instance and then
// posting to it crashed at exit when a thread was held between the two while the object went.
std::mutex g_appMutex;
QCoreApplication* g_app = nullptr;
std::atomic<bool> g_appAlive{false};
std::atomic<QThread*> g_mainThread{nullptr};

void forgetApplication() {
  std::lock_guard lock(g_appMutex);
  g_app = nullptr;
  g_appAlive = false;
}

void rememberApplication() {
  std::lock_guard lock(g_appMutex);
  g_app = QCoreApplication::instance();
  g_mainThread = QThread::currentThread();
  g_appAlive = true;
  qAddPostRoutine(forgetApplication);
}

bool onMainThread() {
  return g_appAlive && QThread::currentThread() == g_mainThread.load();
}

std::shared_ptr<State> makeState(const QString& label, DispatchQueue::Kind kind) {
  auto state = std::make_shared<State>();
  state->label = label;
  state->kind = kind;
  return state;
}

// The shared queues are never destroyed, like the pool: workers may still reach them while
// statics are torn down at exit.
const std::shared_ptr<State>& mainState() {
  static const auto* state =
      new std::shared_ptr<State>(makeState(QStringLiteral("main-thread"), DispatchQueue::Kind::Main));
  return *state;
}

// What the calling code holds: its thread's stack, plus the main queue on the GUI thread.
std::vector<const State*> currentHeld() {
  std::vector<const State*> held = t_held;
  if (onMainThread()) held.push_back(mainState().get());
  return held;
}

// A pool that starts a thread whenever work arrives and no thread is idle, so tasks blocked in
// sync() never keep other queues waiting. Idle threads end after a while.
class ThreadPool {
 public:
  static ThreadPool& instance() {
    static ThreadPool* pool = new ThreadPool;  // never destroyed: workers may outlive static teardown
    return *pool;
  }

  void submit(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    if (idle_ > static_cast<int>(jobs_.size()) - 1) {
      cv_.notify_one();
      return;
    }
    if (threads_ >= kMaxThreads) return;  // a busy thread takes it when it is done
    ++threads_;
    lock.unlock();
    std::thread([this] { work(); }).detach();
  }

 private:
  static constexpr int kMaxThreads = 512;
  static constexpr auto kIdleTimeout = std::chrono::seconds(20);

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (jobs_.empty()) {
        ++idle_;
        const bool woke = cv_.wait_for(lock, kIdleTimeout, [this] { return !jobs_.empty(); });
        --idle_;
        if (!woke) {
          --threads_;
          return;
        }
      }
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  int idle_ = 0;
  int threads_ = 0;
};

// Runs the items of a serial queue one after another; one drain job per queue at a time.
void drain(const std::shared_ptr<State>& state) {
  for (;;) {
    State::Item item;
    {
      std::lock_guard lock(state->mutex);
      if (state->items.empty()) {
        state->draining = false;
        return;
      }
      item = std::move(state->items.front());
      state->items.pop_front();
    }
    std::vector<const State*> held = std::move(item.inherited);
    held.push_back(state.get());
    HeldScope scope(std::move(held));
    item.task();
    item.task = nullptr;  // what the task holds goes before it counts as finished
    --g_running;
  }
}

void enqueue(const std::shared_ptr<State>& state, DispatchQueue::Task task, std::vector<const State*> inherited) {
  ++g_queued;
  if (state->kind != DispatchQueue::Kind::Main) ++g_running;
  switch (state->kind) {
    case DispatchQueue::Kind::Main: {
      std::lock_guard lock(g_appMutex);
      if (!g_app) {
        // Once: replies finishing at exit may post many.
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) qCritical("DispatchQueue: no application object, main-queue tasks are dropped");
        return;
      }
      QMetaObject::invokeMethod(
          g_app,
          [task = std::move(task), inherited = std::move(inherited)]() mutable {
            HeldScope scope(std::move(inherited));
            task();
          },
          Qt::QueuedConnection);
      return;
    }
    case DispatchQueue::Kind::Concurrent:
      ThreadPool::instance().submit([task = std::move(task), inherited = std::move(inherited)]() mutable {
        HeldScope scope(std::move(inherited));
        task();
        task = nullptr;
        --g_running;
      });
      return;
    case DispatchQueue::Kind::Serial: {
      bool start = false;
      {
        std::lock_guard lock(state->mutex);
        state->items.push_back({std::move(task), std::move(inherited)});
        if (!state->draining) start = state->draining = true;
      }
      if (start) ThreadPool::instance().submit([state] { drain(state); });
      return;
    }
  }
}

// One thread that waits for the deadlines of after() and then queues the tasks.
class Timers {
 public:
  static Timers& instance() {
    static Timers* timers = new Timers;  // never destroyed, like the pool
    return *timers;
  }

  void add(std::chrono::steady_clock::time_point when, std::shared_ptr<State> state, DispatchQueue::Task task) {
    std::lock_guard lock(mutex_);
    pending_.emplace(when, Entry{std::move(state), std::move(task)});
    if (!started_) {
      started_ = true;
      std::thread([this] { run(); }).detach();
    }
    cv_.notify_one();
  }

 private:
  struct Entry {
    std::shared_ptr<State> state;
    DispatchQueue::Task task;
  };

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (pending_.empty()) {
        cv_.wait(lock);
        continue;
      }
      const auto first = pending_.begin();
      if (first->first > std::chrono::steady_clock::now()) {
        cv_.wait_until(lock, first->first);
        continue;
      }
      Entry entry = std::move(first->second);
      pending_.erase(first);
      lock.unlock();
      enqueue(entry.state, std::move(entry.task), {});
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<std::chrono::steady_clock::time_point, Entry> pending_;
  bool started_ = false;
};

}  // namespace

// On the main thread, from the application object's constructor.
Q_COREAPP_STARTUP_FUNCTION(rememberApplication)

DispatchQueue::DispatchQueue(QString label, Kind kind) : label_(std::move(label)), kind_(kind) {}

DispatchQueue::~DispatchQueue() = default;

DispatchQueue::Ptr DispatchQueue::create(const QString& label) {
  Ptr queue(new DispatchQueue(label, Kind::Serial));
  queue->state_ = makeState(label, Kind::Serial);
  return queue;
}

DispatchQueue::Ptr DispatchQueue::main() {
  static const auto* queue = [] {
    Ptr q(new DispatchQueue(mainState()->label, Kind::Main));
    q->state_ = mainState();
    return new Ptr(std::move(q));
  }();
  return *queue;
}

DispatchQueue::Ptr DispatchQueue::global() {
  static const auto* queue = [] {
    Ptr q(new DispatchQueue(QStringLiteral("global"), Kind::Concurrent));
    q->state_ = makeState(q->label_, Kind::Concurrent);
    return new Ptr(std::move(q));
  }();
  return *queue;
}

DispatchQueue::Activity DispatchQueue::activity() {
  return {g_queued.load(), g_running.load()};
}

QString DispatchQueue::currentLabel() {
  if (!t_held.empty()) return t_held.back()->label;
  return onMainThread() ? mainState()->label : QString();
}

bool DispatchQueue::isCurrent() const {
  if (kind_ == Kind::Main) return onMainThread();
  for (const State* held : t_held)
    if (held == state_.get()) return true;
  return false;
}

void DispatchQueue::async(Task task) {
  enqueue(state_, std::move(task), {});
}

bool DispatchQueue::sync(const Task& task) {
  std::vector<const State*> held = currentHeld();
  if (kind_ == Kind::Concurrent) {  // runs on the caller's thread, like any concurrent sync
    task();
    return true;
  }
  for (const State* h : held) {
    if (h == state_.get()) {
      qCritical("DispatchQueue: sync onto \"%s\" from code that holds it would dead-lock; refused",
                qUtf8Printable(label_));
      return false;
    }
  }
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  enqueue(
      state_,
      [&] {
        task();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_one();
      },
      std::move(held));
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished; });
  return true;
}

void DispatchQueue::after(std::chrono::milliseconds delay, Task task) {
  if (delay.count() <= 0) {
    async(std::move(task));
    return;
  }
  Timers::instance().add(std::chrono::steady_clock::now() + delay, state_, std::move(task));
}

}  // namespace platform
