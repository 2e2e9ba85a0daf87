// The drawn-title windows: title band and window title, the close button of a modal window, the
// main-window reports, the buttons of the plain and the resizable kind, content placement,
// moving by the background and the picture a hidden window gives back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "TestSupport.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/SettingsWindowHeadView.h"

namespace {

// ASSERT_TRUE returns only from this helper, so a window that never gets exposed marks the test as
// failed but the caller still carries on with its next line.
void showAndWait(QWidget* window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

// Activation is a request to the window system and may be granted later, so the state is polled
// instead of being read right after the call.
void activate(QWidget* window) {
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->isActiveWindow(); }));
}

TEST(CustomTittleWindowControllerTest, CreatingWithTitleBuildsTheWindowWithThatTitle) {
  CustomTittleWindowController window(QStringLiteral("Chat Wallpaper"));
  ASSERT_NE(window.titleview(), nullptr);
  EXPECT_EQ(window.titleview()->titleLabel()->text(), QStringLiteral("Chat Wallpaper"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Chat Wallpaper"));
  EXPECT_EQ(window.titleStr(), QStringLiteral("Chat Wallpaper"));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  // The band fills the window, behind everything else.
  EXPECT_EQ(window.titleview()->geometry(), window.rect());
  // Qt paints children in list order, so index 0 is the bottom of the stack. Anything added later,
  // content and buttons alike, lies above the band.
  EXPECT_EQ(window.children().indexOf(window.titleview()), 0);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xFA, 0xFA, 0xFA));

  auto* content = new QLabel(QStringLiteral("content"));
  window.setContentViewController(content);
  showAndWait(&window);
  testsupport::saveSnapshot(&window, QStringLiteral("CustomTittleWindowController"));
}

