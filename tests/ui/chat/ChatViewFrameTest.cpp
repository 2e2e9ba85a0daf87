// The frame the chat views share, over the plans of the kinds of conversation: which tools the
// input bar gets and in which order, the capture arrow's pictures, the sticker dot, where the
// input bar's parts sit, and the view's tick.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "TestSupport.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

struct KindCase {
  const char* name;
  chatframe::FramePlan plan;
};

// The plans as the one-to-one, group and broadcast sources answer them.
chatframe::FramePlan oneToOnePlan() {
  chatframe::FramePlan plan;
  plan.redDotRightInset = 10;
  plan.redDotTop = 0;
  plan.redDotHeight = 5;
  plan.preciseTick = true;
  return plan;
}
chatframe::FramePlan groupPlan() {
  chatframe::FramePlan plan;
  plan.scaleCaptureArrowResting = false;
  return plan;
}
chatframe::FramePlan broadcastPlan() {
  chatframe::FramePlan plan;
  plan.timedTools = false;
  return plan;
}

class ChatViewFrame : public ::testing::TestWithParam<KindCase> {
 protected:
  std::unique_ptr<QWidget> view = std::make_unique<QWidget>();
};

TEST_P(ChatViewFrame, TheToolbarHasTheKindsToolsInOrderWithTheirPictures) {
  const chatframe::FramePlan& plan = GetParam().plan;
  const chatframe::FrameViews frame = chatframe::buildFrameViews(view.get());
  const chatframe::ToolbarButtons tools =
      chatframe::makeToolbarButtons(frame.toolbarContentView, frame.captureContentView, plan);
  ASSERT_TRUE(tools.file && tools.sticker && tools.contactInfo && tools.capture && tools.captureMore);
  EXPECT_EQ(tools.burn != nullptr, plan.timedTools);
  EXPECT_EQ(tools.schedule != nullptr, plan.timedTools);
  for (BoardCursorButton* onBar : {tools.file, tools.burn, tools.sticker, tools.schedule, tools.contactInfo}) {
    if (!onBar) continue;
    EXPECT_EQ(onBar->parentWidget(), frame.toolbarContentView);
  }
  EXPECT_EQ(tools.capture->parentWidget(), frame.captureContentView);
  EXPECT_EQ(tools.captureMore->parentWidget(), frame.captureContentView);
  EXPECT_FALSE(tools.file->toolTip().isEmpty());
  // The arrow's picture under the pointer is always 12 x 12; the resting one only where the kind
  // scales it, else it keeps the picture's own size.
  EXPECT_EQ(tools.captureMore->hoverImage().size(), QSize(12, 12));
  const QSize resting = StyleUtil::getImageByName(QStringLiteral("icon_chat_screenshoothidewindowsarrow")).size();
  EXPECT_EQ(tools.captureMore->unHoverImage().size(), plan.scaleCaptureArrowResting ? QSize(12, 12) : resting);
  EXPECT_EQ(tools.captureMore->size(), QSize(12, 32));
  ASSERT_NE(tools.stickerRedDot, nullptr);
  EXPECT_EQ(tools.stickerRedDot->parentWidget(), tools.sticker);
  EXPECT_TRUE(tools.stickerRedDot->isHidden());
  EXPECT_EQ(tools.stickerRedDot->geometry(),
            QRect(32 - plan.redDotRightInset, plan.redDotTop, plan.redDotWidth, plan.redDotHeight));
}

