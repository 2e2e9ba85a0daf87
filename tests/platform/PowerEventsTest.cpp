// Sleep, wake and power-off against python3-dbusmock's logind template on a private bus that each
// test starts for itself: the notifications and their order, the delay lock held until the
// observers have run and taken again afterwards, signals from anyone but logind, and no bus.
#include "platform/PowerEvents.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QStringList>
#include <QUuid>
#include <optional>

#include "DesktopNotificationsTestSupport.h"
#include "common/TestSupport.h"
#include "platform/NotificationCenter.h"

using dbusmocktest::kStartTimeoutMs;
using dbusmocktest::PrivateBus;
using dbusmocktest::WarningCapture;
using platform::NotificationCenter;
using platform::PowerEvents;

namespace {

const QString kWillSleep = QString::fromLatin1(PowerEvents::kWillSleepNotification);
const QString kDidWake = QString::fromLatin1(PowerEvents::kDidWakeNotification);
const QString kWillPowerOff = QString::fromLatin1(PowerEvents::kWillPowerOffNotification);

struct Inhibitor {
  QString what;
  QString who;
  QString why;
  QString mode;
};

// The locks the mock logind holds now (ListInhibitors); null when the call failed.
std::optional<QList<Inhibitor>> inhibitors(PrivateBus& bus) {
  const QDBusMessage reply = bus.callMock(QLatin1String(PowerEvents::kInterface), QStringLiteral("ListInhibitors"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  QList<Inhibitor> out;
  const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    Inhibitor inhibitor;
    uint uid = 0;
    uint pid = 0;
    list.beginStructure();
    list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
    list.endStructure();
    out.append(inhibitor);
  }
  list.endArray();
  return out;
}

int lockCount(PrivateBus& bus) {
  const auto locks = inhibitors(bus);
  return locks ? int(locks->size()) : -1;
}

// Every power notification posted on the default centre, in order, with the number of locks the
// mock held while the observers ran.
class Posts {
 public:
  explicit Posts(PrivateBus* bus = nullptr) {
    for (const QString& name : {kWillSleep, kDidWake, kWillPowerOff}) {
      tokens_.append(NotificationCenter::defaultCenter().addObserver(
          name, {}, nullptr, [this, bus](const platform::Notification& notification) {
            received.append(notification);
            locksDuringPost.append(bus ? lockCount(*bus) : -1);
          }));
    }
  }
  ~Posts() {
    for (const auto token : tokens_) NotificationCenter::defaultCenter().removeObserver(token);
  }
  QStringList names() const {
    QStringList out;
    for (const auto& notification : received) out.append(notification.name);
    return out;
  }

  QList<platform::Notification> received;
  QList<int> locksDuringPost;

 private:
  QList<NotificationCenter::ObserverToken> tokens_;
};

class PowerEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
    ASSERT_TRUE(bus.startMock(QStringLiteral("logind"), QLatin1String(PowerEvents::kService),
                              QLatin1String(PowerEvents::kPath), QLatin1String(PowerEvents::kInterface), true))
        << "the logind mock did not start";
  }
  void TearDown() override { PowerEvents::stop(); }

  void emitSleep(bool start) { bus.emitSignal(QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {start}); }
  void emitShutdown(bool start) { bus.emitSignal(QStringLiteral("PrepareForShutdown"), QStringLiteral("b"), {start}); }
  bool waitForLocks(int count) {
    return testsupport::spinUntil([&] { return lockCount(bus) == count; }, kStartTimeoutMs);
  }

  PrivateBus bus;
};

TEST_F(PowerEventsTest, HoldsOneDelayLockForSleepAndShutdown) {
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  ASSERT_TRUE(waitForLocks(1));
  const Inhibitor lock = inhibitors(bus)->first();
  EXPECT_EQ(lock.what, "sleep:shutdown");
  EXPECT_EQ(lock.mode, "delay");
  EXPECT_FALSE(lock.who.isEmpty());
  EXPECT_FALSE(lock.why.isEmpty());
}

// The lock is still held while the sleep observers run and given back after them; waking posts
// and takes a new one. A second sleep shows the new lock is released as well.
TEST_F(PowerEventsTest, SleepPostsUnderTheLockThenReleasesItAndWakeTakesItAgain) {
  Posts posts(&bus);
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  ASSERT_TRUE(waitForLocks(1));

  emitSleep(true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posts.received.size() == 1; }, kStartTimeoutMs));
  EXPECT_TRUE(waitForLocks(0));

  emitSleep(false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posts.received.size() == 2; }, kStartTimeoutMs));
  EXPECT_TRUE(waitForLocks(1));

  emitSleep(true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posts.received.size() == 3; }, kStartTimeoutMs));
  EXPECT_TRUE(waitForLocks(0));

  EXPECT_EQ(posts.names(), (QStringList{kWillSleep, kDidWake, kWillSleep}));
  EXPECT_EQ(posts.locksDuringPost.at(0), 1);
  EXPECT_EQ(posts.locksDuringPost.at(2), 1);
  for (const auto& notification : posts.received) {
    EXPECT_FALSE(notification.object.isValid());
    EXPECT_TRUE(notification.userInfo.isEmpty());
  }
}