TEST(CustomTittleWindowControllerTest, NewTitleRetitlesAnOpenWindowAtOnce) {
  CustomTittleWindowController window(QStringLiteral("First"));
  showAndWait(&window);
  // The two setters are checked from different sides: this one has to reach both the label and the
  // window title, while setupTitle below has to reach the label and the value that titleStr
  // returns.
  window.setTitleStr(QStringLiteral("Second"));
  EXPECT_EQ(window.titleview()->titleLabel()->text(), QStringLiteral("Second"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Second"));
  window.setupTitle(QStringLiteral("Third"));
  EXPECT_EQ(window.titleview()->titleLabel()->text(), QStringLiteral("Third"));
  EXPECT_EQ(window.titleStr(), QStringLiteral("Third"));
}

TEST(CustomTittleWindowControllerTest, CloseButtonOfModalWindowEndsTheModalRunAndTellsTheDelegateOnce) {
  auto window = std::make_unique<CustomTittleWindowController>(QStringLiteral("Export Chat History"));
  QSignalSpy closed(window.get(), &CustomTittleWindowController::didCloseWindow);
  // Qt ignores a change of modality while a window is visible, so it has to be set before the
  // first show.
  window->setWindowModality(Qt::ApplicationModal);
  showAndWait(window.get());
  ASSERT_EQ(QApplication::activeModalWidget(), window.get());

  QTest::mouseClick(window->closeButton(), Qt::LeftButton);

  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.at(0).at(0).value<CustomTittleWindowController*>(), window.get());
  // Closing again, now that nothing is on screen, tells nobody; the controller is still there.
  window->closeWindow();
  EXPECT_EQ(closed.count(), 1);
  // With this attribute set, closing would delete an object that the unique_ptr still owns, and it
  // would be deleted a second time at the end of the test.
  EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
}

TEST(CustomTittleWindowControllerTest, ReportsBecomingAndStoppingBeingTheMainWindow) {
  CustomTittleWindowController first(QStringLiteral("first"));
  CustomTittleWindowController second(QStringLiteral("second"));
  QSignalSpy firstBecame(&first, &CustomTittleWindowController::windowControllerDidBecomeMain);
  QSignalSpy firstResigned(&first, &CustomTittleWindowController::windowControllerDidResignMain);
  QSignalSpy secondBecame(&second, &CustomTittleWindowController::windowControllerDidBecomeMain);
  showAndWait(&first);
  showAndWait(&second);

  activate(&first);
  // Showing the windows may already have activated the first one, so its count has a lower bound
  // here instead of an exact value.
  ASSERT_GE(firstBecame.count(), 1);
  EXPECT_EQ(firstBecame.last().at(0).value<CustomTittleWindowController*>(), &first);
  const qsizetype becameBefore = firstBecame.count();
  // Showing the second window may have taken activation from the first before this point. Clearing
  // the spy makes the single report below belong to the switch that follows.
  firstResigned.clear();

  activate(&second);
  EXPECT_EQ(firstResigned.count(), 1);
  EXPECT_EQ(firstResigned.at(0).at(0).value<CustomTittleWindowController*>(), &first);
  EXPECT_GE(secondBecame.count(), 1);
  // Staying inactive sends nothing more to the first window's delegate.
  EXPECT_EQ(firstBecame.count(), becameBefore);
}

TEST(CustomTittleWindowControllerTest, OnlyTheResizableKindShowsMiniaturizeAndZoom) {
  CustomTittleWindowController plain(QStringLiteral("plain"));
  ResizableCustomTittleWindowController resizable(QStringLiteral("resizable"));
  // isVisible is true only when the parent window is on screen too. On hidden windows the two
  // EXPECT_FALSE checks would pass whatever the kind of window.
  showAndWait(&plain);
  showAndWait(&resizable);
  EXPECT_TRUE(plain.closeButton()->isVisible());
  EXPECT_FALSE(plain.miniaturizeButton()->isVisible());
  EXPECT_FALSE(plain.zoomButton()->isVisible());
  EXPECT_TRUE(resizable.closeButton()->isVisible());
  EXPECT_TRUE(resizable.miniaturizeButton()->isVisible());
  EXPECT_TRUE(resizable.zoomButton()->isVisible());
  testsupport::saveSnapshot(&resizable, QStringLiteral("ResizableCustomTittleWindowController"));
}

TEST(CustomTittleWindowControllerTest, ResizableWindowReportsResizingOnScreenOnly) {
  ResizableCustomTittleWindowController window(QStringLiteral("resizable"));
  QSignalSpy resized(&window, &ResizableCustomTittleWindowController::windowDidResize);
  window.resize(500, 400);
  window.setContentViewController(new QLabel(QStringLiteral("content")));
  EXPECT_EQ(resized.count(), 0);

  showAndWait(&window);
  // A size set while the window was hidden can be delivered as a resize event on showing. Those
  // reports are dropped, so the count below covers just the change to 640x480.
  resized.clear();
  window.resize(640, 480);
  ASSERT_EQ(resized.count(), 1);
  EXPECT_EQ(resized.at(0).at(0).value<ResizableCustomTittleWindowController*>(), &window);
  EXPECT_EQ(window.titleview()->size(), QSize(640, 480));
}

TEST(CustomTittleWindowControllerTest, ContentFillsTheWindowBelowTheBandAndAReplacedOneIsDeleted) {
  CustomTittleWindowController window(QStringLiteral("content"));
  window.resize(400, 300);
  // The QPointer turns null when the label is destroyed, which lets the test see the deletion
  // without touching freed memory.
  QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
  window.setContentViewController(first);
  EXPECT_EQ(first->parentWidget(), &window);
  // Checked before the window is ever shown: the content is placed as soon as it is set, starting
  // at the band's lower edge and losing the band's height from the 300 available.
  EXPECT_EQ(first->geometry(), QRect(0, shell::kTitleBarHeight, 400, 300 - shell::kTitleBarHeight));

  auto* second = new QLabel(QStringLiteral("second"));
  window.setContentViewController(second);
  // No events are processed between the replacement and this check, so the old content must be
  // gone by the time the setter returns; a deleteLater would still leave the pointer set.
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(window.contentViewController(), second);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.resize(500, 350);
  EXPECT_EQ(second->geometry(), QRect(0, shell::kTitleBarHeight, 500, 350 - shell::kTitleBarHeight));
  // The close button stays above the content.
  EXPECT_GT(window.children().indexOf(window.closeButton()), window.children().indexOf(second));
}

TEST(CustomTittleWindowControllerTest, AnOutlineAlongTheEdgesStaysAboveContentThatFillsTheWindow) {
  CustomTittleWindowController window(QStringLiteral("outlined"));
  window.resize(300, 200);
  auto* content = new QLabel;
  // A plain label leaves its background unpainted, and the window colour (250) would show through.
  // Filled with white (255), the content can be told apart from the window.
  content->setAutoFillBackground(true);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, Qt::white);
  content->setPalette(palette);
  window.setContentViewController(content);
  // Content placed over the whole window later does not cover it either.
  content->setGeometry(window.rect());
  showAndWait(&window);
  window.resize(320, 210);
  // At 320x210 the last column is 319 and the last row 209, so the four points lie on the
  // outermost pixels of each side. Both the window colour (250) and the white content (255) are
  // above the limit of 240, so only a darker outline passes.
  const QImage shot = window.grab().toImage();
  for (const QPoint edge : {QPoint(0, 100), QPoint(319, 100), QPoint(160, 209), QPoint(160, 0)})
    EXPECT_LT(QColor(shot.pixel(edge)).value(), 240) << edge.x() << "," << edge.y();
  EXPECT_EQ(QColor(shot.pixel(160, 100)), QColor(Qt::white));
  // One pixel in from the left edge the content is already pure white, which limits the outline to
  // a single pixel there.
  EXPECT_EQ(QColor(shot.pixel(1, 100)), QColor(Qt::white));
}

