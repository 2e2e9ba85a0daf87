// The send button in the chat view: the pointer over it makes its track tall, a drag up the track
// gives the text being typed its size, a release sends it in that size and the next message is
// normal again; while an own message is edited the drag is off.
#include <QTest>

#include "InputTestSupport.h"
#include "ui/chat/ChatInput.h"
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
  // Onto the icon from over the rows, so the track grows under the pointer.
  void hoverIcon() {
    QTest::mouseMove(vc().tableView(), vc().tableView()->rect().center());
    QTest::mouseMove(button(), QPoint(button()->width() / 2, 4));
    QTest::mouseMove(icon(), icon()->rect().center());
  }
};

TEST(SendButtonSizes, DragOffsetsGiveTheTextSizes) {
  const struct {
    double offset;
    int size;
  } cases[] = {{-0.2, 10},
               {0, 10},
               {0.01, 12},
               {0.25, 24},
               {0.5, 36},
               {0.99, 58},
               {0.999, 58},
               {1, 60},
               {1.3, 60},
               {1.4, 60},
               // Just under a step in double precision, on it in single: the step counts.
               {(12 - 1e-9) / 24, 36}};
  for (const auto& c : cases) EXPECT_EQ(chatinput::customFontSizeForDragOffset(c.offset), c.size) << c.offset;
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
  EXPECT_EQ(payloads[0].value("parse_mode").toString(), QStringLiteral("CUSTOM_STYLE"));
  EXPECT_DOUBLE_EQ(payloads[0].value("CUSTOM_STYLE_FONTSIZE").toDouble(), 36.0);
  EXPECT_EQ(payloads[1].value("msg").toString(), QStringLiteral("normal"));
  EXPECT_FALSE(payloads[1].contains("CUSTOM_STYLE_FONTSIZE"));
  EXPECT_FALSE(payloads[1].contains("parse_mode"));
}

// Each message sent by a press on the icon, a drag to a height (points above the track's bottom)
// or none, and a release.
TEST_F(SendButton, TheHeightADragEndsAtIsTheSizeSent) {
  const struct {
    const char* text;
    std::optional<double> dragTo;
    std::optional<double> size;
  } cases[] = {
      {"at the bottom", 10, 10},         // below the grip: offset 0, smaller than normal
      {"beyond the top", 250, 60},       // the icon stops at the top
      {"at the normal size", 26, {}},    // offset 10 chooses 14, the input's size already
      {"pressed and released", {}, {}},  // no drag step
  };
  IMViewController& input = shownInput();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    type(QString::fromLatin1(c.text));
    hoverIcon();
    ASSERT_EQ(button()->height(), static_cast<int>(SendMsgButton::getMaxHeight()));
    QTest::mousePress(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
    if (c.dragTo) dragTo(*c.dragTo);
    EXPECT_EQ(input.textView->font().pixelSize(), c.size.value_or(chatinput::kNormalStyleFontSize));
    QTest::mouseRelease(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
    ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
    EXPECT_FALSE(input.customStyleFont());
    EXPECT_EQ(input.textView->font().pixelSize(), chatinput::kNormalStyleFontSize);
  }
  const QList<QJsonObject> payloads = storedPayloads();
  ASSERT_EQ(payloads.size(), static_cast<qsizetype>(std::size(cases)));
  for (qsizetype i = 0; i < payloads.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    const QJsonObject& sent = payloads[i];
    EXPECT_EQ(sent.value("msg").toString(), QString::fromLatin1(cases[i].text));
    if (cases[i].size) {
      EXPECT_EQ(sent.value("parse_mode").toString(), QStringLiteral("CUSTOM_STYLE"));
      ASSERT_TRUE(sent.value("CUSTOM_STYLE_FONTSIZE").isDouble());
      EXPECT_DOUBLE_EQ(sent.value("CUSTOM_STYLE_FONTSIZE").toDouble(), *cases[i].size);
    } else {
      EXPECT_FALSE(sent.contains("parse_mode"));
      EXPECT_FALSE(sent.contains("CUSTOM_STYLE_FONTSIZE"));
    }
  }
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