// Power-off posts under the lock and releases it; a cancelled shutdown posts nothing and takes
// the lock back.
TEST_F(PowerEventsTest, PowerOffPostsUnderTheLockAndACancelTakesItBackSilently) {
  Posts posts(&bus);
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  ASSERT_TRUE(waitForLocks(1));

  emitShutdown(true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posts.received.size() == 1; }, kStartTimeoutMs));
  EXPECT_TRUE(waitForLocks(0));

  emitShutdown(false);
  // The lock comes back after the signal was handled, so anything it posted is in by then.
  ASSERT_TRUE(waitForLocks(1));
  EXPECT_EQ(posts.names(), QStringList{kWillPowerOff});
  EXPECT_EQ(posts.locksDuringPost, QList<int>{1});
}

// A second start keeps the one listener and lock; stop gives the lock back, and a new start takes
// it again.
TEST_F(PowerEventsTest, StartIsIdempotentAndStopGivesTheLockBack) {
  Posts posts;
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  ASSERT_TRUE(waitForLocks(1));

  emitSleep(true);
  emitSleep(false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posts.names().contains(kDidWake); }, kStartTimeoutMs));
  EXPECT_EQ(posts.names(), (QStringList{kWillSleep, kDidWake}));
  ASSERT_TRUE(waitForLocks(1));

  PowerEvents::stop();
  EXPECT_TRUE(waitForLocks(0));
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  EXPECT_TRUE(waitForLocks(1));

  // Stopped before logind answered: the late answer finds no listener and its lock is not kept.
  PowerEvents::stop();
  ASSERT_TRUE(waitForLocks(0));
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  PowerEvents::stop();
  EXPECT_TRUE(waitForLocks(0));
}

// Only logind's own signals count: the same signal from another client of the bus is ignored.
TEST_F(PowerEventsTest, IgnoresTheSignalsOfOtherSenders) {
  Posts posts;
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  ASSERT_TRUE(waitForLocks(1));

  const QString name = QStringLiteral("forger-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  {
    QDBusConnection forger = QDBusConnection::connectToBus(bus.address(), name);
    ASSERT_TRUE(forger.isConnected());
    QDBusMessage forged = QDBusMessage::createSignal(QLatin1String(PowerEvents::kPath),
                                                     QLatin1String(PowerEvents::kInterface), "PrepareForSleep");
    forged << true;
    ASSERT_TRUE(forger.send(forged));
    // A round trip on the same connection: the bus has routed the forged signal before it answers.
    ASSERT_TRUE(forger.interface()->isServiceRegistered(QLatin1String(PowerEvents::kService)).value());
  }
  QDBusConnection::disconnectFromBus(name);

  emitSleep(false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posts.received.isEmpty(); }, kStartTimeoutMs));
  EXPECT_EQ(posts.names(), QStringList{kDidWake});
  EXPECT_EQ(lockCount(bus), 1);
}

// A bus without logind: the listener still starts, the missing lock is logged once.
TEST(PowerEventsNoLogindTest, StartsWithoutALockAndWarnsOnce) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  WarningCapture warnings;
  ASSERT_TRUE(PowerEvents::start(bus.connection()));
  const auto ours = [&] { return warnings.lines().filter(QStringLiteral("power events")); };
  ASSERT_TRUE(testsupport::spinUntil([&] { return !ours().isEmpty(); }, kStartTimeoutMs));
  PowerEvents::stop();
  ASSERT_EQ(ours().size(), 1) << ours().join('\n').toStdString();
  EXPECT_TRUE(ours().first().contains(QStringLiteral("no delay lock")));
}

// No system bus at all (the address leads nowhere): start answers false every time and says so
// once. Run in a child, since the process keeps its first system-bus connection.
TEST(PowerEventsNoBusTest, StartAnswersFalseAndWarnsOnce) {
  const QString output = testsupport::runChildTest(
      QStringLiteral("PowerEventsChild.NoSystemBus"),
      {{QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + testsupport::freshDir() + "/no-bus"},
       {QStringLiteral("DNMR_POWER_EVENTS_CHILD"), QStringLiteral("no-bus")}});
  EXPECT_EQ(output.count(QStringLiteral("power events: no system bus")), 1) << qPrintable(output);
}

TEST(PowerEventsChild, NoSystemBus) {
  if (qEnvironmentVariable("DNMR_POWER_EVENTS_CHILD") != QStringLiteral("no-bus"))
    GTEST_SKIP() << "runs as the child of PowerEventsNoBusTest.StartAnswersFalseAndWarnsOnce";
  EXPECT_FALSE(PowerEvents::start());
  EXPECT_FALSE(PowerEvents::start());
  PowerEvents::stop();
}

}  // namespace
