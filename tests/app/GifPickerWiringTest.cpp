// The GIF page as the application registers it in every chat view's sticker window: the picker's
// GIF segment shows it in the same window, its sticker buttons bring the picker back (the custom
// one in custom-sticker mode), and the page is kept while the window stays open.
#include <gtest/gtest.h>

#include <QTest>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "app/StickersWiring.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/foundation/CursorButton.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/stickers/GiphySetViewController.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace {

class GifPickerWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    app::installStickerPicker();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  }
  void TearDown() override {
    if (const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current()) {
      servicer->terminateSchedule();
      servicer->drainQueue();
    }
    ChatStickerWindow::setHooks({});
    StickerSetPageViewController::setSuggestSearch({});
    IMViewController::setInputServices({});
    GroupIMViewController::setLater({});
    EngineTest::TearDown();
  }

  // The picker's GIF segment, then the GIF page's buttons back.
  static void switchesBothWays(ChatStickerWindow& window) {
    ASSERT_TRUE(window.onStickerButton());
    CustomTittleWindowController* shown = window.stickerGIFWindowController();
    auto* picker = qobject_cast<StickerSetPageViewController*>(window.stickerSetPageViewController());
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->switchGIFButton(), Qt::LeftButton);
    auto* gifs = qobject_cast<GiphySetViewController*>(shown->contentViewController());
    ASSERT_TRUE(gifs) << "the GIF page in the picker's window";
    EXPECT_EQ(gifs->size(), QSize(441, 440));
    QTest::mouseClick(gifs->switchStickerButton(), Qt::LeftButton);
    auto* back = qobject_cast<StickerSetPageViewController*>(shown->contentViewController());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->enableCustomStickerMode());
    QTest::mouseClick(back->switchGIFButton(), Qt::LeftButton);
    EXPECT_EQ(shown->contentViewController(), gifs) << "the same GIF page again";
    if (gifs->switchCustomStickerButton()) {
      QTest::mouseClick(gifs->switchCustomStickerButton(), Qt::LeftButton);
      back = qobject_cast<StickerSetPageViewController*>(shown->contentViewController());
      ASSERT_TRUE(back);
      EXPECT_TRUE(back->enableCustomStickerMode());
    }
    shown->closeWindow();
  }
};

TEST_F(GifPickerWiringTest, EveryChatViewsPickerOpensTheGifPageAndItsButtonsSwitchBack) {
  {
    SCOPED_TRACE("one-to-one");
    IMViewController view;
    view.resize(700, 600);
    switchesBothWays(view.composeBar()->stickerWindow());
  }
  {
    SCOPED_TRACE("group");
    GroupIMViewController view;
    view.resize(700, 600);
    switchesBothWays(view.composeBar()->stickerWindow());
  }
}

}  // namespace
