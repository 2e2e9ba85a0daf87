/*
 * Checks the process-wide reachability object: the thread it belongs to, its agreement with Qt's
 * network backend, and the signal and notification that go with a change. The tests share that one
 * object, so a test that changes its state has to put the state back.
 */
#include "platform/Reachability.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QThread>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/NotificationCenter.h"

using platform::NotificationCenter;
using platform::Reachability;

namespace {

TEST(ReachabilityTest, InstanceMadeOffTheMainThreadLivesOnIt) {
  Reachability* fromWorker = nullptr;
  // The worker may be the first to ask for the object, and its thread ends right after. A QObject
  // still tied to that thread would get no queued events. The join also makes the pointer ready to
  // read here.
  std::thread worker([&] { fromWorker = &Reachability::instance(); });
  worker.join();
  EXPECT_EQ(fromWorker, &Reachability::instance());
  EXPECT_EQ(fromWorker->thread(), QCoreApplication::instance()->thread());
}

// Whether or not this machine has a backend, the answer agrees with it.
TEST(ReachabilityTest, AnswerAgreesWithTheBackendOrIsReachableWithout) {
  Reachability& reachability = Reachability::instance();
  ASSERT_TRUE(testsupport::drain());  // lets a backend attached from the main queue settle
  if (reachability.hasBackend()) {
    ASSERT_NE(QNetworkInformation::instance(), nullptr);
    // Disconnected alone counts as unreachable; Unknown, Local and Site all expect true.
    const bool expected =
        QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
    EXPECT_EQ(reachability.isReachable(), expected);
  } else {
    EXPECT_TRUE(reachability.isReachable());
  }
}

TEST(ReachabilityTest, EachChangeIsSignalledAndPostedOnce) {
  Reachability& reachability = Reachability::instance();
  const bool initial = reachability.isReachable();

  std::vector<QVariantMap> posted;
  std::vector<QVariant> objects;
  const auto token = NotificationCenter::defaultCenter().addObserver(
      platform::kNetworkReachabilityChangedNotification, QVariant(), nullptr, [&](const platform::Notification& n) {
        posted.push_back(n.userInfo);
        objects.push_back(n.object);
      });
  std::vector<bool> signalled;
  // With no context object the lambda runs directly inside the emit, so signalled needs no event
  // loop turn.
  const auto connection = QObject::connect(&reachability, &Reachability::reachabilityChanged,
                                           [&](bool reachable) { signalled.push_back(reachable); });

  reachability.updateReachable(initial);   // no change: nothing
  reachability.updateReachable(!initial);  // change
  EXPECT_EQ(reachability.isReachable(), !initial);
  reachability.updateReachable(!initial);  // same again: nothing
  // This also restores the shared object for other tests.
  reachability.updateReachable(initial);   // back

  // Both callbacks write into locals of this test, so they are removed before the first ASSERT
  // that could return early.
  QObject::disconnect(connection);
  NotificationCenter::defaultCenter().removeObserver(token);

  EXPECT_EQ(signalled, (std::vector<bool>{!initial, initial}));
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].value("reachable"), QVariant(!initial));
  EXPECT_EQ(posted[1].value("reachable"), QVariant(initial));
  EXPECT_EQ(objects[0].value<QObject*>(), &reachability);
  EXPECT_EQ(reachability.isReachable(), initial);
}

}  // namespace
