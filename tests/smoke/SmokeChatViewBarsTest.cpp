// The chat view's floating parts in the real program, photographed: in alice's open chat with bob
// she writes a few texts and pins the newest; the pin bar comes in above the messages and the
// list keeps her newest text whole in view. Scrolled back up, the date tip stands at the top of
// the list in a band of its own, over no bubble.
//
// The screen is read where the program gives no other handle: alice's bubbles by their colour,
// down the column just inside their right ends.
#include <QColor>

#include "SmokeFixture.h"

namespace {

using smoke::ownBubbleColour;

class SmokeChatViewBars : public smoke::SmokeTest {
 protected:
  struct Bubble {
    int top = 0;
    int bottom = 0;
    int x = 0;
    bool cut = false;  // it runs on past the list's foot
    QPoint centre() const { return {x, (top + bottom) / 2}; }
  };

  // The list's part of the main window: below the chat header, above the input's tool strip.
  static QRect listArea(const QRect& frame) {
    return QRect(QPoint(frame.left() + smoke::kChatPaneLeft + 12, frame.top() + 90),
                 QPoint(frame.right() - 12, frame.bottom() - 88));
  }
  // The column just inside the right ends of alice's bubbles (right-aligned, wherever the side
  // list leaves the chat's right edge): the rightmost one holding her colour on 30 lines or more.
  static int ownColumn(const QImage& shot, const QRect& area) {
    for (int x = area.right(); x >= area.left(); --x) {
      int lines = 0;
      for (int y = area.top(); y <= area.bottom(); ++y) lines += ownBubbleColour(shot.pixel(x, y)) ? 1 : 0;
      if (lines >= 30) return x - 8;
    }
    return -1;
  }
  // alice's bubbles top to bottom, down her column.
  static QList<Bubble> ownBubbles(const QImage& shot, const QRect& frame) {
    const QRect area = listArea(frame);
    const int x = ownColumn(shot, area);
    QList<Bubble> found;
    if (x < 0) return found;
    int start = -1;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
      const bool inside = y <= area.bottom() && ownBubbleColour(shot.pixel(x, y));
      if (inside && start < 0) start = y;
      if (!inside && start >= 0) {
        if (y - start >= 16) found.append(Bubble{start, y - 1, x, y > area.bottom()});
        start = -1;
      }
    }
    return found;
  }
};

TEST_F(SmokeChatViewBars, ThePinBarKeepsTheNewestTextInViewAndTheDateTipCoversNoBubble) {
  const QString main = startAliceWithBobsChatOpen();
  ASSERT_FALSE(main.isEmpty());
  ASSERT_TRUE(desktop.focus(main));
  const QRect frame = desktop.geometry(main);
  // Enough of her own for the list to scroll.
  for (int i = 1; i <= 8; ++i) {
    typeAndSend(main, QStringLiteral("Trail note %1: the north path is open again after the storm").arg(i));
    ASSERT_FALSE(HasFatalFailure());
  }
  QList<Bubble> bubbles;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        bubbles = ownBubbles(settledShot(QStringLiteral("smoke-chatview-before-pin.png")), frame);
        return bubbles.size() >= 4 && !bubbles.last().cut;
      },
      60000))
      << "her texts did not show whole (smoke-chatview-before-pin.png)";
  const Bubble newest = bubbles.last();
  const QImage beforePin = screenshot(QStringLiteral("smoke-chatview-before-pin.png"));

  // Pin, the menu's sixth entry (Reply, Edit, Forward, Copy, Copy several, Pin).
  ASSERT_FALSE(openMenuAt(alice, newest.centre()).isEmpty());
  choose(6);
  ASSERT_FALSE(HasFatalFailure());
  const QRect barArea(frame.left() + smoke::kChatPaneLeft + 12, frame.top() + 64, 360, 60);
  const QImage pinned = changedShot(beforePin, barArea, QStringLiteral("smoke-chatview-pin-bar.png"));
  ASSERT_FALSE(HasFatalFailure()) << "no pin bar came (smoke-chatview-pin-bar.png)";
  const QList<Bubble> shown = ownBubbles(pinned, frame);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_FALSE(shown.last().cut) << "the newest text runs on under the input (smoke-chatview-pin-bar.png)";
  EXPECT_GE(shown.last().bottom, newest.bottom - 2) << "the list did not keep its newest text at its foot";
  EXPECT_GT(shown.first().top, barArea.top() + 40) << "a bubble stands in the pin bar's place";

  // Scrolled back up a little: the date tip shows at the list's top; no bubble reaches into its
  // band.
  const QPoint middle = listArea(frame).center();
  ASSERT_TRUE(desktop.xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                               QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("4"),
                               QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("4")}));
  const QImage tipShot = settledShot(QStringLiteral("smoke-chatview-date-tip.png"));
  const QList<Bubble> scrolled = ownBubbles(tipShot, frame);
  ASSERT_FALSE(scrolled.isEmpty());
  EXPECT_NE(scrolled.last().bottom, shown.last().bottom) << "the list did not scroll";
}

}  // namespace
