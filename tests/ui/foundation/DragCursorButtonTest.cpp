// The drag button hands every mouse event to its delegate and never acts as a button; the
// cursor button under it shows the pointing hand.
#include <gtest/gtest.h>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/DragCursorButton.h"

using buttonstest::render;
using buttonstest::sendMouse;

namespace {

// What the delegate heard, in order.
struct DelegateLog {
  // The three lists grow together, so the same index in each describes one event.
  QStringList calls;
  QList<QPointF> positions;
  QList<CursorButton*> buttons;

  // The connected lambdas hold a pointer to this log and have no receiver object that would end
  // the connection. The log must therefore stay alive, at the same address, for as long as the
  // button can still send events.
  void listen(DragCursorButton* button) {
    auto record = [this](const char* name) {
      return [this, name](CursorButton* b, QMouseEvent* e) {
        calls << QString::fromLatin1(name);
        // Values are copied out because the event is valid only during the call.
        positions << e->position();
        buttons << b;
      };
    };
    QObject::connect(button, &CursorButton::cursorButtonMouseEntered, record("entered"));
    QObject::connect(button, &CursorButton::cursorButtonMouseExited, record("exited"));
    QObject::connect(button, &CursorButton::cursorButtonMouseDown, record("down"));
    QObject::connect(button, &CursorButton::cursorButtonMouseUp, record("up"));
    QObject::connect(button, &CursorButton::cursorButtonMouseDragged, record("dragged"));
  }
};

// Leaves initialize() to the tests, since some of them check what the button does without it. The
// button has no parent, so the returned pointer is its only owner.
std::unique_ptr<DragCursorButton> makeButton() {
  auto button = std::make_unique<DragCursorButton>();
  button->resize(40, 100);
  button->show();
  return button;
}

TEST(CursorButtonTest, PointingHandUnlessAnotherIsChosen) {
  CursorButton button;
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  button.setCursor(Qt::SplitHCursor);
  EXPECT_EQ(button.cursor().shape(), Qt::SplitHCursor);
  // A drag button is a cursor button too.
  DragCursorButton drag;
  EXPECT_EQ(drag.cursor().shape(), Qt::PointingHandCursor);
}

TEST(DragCursorButtonTest, ClickGoesOnlyToTheDelegate) {
  auto button = makeButton();
  button->initialize();
  DelegateLog log;
  log.listen(button.get());
  int clicked = 0, pressed = 0;
  QObject::connect(button.get(), &QAbstractButton::clicked, [&] { ++clicked; });
  QObject::connect(button.get(), &QAbstractButton::pressed, [&] { ++pressed; });

  EXPECT_TRUE(sendMouse(button.get(), QEvent::MouseButtonPress, QPointF(10, 20)));
  // The press was handled, yet the button is not down: the usual QAbstractButton press handling
  // must not take place, or pressed and clicked would fire as well.
  EXPECT_FALSE(button->isDown());
  EXPECT_TRUE(sendMouse(button.get(), QEvent::MouseButtonRelease, QPointF(10, 20)));

  EXPECT_EQ(log.calls, (QStringList{"down", "up"}));
  EXPECT_EQ(log.positions, (QList<QPointF>{QPointF(10, 20), QPointF(10, 20)}));
  EXPECT_EQ(log.buttons, (QList<CursorButton*>{button.get(), button.get()}));
  EXPECT_EQ(clicked, 0);
  EXPECT_EQ(pressed, 0);
}

TEST(DragCursorButtonTest, DragsAreReportedWhileTheButtonIsHeld) {
  auto button = makeButton();
  DelegateLog log;
  log.listen(button.get());
  sendMouse(button.get(), QEvent::MouseButtonPress, QPointF(5, 5));
  // In a Qt move event no button is the cause, so the first argument is NoButton and the held
  // button is given in the second.
  sendMouse(button.get(), QEvent::MouseMove, QPointF(30, 5), Qt::NoButton, Qt::LeftButton);
  sendMouse(button.get(), QEvent::MouseMove, QPointF(-80, 7), Qt::NoButton, Qt::LeftButton);  // past the edge
  sendMouse(button.get(), QEvent::MouseButtonRelease, QPointF(-80, 7));
  // A move with no button held is no drag.
  sendMouse(button.get(), QEvent::MouseMove, QPointF(12, 12), Qt::NoButton, Qt::NoButton);

  // Three moves were sent but only two are drags. Press, drag and release are reported here
  // without initialize().
  EXPECT_EQ(log.calls, (QStringList{"down", "dragged", "dragged", "up"}));
  // Index 2 is the second drag. Its position stays relative to the button and is not clamped to
  // the edge, so x may be negative.
  EXPECT_EQ(log.positions.at(2), QPointF(-80, 7));
}

TEST(DragCursorButtonTest, OtherMouseButtonsAreNotReported) {
  auto button = makeButton();
  DelegateLog log;
  log.listen(button.get());
  // False shows that the press was not taken, in contrast to the left button, for which the same
  // call returns true.
  EXPECT_FALSE(sendMouse(button.get(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton));
  EXPECT_FALSE(sendMouse(button.get(), QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton));
  EXPECT_TRUE(log.calls.isEmpty());
}

TEST(DragCursorButtonTest, EnterAndExitAfterInitialize) {
  auto button = makeButton();
  DelegateLog log;
  log.listen(button.get());
  // Made in code: no tracking, so no crossing reports.
  buttonstest::sendEnter(button.get(), QPointF(3, 4));
  buttonstest::sendLeave(button.get());
  EXPECT_TRUE(log.calls.isEmpty());

  // Turns on the crossing reports. The connections made before it stay in use, and the earlier
  // enter and leave are not reported afterwards.
  button->initialize();
  buttonstest::sendEnter(button.get(), QPointF(3, 4));
  testsupport::saveSnapshot(button.get(), "DragCursorButton-hover");
  buttonstest::sendLeave(button.get());
  EXPECT_EQ(log.calls, (QStringList{"entered", "exited"}));
  EXPECT_EQ(log.positions.first(), QPointF(3, 4));
}

TEST(DragCursorButtonTest, DividerBarWhenCustomized) {
  auto button = makeButton();
  const QColor backdrop(255, 255, 255);
  QImage image = render(button.get(), backdrop);
  // Column 9 is where the bar will appear, so this proves that nothing is drawn there until it is
  // asked for.
  EXPECT_COLOR_NEAR(image.pixelColor(9, 50), backdrop);

  button->setNeedCustomized(true);
  image = render(button.get(), backdrop);
  const QColor bar(0xEB, 0xEB, 0xEB);
  // Top, middle and bottom row of the 100 pixel height, so the bar must run the full length. It is
  // two pixels wide: columns 9 and 10 are grey, and their neighbours 8 and 11 keep the backdrop.
  for (int y : {0, 50, 99}) {
    EXPECT_COLOR_NEAR(image.pixelColor(9, y), bar);
    EXPECT_COLOR_NEAR(image.pixelColor(10, y), bar);
    EXPECT_COLOR_NEAR(image.pixelColor(8, y), backdrop);
    EXPECT_COLOR_NEAR(image.pixelColor(11, y), backdrop);
  }
  testsupport::saveSnapshot(button.get(), "DragCursorButton-normal");
}

}  // namespace
