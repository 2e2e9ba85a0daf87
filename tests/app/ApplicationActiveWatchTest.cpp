// Whether the program is the active one, as the application delegate hears it: a focused window
// that is deleted (a call window closed by its own hang-up button) leaves the program inactive,
// though Qt still says it is active; the next window that takes the focus makes it active again,
// and moving the focus between the program's own windows changes nothing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "TestSupport.h"
#include "app/ApplicationActiveWatch.h"

namespace {

std::unique_ptr<QWidget> focusedWindow() {
  auto window = std::make_unique<QWidget>();
  window->resize(200, 120);
  window->show();
  window->activateWindow();
  EXPECT_TRUE(testsupport::spinUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
  return window;
}

TEST(ApplicationActiveWatchTest, FollowsTheFocusAlsoWhenTheFocusedWindowIsDeleted) {
  app::ApplicationActiveWatch watch(*qGuiApp);
  QSignalSpy became(&watch, &app::ApplicationActiveWatch::becameActive);
  QSignalSpy resigned(&watch, &app::ApplicationActiveWatch::resignedActive);

  std::unique_ptr<QWidget> main = focusedWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return watch.isActive(); }));
  EXPECT_EQ(became.count(), 1);

  // Focus from one window of the program to another: still active, nothing reported.
  std::unique_ptr<QWidget> call = focusedWindow();
  main->activateWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return QGuiApplication::focusWindow() == main->windowHandle(); }));
  call->activateWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return QGuiApplication::focusWindow() == call->windowHandle(); }));
  EXPECT_TRUE(watch.isActive());
  EXPECT_EQ(resigned.count(), 0);

  // The focused window goes: Qt forgets its focus window and keeps saying "active".
  call.reset();
  EXPECT_TRUE(testsupport::spinUntil([&] { return resigned.count() == 1; })) << "the program stays active";
  EXPECT_FALSE(watch.isActive());
  EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

  // The user comes back to the main window.
  main->activateWindow();
  EXPECT_TRUE(testsupport::spinUntil([&] { return became.count() == 2; }));
  EXPECT_TRUE(watch.isActive());
  EXPECT_EQ(resigned.count(), 1);
}

}  // namespace
