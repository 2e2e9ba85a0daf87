#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "platform/DispatchQueue.h"

using platform::DispatchQueue;
using namespace std::chrono_literals;

namespace {

// A latch the tests use to wait across threads without sleeping.
class Latch {
 public:
  explicit Latch(int count) : count_(count) {}
  void countDown() {
    std::lock_guard lock(m_);
    if (--count_ <= 0) cv_.notify_all();
  }
  bool wait(std::chrono::milliseconds timeout = 5000ms) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, timeout, [&] { return count_ <= 0; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int count_;
};

// Made before main(), so torn down after every queue made later: in a child process that asks
// for it, it uses the shared queues the way a worker still running at exit does.
std::atomic<bool> useQueuesAtExit{false};
struct UsesQueuesAtExit {
  ~UsesQueuesAtExit() {
    if (!useQueuesAtExit) return;
    std::atomic<bool> ran{false};
    DispatchQueue::global()->sync([&] { ran = true; });
    DispatchQueue::main()->async([] {});
    if (!ran) std::abort();
  }
} usesQueuesAtExit;

}  // namespace

TEST(DispatchQueueAtExitChild, UsesTheSharedQueuesDuringTeardown) {
  if (qEnvironmentVariable("DNMR_QUEUE_AT_EXIT_CHILD").isEmpty()) GTEST_SKIP() << "runs only as a child process";
  DispatchQueue::main()->async([] {});
  DispatchQueue::global()->sync([] {});
  useQueuesAtExit = true;
}

TEST(DispatchQueue, TheSharedQueuesStayUsableWhileTheProgramExits) {
  testsupport::runChildTest(QStringLiteral("DispatchQueueAtExitChild.UsesTheSharedQueuesDuringTeardown"),
                            {{QStringLiteral("DNMR_QUEUE_AT_EXIT_CHILD"), QStringLiteral("1")}});
}

// Threads that post to the main queue without pause through the application object's end and a
// while after it, as replies finishing at exit do.
TEST(DispatchQueueAtExitChild, PostsToTheMainQueueWhileTheApplicationGoes) {
  if (qEnvironmentVariable("DNMR_QUEUE_POSTING_CHILD").isEmpty()) GTEST_SKIP() << "runs only as a child process";
  for (int i = 0; i < 4 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); ++i) {
    std::thread([] {
      for (int after = 0; after < 200;) {
        DispatchQueue::main()->async([] {});
        if (QCoreApplication::closingDown()) ++after;
      }
    }).detach();
  }
}

// A thread held between finding the application object and posting to it, while the object went,
// crashed the process: that takes a few runs in a hundred on a loaded machine, so the child runs
// many times.
TEST(DispatchQueue, PostingToTheMainQueueWhileTheApplicationGoesIsSafe) {
  for (int run = 0; run < 40 && !HasFailure(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    testsupport::runChildTest(QStringLiteral("DispatchQueueAtExitChild.PostsToTheMainQueueWhileTheApplicationGoes"),
                              {{QStringLiteral("DNMR_QUEUE_POSTING_CHILD"), QStringLiteral("1")}});
  }
}

TEST(DispatchQueue, SerialQueueRunsTasksInOrderOneAtATime) {
  auto queue = DispatchQueue::create(QStringLiteral("test.serial"));
  std::vector<int> seen;
  std::atomic<int> inFlight{0};
  std::atomic<bool> overlapped{false};
  Latch done(1);
  for (int i = 0; i < 2000; ++i) {
    queue->async([&, i] {
      if (inFlight.fetch_add(1) != 0) overlapped = true;
      seen.push_back(i);
      inFlight.fetch_sub(1);
      if (i == 1999) done.countDown();
    });
  }
  ASSERT_TRUE(done.wait());
  EXPECT_FALSE(overlapped.load());
  ASSERT_EQ(seen.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST(DispatchQueue, SyncWaitsForTheTaskAndKnowsItsQueue) {
  auto queue = DispatchQueue::create(QStringLiteral("DNMR.Manager.Test"));
  int value = 0;
  QString label;
  bool current = false;
  EXPECT_TRUE(queue->sync([&] {
    value = 42;
    label = DispatchQueue::currentLabel();
    current = queue->isCurrent();
  }));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(label, QStringLiteral("DNMR.Manager.Test"));
  EXPECT_TRUE(current);
  EXPECT_FALSE(queue->isCurrent());
}

TEST(DispatchQueue, SyncOntoTheQueueYouAreOnIsRefusedNotDeadLocked) {
  auto a = DispatchQueue::create(QStringLiteral("test.a"));
  auto b = DispatchQueue::create(QStringLiteral("test.b"));
  bool direct = true, chained = true, innerRan = false, fine = false;
  ASSERT_TRUE(a->sync([&] {
    direct = a->sync([&] { innerRan = true; });
    // a -> b -> a: the inner wait would need a, which waits for b.
    fine = b->sync([&] { chained = a->sync([&] { innerRan = true; }); });
  }));
  EXPECT_FALSE(direct);
  EXPECT_TRUE(fine);
  EXPECT_FALSE(chained);
  EXPECT_FALSE(innerRan);
}

TEST(DispatchQueue, AsyncFromATaskIsNotHoldingTheQueue) {
  // Work queued with async() runs later, so it may sync back onto the queue that queued it.
  auto a = DispatchQueue::create(QStringLiteral("test.async.a"));
  auto b = DispatchQueue::create(QStringLiteral("test.async.b"));
  std::atomic<bool> result{false};
  Latch done(1);
  a->async([&] {
    b->async([&] {
      result = a->sync([] {});
      done.countDown();
    });
  });
  ASSERT_TRUE(done.wait());
  EXPECT_TRUE(result.load());
}

TEST(DispatchQueue, MainQueueRunsOnTheGuiThread) {
  auto main = DispatchQueue::main();
  QThread* ranOn = nullptr;
  QString label;
  std::thread worker([&] {
    main->async([&] {
      ranOn = QThread::currentThread();
      label = DispatchQueue::currentLabel();
    });
  });
  worker.join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return ranOn != nullptr; }));
  EXPECT_EQ(ranOn, QThread::currentThread());
  EXPECT_TRUE(main->isCurrent());
  EXPECT_EQ(label, main->label());
}

