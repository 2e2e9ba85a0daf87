// The two bars a reply brings up in the real program, photographed: in alice's open chat with bob,
// Reply from a message's menu shows the quote bar above the input; once the reply is sent, a click
// on its quote makes the list jump to the quoted message and shows the go-back bar, whose click
// takes the list back to the reply and hides it.
//
// The screen is read where the program gives no other handle: alice's bubbles by their colour,
// the quote bar by its green mark, the go-back bar as a dark band across the chat pane.
#include <QColor>
#include <functional>

#include "SmokeFixture.h"
#include "SmokeSend.h"

namespace {

const char kReply[] = "Yes, the lake it is";

using smoke::ownBubbleColour;

// The go-back bar: dark grey, where the list and the input are light.
bool darkColour(QRgb pixel) {
  const QColor colour(pixel);
  return colour.value() < 130 && colour.hsvSaturation() < 90;
}

class SmokeReplyBars : public smoke::SmokeTest {
 protected:
  using Bubble = smoke::ColumnRun;

  // alice's bubbles, top to bottom, read down a column inside their right end (a bubble running
  // past the bottom still counts, cut there): the posts panel stays closed, so the chat reaches
  // the window's right edge.
  static QList<Bubble> ownBubbles(const QImage& shot, const QRect& frame) {
    return smoke::runsDown(shot, frame.right() - 36, frame.top() + 80, frame.bottom() - 90, ownBubbleColour);
  }
  // The rows of the longest run of dark pixels down a column of the foot left of the go-back bar's
  // arrow, where the list shows no bubble or avatar; empty when none is as tall as the bar.
  static QRect darkBand(const QImage& shot, const QRect& frame) {
    const QRect area = smoke::chatFootArea(frame);
    const int x = frame.left() + smoke::kChatPaneLeft + 20;
    QRect best;
    int start = -1;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
      const bool dark = y <= area.bottom() && darkColour(shot.pixel(x, y));
      if (dark && start < 0) start = y;
      if (!dark && start >= 0) {
        if (y - start > best.height()) best = QRect(area.left(), start, area.width(), y - start);
        start = -1;
      }
    }
    return best.height() >= 24 ? best : QRect();
  }
  // Photographs the screen as `name` until `holds` is true of the shot; the last shot.
  QImage shotOnce(const QString& name, const std::function<bool(const QImage&)>& holds, bool* held) {
    QImage shot;
    *held = testsupport::spinUntil(
        [&] {
          shot = screenshot(name);
          return !shot.isNull() && holds(shot);
        },
        20000);
    return shot;
  }
};

TEST_F(SmokeReplyBars, TheQuoteBarAndTheGoBackBarShowAndGoAway) {
  const QString main = startAliceWithBobsChatOpen();
  ASSERT_FALSE(main.isEmpty());
  ASSERT_TRUE(desktop.focus(main));
  const QRect frame = desktop.geometry(main);
  const QImage resting = screenshot(QStringLiteral("smoke-reply-resting.png"));
  ASSERT_TRUE(smoke::pixelsIn(resting, smoke::chatFootArea(frame), smoke::barMarkColour).isEmpty())
      << "a quote mark before Reply";
  ASSERT_TRUE(darkBand(resting, frame).isNull()) << "a dark band before any jump";
  const QList<Bubble> before = ownBubbles(resting, frame);
  ASSERT_FALSE(before.isEmpty()) << "no bubble of alice's in the history";

  // Reply, the menu's first entry, on her first text: the quote bar with its mark, over the
  // list's foot.
  ASSERT_FALSE(openMenuAt(alice, before.first().centre()).isEmpty());
  choose(1);
  ASSERT_FALSE(HasFatalFailure());
  bool quoting = false;
  const QImage quoteShot = shotOnce(
      QStringLiteral("smoke-reply-quote-bar.png"),
      [&](const QImage& shot) {
        return !smoke::pixelsIn(shot, smoke::chatFootArea(frame), smoke::barMarkColour).isEmpty();
      },
      &quoting);
  ASSERT_TRUE(quoting) << "Reply showed no quote bar";
  const QRect mark = smoke::pixelsIn(quoteShot, smoke::chatFootArea(frame), smoke::barMarkColour);
  EXPECT_LE(mark.width(), 8) << "the quote mark is a thin upright line";
  EXPECT_GE(mark.height(), 24);

  // Sent, the bar goes and the reply stands lowest, whole, taller than a plain text for its quote.
  typeAndSend(main, QString::fromLatin1(kReply));
  ASSERT_FALSE(HasFatalFailure());
  const int plainHeight = before.first().bottom - before.first().top;
  bool sent = false;
  const QImage sentShot = shotOnce(
      QStringLiteral("smoke-reply-sent.png"),
      [&](const QImage& shot) {
        const QList<Bubble> bubbles = ownBubbles(shot, frame);
        return smoke::pixelsIn(shot, smoke::chatFootArea(frame), smoke::barMarkColour).isEmpty() &&
               !bubbles.isEmpty() && bubbles.last().bottom - bubbles.last().top > plainHeight + 12;
      },
      &sent);
  ASSERT_TRUE(sent) << "the reply with its quote did not show";
  bool whole = false;
  const QImage wholeShot = shotOnce(
      QStringLiteral("smoke-reply-sent.png"),
      [&](const QImage& shot) {
        const QList<Bubble> bubbles = ownBubbles(shot, frame);
        return !bubbles.isEmpty() && !bubbles.last().cut;
      },
      &whole);
  EXPECT_TRUE(whole) << "the list left the sent reply under its foot";
  const QList<Bubble> shown = ownBubbles(whole ? wholeShot : sentShot, frame);
  ASSERT_FALSE(shown.isEmpty());
  const Bubble reply = shown.last();

  // Its quote, at the top of the bubble: the list jumps and the go-back bar shows.
  ASSERT_TRUE(desktop.click(QPoint(reply.x - 12, reply.top + 14)));
  bool jumped = false;
  const QImage backShot = shotOnce(
      QStringLiteral("smoke-reply-go-back-bar.png"),
      [&](const QImage& shot) { return !darkBand(shot, frame).isNull(); }, &jumped);
  ASSERT_TRUE(jumped) << "clicking the quote showed no go-back bar";
  const QRect band = darkBand(backShot, frame);
  EXPECT_LE(band.height(), 40) << "the go-back bar is one line high";

  // Its click: the list is back at the reply and the bar is gone.
  ASSERT_TRUE(desktop.click(QPoint(frame.left() + (smoke::kChatPaneLeft + frame.width()) / 2, band.center().y())));
  bool back = false;
  shotOnce(
      QStringLiteral("smoke-reply-went-back.png"),
      [&](const QImage& shot) {
        const QList<Bubble> bubbles = ownBubbles(shot, frame);
        // The reply, the one bubble with a quote, lowest and whole again.
        return darkBand(shot, frame).isNull() && !bubbles.isEmpty() && !bubbles.last().cut &&
               bubbles.last().bottom - bubbles.last().top > plainHeight + 12;
      },
      &back);
  EXPECT_TRUE(back) << "the go-back bar did not take the list back to the reply";
}

}  // namespace
