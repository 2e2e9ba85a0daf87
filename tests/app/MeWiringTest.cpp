// The main window's Me window as the application wires it: the first opening shows the real
// Me content on its reminder tab, closing and reopening brings back the same content on the tab
// chosen last, and the personal hideout's avatar is the application's named picture.
#include <gtest/gtest.h>

#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "app/MeWiring.h"
#include "core/reminders/ReminderModel.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/me/MeViewController.h"
#include "ui/me/pages/ReminderViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Wires the Me content into a real main window and drives it as a person would, then asks a
// ReminderModel for avatars with the same wiring in place. The hooks are static on
// MainViewController, so set-up clears and fills them before a test makes its controller, and
// tear-down empties them and the image loader for the next test. The window is reached through the
// controller's own feature windows, so the tests cover the path from the main view to the content.
class MeWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure inside the base set-up only leaves that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    MainViewController::resetHooksForTesting();
    MainViewController::FeatureWindows features;
    app::meWindowContent(features);
    MainViewController::setFeatureWindows(features);
  }
  void TearDown() override {
    // Comes before the view is deleted, so work still under way ends while the view is there.
    ASSERT_TRUE(testsupport::drainWithNetwork());
    MainViewController::resetHooksForTesting();
    // The pointer is null in the avatar test, which makes no window, and deleting null does
    // nothing.
    delete view.data();
    ReminderModel::setNamedImageLoader({});
    EngineTest::TearDown();
  }
  QPointer<MainViewController> view;
};

TEST_F(MeWiringTest, MeWindowShowsTheRealContentAndKeepsTheLastTab) {
  view = new MainViewController;
  view->show();
  view->featureWindows()->showMeWindow();
  CustomTittleWindowController* window = view->featureWindows()->meWindow().wc;
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* me = qobject_cast<MeViewController*>(window->contentViewController());
  ASSERT_TRUE(me);
  EXPECT_EQ(me->menuIndex(), MeViewController::kReminderIndex);
  EXPECT_TRUE(qobject_cast<ReminderViewController*>(me->reminderVC())->isVisible());

  // Moves off the tab a first opening chooses, so the last check can tell a kept tab from a fresh
  // start.
  me->onScheduleBtn();
  window->closeWindow();
  EXPECT_FALSE(window->isVisible());
  view->featureWindows()->showMeWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->isVisible(); }));
  EXPECT_EQ(window->contentViewController(), me);
  EXPECT_EQ(me->menuIndex(), MeViewController::kScheduleIndex);
}

TEST_F(MeWiringTest, TheHideoutsAvatarIsTheNamedPicture) {
  ReminderModel model;
  QImage got;
  bool called = false;
  model.getAvatarImage("#secretbase_alice", QString(), QSize(40, 40), [&](const QImage& image) {
    got = image;
    called = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return called; }, 5000));
  EXPECT_FALSE(got.isNull());
  // Cleared so that only the second request can set it; the drain gives a late answer time to
  // arrive.
  called = false;
  model.getAvatarImage(QString(), QString(), QSize(40, 40), [&](const QImage&) { called = true; });
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(called) << "no name, no answer";
}

}  // namespace
