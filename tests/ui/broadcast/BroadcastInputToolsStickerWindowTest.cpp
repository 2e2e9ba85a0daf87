// The broadcast view's sticker window: made by the sticker button, its three pages, where it
// opens, the sticker button's selected state, and that closing it (or leaving it) drops it.
#include <QTest>

#include "BroadcastSendTestSupport.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace broadcastsendtest;

namespace {

class BroadcastStickerWindow : public BroadcastSendTest {
 protected:
  // Pages made by the hooks, and what the view told them.
  void registerPages() {
    BroadcastIMViewController::Later later;
    later.stickerSetPageViewController = [this](BroadcastIMViewController&,
                                                std::function<void(const imrowitems::RowSticker&)> onSelect) {
      ++pagesMade;
      onSelectSticker = std::move(onSelect);
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("stickerPage"));
      return page;
    };
    later.useCustomStickerMode = [this](BroadcastIMViewController&, QWidget*, bool mode) { modes << mode; };
    later.giphySetViewController = [](BroadcastIMViewController&) {
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("gifPage"));
      return page;
    };
    later.stickerStoreViewController = [](BroadcastIMViewController&) {
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("storePage"));
      return page;
    };
    later.showStickerInfoViewBySetID = [this](BroadcastIMViewController&, QWidget*, const QString& id) {
      storeSets << id;
    };
    BroadcastIMViewController::setLater(later);
  }
  CustomTittleWindowController* picker() const { return view->inputTools().stickerGIFWindowController(); }
  QString shownPage() const {
    return picker() && picker()->contentViewController() ? picker()->contentViewController()->objectName() : QString();
  }

  int pagesMade = 0;
  std::function<void(const imrowitems::RowSticker&)> onSelectSticker;
  QList<bool> modes;
  QStringList storeSets;
};

TEST_F(BroadcastStickerWindow, TheStickerButtonOpensThePickerAndAPickedStickerIsSent) {
  registerPages();
  BroadcastIMViewController& input = shownInput();
  QTest::mouseClick(input.stickerButton, Qt::LeftButton);
  ASSERT_TRUE(picker());
  EXPECT_TRUE(picker()->isVisible());
  EXPECT_EQ(shownPage(), QStringLiteral("stickerPage"));
  EXPECT_TRUE(input.stickerBackView->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.stickerButton->selected(); }));
  ASSERT_TRUE(onSelectSticker);
  onSelectSticker({QStringLiteral("wave"), 9, QStringLiteral("w1"), {}, {}});
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(payloadOf(sentAt(0)), QJsonObject({{"productId", 9}, {"stickerId", "w1"}, {"name", "wave"}}));
  // A click beside the picker lands on the view behind it.
  QTest::mouseClick(input.stickerBackView, Qt::LeftButton);
  EXPECT_FALSE(input.stickerBackView->isVisible());
  EXPECT_TRUE(testsupport::spinUntil([&] { return !input.stickerButton->selected(); }));
}

TEST_F(BroadcastStickerWindow, ClosingOrLeavingThePickerDropsItAndTheNextPressBuildsANewOne) {
  registerPages();
  BroadcastIMViewController& input = shownInput();
  for (const bool byResigning : {false, true}) {
    SCOPED_TRACE(byResigning ? "resigned" : "closed");
    input.sending().onStickerButton();
    QPointer<CustomTittleWindowController> window = picker();
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::spinUntil([&] { return input.stickerButton->selected(); }));
    if (byResigning)
      Q_EMIT window->windowControllerDidResignMain(window);
    else
      window->closeWindow();
    EXPECT_FALSE(picker());
    EXPECT_FALSE(input.inputTools().giphySetViewController());
    EXPECT_FALSE(input.stickerBackView->isVisible());
    EXPECT_TRUE(testsupport::spinUntil([&] { return !input.stickerButton->selected(); }));
    EXPECT_TRUE(testsupport::spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !window;
    }));
  }
  EXPECT_EQ(pagesMade, 2) << "each press after a close builds the picker anew";
  // Another window's closing is not the picker's.
  CustomTittleWindowController other(QStringLiteral("other"));
  EXPECT_FALSE(input.inputTools().didCloseWindow(&other));
}

TEST_F(BroadcastStickerWindow, OneWindowServesThePickerTheStoreAndTheGifs) {
  registerPages();
  BroadcastIMViewController& input = shownInput();
  BroadcastInputTools& tools = input.inputTools();
  tools.backStickerSetPageDelegate();
  EXPECT_FALSE(picker()) << "back does nothing without a window";
  input.sending().onStickerButton();
  CustomTittleWindowController* window = picker();
  tools.switchGIFVCUsingDelegate();
  EXPECT_EQ(shownPage(), QStringLiteral("gifPage"));
  tools.switchStickerVCUsingDelegate(false);
  EXPECT_EQ(shownPage(), QStringLiteral("stickerPage"));
  EXPECT_EQ(modes, QList<bool>{false});
  tools.showStoreVCUsingDelegate();
  EXPECT_EQ(shownPage(), QStringLiteral("storePage"));
  tools.backStickerSetPageDelegate();
  EXPECT_EQ(shownPage(), QStringLiteral("stickerPage"));
  EXPECT_EQ(picker(), window) << "one window all along";
  EXPECT_EQ(pagesMade, 1);
  QPointer<QWidget> store = tools.stickerStoreVC();
  tools.showStickerSetInStore(QStringLiteral("42"));
  EXPECT_EQ(shownPage(), QStringLiteral("storePage"));
  EXPECT_EQ(storeSets, QStringList{QStringLiteral("42")});
  window->closeWindow();
  EXPECT_FALSE(picker());
  QTest::qWait(20);
  EXPECT_TRUE(store) << "the store page lives as long as the view";

  // Opened from a sticker message, the store's window reports its closing as well.
  tools.showStickerSetInStore(QStringLiteral("43"));
  ASSERT_TRUE(picker());
  EXPECT_TRUE(picker()->isVisible());
  EXPECT_EQ(tools.stickerStoreVC(), store.data());
  picker()->closeWindow();
  EXPECT_FALSE(picker());
}

TEST_F(BroadcastStickerWindow, ThePickerKeepsInsideTheChatViewNearItsRightEdge) {
  EXPECT_EQ(broadcastsend::stickerPickerX(46, 441, 700), 46);
  EXPECT_EQ(broadcastsend::stickerPickerX(243, 441, 700), 243) << "exactly 16 points left";
  EXPECT_EQ(broadcastsend::stickerPickerX(244, 441, 700), 243);
  EXPECT_EQ(broadcastsend::stickerPickerX(46, 441, 480), 23);
  registerPages();
  BroadcastIMViewController& input = shownInput(2, QSize(480, 600));
  input.sending().onStickerButton();
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->x() - input.mapToGlobal(QPoint(0, 0)).x(), 23);
}

TEST_F(BroadcastStickerWindow, WithoutThePickerPageTheButtonOpensNothing) {
  BroadcastIMViewController& input = shownInput();
  input.sending().onStickerButton();
  EXPECT_FALSE(picker());
  EXPECT_FALSE(input.stickerBackView->isVisible());
  EXPECT_FALSE(input.stickerButton->selected());
}

}  // namespace
