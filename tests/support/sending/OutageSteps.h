#pragma once
// The service going away and coming back for alice, as the outage-order tests of one-to-one and
// group chats drive it, and their check that what she sent arrived in the order she sent it.
#include <gtest/gtest.h>

#include <QList>
#include <functional>
#include <memory>

#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/engine/BVSocketServicer.h"

namespace outagetest {

// alice's socket is cut and refused, and every call finds nobody.
inline void serviceGoes(testsupport::ServiceEmulator& emulator, const std::shared_ptr<BVSocketServicer>& live) {
  ASSERT_TRUE(live);
  emulator.control("ws.refuse", {{"account", "alice"}, {"times", -1}});
  emulator.respond({{"prefix", "/"}, {"times", -1}, {"drop", true}});
  emulator.control("ws.drop", {{"account", "alice"}, {"hard", true}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return live->sessionStatusCode() != BVSocketServicer::kStatusConnected; }, 20000));
}

inline void serviceComesBack(testsupport::ServiceEmulator& emulator) {
  emulator.control("clearResponses");
  emulator.control("ws.refuse", {{"account", "alice"}, {"times", 0}});
}

// The row ids `box` reads come to `sent` in full, in the same order.
inline void expectArrivedInOrder(const QList<qint64>& sent, const std::function<QList<qint64>()>& box,
                                 const char* outOfOrder) {
  QList<qint64> arrived;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        arrived = box();
        return arrived.size() >= sent.size();
      },
      90000))
      << arrived.size() << " of " << sent.size() << " arrived";
  EXPECT_EQ(arrived, sent) << outOfOrder;
}

}  // namespace outagetest
