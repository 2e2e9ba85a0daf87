// The about window: its drawn band and background, its buttons, and the delegate told once
// when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "LogCapture.h"
#include "TestSupport.h"
#include "ui/shell/AboutWindowController.h"
#include "ui/shell/AboutWindowHeadView.h"

namespace {

const QColor kBand(0xFA, 0xFA, 0xFA);

TEST(AboutWindowTest, ClosingTellsTheDelegateOnce) {
  AboutWindowController window;
  QSignalSpy willClose(&window, &AboutWindowController::aboutWindowWillClose);
  // Modality is set before show, so that the check for an active modal widget after closing proves
  // that it was released.
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QTest::mouseClick(window.closeButton(), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(willClose.count(), 1);
  // The signal carries the window itself, which lets a delegate tell which window is closing.
  EXPECT_EQ(willClose.at(0).at(0).value<AboutWindowController*>(), &window);

  // Closing a window that is already closed must not emit the signal again, so the count stays at
  // 1.
  window.closeWindow();
  EXPECT_EQ(willClose.count(), 1);
}

TEST(AboutWindowTest, WindowWithoutDelegateClosesSilently) {
  // The capture is made outside the inner block so that it is still listening when the window is
  // destroyed at the block's end.
  testlog::LogCapture log;
  {
    AboutWindowController window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.closeWindow();
    EXPECT_FALSE(window.isVisible());
  }
  EXPECT_TRUE(log.waitFor(QStringLiteral("dealloc about")));
}

TEST(AboutWindowTest, BandIsFlatFafafaOverWhiteInsideTheWindowsOutline) {
  AboutWindowController window;
  // The sampled points depend on this size: x 200 is the middle of the width and y 150 the middle
  // of the left edge.
  window.resize(400, 300);
  window.setContentViewController(new QLabel());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window.headView()->geometry(), window.rect());
  // Only a close button: the about window neither miniaturizes nor zooms.
  const auto buttons = window.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons.first(), window.closeButton());

  const QImage image = window.grab().toImage();
  // One sample near the top and one just above the lower end must match exactly, which rules out a
  // gradient.
  EXPECT_EQ(image.pixelColor(200, 4), kBand);
  EXPECT_EQ(image.pixelColor(200, shell::kTitleBarHeight - 2), kBand);
  EXPECT_EQ(image.pixelColor(200, shell::kTitleBarHeight + 40), QColor(Qt::white));
  // The window's outline runs along its edges, over the band's rounded corner.
  EXPECT_LT(image.pixelColor(0, 0).value(), 240);
  // The band has a brightness of 250 and white has 255, so a value under 240 can come from neither
  // and must be the outline.
  EXPECT_LT(image.pixelColor(0, 150).value(), 240);
  testsupport::saveSnapshot(&window, QStringLiteral("AboutWindowController"));
}

}  // namespace
