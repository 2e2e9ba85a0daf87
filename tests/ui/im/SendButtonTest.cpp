// The send button in the chat view: the pointer over it makes its track tall, a drag up the track
// gives the text being typed its size, a release sends it in that size and the next message is
// normal again; while an own message is edited the drag is off.
#include <QTest>

#include "InputTestSupport.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/DragCursorButton.h"

namespace {

using inputtest::InputTest;

class SendButton : public InputTest {
 protected:
  SendMsgButton* button() { return vc().dragSendMsgButton; }
  DragCursorButton* icon() { return button()->sendButton(); }
  // Drags the icon to a height above the track's bottom (points), the track being tall.
  void dragTo(double heightAboveBottom) {
    const QPoint at(button()->width() / 2, static_cast<int>(button()->height() - heightAboveBottom));
    QTest::mouseMove(icon(), icon()->mapFrom(button(), at));
  }
};

TEST(SendButtonSizes, DragOffsetsGiveTheTextSizes) {
  const struct {
    double offset;
    int size;
  } cases[] = {{-0.2, 10}, {0, 10}, {0.01, 12}, {0.25, 24}, {0.5, 36}, {0.99, 58}, {1, 60}, {1.4, 60}};
  for (const auto& c : cases) EXPECT_EQ(IMViewController::customFontSizeForDragOffset(c.offset), c.size) << c.offset;
}

TEST_F(SendButton, HoverGrowsTheTrackAndADragSendsTheTextInItsSize) {
  IMViewController& input = shownInput();
  type(QStringLiteral("big news"));
  ASSERT_TRUE(button());
  // Onto the icon from elsewhere in the track.
  QTest::mouseMove(button(), QPoint(button()->width() / 2, 4));
  QTest::mouseMove(icon(), icon()->rect().center());
  EXPECT_EQ(button()->height(), static_cast<int>(SendMsgButton::getMaxHeight()));
  QTest::mousePress(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
  // Half way up the track: an offset of 84 of 168, the pointer 16 above the icon's bottom.
  dragTo(100);
  ASSERT_TRUE(input.customStyleFont());
  EXPECT_EQ(input.customStyleFont()->pixelSize(), 36);
  EXPECT_EQ(input.textView->font().pixelSize(), 36);
  testsupport::saveSnapshot(&input, QStringLiteral("im-input-custom-size"));
  QTest::mouseRelease(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
  EXPECT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  EXPECT_FALSE(input.customStyleFont());
  EXPECT_EQ(input.textView->font().pixelSize(), 14);
  // Away over the rows.
  QTest::mouseMove(input.tableView(), input.tableView()->rect().center());
  EXPECT_EQ(button()->height(), static_cast<int>(SendMsgButton::getSmallHeight()));

  // A plain click sends in the normal style.
  type(QStringLiteral("normal"));
  QTest::mouseClick(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
  const QList<QJsonObject> payloads = storedPayloads();
  ASSERT_EQ(payloads.size(), 2);
  EXPECT_EQ(payloads[0].value("msg").toString(), QStringLiteral("big news"));
  EXPECT_DOUBLE_EQ(payloads[0].value("CUSTOM_STYLE_FONTSIZE").toDouble(), 36.0);
  EXPECT_EQ(payloads[1].value("msg").toString(), QStringLiteral("normal"));
  EXPECT_FALSE(payloads[1].contains("CUSTOM_STYLE_FONTSIZE"));
}

TEST_F(SendButton, EditingTurnsTheDragOffUntilTheEditIsSent) {
  IMViewController& input = shownInput();
  ASSERT_TRUE(button()->mouseDetectEnable());
  input.editingMode = 3;
  input.editingModeChanged();
  EXPECT_FALSE(button()->mouseDetectEnable());
  input.editingMode = 0;
  input.editingModeChanged();
  EXPECT_TRUE(button()->mouseDetectEnable());
}

}  // namespace
