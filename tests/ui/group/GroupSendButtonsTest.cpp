// The group input bar's buttons: the send button's track and the text size a drag chooses, the
// sticker picker, the file panel and the capture menu, each refused while the user may not speak.
#include <QFileDialog>
#include <QMenu>

#include "../chat/StickerWindowPages.h"
#include "GroupInputTestSupport.h"
#include "core/groups/GroupChat.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/DragCursorButton.h"
#include "ui/foundation/ToastTipView.h"

namespace {

using groupinputtest::GroupInputTest;

class GroupSendButtons : public GroupInputTest {
 protected:
  SendMsgButton* button() { return view->dragSendMsgButton; }
  DragCursorButton* icon() { return button()->sendButton(); }
  void dragTo(double heightAboveBottom) {
    const QPoint at(button()->width() / 2, static_cast<int>(button()->height() - heightAboveBottom));
    QTest::mouseMove(icon(), icon()->mapFrom(button(), at));
  }
  // Hovers the icon, presses, drags to the height and releases there.
  void dragAndRelease(double heightAboveBottom, int* sizeWhileDragging) {
    QTest::mouseMove(button(), QPoint(button()->width() / 2, 4));
    QTest::mouseMove(icon(), icon()->rect().center());
    QTest::mousePress(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
    dragTo(heightAboveBottom);
    *sizeWhileDragging = view->textView->font().pixelSize();
    QTest::mouseRelease(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
  }
};

TEST_F(GroupSendButtons, ADragChoosesTheSizeOfOneMessage) {
  addGroup();
  GroupIMViewController& input = shownInput();
  EXPECT_EQ(button()->height(), 36);
  struct Case {
    const char* name;
    double height;  // above the track's bottom
    int size;
  };
  // The grip sits 16 above the bottom; the track above it is 168 long.
  const Case cases[] = {{"the top", 16 + 168 + 10, 60}, {"the middle", 16 + 84, 36}, {"the bottom", 16, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    type(QStringLiteral("big news"));
    int during = 0;
    dragAndRelease(c.height, &during);
    EXPECT_EQ(during, c.size);
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(sent[0].style);
    EXPECT_EQ(*sent[0].style, (QJsonObject{{QStringLiteral("parse_mode"), QStringLiteral("CUSTOM_STYLE")},
                                           {QStringLiteral("CUSTOM_STYLE_FONTSIZE"), double(c.size)}}));
    EXPECT_EQ(input.textView->font().pixelSize(), 14);
    EXPECT_FALSE(input.customStyleFont());
  }
  EXPECT_EQ(button()->height(), static_cast<int>(SendMsgButton::getMaxHeight())) << "the pointer is still over it";
  QTest::mouseMove(input.tableView(), input.tableView()->rect().center());
  EXPECT_EQ(button()->height(), static_cast<int>(SendMsgButton::getSmallHeight()));

  // An empty input sends nothing but the size still goes back; the next message is normal.
  sent.clear();
  int during = 0;
  dragAndRelease(16 + 84, &during);
  EXPECT_EQ(during, 36);
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(input.textView->font().pixelSize(), 14);
  type(QStringLiteral("normal"));
  key(Qt::Key_Return);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_FALSE(sent[0].style);
}

TEST_F(GroupSendButtons, TheBarsButtonsOpenTheirPickers) {
  addGroup();
  stickerwindowtest::FakePages pages;
  QList<QString> stickers;
  GroupIMViewController::Later later;
  later.sendSticker = [&](GroupIMViewController&, const imrowitems::RowSticker& sticker, bool clearText) {
    stickers << sticker.name + (clearText ? QStringLiteral(" cleared") : QString());
  };
  GroupIMViewController::setLater(later);
  GroupIMViewController& input = shownInput();

  input.window()->move(200, 150);
  input.stickerButton->click();
  CustomTittleWindowController* picker = input.composeBar()->stickerWindow().stickerGIFWindowController();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isVisible());
  // Its lower-left corner on the chat window's.
  EXPECT_EQ(picker->frameGeometry().bottomLeft(), input.window()->frameGeometry().bottomLeft());
  EXPECT_TRUE(testsupport::spinUntil([&] { return input.stickerButton->selected(); }));
  pages.picker.onSelectSticker({QStringLiteral("wave"), 9, QStringLiteral("w1"), {}, {}});
  EXPECT_EQ(stickers, QStringList{QStringLiteral("wave")});
  picker->closeWindow();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !input.composeBar()->stickerWindow().stickerGIFWindowController(); }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !input.stickerButton->selected(); }));
  input.stickerButton->click();
  EXPECT_EQ(pages.pickersMade, 2) << "a closed picker is made anew";

  input.fileButton->click();
  // Open without waiting for the answer.
  ASSERT_TRUE(input.openPanel);
  EXPECT_TRUE(input.openPanel->isVisible());
  EXPECT_EQ(input.openPanel->fileMode(), QFileDialog::ExistingFiles);
  input.openPanel->reject();

  input.captureMoreButton->click();
  auto* menu = input.findChild<QMenu*>(QStringLiteral("captureMoreMenu"));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_TRUE(menu->actions().first()->isCheckable());
  menu->close();
}

TEST_F(GroupSendButtons, WhileBannedTheButtonsOnlyExplain) {
  addGroup();
  stickerwindowtest::FakePages pages;
  pages.downloaded = 0;
  GroupIMViewController& input = shownInput();
  input.setIsBannedSpeaking(true);
  input.stickerButton->click();
  input.fileButton->click();
  input.captureButton->click();
  // A tapped sticker of a downloaded set would open the picker as the button does: refused too.
  auto message = std::make_shared<GroupChat>();
  message->setText(QStringLiteral(R"({"productId":12,"stickerId":"s1"})"));
  input.composeBar()->stickerWindow().tapStickerMessage(message);
  EXPECT_EQ(pages.pickersMade, 0);
  EXPECT_FALSE(input.composeBar()->stickerWindow().stickerGIFWindowController());
  EXPECT_FALSE(input.openPanel);
  EXPECT_TRUE(input.findChild<ToastTipView*>());
}

}  // namespace
