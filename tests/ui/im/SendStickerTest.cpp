// The sticker picker window of the input bar: made on the first press with its 441 x 440 page,
// placed 10 points right of and above the chat window's lower-left corner, reused while open,
// closed by a click on another window; every chat view's sticker button shows it is open.
#include "../chat/StickerWindowPages.h"
#include "InputTestSupport.h"
#include "ui/foundation/BoardCursorButton.h"

namespace {

using inputtest::InputTest;

class SendSticker : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    IMViewController::setInputServices(recordingServices());
    pages = std::make_unique<stickerwindowtest::FakePages>();
  }
  void TearDown() override {
    pages.reset();
    InputTest::TearDown();
  }
  CustomTittleWindowController* picker() { return vc().composeBar()->stickerWindow().stickerGIFWindowController(); }
  QWidget* pickerPage() { return vc().composeBar()->stickerWindow().stickerSetPageViewController(); }

  std::unique_ptr<stickerwindowtest::FakePages> pages;
};

TEST_F(SendSticker, TheButtonOpensOnePickerBesideTheChatWindow) {
  IMViewController& input = shownInput();
  window->move(200, 150);
  ASSERT_TRUE(input.stickerButton);
  input.composeBar()->onStickerButton();
  ASSERT_TRUE(picker());
  ASSERT_TRUE(testsupport::spinUntil([&] { return picker()->isVisible(); }));
  EXPECT_EQ(picker()->frameGeometry().bottomLeft(), window->frameGeometry().bottomLeft() + QPoint(10, -10));
  ASSERT_TRUE(pickerPage());
  EXPECT_EQ(picker()->contentViewController(), pickerPage());
  EXPECT_TRUE(testsupport::spinUntil([&] { return input.stickerButton->selected(); }));

  // A sticker picked there is sent without clearing the input.
  imrowitems::RowSticker sticker;
  sticker.stickerID = QStringLiteral("st2_wave");
  type(QStringLiteral("typed"));
  pages->picker.onSelectSticker(sticker);
  EXPECT_EQ(calls, QStringList{QStringLiteral("sendSticker st2_wave 0")});
  EXPECT_EQ(input.inputText(), QStringLiteral("typed"));

  // Pressed again after the chat window moved: the same picker, placed again.
  QPointer<CustomTittleWindowController> first = picker();
  window->move(320, 260);
  input.openStickerByHotKey();
  EXPECT_EQ(picker(), first.data());
  EXPECT_EQ(pages->pickersMade, 1);
  EXPECT_EQ(picker()->frameGeometry().bottomLeft(), window->frameGeometry().bottomLeft() + QPoint(10, -10));

  // Closed: forgotten, and the button no longer selected; the next press makes a new one.
  picker()->closeWindow();
  EXPECT_TRUE(testsupport::spinUntil([&] { return !first; }));
  EXPECT_FALSE(picker());
  EXPECT_FALSE(pickerPage());
  EXPECT_TRUE(testsupport::spinUntil([&] { return !input.stickerButton->selected(); }));
  input.composeBar()->onStickerButton();
  EXPECT_EQ(pages->pickersMade, 2);
}

TEST_F(SendSticker, ClickingAnotherWindowClosesItForEveryChatView) {
  IMViewController& input = shownInput();
  // A second chat view, as another open conversation.
  imtest::IMViewTest::makeView();
  std::unique_ptr<IMViewController> other = std::move(view);
  other->loadViewIfNeeded();
  other->stickerButton->setSelected(false);

  input.composeBar()->onStickerButton();
  ASSERT_TRUE(picker());
  QApplication::setActiveWindow(picker());
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == picker(); }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return other->stickerButton->selected(); }))
      << "every chat view's button follows";

  QPointer<CustomTittleWindowController> shown = picker();
  CustomTittleWindowController elsewhere{QString()};
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !shown; }));
  EXPECT_FALSE(picker());
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return !input.stickerButton->selected() && !other->stickerButton->selected(); }));
}

TEST_F(SendSticker, WithoutAPickerPageNothingOpens) {
  pages.reset();
  IMViewController& input = shownInput();
  input.composeBar()->onStickerButton();
  EXPECT_FALSE(picker());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(input.stickerButton->selected());
}

}  // namespace