TEST(DispatchQueue, MainQueueSyncFromTheGuiThreadIsRefused) {
  bool ran = false;
  EXPECT_FALSE(DispatchQueue::main()->sync([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(DispatchQueue, MainQueueSyncFromAWorkerWaitsForTheEventLoop) {
  auto queue = DispatchQueue::create(QStringLiteral("test.to.main"));
  std::atomic<bool> ok{false}, done{false};
  QThread* ranOn = nullptr;
  queue->async([&] {
    ok = DispatchQueue::main()->sync([&] { ranOn = QThread::currentThread(); });
    done = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done.load(); }));
  EXPECT_TRUE(ok.load());
  EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(DispatchQueue, WorkerSyncBackToAMainThreadThatWaitsIsRefused) {
  // The GUI thread waits on a queue whose task wants the main queue: refused, not dead-locked.
  auto queue = DispatchQueue::create(QStringLiteral("test.main.chain"));
  bool inner = true;
  ASSERT_TRUE(queue->sync([&] { inner = DispatchQueue::main()->sync([] {}); }));
  EXPECT_FALSE(inner);
}

TEST(DispatchQueue, AfterRunsNoEarlierThanItsDelayAndInDeadlineOrder) {
  auto queue = DispatchQueue::create(QStringLiteral("test.after"));
  const auto start = std::chrono::steady_clock::now();
  std::vector<int> order;
  std::mutex m;
  Latch done(2);
  std::chrono::steady_clock::duration firstAt{};
  queue->after(150ms, [&] {
    std::lock_guard lock(m);
    order.push_back(2);
    done.countDown();
  });
  queue->after(50ms, [&] {
    std::lock_guard lock(m);
    firstAt = std::chrono::steady_clock::now() - start;
    order.push_back(1);
    done.countDown();
  });
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_GE(firstAt, 50ms);
}

TEST(DispatchQueue, AfterOnTheMainQueueFiresInTheEventLoop) {
  bool fired = false;
  DispatchQueue::main()->after(30ms, [&] { fired = true; });
  EXPECT_FALSE(fired);
  EXPECT_TRUE(testsupport::spinUntil([&] { return fired; }));
}

TEST(DispatchQueue, BlockedTasksDoNotStarveOtherQueues) {
  // Far more queues than cores block in sync() on one gate queue that only opens after all of
  // them have started: a fixed-size pool would dead-lock here.
  const int kQueues = 64;
  auto gate = DispatchQueue::create(QStringLiteral("test.gate"));
  std::vector<DispatchQueue::Ptr> queues;
  Latch started(kQueues), finished(kQueues);
  std::atomic<bool> open{false};
  gate->async([&] {
    started.wait(10000ms);
    open = true;
  });
  for (int i = 0; i < kQueues; ++i) {
    queues.push_back(DispatchQueue::create(QStringLiteral("test.blocked.%1").arg(i)));
    queues.back()->async([&] {
      started.countDown();
      gate->sync([] {});
      finished.countDown();
    });
  }
  ASSERT_TRUE(finished.wait(15000ms));
  EXPECT_TRUE(open.load());
}

TEST(DispatchQueue, GlobalQueueRunsTasksConcurrently) {
  auto global = DispatchQueue::global();
  Latch both(2), done(2);
  for (int i = 0; i < 2; ++i) {
    global->async([&] {
      both.countDown();
      if (both.wait(5000ms)) done.countDown();  // only passes when the other task runs too
    });
  }
  EXPECT_TRUE(done.wait());
}

TEST(DispatchQueue, QueueOutlivesItsHandleUntilItsTasksRan) {
  std::atomic<int> ran{0};
  Latch done(1);
  {
    auto queue = DispatchQueue::create(QStringLiteral("test.short.lived"));
    for (int i = 0; i < 100; ++i) queue->async([&] { ran++; });
    queue->async([&] { done.countDown(); });
  }
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(ran.load(), 100);
}
