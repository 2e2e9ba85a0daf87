// The main window's kanban window as the application wires it: the tab bar's Kanban button and
// the application menu's kanban command both open the my-kanbans page; while the window is open a
// second request brings the same page forward, and a closed window goes with its page.
#include <gtest/gtest.h>

#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "app/BoardMeWindowWiring.h"
#include "core/foundation/BundleEx.h"
#include "ui/kanban/BoardMeViewController.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

class BoardMeWindowWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    MainViewController::resetHooksForTesting();
    MainViewController::FeatureWindows features;
    app::boardMeWindowContent(features);
    MainViewController::setFeatureWindows(features);
  }
  void TearDown() override {
    ASSERT_TRUE(testsupport::drainWithNetwork());
    MainViewController::resetHooksForTesting();
    delete view.data();
    EngineTest::TearDown();
  }
  QPointer<MainViewController> view;
};

TEST_F(BoardMeWindowWiringTest, TheTabBarAndTheMenuOpenOneKanbanPage) {
  view = new MainViewController;
  view->show();
  view->tabbarButtonDidTapKanBan();
  CustomTittleWindowController* window = view->featureWindows()->boardMeWindow().wc;
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* page = qobject_cast<BoardMeViewController*>(window->contentViewController());
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(window->titleStr(), foundation::localized(QStringLiteral("Kanban")));

  // Asked again while open: the same window and page.
  ASSERT_TRUE(QMetaObject::invokeMethod(view, "onOpenKanban"));
  EXPECT_EQ(view->featureWindows()->boardMeWindow().wc, window);
  EXPECT_EQ(window->contentViewController(), page);

  // Closed, the menu's command opens a new page in a new window.
  QPointer<BoardMeViewController> closedPage(page);
  window->closeWindow();
  EXPECT_FALSE(view->featureWindows()->boardMeWindow().wc);
  ASSERT_TRUE(QMetaObject::invokeMethod(view, "onOpenKanban"));
  CustomTittleWindowController* again = view->featureWindows()->boardMeWindow().wc;
  ASSERT_TRUE(again);
  ASSERT_TRUE(testsupport::spinUntil([&] { return again->isVisible() && !closedPage; }));
  EXPECT_TRUE(qobject_cast<BoardMeViewController*>(again->contentViewController()));
}

}  // namespace
