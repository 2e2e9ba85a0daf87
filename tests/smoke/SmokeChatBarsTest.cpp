// A newcomer's chat in the real program, photographed: alice's first chat opens with the posts
// panel closed and her window at the size it had before (the panel opens only when asked), the
// chat reaching the window's right edge; her own texts' bubbles stay inside the chat pane; and
// the bar above the input says it edits when she edits her text, where a reply names her.
//
// The screen is read where the program gives no other handle: alice's bubbles by their colour,
// the bar by its green mark, its title as the pixels beside the mark.
#include <QColor>
#include <functional>

#include "SmokeFixture.h"
#include "SmokeSend.h"

namespace {

using smoke::ownBubbleColour;

class SmokeChatBars : public smoke::SmokeTest {
 protected:
  using Bubble = smoke::ColumnRun;

  // alice's bubbles, top to bottom, read down a column inside their right end: the chat reaches
  // the window's right edge, with no panel beside it.
  static QList<Bubble> ownBubbles(const QImage& shot, const QRect& frame) {
    return smoke::runsDown(shot, frame.right() - 36, frame.top() + 80, frame.bottom() - 90, ownBubbleColour);
  }
  // The menu of alice's first bubble, read anew from the screen at each try: the list may still
  // move under the pointer just after it opened or a bar showed.
  bool openFirstBubblesMenu(const QRect& frame) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const QList<Bubble> bubbles = ownBubbles(settledShot(), frame);
      if (!bubbles.isEmpty() && !openMenuAt(alice, bubbles.first().centre()).isEmpty()) return true;
    }
    return false;
  }
  // The bar's mark, once the screen shows it; the shot in `shot`.
  QRect barMark(const QString& name, QImage* shot, const QRect& frame) {
    QRect mark;
    testsupport::spinUntil(
        [&] {
          *shot = screenshot(name);
          mark = shot->isNull() ? QRect() : smoke::pixelsIn(*shot, smoke::chatFootArea(frame), smoke::barMarkColour);
          return mark.height() >= 24;
        },
        20000);
    return mark;
  }
  // The bar's title line beside its mark: the upper half of the text column.
  static QRect titleOf(const QRect& mark) { return QRect(mark.right() + 6, mark.top(), 240, mark.height() / 2 - 2); }
  static QRect subTextOf(const QRect& mark) {
    return QRect(mark.right() + 6, mark.center().y() + 4, 240, mark.height() / 2 - 4);
  }
};

TEST_F(SmokeChatBars, TheFirstChatOpensWithoutThePanelAndTheEditBarSaysItEdits) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0) << qPrintable(alice.output());
  const QRect before = desktop.geometry(main);
  openChat(alice, QStringLiteral("alice"), main);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(desktop.focus(main));

  // The chat at the window's own size: no panel widened it.
  const QImage open = settledShot(QStringLiteral("smoke-chat-posts-closed.png"));
  const QRect frame = desktop.geometry(main);
  EXPECT_EQ(frame.size(), before.size()) << "opening the chat resized the window";
  EXPECT_LT(frame.width(), smoke::kChatPaneLeft + chatposts::kPanelWidth + chatposts::kMinChatWidth);
  const QList<Bubble> bubbles = ownBubbles(open, frame);
  ASSERT_FALSE(bubbles.isEmpty()) << "no bubble of alice's reaches the window's right side";
  // Each of her bubbles starts inside the chat pane, right of the chat list.
  for (const Bubble& bubble : bubbles) {
    int left = bubble.x;
    const int y = (bubble.top + bubble.bottom) / 2;
    while (left > frame.left() && ownBubbleColour(open.pixel(left - 1, y))) --left;
    EXPECT_GT(left, frame.left() + smoke::kChatPaneLeft + 20) << "a bubble runs past the chat's left edge at y " << y;
  }

  // Reply on her first text names her; Edit on it says it edits, over the same text.
  ASSERT_TRUE(openFirstBubblesMenu(frame));
  choose(1);
  ASSERT_FALSE(HasFatalFailure());
  QImage quoting;
  const QRect quoteMark = barMark(QStringLiteral("smoke-chat-quote-bar.png"), &quoting, frame);
  ASSERT_GE(quoteMark.height(), 24) << "Reply showed no bar";
  ASSERT_TRUE(openFirstBubblesMenu(frame));
  choose(2);
  ASSERT_FALSE(HasFatalFailure());
  QImage editing;
  QRect editMark;
  // The edit takes the same bar (raised with the input, which now holds the text): wait until its
  // title is drawn anew.
  const bool retitled = testsupport::spinUntil(
      [&] {
        editMark = barMark(QStringLiteral("smoke-chat-edit-bar.png"), &editing, frame);
        return editMark.height() >= 24 && editing.copy(titleOf(editMark)) != quoting.copy(titleOf(quoteMark));
      },
      20000);
  EXPECT_TRUE(retitled) << "the edit bar's title reads as the reply bar's (the sender's name)";
  EXPECT_EQ(editing.copy(subTextOf(editMark)), quoting.copy(subTextOf(quoteMark))) << "the two bars show the same text";
}

}  // namespace
