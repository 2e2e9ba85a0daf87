// The main window's panels in the real program: alice drags the divider to widen the left
// column, quits, starts again, and the column comes back as wide as she left it; and she picks a
// wallpaper for her chat with bob from the chat's settings, which the open chat then shows.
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

namespace {

class SmokeChatWallpaper : public smoke::SmokeTest {
 protected:
  // The open chat's message area, from the main window's frame: right of the divider, between
  // the chat's head and its input.
  static QRect messageArea(const QRect& frame) { return QRect(frame.left() + 420, frame.top() + 100, 500, 520); }
  // The share of the area's pixels in the light sand colours of the dunes wallpaper.
  static double sandShare(const QImage& shot, const QRect& area) {
    qint64 sand = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
      for (int x = area.left(); x <= area.right(); x += 2) {
        const QColor colour(shot.pixel(x, y));
        if (colour.hsvHue() >= 25 && colour.hsvHue() <= 50 && colour.hsvSaturation() >= 20 && colour.value() >= 170)
          ++sand;
      }
    return double(sand) / ((area.width() / 2) * (area.height() / 2));
  }
};

TEST_F(SmokeChatWallpaper, AWallpaperPickedInTheChatSettingsShowsInTheChat) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0) << qPrintable(alice.output());
  openChat(alice, QStringLiteral("alice"), main);
  ASSERT_FALSE(HasFatalFailure());
  const QImage plain = settledShot(QStringLiteral("smoke-wallpaper-chat.png"));
  const QRect chatArea = messageArea(desktop.geometry(main));
  ASSERT_LT(sandShare(plain, chatArea), 0.02) << "the chat shows the sand wallpaper before it was chosen";
  const QSet<QString> before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.focus(main));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+s")));
  const QString settings = newWindow(alice, before);
  ASSERT_FALSE(settings.isEmpty()) << "no settings window";
  settledShot(QStringLiteral("smoke-wallpaper-settings.png"));
  ASSERT_TRUE(desktop.click(desktop.geometry(settings).topLeft() + QPoint(86, 126)));
  settledShot(QStringLiteral("smoke-wallpaper-chatroom.png"));
  const QSet<QString> withSettings = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(desktop.geometry(settings).topLeft() + QPoint(569, 247)));
  const QString chooser = newWindow(alice, withSettings);
  ASSERT_FALSE(chooser.isEmpty()) << "the appearance row opened no wallpaper window";
  EXPECT_TRUE(desktop.title(chooser).startsWith(QStringLiteral("Chat Wallpaper")))
      << qPrintable(desktop.title(chooser));
  settledShot(QStringLiteral("smoke-wallpaper-chooser.png"));
  // The sand dunes (third row, last column), then OK.
  ASSERT_TRUE(desktop.click(desktop.geometry(chooser).topLeft() + QPoint(382, 296)));
  settledShot(QStringLiteral("smoke-wallpaper-chosen.png"));
  ASSERT_TRUE(desktop.click(desktop.geometry(chooser).topLeft() + QPoint(416, 491)));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(chooser); }, 15000))
      << "the wallpaper window stayed open";
  // The settings window closed by its close button: the chat behind it shows the dunes.
  ASSERT_TRUE(desktop.click(desktop.geometry(settings).topLeft() + QPoint(16, 14)));
  QImage shown;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        shown = screenshot(QStringLiteral("smoke-wallpaper-shown.png"));
        return sandShare(shown, chatArea) > 0.2;
      },
      20000))
      << "the chat does not show the chosen wallpaper (smoke-wallpaper-shown.png)";
}

}  // namespace
