// Where windows come up: a secondary window centred over the window that opened it and kept on
// the screen; the main window back at the size and place it had, unless that place is off every
// screen now.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <memory>

#include "TestSupport.h"
#include "platform/UserDefaults.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPlace.h"

// Readable rectangles, points and sizes in failure messages.
static void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
// googletest finds PrintTo through the namespace of the argument's type. Qt's types are in the
// global one, so these functions stay outside the unnamed namespace below.
static void PrintTo(const QPoint& p, std::ostream* os) {
  *os << p.x() << "," << p.y();
}
static void PrintTo(const QSize& s, std::ostream* os) {
  *os << s.width() << "x" << s.height();
}

namespace {

// The screen without the room taken by task bars and the like. The tests derive their places from
// it instead of using fixed ones, so they follow the screen they run on.
QRect screenArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
// goes on after a failure.
void showAndWait(QWidget* window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

// The window system grants activation some time after the request, so this waits until it has
// happened. Windows opened without a parent are placed over the active window, which makes this
// step part of their setup.
void activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window; }));
}

// The screen as a user sees it: each window drawn at its place, in order, on a grey desktop.
void saveDesktop(const QList<QWidget*>& windows, const QString& name) {
  QImage desktop(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
  desktop.fill(QColor(0x60, 0x66, 0x70));
  QPainter painter(&desktop);
  for (QWidget* window : windows) {
    // Window positions are used directly as image coordinates, and a later window covers an
    // earlier one, so callers list the opener first.
    painter.drawPixmap(window->geometry().topLeft(), window->grab());
    painter.setPen(Qt::black);
    // drawRect paints its right and bottom lines one pixel beyond the given size. Taking one off
    // keeps the outline on the window's own edge: 240 wide at x = 100 gives lines at 100 and 339.
    painter.drawRect(window->geometry().adjusted(0, 0, -1, -1));
  }
  painter.end();
  const QString dir = QStringLiteral(DNMR_SNAPSHOT_DIR);
  QDir().mkpath(dir);
  desktop.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

class Opener : public QWidget {
 public:
  Opener() {
    auto* label = new QLabel(QStringLiteral("opener"), this);
    label->move(10, 10);
  }
};

TEST(WindowPlaceTest, ASecondaryWindowOpensCentredOverTheWindowThatOpenedIt) {
  struct Case {
    const char* name;
    bool parented;  // owned by the opener, or only opened while the opener is the active window
    bool resizable;
  };
  const QRect area = screenArea();
  Opener opener;
  // Larger than the window opened below and away from the screen's edges, so plain centring
  // applies and nothing has to be pushed back onto the screen.
  opener.setGeometry(area.left() + 150, area.top() + 120, 420, 320);
  showAndWait(&opener);
  for (const Case c : {Case{"owned", true, false}, Case{"unowned", false, false}, Case{"resizable", false, true}}) {
    // Needed in each round, because the window of the round before may have taken the activation.
    activate(&opener);
    QWidget* parent = c.parented ? &opener : nullptr;
    std::unique_ptr<CustomTittleWindowController> window =
        c.resizable ? std::make_unique<ResizableCustomTittleWindowController>(QStringLiteral("Forward To"), parent)
                    : std::make_unique<CustomTittleWindowController>(QStringLiteral("Forward To"), parent);
    window->setContentViewController(new QLabel(QStringLiteral("content")));
    // Sized before the first show, since centring depends on the size. Over an opener of 420 by
    // 320 it lands (420 - 240) / 2 = 90 to the right and (320 - 160) / 2 = 80 down from the
    // opener's corner. Even sizes leave no rounding difference between the two centres.
    window->resize(240, 160);
    showAndWait(window.get());
    EXPECT_EQ(window->geometry().center(), opener.geometry().center()) << c.name;
    if (!c.parented && !c.resizable) saveDesktop({&opener, window.get()}, QStringLiteral("window-place-centred"));
    // Shown again after the user moved it: it stays where the user put it.
    window->hide();
    // An offset from the centre, so centring again on the second show would be noticed.
    window->move(window->pos() + QPoint(30, 20));
    const QPoint moved = window->pos();
    showAndWait(window.get());
    EXPECT_EQ(window->pos(), moved) << c.name;
  }
}

TEST(WindowPlaceTest, ASecondaryWindowOverAnOpenerAtTheScreensEdgeStaysOnTheScreen) {
  const QRect area = screenArea();
  Opener opener;
  // right() and bottom() are the last column and row inside the area, so 299 and 199 put a 300 by
  // 200 window exactly into the corner: with right() at 1919 it spans 1620 to 1919.
  opener.setGeometry(area.right() - 299, area.bottom() - 199, 300, 200);
  showAndWait(&opener);
  activate(&opener);
  CustomTittleWindowController window(QStringLiteral("Contact Info"));
  // Larger than the opener on purpose. Centred, it would stick out by (420 - 300) / 2 = 60 on the
  // right and (300 - 200) / 2 = 50 at the bottom, so it has to be shifted by that much.
  window.resize(420, 300);
  showAndWait(&window);
  // As near the centre as the screen allows: against its right and bottom edges, over the opener.
  EXPECT_EQ(window.geometry().bottomRight(), area.bottomRight());
  EXPECT_TRUE(window.geometry().contains(opener.geometry().center()));
  saveDesktop({&opener, &window}, QStringLiteral("window-place-edge"));
}

TEST(WindowPlaceTest, AWindowPlacedByItsOpenerKeepsThatPlace) {
  Opener opener;
  opener.setGeometry(screenArea().left() + 150, screenArea().top() + 120, 420, 320);
  showAndWait(&opener);
  activate(&opener);
  CustomTittleWindowController window(QStringLiteral("Notifications"));
  window.resize(200, 100);
  // Moved before its first show, with an active opener it could have been centred over; the
  // explicit place must win.
  window.move(screenArea().topLeft() + QPoint(7, 9));
  showAndWait(&window);
  EXPECT_EQ(window.pos(), screenArea().topLeft() + QPoint(7, 9));
}

TEST(WindowPlaceTest, AStoredFrameStaysWhileEnoughOfItShowsOnAScreen) {
  const QRect left(0, 0, 1920, 1080);
  const QRect right(1920, 0, 2560, 1440);
  struct Case {
    const char* name;
    QRect stored;
    QList<QRect> screens;
    QRect placed;
  };
  // A frame that is no longer usable keeps its size and is centred on the first screen of the
  // list: (1920 - 1000) / 2 = 460 and (1080 - 760) / 2 = 160. The sliver at x = 1880 shows only 40
  // columns, which is not enough. A width of 2400 would centre at -240, so the last frame starts
  // at the screen's corner instead.
  const Case cases[] = {
      {"on the primary screen", {100, 80, 1000, 760}, {left, right}, {100, 80, 1000, 760}},
      {"on the second screen", {2400, 200, 1000, 760}, {left, right}, {2400, 200, 1000, 760}},
      {"across both", {1500, 100, 1000, 760}, {left, right}, {1500, 100, 1000, 760}},
      {"second screen removed", {2400, 200, 1000, 760}, {left}, {460, 160, 1000, 760}},
      {"only a sliver left on screen", {1880, 100, 1000, 760}, {left}, {460, 160, 1000, 760}},
      {"above every screen", {100, -900, 1000, 760}, {left, right}, {460, 160, 1000, 760}},
      {"larger than the screen left", {5000, 0, 2400, 1300}, {left}, {0, 0, 2400, 1300}},
  };
  // The screens are passed in, so layouts with two monitors are checked without having any.
  for (const Case& c : cases) EXPECT_EQ(shell::placeStoredFrame(c.stored, c.screens), c.placed) << c.name;
}

constexpr char kMainFrameKey[] = "MainWindowFrame";

TEST(WindowPlaceTest, TheMainWindowComesBackAtItsSizeAndPlace) {
  // Forgets the frame of an earlier run or test, which could otherwise pass for the one stored
  // below.
  platform::UserDefaults::standard().removeObjectForKey(QLatin1String(kMainFrameKey));
  const QRect area = screenArea();
  const QRect had(area.left() + 40, area.top() + 30, 1010, 770);
  {
    MainWindowController window(new QWidget);
    showAndWait(&window);
    window.setGeometry(had);
    // The window system may apply a geometry late, so the test waits before closing the window.
    ASSERT_TRUE(testsupport::spinUntil([&] { return window.geometry() == had; }));
    window.close();
  }
  MainWindowController again(new QWidget);
  showAndWait(&again);
  EXPECT_EQ(again.geometry(), had);
  saveDesktop({&again}, QStringLiteral("window-place-main-restored"));

  // Moved and resized, then the program ends without closing it (a language switch restarts it).
  const QRect moved(area.left() + 10, area.top() + 5, 1100, 800);
  again.setGeometry(moved);
  ASSERT_TRUE(testsupport::spinUntil([&] { return again.geometry() == moved; }));
  // Built while the second window is still open, so the frame must have been stored when it was
  // moved, not on closing. It is never shown either: the stored place is already applied on
  // construction.
  MainWindowController third(new QWidget);
  EXPECT_EQ(third.geometry(), moved);
}

TEST(WindowPlaceTest, AMainWindowPlaceOffEveryScreenFallsBackToTheCentre) {
  const QRect area = screenArea();
  {
    MainWindowController window(new QWidget);
    showAndWait(&window);
    // Where a second monitor to the right was.
    window.setGeometry(area.right() + 600, area.top() + 50, 1000, 760);
    // Waits until the window really is past the right edge, or the stored place would still be on
    // the screen.
    ASSERT_TRUE(testsupport::spinUntil([&] { return window.x() > area.right(); }));
    window.close();
  }
  MainWindowController again(new QWidget);
  showAndWait(&again);
  EXPECT_TRUE(area.intersects(again.geometry()));
  // Only the corner has to be inside: the size is kept, so on a small screen 1000 by 760 may reach
  // past the edges.
  EXPECT_TRUE(area.contains(again.geometry().topLeft())) << again.x() << "," << again.y();
  EXPECT_EQ(again.size(), QSize(1000, 760)) << "the size is kept";
  saveDesktop({&again}, QStringLiteral("window-place-main-fallback"));
}

}  // namespace
