// The message list's input: presses hit-tested to the row's cell in its coordinates, click
// counts, drags that stay with the pressed cell, hover, cursor and tool tips, the focused cell
// and copy, wheel and keys; and frames for the cells on screen that move.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include "TableTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/FrameClock.h"

using namespace tabletest;

namespace {

using Type = CellMouseEvent::Type;

// Sends a mouse event to the list's viewport with a timestamp of our choosing.
void sendMouse(IMTableView& table, QEvent::Type type, QPoint pos, quint64 timestamp,
               Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton) {
  QMouseEvent event(type, QPointF(pos), table.viewport()->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
  event.setTimestamp(timestamp);
  QApplication::sendEvent(table.viewport(), &event);
}

void hover(IMTableView& table, QPoint pos) {
  sendMouse(table, QEvent::MouseMove, pos, 0, Qt::NoButton, Qt::NoButton);
}

std::vector<Type> typesOf(const TestCell* cell) {
  std::vector<Type> types;
  for (const CellMouseEvent& e : cell->events) types.push_back(e.type);
  return types;
}

const CellMouseEvent* lastOf(const TestCell* cell, Type type) {
  for (auto it = cell->events.rbegin(); it != cell->events.rend(); ++it) {
    if (it->type == type) return &*it;
  }
  return nullptr;
}

}  // namespace

TEST(TableInputTest, APressReachesTheRowsCellInItsOwnCoordinates) {
  TableFixture f(200);
  f.table.scrollToPoint(777);
  const int row = f.table.topVisibleRow() + 2;
  TestCell* cell = f.cellAt(row);
  ASSERT_NE(cell, nullptr);
  QTest::mouseClick(f.table.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.pointIn(row, 55, 7));
  // (The release also starts the hover over the cell.)
  ASSERT_GE(cell->events.size(), 2u);
  EXPECT_EQ(cell->events[0].type, Type::Press);
  EXPECT_EQ(cell->events[1].type, Type::Release);
  EXPECT_EQ(cell->events[0].pos, QPointF(55, 7));
  EXPECT_EQ(cell->events[0].modifiers, Qt::ShiftModifier);
  EXPECT_EQ(cell->events[0].clickCount, 1);
  // No other cell heard of it.
  for (int r = f.table.topVisibleRow(); f.cellAt(r); ++r) {
    if (r != row) {
      EXPECT_TRUE(f.cellAt(r)->events.empty()) << r;
    }
  }

  // A right press goes to the cell as such, and no context menu comes of it.
  QTest::mousePress(f.table.viewport(), Qt::RightButton, Qt::NoModifier, f.pointIn(row + 1, 300, 3));
  QTest::mouseRelease(f.table.viewport(), Qt::RightButton, Qt::NoModifier, f.pointIn(row + 1, 300, 3));
  ASSERT_NE(lastOf(f.cellAt(row + 1), Type::RightPress), nullptr);
  EXPECT_EQ(lastOf(f.cellAt(row + 1), Type::RightPress)->pos, QPointF(300, 3));
  EXPECT_EQ(lastOf(f.cellAt(row + 1), Type::Release), nullptr);
}

TEST(TableInputTest, ClickCountsFollowTheDoubleClickIntervalPlaceAndCell) {
  const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  struct Step {
    int row;
    int dx;
    quint64 dt;  // after the previous press
    bool platformDouble;
    int clicks;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"double click on the same cell", {{3, 0, 0, false, 1}, {3, 0, 10, true, 2}}},
      {"triple click by timing", {{3, 0, 0, false, 1}, {3, 0, 10, true, 2}, {3, 1, 40, false, 3}}},
      {"second press on another row is a new count", {{3, 0, 0, false, 1}, {4, 0, 10, true, 1}}},
      {"second press too late", {{3, 0, 0, false, 1}, {3, 0, interval + 1, false, 1}}},
      {"second press too far", {{3, 0, 0, false, 1}, {3, 60, 10, false, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f(50);
    quint64 t = 100000;
    for (const Step& step : c.steps) {
      t += step.dt;
      const QPoint pos = f.pointIn(step.row, 40 + step.dx, 6);
      sendMouse(f.table, step.platformDouble ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, pos, t);
      sendMouse(f.table, QEvent::MouseButtonRelease, pos, t + 2, Qt::LeftButton, Qt::NoButton);
      const CellMouseEvent* pressEvent = lastOf(f.cellAt(step.row), Type::Press);
      ASSERT_NE(pressEvent, nullptr);
      EXPECT_EQ(pressEvent->clickCount, step.clicks);
      EXPECT_EQ(lastOf(f.cellAt(step.row), Type::Release)->clickCount, step.clicks);
    }
  }

  // Qt Test's own double click reaches the cell as a second click.
  TableFixture f(50);
  QTest::mouseClick(f.table.viewport(), Qt::LeftButton, Qt::NoModifier, f.pointIn(2));
  QTest::mouseDClick(f.table.viewport(), Qt::LeftButton, Qt::NoModifier, f.pointIn(2));
  EXPECT_EQ(lastOf(f.cellAt(2), Type::Press)->clickCount, 2);
}

TEST(TableInputTest, ADragStaysWithThePressedCellOutsideIt) {
  TableFixture f(100);
  TestCell* pressed = f.cellAt(2);
  TestCell* other = f.cellAt(5);
  const QPoint start = f.pointIn(2, 40, 5);
  sendMouse(f.table, QEvent::MouseButtonPress, start, 1000);
  sendMouse(f.table, QEvent::MouseMove, f.pointIn(5, 70, 3), 1010, Qt::NoButton, Qt::LeftButton);
  sendMouse(f.table, QEvent::MouseMove, QPoint(-20, -30), 1020, Qt::NoButton, Qt::LeftButton);
  sendMouse(f.table, QEvent::MouseButtonRelease, f.pointIn(5, 70, 3), 1030, Qt::LeftButton, Qt::NoButton);

  EXPECT_EQ(typesOf(pressed), (std::vector<Type>{Type::Press, Type::Move, Type::Move, Type::Release}));
  const double rowTop = f.table.rectOfRow(2).top();
  EXPECT_EQ(pressed->events[1].pos, QPointF(70, f.table.rectOfRow(5).top() - rowTop + 3));
  EXPECT_TRUE(pressed->events[1].dragging);
  EXPECT_EQ(pressed->events[2].pos, QPointF(-20, -30 - rowTop));
  // The cell under the pointer only hears of the hover once the button is up.
  EXPECT_TRUE(std::none_of(other->events.begin(), other->events.end(),
                           [](const CellMouseEvent& e) { return e.type != Type::Enter && e.type != Type::Move; }));
  ASSERT_FALSE(other->events.empty());
  EXPECT_EQ(other->events.front().type, Type::Enter);
  EXPECT_FALSE(other->events.back().dragging);
}

TEST(TableInputTest, HoverEntersAndLeavesRowsAndTakesTheCellsCursorAndToolTip) {
  TableFixture f(100);
  TestCell* a = f.cellAt(1);
  TestCell* b = f.cellAt(2);
  hover(f.table, f.pointIn(1, 40, 4));
  hover(f.table, f.pointIn(1, 41, 5));
  EXPECT_EQ(typesOf(a), (std::vector<Type>{Type::Enter, Type::Move, Type::Move}));
  EXPECT_EQ(f.table.viewport()->cursor().shape(), Qt::PointingHandCursor);
  hover(f.table, f.pointIn(2, 300, 4));
  EXPECT_EQ(typesOf(a).back(), Type::Leave);
  EXPECT_EQ(typesOf(b), (std::vector<Type>{Type::Enter, Type::Move}));
  EXPECT_EQ(lastOf(b, Type::Move)->pos, QPointF(300, 4));
  EXPECT_EQ(f.table.viewport()->cursor().shape(), Qt::IBeamCursor);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.table.viewport(), &leave);
  EXPECT_EQ(typesOf(b).back(), Type::Leave);

  // Tool tips come from the cell under the pointer.
  const QPoint tipAt = f.pointIn(2, 20, 4);
  QHelpEvent help(QEvent::ToolTip, tipAt, f.table.viewport()->mapToGlobal(tipAt));
  QApplication::sendEvent(f.table.viewport(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("row 2"));
  QToolTip::hideText();

  // A tip of names people chose is shown as written, never read as markup.
  b->tip = QStringLiteral("<b>x</b>, <img src=missing-picture.png>");
  QApplication::sendEvent(f.table.viewport(), &help);
  ASSERT_TRUE(QToolTip::isVisible());
  QTextDocument shown;
  if (Qt::mightBeRichText(QToolTip::text()))
    shown.setHtml(QToolTip::text());
  else
    shown.setPlainText(QToolTip::text());
  EXPECT_EQ(shown.toPlainText(), b->tip);
  QToolTip::hideText();
}

TEST(TableInputTest, RowsThatMoveUnderAStillPointerHandTheHoverToTheRowNowUnderIt) {
  TableFixture f(100);
  // A row in the middle, which stays on screen when the rows move by two.
  const QPoint at = f.pointIn(4, 40, 4);
  QCursor::setPos(f.table.viewport()->mapToGlobal(at));
  // The pointer is over the list (the platform's enter event is not sent here).
  f.table.viewport()->setAttribute(Qt::WA_UnderMouse, true);
  hover(f.table, at);
  TestCell* before = f.cellAt(4);
  ASSERT_FALSE(before->events.empty());
  ASSERT_EQ(typesOf(before).front(), Type::Enter);

  f.table.scrollToPoint(f.scrollY() + f.table.rectOfRow(0).height() + f.table.rectOfRow(1).height());
  QCoreApplication::processEvents();
  ASSERT_EQ(f.cellAt(4), before);
  ASSERT_FALSE(before->events.empty());
  EXPECT_EQ(typesOf(before).back(), Type::Leave);
  TestCell* under = f.cellAt(f.table.rowAtPoint(QPointF(at) + QPointF(0.0, f.scrollY())));
  ASSERT_NE(under, nullptr);
  ASSERT_NE(under, before);
  ASSERT_FALSE(under->events.empty());
  EXPECT_EQ(typesOf(under).front(), Type::Enter);

  // Once the pointer has left the list, moving rows hover nothing.
  f.table.viewport()->setAttribute(Qt::WA_UnderMouse, false);
  f.table.scrollToPoint(f.scrollY() + 20);
  QCoreApplication::processEvents();
  EXPECT_EQ(typesOf(under).back(), Type::Leave);
}

TEST(TableInputTest, TheFocusedCellsSelectionIsCopiedAndAPressElsewhereClearsIt) {
  TableFixture f(100);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  TestCell* first = f.cellAt(1);
  QTest::mouseClick(f.table.viewport(), Qt::LeftButton, Qt::NoModifier, f.pointIn(1));
  EXPECT_EQ(f.table.firstResponderCell(), first);
  QTest::keyClick(&f.table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("text of row 1"));

  TestCell* second = f.cellAt(3);
  const int cleared = first->clearCount;
  QTest::mouseClick(f.table.viewport(), Qt::LeftButton, Qt::NoModifier, f.pointIn(3));
  EXPECT_EQ(first->clearCount, cleared + 1);
  EXPECT_TRUE(first->selection.isEmpty());
  EXPECT_EQ(f.table.firstResponderCell(), second);
  QTest::keyClick(&f.table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("text of row 3"));

  // A press below the last row clears it too, and copy then leaves the clipboard alone.
  TableFixture few(2);
  QTest::mouseClick(few.table.viewport(), Qt::LeftButton, Qt::NoModifier, few.pointIn(0));
  QTest::mouseClick(few.table.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 500));
  EXPECT_EQ(few.table.firstResponderCell(), nullptr);
  EXPECT_TRUE(few.cellAt(0)->selection.isEmpty());
  QTest::keyClick(&few.table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("text of row 3"));

  // The focused cell scrolled away and reused stops being focused.
  f.table.scrollToEndOfDocument();
  EXPECT_EQ(f.table.firstResponderCell(), nullptr);
}

TEST(TableInputTest, WheelAndKeysScroll) {
  TableFixture f(300);
  const int page = f.table.viewport()->height();
  QTest::keyClick(&f.table, Qt::Key_PageDown);
  EXPECT_EQ(f.scrollY(), page - IMTableView::kLineStep);
  QTest::keyClick(&f.table, Qt::Key_Down);
  EXPECT_EQ(f.scrollY(), page);
  QTest::keyClick(&f.table, Qt::Key_PageUp);
  EXPECT_EQ(f.scrollY(), IMTableView::kLineStep);
  QTest::keyClick(&f.table, Qt::Key_End);
  EXPECT_TRUE(f.table.isAtBottom());
  QTest::keyClick(&f.table, Qt::Key_Home);
  EXPECT_EQ(f.scrollY(), 0);

  // Pixel deltas scroll by those pixels; a notch by lines.
  QWheelEvent pixels(QPointF(50, 50), f.table.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, -37), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.table.viewport(), &pixels);
  EXPECT_EQ(f.scrollY(), 37);
  QWheelEvent notch(QPointF(50, 50), f.table.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.table.viewport(), &notch);
  EXPECT_EQ(f.scrollY(), 37 + QApplication::wheelScrollLines() * 20);
}

TEST(TableInputTest, FramesReachTheMovingCellsOnScreenOnlyAndTheClockStops) {
  foundation::FrameClock& clock = foundation::FrameClock::instance();
  TableFixture f(300);
  ASSERT_FALSE(clock.isRunning());
  TestCell* moving = f.cellAt(2);
  TestCell* still = f.cellAt(3);
  moving->wantsFrames = true;
  f.table.cellNeedsFrames(moving);
  EXPECT_TRUE(clock.isRunning());
  const int painted = moving->paintCount;
  ASSERT_TRUE(testsupport::spinUntil([&] { return moving->frames >= 3; }));
  EXPECT_EQ(still->frames, 0);
  EXPECT_GT(moving->paintCount, painted);  // its row is repainted for each frame

  // A cell bound off screen gets no frames, even when it asks.
  auto* offScreen = static_cast<TestCell*>(f.table.viewAtRow(250, true));
  ASSERT_NE(offScreen, nullptr);
  offScreen->wantsFrames = true;
  f.table.cellNeedsFrames(offScreen);
  const int before = moving->frames;
  ASSERT_TRUE(testsupport::spinUntil([&] { return moving->frames >= before + 3; }));
  EXPECT_EQ(offScreen->frames, 0);

  // Nothing wants frames any more: the clock stops.
  moving->wantsFrames = false;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !clock.isRunning(); }));
  const int frames = moving->frames;
  testsupport::spinFor(60);
  EXPECT_EQ(moving->frames, frames);

  // A moving row that scrolls away takes its frames with it (its cell is reset for another row);
  // scrolled back it gets them again.
  moving->wantsFrames = true;
  f.table.cellNeedsFrames(moving);
  f.table.scrollToEndOfDocument();
  EXPECT_NE(moving->id, 2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !clock.isRunning(); }));
  f.table.scrollToBeginningOfDocument();
  TestCell* again = f.cellAt(2);
  again->wantsFrames = true;
  f.table.scrollToPoint(1);  // a layout pass finds it moving without being asked
  ASSERT_TRUE(testsupport::spinUntil([&] { return again->frames >= 2; }));
  again->wantsFrames = false;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !clock.isRunning(); }));
}
