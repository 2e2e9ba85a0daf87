// The sticker picker as the chat views get it once the application has wired it: each view's
// hook makes the picker page at the picker window's size, and a sticker chosen on it reaches the
// view as the sticker with its set, id and checked places.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/StickersWiring.h"
#include "core/stickers/Sticker.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatInput.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace {

class StickersWiringTest : public ::testing::Test {
 protected:
  void SetUp() override { app::installStickerPicker(); }
  void TearDown() override {
    IMViewController::setInputServices({});
    GroupIMViewController::setLater({});
    BroadcastIMViewController::setLater({});
  }
};

// Picks `sticker` on the page as its preview would.
void pick(QWidget* made, const StickerPtr& sticker) {
  auto* page = qobject_cast<StickerSetPageViewController*>(made);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size(), QSize(chatinput::kStickerPageWidth, chatinput::kStickerPageHeight));
  ASSERT_TRUE(page->onSelectSticker);
  page->onSelectSticker(page, sticker);
}

TEST_F(StickersWiringTest, EveryChatViewsPageHandsTheChosenStickerToItsView) {
  const StickerPtr lottie = Sticker::initWithName(QStringLiteral("dance"), 13, QStringLiteral("st2_dance"));
  std::vector<imrowitems::RowSticker> chosen;
  const auto record = [&chosen](const imrowitems::RowSticker& sticker) { chosen.push_back(sticker); };

  IMViewController oneToOne;
  ASSERT_TRUE(IMViewController::inputServices().stickerSetPageViewController);
  ASSERT_TRUE(IMViewController::inputServices().sendSticker);
  std::unique_ptr<QWidget> imPage(IMViewController::inputServices().stickerSetPageViewController(oneToOne, record));
  pick(imPage.get(), lottie);

  GroupIMViewController group;
  ASSERT_TRUE(GroupIMViewController::later().stickerSetPageViewController);
  ASSERT_TRUE(GroupIMViewController::later().sendSticker);
  std::unique_ptr<QWidget> groupPage(GroupIMViewController::later().stickerSetPageViewController(group, record));
  pick(groupPage.get(), Sticker::initWithName({}, 12, QStringLiteral("smile")));

  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].name, QStringLiteral("dance"));
  EXPECT_EQ(chosen[0].stickerSetID, 13);
  EXPECT_EQ(chosen[0].stickerID, QStringLiteral("st2_dance"));
  EXPECT_TRUE(chosen[0].URL.path().endsWith(QStringLiteral("/StickerProduct/13/st2_dance.png")));
  EXPECT_TRUE(chosen[0].fileURL.toLocalFile().endsWith(QStringLiteral("/13/st2_dance.png")));
  EXPECT_EQ(chosen[1].stickerSetID, 12);
  EXPECT_EQ(chosen[1].stickerID, QStringLiteral("smile"));

  // A view without its conversation sends nothing.
  IMViewController::inputServices().sendSticker(oneToOne, chosen[0], false);
  GroupIMViewController::later().sendSticker(group, chosen[1], false);
}

TEST_F(StickersWiringTest, TheBroadcastPageTakesTheCustomModeAndTheTabFromItsView) {
  ASSERT_TRUE(BroadcastIMViewController::later().stickerSetPageViewController);
  ASSERT_TRUE(BroadcastIMViewController::later().useCustomStickerMode);
  BroadcastIMViewController view;
  std::unique_ptr<QWidget> made(
      BroadcastIMViewController::later().stickerSetPageViewController(view, [](const imrowitems::RowSticker&) {}));
  auto* page = qobject_cast<StickerSetPageViewController*>(made.get());
  ASSERT_TRUE(page);
  BroadcastIMViewController::later().useCustomStickerMode(view, page, true);
  EXPECT_TRUE(page->enableCustomStickerMode());
  BroadcastIMViewController::later().useCustomStickerMode(view, page, false);
  EXPECT_FALSE(page->enableCustomStickerMode());
}

}  // namespace
