// The upgrade prompt that a version result opens over the main window, and how its "later" lets
// the next result prompt again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/AppDelegate.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/signin/CheckVersionViewController.h"

namespace {

class VersionPromptTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
    content = new MainViewController;
    window = new MainWindowController(content);
    window->resize(1000, 700);
    window->show();
    // The delegate opens its prompts over the window it was last given, so this comes after the
    // window is built and shown.
    delegate.changeMainWindowController(window);
  }
  void TearDown() override {
    // Prompts are top-level windows and are closed while the main window still exists.
    // topLevelWidgets returns a list by value, so closing one does not disturb the loop.
    for (QWidget* shown : QApplication::topLevelWidgets())
      if (qobject_cast<CheckVersionViewController*>(shown)) shown->close();
    // Waits until the queue has run an empty job, so that work queued before it is not left behind
    // when the window is deleted.
    content->workQueue()->sync([] {});
    delete window;
    ASSERT_TRUE(testsupport::drain());
    MainViewController::resetHooksForTesting();
    recordtest::SignedInTest::TearDown();
  }

  // The upgrade prompts on screen.
  static QList<CheckVersionViewController*> prompts() {
    QList<CheckVersionViewController*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* prompt = qobject_cast<CheckVersionViewController*>(widget); prompt && prompt->isVisible())
        shown.append(prompt);
    return shown;
  }

  AppDelegate delegate;
  // Both pointers turn null by themselves once their widgets are destroyed.
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
};

TEST_F(VersionPromptTest, TheMainWindowOpensThePromptAndLaterLetsTheNextResultPromptAgain) {
  // 504 gives a prompt of type 0, which can be put off; 503, used below, gives type 1, which has
  // no visible later button.
  delegate.handleVersionResult(504);
  ASSERT_EQ(prompts().size(), 1) << "an offered update prompts over the main window";
  CheckVersionViewController* offered = prompts().first();
  EXPECT_EQ(offered->type(), 0);
  EXPECT_EQ(content->popupWindowController(), offered);
  EXPECT_EQ(offered->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(delegate.alertShowing());

  // While it is up, other results are not acted on.
  delegate.handleVersionResult(503);
  // One prompt, still of type 0, shows that the 503 neither opened a second window nor changed the
  // first.
  EXPECT_EQ(prompts().size(), 1);
  EXPECT_EQ(prompts().first()->type(), 0);

  QTest::mouseClick(offered->laterBtn(), Qt::LeftButton);
  // Lets the events that follow from the click run before the prompt's absence is checked.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(prompts().isEmpty());
  EXPECT_FALSE(delegate.alertShowing());

  // The same result that was ignored while the first prompt was up is now acted on.
  delegate.handleVersionResult(503);
  ASSERT_EQ(prompts().size(), 1) << "a required update prompts too";
  EXPECT_EQ(prompts().first()->type(), 1);
  EXPECT_FALSE(prompts().first()->laterBtn()->isVisible()) << "a required update cannot be put off";
  testsupport::saveSnapshot(prompts().first(), QStringLiteral("VersionPromptOverMainWindow"));
}

// A window that shows no prompt holds nothing back: the next result is acted on.
TEST_F(VersionPromptTest, AWindowWithoutThePromptDoesNotBlockLaterResults) {
  // A bare widget has nothing that opens a prompt, so alertShowing must stay false; left true, it
  // would hold back the second 504 below.
  QWidget plain;
  delegate.changeMainWindowController(&plain);
  delegate.handleVersionResult(504);
  EXPECT_TRUE(prompts().isEmpty());
  EXPECT_FALSE(delegate.alertShowing());

  // Also takes the delegate off the local widget before that widget is destroyed at the end of the
  // test.
  delegate.changeMainWindowController(window);
  delegate.handleVersionResult(504);
  EXPECT_EQ(prompts().size(), 1);
}

}  // namespace
