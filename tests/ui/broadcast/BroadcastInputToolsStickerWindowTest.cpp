// The broadcast view's parts of the sticker window: the sticker button opens it with the view
// behind it catching clicks, where it opens, what a picked sticker or GIF sends, a tapped sticker
// opening it as the button does, and that closing it (or leaving it) drops it.
#include <QTest>

#include "../chat/StickerWindowPages.h"
#include "BroadcastSendTestSupport.h"
#include "core/groups/BroadcastChat.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace broadcastsendtest;

namespace {

class BroadcastStickerWindow : public BroadcastSendTest {
 protected:
  // Pages made by the sticker work's hooks, the GIF page among them.
  void registerPages() { pages = std::make_unique<stickerwindowtest::FakePages>(true); }
  void TearDown() override {
    pages.reset();
    BroadcastSendTest::TearDown();
  }
  CustomTittleWindowController* picker() const {
    return view->composeBar()->stickerWindow().stickerGIFWindowController();
  }
  QString shownPage() const { return stickerwindowtest::shownPage(view->composeBar()->stickerWindow()); }

  std::unique_ptr<stickerwindowtest::FakePages> pages;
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
  ASSERT_TRUE(pages->picker.onSelectSticker);
  pages->picker.onSelectSticker({QStringLiteral("wave"), 9, QStringLiteral("w1"), {}, {}});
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
    input.composeBar()->onStickerButton();
    QPointer<CustomTittleWindowController> window = picker();
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::spinUntil([&] { return input.stickerButton->selected(); }));
    if (byResigning)
      Q_EMIT window->windowControllerDidResignMain(window);
    else
      window->closeWindow();
    EXPECT_FALSE(picker());
    EXPECT_FALSE(input.stickerBackView->isVisible());
    EXPECT_TRUE(testsupport::spinUntil([&] { return !input.stickerButton->selected(); }));
    EXPECT_TRUE(testsupport::spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !window;
    }));
  }
  EXPECT_EQ(pages->pickersMade, 2) << "each press after a close builds the picker anew";
}

TEST_F(BroadcastStickerWindow, AGIFPickedOnTheGIFPageIsSentToTheList) {
  registerPages();
  BroadcastIMViewController& input = shownInput();
  input.composeBar()->onStickerButton();
  pages->picker.switchGIFVCUsingDelegate();
  EXPECT_EQ(shownPage(), QStringLiteral("gifPage"));
  ASSERT_TRUE(pages->gif.didTapGiphyKey);
  pages->gif.didTapGiphyKey(QStringLiteral("g42"));
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(payloadOf(sentAt(0)), QJsonObject({{"gif_key", "g42"}}));
}

TEST_F(BroadcastStickerWindow, ATappedStickerOfADownloadedSetOpensThePickerAsTheButtonDoes) {
  registerPages();
  pages->downloaded = 0;
  BroadcastIMViewController& input = shownInput();
  auto message = std::make_shared<BroadcastChat>();
  message->setText(QStringLiteral(R"({"productId":12,"stickerId":"s1"})"));
  input.composeBar()->stickerWindow().tapStickerMessage(message);
  EXPECT_EQ(shownPage(), QStringLiteral("stickerPage"));
  EXPECT_EQ(pages->log.last(), QStringLiteral("stickerPage tab 1"));
  EXPECT_TRUE(input.stickerBackView->isVisible()) << "the view behind the picker catches clicks";
}

TEST_F(BroadcastStickerWindow, ThePickerKeepsInsideTheChatViewNearItsRightEdge) {
  EXPECT_EQ(chatinput::stickerPickerX(46, 441, 700), 46);
  EXPECT_EQ(chatinput::stickerPickerX(243, 441, 700), 243) << "exactly 16 points left";
  EXPECT_EQ(chatinput::stickerPickerX(244, 441, 700), 243);
  EXPECT_EQ(chatinput::stickerPickerX(46, 441, 480), 23);
  registerPages();
  BroadcastIMViewController& input = shownInput(2, QSize(480, 600));
  input.composeBar()->onStickerButton();
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->x() - input.mapToGlobal(QPoint(0, 0)).x(), 23);
}

TEST_F(BroadcastStickerWindow, WithoutThePickerPageTheButtonOpensNothing) {
  BroadcastIMViewController& input = shownInput();
  input.composeBar()->onStickerButton();
  EXPECT_FALSE(picker());
  EXPECT_FALSE(input.stickerBackView->isVisible());
  EXPECT_FALSE(input.stickerButton->selected());
}

}  // namespace
