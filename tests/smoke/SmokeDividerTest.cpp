// The main window's divider in the real program: alice drags it to widen the left column, quits,
// starts again, and the column comes back as wide as she left it.
#include "SmokeFixture.h"

namespace {

// From the main window's top left corner: the tab bar's width, a fresh profile's column width,
// the divider's line inside the divider, and a height inside the list pane.
constexpr int kTabbarWidth = 72;
constexpr int kFreshColumn = 328;
constexpr int kLineInDivider = 9;
constexpr int kListY = 420;
// Where alice lets go of the divider: the column's edge, in the column's coordinates.
constexpr int kDraggedColumn = 436;

class SmokeDivider : public smoke::SmokeTest {
 protected:
  // The x of the divider's drawn line, from the window's left edge, in a photograph.
  static int lineAt(int column) { return kTabbarWidth + column + kLineInDivider; }
  // Whether the divider's line, of the colour read at the fresh place, stands at `column`: a run
  // of rows at the list's height of that colour there and not one column to the left of it.
  static bool lineStandsAt(const QImage& shot, const QRect& frame, int column, QRgb line) {
    const int x = frame.left() + lineAt(column);
    for (int y = frame.top() + kListY; y < frame.top() + kListY + 40; ++y)
      if (shot.pixel(x, y) != line || shot.pixel(x - 2, y) == line) return false;
    return true;
  }
};

TEST_F(SmokeDivider, TheDraggedColumnWidthSurvivesARestart) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0) << qPrintable(alice.output());
  QRect frame = desktop.geometry(main);
  const QImage fresh = settledShot(QStringLiteral("smoke-divider-fresh.png"));
  const QRgb line = fresh.pixel(frame.left() + lineAt(kFreshColumn), frame.top() + kListY);
  ASSERT_TRUE(lineStandsAt(fresh, frame, kFreshColumn, line))
      << "no divider line at the fresh column's edge (smoke-divider-fresh.png)";

  // Pressed on the divider, moved right with the button held, let go.
  const QPoint from = frame.topLeft() + QPoint(kTabbarWidth + kFreshColumn + 4, kListY);
  const QPoint to = frame.topLeft() + QPoint(kTabbarWidth + kDraggedColumn, kListY);
  ASSERT_TRUE(desktop.drag(from, to));
  QImage dragged;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        dragged = screenshot(QStringLiteral("smoke-divider-dragged.png"));
        return lineStandsAt(dragged, frame, kDraggedColumn, line);
      },
      20000))
      << "the divider did not follow the pointer (smoke-divider-dragged.png)";

  ASSERT_TRUE(desktop.focus(main));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(alice.output());
  start(alice, {});
  ASSERT_FALSE(HasFatalFailure());
  main = signInAgain(alice, QStringLiteral("alice"), password);
  ASSERT_FALSE(main.isEmpty());
  frame = desktop.geometry(main);
  const QImage restarted = settledShot(QStringLiteral("smoke-divider-restarted.png"));
  EXPECT_TRUE(lineStandsAt(restarted, frame, kDraggedColumn, line))
      << "the column came back at another width (smoke-divider-restarted.png)";
  EXPECT_FALSE(lineStandsAt(restarted, frame, kFreshColumn, line));
}

}  // namespace
