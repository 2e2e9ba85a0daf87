// The chat view's floating parts in the real program, photographed: in alice's open chat with bob
// she writes a few texts and pins the newest; the pin bar comes in above the messages and the
// list keeps her newest text whole in view. Scrolled back up, the date tip stands at the top of
// the list in a band of its own, over no bubble (photographed). Still scrolled up, she drops a picture from
// another program on the chat: the list goes down to its bubble; scrolled up again, a dropped file
// brings the list down to the file's bubble.
//
// The screen is read where the program gives no other handle: alice's bubbles by their colour,
// down the column just inside their right ends.
#include <QColor>
#include <QFile>

#include "SmokeFileDrag.h"
#include "SmokeFixture.h"
#include "SmokeSend.h"

namespace {

using smoke::ownBubbleColour;

class SmokeChatViewBars : public smoke::FileDragTest {
 protected:
  using Bubble = smoke::ColumnRun;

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
    if (x < 0) return {};
    return smoke::runsDown(shot, x, area.top(), area.bottom(), ownBubbleColour);
  }
  // Drops the files from another program on the chat's list and waits until the drop was taken.
  // The source stays until the next drop: the program reads the files' names from it after the
  // drop, as from a file manager.
  void dropOnTheList(const QStringList& files, const QRect& frame) {
    if (dragSource.state() != QProcess::NotRunning) {
      dragSource.kill();
      dragSource.waitForFinished(5000);
    }
    ASSERT_TRUE(startDragSource(files)) << qPrintable(QString::fromUtf8(dragSource.readAll()));
    ASSERT_TRUE(startCarrying(listArea(frame).center()));
    ASSERT_TRUE(hand.waitForFinished(30000));
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return QString::fromUtf8(dragSource.peek(4096)).contains(QStringLiteral("drag ended: 1")); }, 15000))
        << "the drop was not taken\n"
        << qPrintable(QString::fromUtf8(dragSource.readAll()));
  }
  // Scrolls the list up by `notches` of the wheel.
  void scrollUp(const QRect& frame, int notches) {
    const QPoint middle = listArea(frame).center();
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                                 QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches),
                                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("4")}));
  }
};

// The colour of the dropped picture, found nowhere else in the chat.
const QColor kPictureColour(200, 40, 170);

TEST_F(SmokeChatViewBars, ThePinBarKeepsTheNewestTextInViewAndDroppedFilesBringTheListDown) {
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

  // Pin, the menu's sixth entry (Reply, Edit, Forward, Copy, Copy several, Pin), on one of her
  // first texts: the service has taken it by now (a text still on its way has no Pin).
  ASSERT_FALSE(openMenuAt(alice, bubbles.at(1).centre()).isEmpty());
  screenshot(QStringLiteral("smoke-chatview-menu.png"));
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

  // Scrolled back up a little: the date tip shows at the list's top, in its band (photographed;
  // GroupListOverlapsTest.TheDateTipNeverCoversARow measures it).
  scrollUp(frame, 4);
  ASSERT_FALSE(HasFatalFailure());
  const QImage tipShot = settledShot(QStringLiteral("smoke-chatview-date-tip.png"));
  const QList<Bubble> scrolled = ownBubbles(tipShot, frame);
  ASSERT_FALSE(scrolled.isEmpty());
  ASSERT_NE(scrolled.last().bottom, shown.last().bottom) << "the list did not scroll";

  // Still up there, a picture dropped on the chat: the list goes down to its bubble, whole.
  const QString picture =
      smoke::solidPng(root + QStringLiteral("/drop"), QStringLiteral("plum.png"), QSize(240, 160), kPictureColour);
  ASSERT_FALSE(picture.isEmpty());
  dropOnTheList({picture}, frame);
  ASSERT_FALSE(HasFatalFailure());
  const QRect list = listArea(frame);
  const QRect foot(list.left(), list.bottom() - 200, list.width(), 200);
  QImage pictureShot;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        pictureShot = screenshot(QStringLiteral("smoke-chatview-dropped-picture.png"));
        return !smoke::findColour(pictureShot, foot, kPictureColour, 20).isNull();
      },
      30000))
      << "the list did not go down to the dropped picture (smoke-chatview-dropped-picture.png)";
  settledShot(QStringLiteral("smoke-chatview-dropped-picture.png"));

  // Scrolled up again, a file dropped: the list goes down to the file's bubble, below the picture.
  scrollUp(frame, 6);
  ASSERT_FALSE(HasFatalFailure());
  const QImage upAgain = settledShot();
  ASSERT_TRUE(smoke::findColour(upAgain, foot, kPictureColour, 20).isNull()) << "the list did not scroll up";
  QFile notes(root + QStringLiteral("/drop/trail-notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("north path open\n");
  notes.close();
  dropOnTheList({notes.fileName()}, frame);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-chatview-dropped-file.png"));
        const QPoint plum = smoke::findColour(shot, list, kPictureColour, 20);
        const QList<Bubble> own = ownBubbles(shot, frame);
        // The picture stands above the newest bubble, which ends whole at the list's foot.
        return !plum.isNull() && !own.isEmpty() && !own.last().cut && own.last().top > plum.y() &&
               own.last().bottom > list.bottom() - 40;
      },
      30000))
      << "the list did not go down to the dropped file (smoke-chatview-dropped-file.png)\n"
      << qPrintable(alice.output().right(6000));
  settledShot(QStringLiteral("smoke-chatview-dropped-file.png"));
}

}  // namespace
