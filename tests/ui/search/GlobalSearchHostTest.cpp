// The global search pane in the main window: typing in the chat list's search field shows the
// results over the list, below the field, so the text typed and its clear button stay in sight.
#include <QLineEdit>
#include <QTest>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/engine/IMManager.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/search/GlobalSearchHost.h"
#include "ui/shell/MainWindowController.h"

namespace {

class GlobalSearchHostTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    IMManager::instance();
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
  }
  void TearDown() override {
    MainViewController::setGlobalSearch({});
    window.reset();
    testsupport::drain();
    MainViewController::resetHooksForTesting();
    recordtest::SignedInTest::TearDown();
  }
  MainViewController* view = nullptr;
  std::unique_ptr<MainWindowController> window;
};

TEST_F(GlobalSearchHostTest, TheResultsShowBelowTheSearchFieldTheTextIsTypedIn) {
  globalsearchhost::install();
  view = new MainViewController;
  window = std::make_unique<MainWindowController>(view);
  window->resize(1100, 760);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ChatListViewController* list = view->chatListViewController();
  ASSERT_TRUE(list);
  QLineEdit* field = list->searchTextField();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("al"));
  QWidget* container = view->leftListContainerView();
  QWidget* pane = nullptr;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    pane = container->findChild<QWidget*>(QStringLiteral("globalSearchPane"));
    return pane && pane->isVisible();
  })) << "no results pane";
  const int fieldBottom = field->mapTo(container, QPoint(0, field->height())).y();
  EXPECT_GE(pane->geometry().top(), fieldBottom) << "the results cover the search field";
  EXPECT_EQ(pane->geometry().bottom(), container->rect().bottom());
  EXPECT_EQ(pane->width(), container->width());
  testsupport::saveSnapshot(window.get(), QStringLiteral("global-search-in-main-window"));
}

}  // namespace
