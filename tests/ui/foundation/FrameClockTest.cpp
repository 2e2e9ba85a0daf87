// The frame clock: one precise timer at the screen's rate that runs only while someone wants
// frames, with subscriptions that end with their object.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "ui/foundation/FrameClock.h"

using foundation::FrameClock;

// The clock's running state is read right after subscribe and unsubscribe, with no event loop in
// between, so both must start and stop it at once.
TEST(FrameClockTest, RunsOnlyWhileSubscribedAndPassesARisingTime) {
  FrameClock clock;
  EXPECT_FALSE(clock.isRunning());
  // The bounds correspond to rates from about 24 to 250 frames a second, so the test holds on
  // screens of different rates.
  EXPECT_GE(clock.intervalMs(), 4);
  EXPECT_LE(clock.intervalMs(), 42);

  QObject owner;
  std::vector<qint64> times;
  const int id = clock.subscribe(&owner, [&](qint64 ms) { times.push_back(ms); });
  EXPECT_NE(id, 0);
  EXPECT_TRUE(clock.isRunning());
  ASSERT_TRUE(testsupport::spinUntil([&] { return times.size() >= 4; }));
  // Times are whole milliseconds, so two neighbouring ticks may carry the same value; only the
  // whole run has to rise.
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i], times[i - 1]);
  EXPECT_GT(times.back(), times.front());
  EXPECT_LE(times.back(), clock.nowMs());

  clock.unsubscribe(id);
  EXPECT_FALSE(clock.isRunning());
  const size_t count = times.size();
  // Three intervals are long enough for a timer still running to tick and show up in the count.
  testsupport::spinFor(3 * clock.intervalMs());
  EXPECT_EQ(times.size(), count);
  clock.unsubscribe(id);  // twice: nothing
  // Without an owner there is nothing to end the subscription, so it is refused with 0, an id no
  // real subscription gets.
  EXPECT_EQ(clock.subscribe(nullptr, [](qint64) {}), 0);
  EXPECT_FALSE(clock.isRunning());
}

TEST(FrameClockTest, ASubscriptionEndsWithItsObjectAndCallbacksMayCancel) {
  FrameClock clock;
  auto owner = std::make_unique<QObject>();
  QObject other;
  int ownerTicks = 0;
  int otherTicks = 0;
  clock.subscribe(owner.get(), [&](qint64) { ++ownerTicks; });
  // Declared before the lambda, which captures it by reference: the id is known only once
  // subscribe returns, and the callback reads it on its second tick.
  int selfId = 0;
  // This one cancels itself on its second tick.
  selfId = clock.subscribe(&other, [&](qint64) {
    if (++otherTicks == 2) clock.unsubscribe(selfId);
  });
  EXPECT_EQ(clock.subscriberCount(), 2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return otherTicks == 2 && ownerTicks >= 2; }));
  EXPECT_FALSE(clock.isSubscribed(selfId));
  EXPECT_TRUE(clock.isRunning());

  // Deleting the owner drops its subscription synchronously. It was the last one, as the other had
  // cancelled itself, so the clock stops too.
  owner.reset();
  EXPECT_EQ(clock.subscriberCount(), 0);
  EXPECT_FALSE(clock.isRunning());
  testsupport::spinFor(3 * clock.intervalMs());
  EXPECT_EQ(otherTicks, 2);
}
