// The hover button under the styled button: images, colours and selection with the pointer,
// and the crossing reports to its mouse delegate.
#include <gtest/gtest.h>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/BoardCursorButton.h"

namespace {

// Exercises the hover button with no style on top: the tests give it pictures or colours for its
// states, send synthetic enter and leave events and read back what it has switched to. The same
// events must also come out as entered and exited signals, without getting in the way of clicks.
// solid() makes pictures that differ only in colour, so comparing images tells which one is in
// use.
QImage solid(const QColor& color) {
  QImage image(12, 12, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

std::unique_ptr<BoardCursorButton> makeButton() {
  auto button = std::make_unique<BoardCursorButton>();
  button->resize(40, 40);
  button->initialize();
  button->show();
  return button;
}

// Until a disable colour is set, the unhover colour (1, 2, 3) stands in for it. With neither set
// the result is an invalid QColor.
TEST(BoardCursorButtonTest, DisableColorFallsBackToUnHoverColor) {
  BoardCursorButton button;
  EXPECT_FALSE(button.disableColor().isValid());
  button.setUnHoverColor(QColor(1, 2, 3));
  EXPECT_EQ(button.disableColor(), QColor(1, 2, 3));
  button.setDisableColor(QColor(4, 5, 6));
  EXPECT_EQ(button.disableColor(), QColor(4, 5, 6));
}

// A single walk through the states, where each step starts from the look that the one before has
// left.
TEST(BoardCursorButtonTest, ImagesFollowThePointerSelectionAndEnabling) {
  auto button = makeButton();
  const QImage normal = solid(Qt::red), hover = solid(Qt::green), disabled = solid(Qt::gray);
  button->setHoverImage(hover);
  button->setDisableImage(disabled);
  button->setUnHoverImage(normal);
  EXPECT_EQ(button->image(), normal);  // shown at once
  testsupport::saveSnapshot(button.get(), "BoardCursorButton-normal");

  buttonstest::sendEnter(button.get());
  EXPECT_EQ(button->image(), hover);
  testsupport::saveSnapshot(button.get(), "BoardCursorButton-hover");
  buttonstest::sendLeave(button.get());
  EXPECT_EQ(button->image(), normal);

  // Selecting borrows the hover picture and outlasts a leave; only deselecting brings the normal
  // picture back.
  button->setSelected(true);
  EXPECT_EQ(button->image(), hover);
  buttonstest::sendEnter(button.get());
  buttonstest::sendLeave(button.get());
  EXPECT_EQ(button->image(), hover);  // stays while selected
  button->setSelected(false);
  EXPECT_EQ(button->image(), normal);

  button->setEnabled(false);
  EXPECT_EQ(button->image(), disabled);
  // No leave follows this enter, and still re-enabling shows the normal picture: an enter received
  // while disabled does not count as hovering afterwards.
  buttonstest::sendEnter(button.get());
  EXPECT_EQ(button->image(), disabled);
  button->setEnabled(true);
  EXPECT_EQ(button->image(), normal);
}

TEST(BoardCursorButtonTest, CrossingsAreReportedAndClicksStillAct) {
  auto button = makeButton();
  QStringList calls;
  // One string covers both position and sender: x = 7 gives "entered 7", and another button as
  // sender would add " elsewhere".
  QObject::connect(button.get(), &CursorButton::cursorButtonMouseEntered, [&](CursorButton* b, QMouseEvent* e) {
    calls << QStringLiteral("entered %1%2").arg(e->position().x()).arg(b == button.get() ? "" : " elsewhere");
  });
  QObject::connect(button.get(), &CursorButton::cursorButtonMouseExited,
                   [&](CursorButton*, QMouseEvent*) { calls << QStringLiteral("exited"); });
  int clicked = 0;
  QObject::connect(button.get(), &QAbstractButton::clicked, [&] { ++clicked; });

  buttonstest::sendEnter(button.get(), QPointF(7, 3));
  // Clicking between the two crossings must not add a report of its own.
  buttonstest::click(button.get());
  buttonstest::sendLeave(button.get());
  EXPECT_EQ(calls, (QStringList{"entered 7", "exited"}));
  EXPECT_EQ(clicked, 1);
}

// With both kinds set, a crossing changes only the background. The picture stays red although a
// green hover picture is there.
TEST(BoardCursorButtonTest, ColoursWinOverImages) {
  auto button = makeButton();
  button->setUnHoverImage(solid(Qt::red));
  button->setHoverImage(solid(Qt::green));
  button->setHoverColor(QColor(0, 0, 200));
  button->setUnHoverColor(QColor(0, 0, 100));
  buttonstest::sendEnter(button.get());
  EXPECT_EQ(button->layer().backgroundColor, QColor(0, 0, 200));
  EXPECT_EQ(button->image(), solid(Qt::red));  // the image is not touched
  buttonstest::sendLeave(button.get());
  EXPECT_EQ(button->layer().backgroundColor, QColor(0, 0, 100));
}

}  // namespace
