// The main window's sticker store as the application wires it: the real store of the signed-in
// account's sticker servicer against the emulator opens in the store window at a set's detail on
// its first page, its back button closes the window, and the next request brings the same store.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "app/FeatureWindowsWiring.h"
#include "app/StickersWiring.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/stickers/StickerInfoView.h"
#include "ui/stickers/StickerStoreViewController.h"

namespace {

// The fixture clears the sticker files and settings, then registers the window contents that the
// main view will use. The test signs in, waits for the sticker sets, and from there asks for the
// store only through the notification centre, reading back the window and store that the view
// keeps. The teardown takes things down in order: hooks, view, servicer, engine.
class FeatureWindowsWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base class only returns from its own SetUp, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    // Sticker files and update marks of an earlier run are removed, so they cannot influence what
    // the servicer fetches.
    QDir(DNMRMediaFileManager::getStickerRootPath()).removeRecursively();
    for (const char* key : {stickers::kStickerInfoUpdateTimeKey, stickers::kDefaultStickerSetsFilledKey,
                            stickers::kStickerKeywordUpdateTimeKey}) {
      platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(key));
    }
    app::installStickerPicker();
    MainViewController::resetHooksForTesting();
    MainViewController::FeatureWindows features;
    app::featureWindowContents(features);
    MainViewController::setFeatureWindows(features);
  }
  void TearDown() override {
    MainViewController::resetHooksForTesting();
    // The pointer is null if the test stopped before making the view or the view is already gone,
    // and deleting null does nothing.
    delete view.data();
    if (const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current()) {
      // The schedule ends before the queue is drained; the other way round, a scheduled run could
      // add work behind the drain.
      servicer->terminateSchedule();
      servicer->drainQueue();
    }
    EngineTest::TearDown();
  }

  QPointer<MainViewController> view;
};

TEST_F(FeatureWindowsWiringTest, TheStickerStoreOpensAtASetsDetailAndItsBackButtonClosesIt) {
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
  ASSERT_TRUE(servicer);
  // The request runs on the servicer's own queue, so its result is awaited by polling. All three
  // sets must be there before the store is asked for one of them.
  servicer->onQueue([](DNMRStickerServicer& self) { self.getStickershopProductInfo(); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->stickerSets().size() == 3; }, 15000));
  view = new MainViewController;
  view->show();

  // The payload 3 selects the set whose detail opens. The empty payload further down names no set
  // and only brings the window back.
  platform::NotificationCenter::defaultCenter().post(foundation::kShowStickerStoreNotification, QVariant(qint64(3)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->featureWindows()->stickerStoreWindow().wc; }));
  CustomTittleWindowController* window = view->featureWindows()->stickerStoreWindow().wc;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* store = qobject_cast<StickerStoreViewController*>(window->contentViewController());
  ASSERT_TRUE(store);
  // The detail lies over the page without changing it, so the selected page is still 0.
  EXPECT_EQ(store->selectedPage(), 0);
  EXPECT_TRUE(store->stickerInfoView()->isVisible()) << "the set's detail is open";
  testsupport::saveSnapshot(window, QStringLiteral("FeatureWindow-StickerStore"));

  // Back is pressed with the detail open, and the window closes instead of returning to the list
  // of sets.
  store->onBackButton();
  EXPECT_FALSE(window->isVisible());
  platform::NotificationCenter::defaultCenter().post(foundation::kShowStickerStoreNotification, QVariant());
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->isVisible(); }));
  // Closing only hides the window: the same store object must still be its content, which also
  // lets the test go on using both pointers after the close.
  EXPECT_EQ(window->contentViewController(), store);
}

}  // namespace