TEST(CustomTittleWindowControllerTest, DraggingTheBandMovesTheWindow) {
  CustomTittleWindowController window(QStringLiteral("drag"));
  window.move(100, 100);
  showAndWait(&window);
  // The window system may not honour the requested 100,100, so the drag is measured from where the
  // window really is.
  const QPoint start = window.pos();
  const QPoint at(200, 10);
  QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, at);
  // A move event names no button that caused it, only the ones held down, hence NoButton followed
  // by LeftButton. The global point is worked out before the window moves: with the window at
  // 100,100 the press is at 300,110 and the move at 330,130, so the window ends at 130,120.
  QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 20)), window.mapToGlobal(QPointF(at + QPoint(30, 20))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &move);
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 20));
  EXPECT_EQ(window.pos(), start + QPoint(30, 20));
}

// A closed window is kept for its next showing: hidden, it holds a picture of one pixel instead
// of its whole size, and shown again it is painted whole (the grab reads the backing store).
TEST(CustomTittleWindowControllerTest, AClosedWindowGivesBackItsPictureAndIsPaintedWholeWhenShownAgain) {
  CustomTittleWindowController window(QStringLiteral("kept"));
  auto* content = new QLabel;
  content->setAutoFillBackground(true);
  content->setStyleSheet(QStringLiteral("background: #2a7a3a;"));
  window.setContentViewController(content);
  window.resize(500, 360);
  showAndWait(&window);
  // The backing store may reach full size only after the first paint. Waiting for that makes the
  // 1x1 size after closing a real change.
  ASSERT_TRUE(testsupport::spinUntil([&] { return window.backingStore()->size() == window.size(); }));
  window.closeWindow();
  ASSERT_FALSE(window.isVisible());
  EXPECT_EQ(window.backingStore()->size(), QSize(1, 1));
  showAndWait(&window);
  const QColor green(0x2a, 0x7a, 0x3a);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    // QWidget::grab would render the widgets afresh and hide a stale picture, so the pixels are
    // taken through the screen.
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    // The points are 10 pixels in from the lower corners, 490,350 and 10,350 in a 500x360 window.
    // A repaint covering only the top left would leave them without the green.
    return shot.size() == window.size() && QColor(shot.pixel(window.width() - 10, window.height() - 10)) == green &&
           QColor(shot.pixel(10, window.height() - 10)) == green;
  })) << window.backingStore()->size().width()
      << "x" << window.backingStore()->size().height();
}

}  // namespace