TEST_P(ChatViewFrame, TheInputBarStacksUpFromTheBottomAndTheToolsRunFromTheLeft) {
  const chatframe::FramePlan& plan = GetParam().plan;
  const chatframe::FrameViews frame = chatframe::buildFrameViews(view.get());
  EXPECT_TRUE(frame.sendButton->isHidden());
  const chatframe::ToolbarButtons tools =
      chatframe::makeToolbarButtons(frame.toolbarContentView, frame.captureContentView, plan);
  const int bottom = chatframe::layoutInputBar(
      frame, tools.capture, tools.captureMore,
      {tools.file, tools.burn, tools.sticker, tools.schedule, tools.contactInfo}, {600, 500, 50, 36, 40});
  // Input 50, toolbar 40 and its line 1 above the bottom of 500.
  EXPECT_EQ(bottom, 409);
  EXPECT_EQ(frame.textContentView->geometry(), QRect(0, 450, 600 - 36 - 12, 50));
  EXPECT_EQ(frame.textView->geometry(), QRect(10, 8, 600 - 48 - 20, 34));
  EXPECT_EQ(frame.dragSendMsgButton->geometry(), QRect(600 - 36 - 8, 450 + 43 - 36, 36, 36));
  EXPECT_EQ(frame.toolbarContentView->geometry(), QRect(0, 410, 600, 40));
  EXPECT_EQ(frame.toolbarTopLineView->geometry(), QRect(0, 409, 600, 1));
  // The tools the kind has follow each other 38 apart; the capture area comes after the last.
  int x = 8;
  for (BoardCursorButton* tool : {tools.file, tools.burn, tools.sticker, tools.schedule, tools.contactInfo}) {
    if (!tool) continue;
    EXPECT_EQ(tool->pos(), QPoint(x, 4));
    x += 38;
  }
  EXPECT_EQ(frame.captureContentView->geometry(), QRect(x, 4, 46, 32));
  EXPECT_EQ(tools.captureMore->pos(), QPoint(34, 0));
}

TEST_P(ChatViewFrame, OneTickAtATimeOfTheKindsPrecision) {
  const chatframe::FramePlan& plan = GetParam().plan;
  QPointer<QTimer> timer;
  int ticks = 0;
  chatframe::startTick(view.get(), timer, plan, [&] { ++ticks; });
  ASSERT_NE(timer, nullptr);
  QTimer* first = timer;
  EXPECT_TRUE(first->isActive());
  EXPECT_EQ(first->interval(), 500);
  EXPECT_EQ(first->timerType(), plan.preciseTick ? Qt::PreciseTimer : Qt::CoarseTimer);
  chatframe::startTick(view.get(), timer, plan, [&] { ticks += 100; });
  EXPECT_EQ(timer.data(), first);  // a running tick is kept, with its handler
  ASSERT_TRUE(testsupport::spinUntil([&] { return ticks > 0; }));
  EXPECT_LT(ticks, 100);
  chatframe::stopTick(timer);
  EXPECT_EQ(timer, nullptr);
  chatframe::stopTick(timer);  // nothing left to stop
  EXPECT_EQ(view->findChildren<QTimer*>().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChatViewFrame,
                         ::testing::Values(KindCase{"OneToOne", oneToOnePlan()}, KindCase{"Group", groupPlan()},
                                           KindCase{"Broadcast", broadcastPlan()}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(ChatViewFrameStyle, TypingLabelsAreSmallGreyAndHidden) {
  QWidget view;
  QLabel label(&view);
  QLabel dots(&view);
  label.show();
  chatframe::styleTypingLabels(&label, &dots);
  for (QLabel* each : {&label, &dots}) {
    EXPECT_TRUE(each->isHidden());
    EXPECT_EQ(each->font().pixelSize(), 11);
    EXPECT_EQ(each->palette().color(QPalette::WindowText), StyleUtil::colorWithHex(QStringLiteral("8A000000")));
    EXPECT_EQ(each->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
  }
}

TEST(ChatViewFrameStyle, TheInputAndTheFrameTakeTheChatColours) {
  QWidget view;
  const chatframe::FrameViews frame = chatframe::buildFrameViews(&view);
  chatframe::paintFrame(&view, frame.toolbarContentView, frame.textContentView);
  EXPECT_TRUE(view.autoFillBackground());
  EXPECT_EQ(view.palette().color(QPalette::Window), StyleUtil::colorWithHex(QStringLiteral("fafafa")));
  EXPECT_TRUE(frame.textContentView->autoFillBackground());
  EXPECT_EQ(frame.textContentView->palette().color(QPalette::Window),
            StyleUtil::colorWithHex(QStringLiteral("fafafa")));
  chatframe::paintFrame(&view, frame.toolbarContentView, nullptr);  // a view without an input area
  chatframe::styleInputText(frame.textView, 15);
  EXPECT_EQ(frame.textView->font().pixelSize(), 15);
  EXPECT_EQ(frame.textView->palette().color(QPalette::Text), StyleUtil::colorWithHex(QStringLiteral("03071A")));
  EXPECT_EQ(frame.textView->frameShape(), QFrame::NoFrame);
}

}  // namespace
