#pragma once
// The go-down button after scrolling away from the newest messages, checked alike for every kind
// of conversation: it stays hidden while the scrolling goes on and shows half a second after the
// last scroll. Each kind's scroll test hands its real shown view and the scroll that takes it away
// from the bottom.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <functional>

#include "TestSupport.h"
#include "ui/foundation/CursorButton.h"

namespace godownbuttoncases {

// Time the button waits after the last scroll, less a margin for the timer's coarseness.
inline constexpr qint64 kShownAfterMsAtLeast = 450;

template <class View>
void expectShownHalfASecondAfterScrolling(View& view, const std::function<void()>& scrollAway) {
  ASSERT_TRUE(view.goDownButton()->isHidden());
  QElapsedTimer sinceScroll;
  sinceScroll.start();
  scrollAway();
  EXPECT_TRUE(view.goDownButton()->isHidden()) << "shown before scrolling stopped";
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.goDownButton()->isHidden(); }, 3000));
  EXPECT_GE(sinceScroll.elapsed(), kShownAfterMsAtLeast);
}

}  // namespace godownbuttoncases
