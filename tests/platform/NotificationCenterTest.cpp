/*
 * Exercises platform::NotificationCenter: which observers a post reaches, in what order and on
 * which thread, and what happens when observers come and go meanwhile. An observer with a null
 * queue is called inside post(), so those tests compare right after posting. One with a
 * DispatchQueue is called later, so those tests spin the event loop or sync the queue before they
 * look. The token from addObserver is the handle for removal, and the last test mixes all of this
 * across several threads.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "common/TestSupport.h"

using platform::DispatchQueue;
using platform::Notification;
using platform::NotificationCenter;

namespace {

TEST(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderWithPayload) {
  NotificationCenter center;
  std::vector<int> calls;
  Notification seen;
  center.addObserver(QStringLiteral("N"), {}, nullptr, [&](const Notification& n) {
    calls.push_back(1);
    seen = n;
  });
  // An empty name matches every post. Order follows registration across both kinds of observer; a
  // center that served the named ones first would give 1, 3, 2, 4.
  center.addObserver({}, {}, nullptr, [&](const Notification&) { calls.push_back(2); });
  center.addObserver(QStringLiteral("N"), {}, nullptr, [&](const Notification&) { calls.push_back(3); });
  center.addObserver({}, {}, nullptr, [&](const Notification&) { calls.push_back(4); });

  center.post(QStringLiteral("N"), QStringLiteral("sender"), {{QStringLiteral("type"), 3}});

  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(seen.name, QStringLiteral("N"));
  EXPECT_EQ(seen.object, QVariant(QStringLiteral("sender")));
  EXPECT_EQ(seen.userInfo.value(QStringLiteral("type")), QVariant(3));
}

TEST(NotificationCenterTest, FiltersByNameAndObject) {
  struct Case {
    const char* what;
    QString observedName;
    QVariant observedObject;
    QString postedName;
    QVariant postedObject;
    bool delivered;
  };
  const QString a = QStringLiteral("A");
  const QString b = QStringLiteral("B");
  const QVariant room1 = QStringLiteral("room-1");
  const QVariant room2 = QStringLiteral("room-2");
  // On the observer's side an empty name or object is a wildcard, but a post without an object is
  // not: it does not reach an observer that asks for room-1. Names compare case-sensitively.
  const std::vector<Case> cases = {
      {"same name, any object", a, {}, a, room1, true},
      {"same name, no object posted", a, {}, a, {}, true},
      {"other name", a, {}, b, {}, false},
      {"name differs only in case", a, {}, QStringLiteral("a"), {}, false},
      {"same name, same object", a, room1, a, room1, true},
      {"same name, other object", a, room1, a, room2, false},
      {"same name, object filter, none posted", a, room1, a, {}, false},
      {"every name, any object", {}, {}, b, room2, true},
      {"every name, same object", {}, room1, b, room1, true},
      {"every name, other object", {}, room1, b, room2, false},
      {"numeric object", a, QVariant(qint64(42)), a, QVariant(qint64(42)), true},
      {"numeric object differs", a, QVariant(qint64(42)), a, QVariant(qint64(43)), false},
  };
  for (const Case& c : cases) {
    NotificationCenter center;
    int count = 0;
    center.addObserver(c.observedName, c.observedObject, nullptr, [&](const Notification&) { ++count; });
    center.post(c.postedName, c.postedObject);
    EXPECT_EQ(count, c.delivered ? 1 : 0) << c.what;
  }
}

TEST(NotificationCenterTest, RemovedObserverIsNotCalledAgain) {
  NotificationCenter center;
  int count = 0;
  const auto token = center.addObserver(QStringLiteral("N"), {}, nullptr, [&](const Notification&) { ++count; });
  center.post(QStringLiteral("N"));
  center.removeObserver(token);
  center.removeObserver(token);  // twice is harmless
  // Removing token 0 must do nothing; the self-removing observers in the stress test below rely on
  // that.
  center.removeObserver(0);
  center.post(QStringLiteral("N"));
  EXPECT_EQ(count, 1);
}

TEST(NotificationCenterTest, QueueDeliveryRunsLaterOnTheMainThread) {
  NotificationCenter center;
  std::atomic<int> count{0};
  std::atomic<bool> onMainThread{false};
  // Needs no lock: the callback and the checks both run on the main thread, even for the post made
  // by another thread.
  QVariantMap received;
  center.addObserver(QStringLiteral("N"), {}, DispatchQueue::main(), [&](const Notification& n) {
    onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    received = n.userInfo;
    ++count;
  });

  center.post(QStringLiteral("N"), {}, {{QStringLiteral("k"), QStringLiteral("from main")}});
  EXPECT_EQ(count, 0) << "a queued observer must not run inside post()";
  ASSERT_TRUE(testsupport::spinUntil([&] { return count == 1; }));
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(received.value(QStringLiteral("k")).toString(), QStringLiteral("from main"));

  std::thread poster([&] { center.post(QStringLiteral("N"), {}, {{QStringLiteral("k"), QStringLiteral("bg")}}); });
  // The main thread is blocked here and cannot run the callback, so post() has to return without
  // waiting for queued delivery; otherwise this would hang.
  poster.join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return count == 2; }));
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(received.value(QStringLiteral("k")).toString(), QStringLiteral("bg"));
}

TEST(NotificationCenterTest, QueuedDeliveryIsDroppedWhenObserverIsRemovedFirst) {
  NotificationCenter center;
  int removedCount = 0;
  int keptCount = 0;
  const auto removed =
      center.addObserver(QStringLiteral("N"), {}, DispatchQueue::main(), [&](const Notification&) { ++removedCount; });
  center.addObserver(QStringLiteral("N"), {}, DispatchQueue::main(), [&](const Notification&) { ++keptCount; });
  center.post(QStringLiteral("N"));
  // Both deliveries are already queued and the event loop has not run yet, so the center has to
  // check the registration again at delivery, not just when posting.
  center.removeObserver(removed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return keptCount == 1; }));
  // The kept observer's call does not by itself prove that the other delivery is over; draining
  // gives a late one the chance to show up.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(removedCount, 0);
}

TEST(NotificationCenterTest, CallbackMayRemoveItselfAndOthersAndAddObservers) {
  NotificationCenter center;
  std::vector<QString> calls;
  // The callbacks capture the tokens by reference, since they are created before the values are
  // known; both are assigned before the first post.
  NotificationCenter::ObserverToken self = 0;
  NotificationCenter::ObserverToken victim = 0;
  self = center.addObserver(QStringLiteral("N"), {}, nullptr, [&](const Notification&) {
    calls.push_back(QStringLiteral("self"));
    center.removeObserver(self);
    center.removeObserver(victim);
    center.addObserver(QStringLiteral("N"), {}, nullptr,
                       [&](const Notification&) { calls.push_back(QStringLiteral("added")); });
    center.post(QStringLiteral("Other"));  // posting from a callback must not dead-lock either
  });
  victim = center.addObserver(QStringLiteral("N"), {}, nullptr,
                              [&](const Notification&) { calls.push_back(QStringLiteral("victim")); });
  center.addObserver(QStringLiteral("N"), {}, nullptr,
                     [&](const Notification&) { calls.push_back(QStringLiteral("kept")); });

  center.post(QStringLiteral("N"));
  // The victim was removed before its turn; the new observer joins from the next post on.
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("self"), QStringLiteral("kept")}));
  calls.clear();
  // The first callback removed itself, so no second observer is added here, and the new one runs
  // once, after the one registered earlier.
  center.post(QStringLiteral("N"));
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("kept"), QStringLiteral("added")}));
}

// Posters, observer churn (including observers that remove themselves and queued observers) and
// a permanent observer, all at once for a bounded time. A design that calls back under its lock
// dead-locks here; one that walks its live observer list crashes.
TEST(NotificationCenterTest, ConcurrentPostingAddingAndRemovingIsSafe) {
  NotificationCenter center;
  const DispatchQueue::Ptr queue = DispatchQueue::create(QStringLiteral("test.NotificationCenter.stress"));
  std::atomic<qint64> permanentCalls{0};
  std::atomic<qint64> posted{0};
  std::atomic<qint64> churnCalls{0};
  center.addObserver(QStringLiteral("S"), {}, nullptr, [&](const Notification&) { ++permanentCalls; });

  // Bounded in count and in time, whichever ends first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  const auto running = [&deadline] { return std::chrono::steady_clock::now() < deadline; };
  std::vector<std::thread> threads;
  // The posters go on while any churn thread runs, and each churn thread until one of the churn
  // observers was called: on a loaded machine the threads may not overlap otherwise.
  std::atomic<int> churnDone{0};
  for (int p = 0; p < 3; ++p) {
    threads.emplace_back([&, p] {
      // The loops lean on each other: a churn thread may be waiting for a call that only a post
      // can cause, so the posters go on past their count and deadline until all three churn
      // threads are done.
      for (int i = 0; (i < 20000 && running()) || churnDone.load() < 3; ++i) {
        center.post(QStringLiteral("S"), QVariant(p), {{QStringLiteral("i"), i}});
        ++posted;
      }
    });
  }
  for (int c = 0; c < 3; ++c) {
    threads.emplace_back([&, c] {
      std::mt19937 random(c);
      std::vector<NotificationCenter::ObserverToken> mine;
      for (int i = 0; (i < 20000 && running()) || churnCalls.load() == 0; ++i) {
        // At 16 held tokens the step is forced to a removal, which bounds how many observers each
        // thread keeps registered through its list.
        const unsigned op = mine.size() >= 16 ? 3 : random() % 4;
        switch (op) {
          case 0:
            // The object is 0, 1 or 2, the same values the posters send, so such an observer hears
            // one of the three posters.
            mine.push_back(center.addObserver(QStringLiteral("S"), QVariant(int(random() % 3)), nullptr,
                                              [&](const Notification&) { ++churnCalls; }));
            break;
          case 1: {
            // Removes itself on its first call (or the next one, if that came before the token).
            auto token = std::make_shared<std::atomic<NotificationCenter::ObserverToken>>(0);
            *token = center.addObserver({}, {}, nullptr, [&center, &churnCalls, token](const Notification&) {
              ++churnCalls;
              // The token is still 0 if another thread posts between registration and assignment;
              // this call then removes nothing and a later one does. The shared pointer keeps the
              // token alive after the case block ends.
              center.removeObserver(*token);
            });
            break;
          }
          case 2:
            mine.push_back(
                center.addObserver(QStringLiteral("S"), {}, queue, [&](const Notification&) { ++churnCalls; }));
            break;
          default:
            if (!mine.empty()) {
              const size_t at = random() % mine.size();
              center.removeObserver(mine[at]);
              mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
      }
      for (auto token : mine) center.removeObserver(token);
      ++churnDone;
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(queue->sync([] {}));  // let queued deliveries drain

  EXPECT_GT(posted.load(), 0);
  EXPECT_GT(churnCalls.load(), 0);
  // Can be exact because this observer has no queue: its call finishes inside post(), before the
  // poster counts that post, and all posters are joined.
  EXPECT_EQ(permanentCalls.load(), posted.load()) << "every post reaches the observer that stayed";

  // Everything the churn threads added is gone by now, self-removing observers aside: post once
  // more and they remove themselves; after that only the permanent observer is left.
  center.post(QStringLiteral("S"));
  // Read after the extra post, since the leftover self-removing observers still raise the count
  // there. Neither extra post is added to posted, hence the + 2 below.
  const qint64 churnBefore = churnCalls;
  center.post(QStringLiteral("S"));
  ASSERT_TRUE(queue->sync([] {}));
  EXPECT_EQ(churnCalls.load(), churnBefore);
  EXPECT_EQ(permanentCalls.load(), posted.load() + 2);
}

}  // namespace
