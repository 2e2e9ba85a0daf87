/*
 * Makes, colours and places the widgets around a chat view's message table. buildFrameViews comes
 * first, because the tools are made inside its toolbar and capture area and the layout functions
 * use its views without null checks. The layout functions hold no state: they work from the sizes
 * passed in and can run again on each resize, layoutHeader from the top down and layoutInputBar
 * from the bottom up, and what lies between their results is left for the table. The tick is
 * separate and lives in the caller's QPointer.
 */
#include "ui/chat/ChatViewFrame.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/ChatBarParts.h"
#include "ui/chat/IMHeadView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace chatframe {

namespace {

constexpr int kToolbarButtonSize = chatbar::kToolbarButtonSize;
// The input area ends 12 px before this width: 8 px margin at the right edge and a 4 px gap
// between input and track.
constexpr int kSendButtonWidth = 36;
constexpr int kCaptureArrowSize = 12;
constexpr int kTickMs = 500;

}  // namespace

FrameViews buildFrameViews(QWidget* view) {
  FrameViews views;
  views.headView = new IMHeadView(view);
  views.topLineView = chatbar::makeLine(view);
  views.toolbarTopLineView = chatbar::makeLine(view);
  views.toolbarContentView = new foundation::LayerView(view);
  views.captureContentView = new foundation::LayerView(views.toolbarContentView);
  views.textContentView = new QWidget(view);
  views.textView = new IMTextView(views.textContentView);
  views.sendButton = new CursorButton(view);
  views.sendButton->setFlat(true);
  views.sendButton->setTitle(QString());
  views.sendButton->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("chatbar-send")))));
  views.sendButton->hide();
  // Made last, so it starts on top of its siblings; Qt stacks children in the order they are
  // created.
  views.dragSendMsgButton = new SendMsgButton(view);
  return views;
}

ToolbarButtons makeToolbarButtons(foundation::LayerView* toolbar, foundation::LayerView* captureArea,
                                  const FramePlan& plan) {
  // Each tool starts as a child of the toolbar; the two capture ones are moved to the capture area
  // afterwards.
  const auto make = [toolbar](const char* image, const char* hover) {
    return chatbar::makeToolbarButton(toolbar, QString::fromLatin1(image), QString::fromLatin1(hover));
  };
  ToolbarButtons tools;
  tools.file = make("icon_chat_file", "icon_chat_file_hover");
  tools.file->setToolTip(foundation::localized(QStringLiteral("tooltip_file_btn")));
  if (plan.timedTools) tools.burn = make("chatbar-fire", "icon_chat_burn_hover");
  tools.sticker = make("chatbar-sticker", "icon_chat_sticker_hover");
  if (plan.timedTools) tools.schedule = make("icon_chat_schedule", "icon_chat_schedule_hover");
  tools.contactInfo = make("icon_chat_sharecontact", "icon_chat_sharecontact_hover");
  captureArea->setLayerBackgroundColor(Qt::transparent);
  tools.capture = make("icon_chatroom_screenshoot", "icon_chatroom_screenshoot_hover");
  tools.capture->setParent(captureArea);
  tools.captureMore = make("icon_chat_screenshoothidewindowsarrow", "icon_chat_screenshoothidewindowsarrow_on");
  tools.captureMore->setParent(captureArea);
  if (plan.scaleCaptureArrowResting)
    tools.captureMore->setUnHoverImage(tools.captureMore->unHoverImage().scaled(kCaptureArrowSize, kCaptureArrowSize));
  tools.captureMore->setHoverImage(tools.captureMore->hoverImage().scaled(kCaptureArrowSize, kCaptureArrowSize));
  tools.captureMore->resize(kCaptureArrowSize, kToolbarButtonSize);
  // setParent hides a widget, so both capture tools must be shown again after the move.
  tools.capture->show();
  tools.captureMore->show();
  // A child of the sticker button, so it moves along with it. Its place is worked out once from
  // the button's present width: a width of 30 and an inset of 10 put it at x 20.
  tools.stickerRedDot = new foundation::LayerView(tools.sticker);
  tools.stickerRedDot->setGeometry(tools.sticker->width() - plan.redDotRightInset, plan.redDotTop, plan.redDotWidth,
                                   plan.redDotHeight);
  tools.stickerRedDot->setLayerBackgroundColor(palette::danger());
  tools.stickerRedDot->setLayerCornerRadius(3);
  tools.stickerRedDot->hide();
  return tools;
}

void paintFrame(QWidget* view, foundation::LayerView* toolbar, QWidget* textContentView) {
  view->setAutoFillBackground(true);
  // This local does not hide the palette namespace: a name before :: is looked up among namespaces
  // and types, not variables.
  QPalette palette = view->palette();
  palette.setColor(QPalette::Window, palette::windowBackground());
  view->setPalette(palette);
  toolbar->setLayerBackgroundColor(palette::windowBackground());
  if (!textContentView) return;
  // Qt fills a child widget with its palette's window colour only when this is set.
  textContentView->setAutoFillBackground(true);
  textContentView->setPalette(palette);
}

void styleInputText(IMTextView* textView, int pixelSize) {
  QPalette text = textView->palette();
  text.setColor(QPalette::Base, palette::windowBackground());
  text.setColor(QPalette::Text, palette::mainText());
  textView->setPalette(text);
  QFont font = textView->font();
  font.setPixelSize(pixelSize);
  textView->setFont(font);
  textView->setFrameShape(QFrame::NoFrame);
}

void startTick(QWidget* view, QPointer<QTimer>& timer, const FramePlan& plan, std::function<void()> tick) {
  // A running tick is kept as it is; the plan and callback of a second call are ignored.
  if (timer) return;
  timer = new QTimer(view);
  timer->setInterval(kTickMs);
  // Qt's default coarse timer may be about 5% off, some 25 ms here.
  if (plan.preciseTick) timer->setTimerType(Qt::PreciseTimer);
  // With the view as context, the callback is disconnected when the view is destroyed.
  QObject::connect(timer, &QTimer::timeout, view, std::move(tick));
  timer->start();
}

void stopTick(QPointer<QTimer>& timer) {
  if (!timer) return;
  timer->stop();
  // Deleting the timer clears the QPointer, which lets startTick make a new one.
  delete timer.data();
}

// Counts from 0 to GroupAnnounce, so the kinds must be numbered without gaps and GroupAnnounce
// must stay the last; a kind added after it would be left out.
QList<cells::CellKind> everyCellKind() {
  QList<cells::CellKind> kinds;
  for (int k = 0; k <= static_cast<int>(cells::CellKind::GroupAnnounce); ++k) kinds << static_cast<cells::CellKind>(k);
  return kinds;
}

void styleTypingLabels(QLabel* label, QLabel* dots) {
  for (QLabel* each : {label, dots}) {
    QPalette typing = each->palette();
    typing.setColor(QPalette::WindowText, palette::inkMedium());
    each->setPalette(typing);
    QFont font = each->font();
    font.setPixelSize(11);
    each->setFont(font);
    each->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    each->hide();
  }
}

// The line and the result go by the height the header really took, which its size limits may
// alter: at 60 px the line sits at y 60 and 61 is returned.
int layoutHeader(const FrameViews& views, int width) {
  views.headView->setGeometry(0, 0, width, IMHeadView::kHeight + views.headView->bottomStackViewHeight());
  views.topLineView->setGeometry(0, views.headView->height(), width, 1);
  return views.headView->height() + 1;
}

// Works upwards from the free space's end. With width 600, bottom 500, input 100, track 36 and
// toolbar 40, the input area is 552 wide from y 400, the track starts at 400 + 68 - 36 = 432, the
// toolbar at 360, and the line at 359, which is returned. A track of 60 starts at 408, its lower
// edge still at 468.
int layoutInputBar(const FrameViews& views, BoardCursorButton* capture, BoardCursorButton* captureMore,
                   std::initializer_list<BoardCursorButton*> tools, const InputBarLayout& at) {
  const int w = at.width;
  int bottom = at.bottom;
  const int inputHeight = at.inputHeight;
  views.textContentView->setGeometry(0, bottom - inputHeight, w - kSendButtonWidth - 12, inputHeight);
  views.textView->setGeometry(10, 8, std::max(0, views.textContentView->width() - 20), std::max(0, inputHeight - 16));
  // The track grows upwards from its resting place while the pointer is over it.
  views.dragSendMsgButton->setGeometry(w - kSendButtonWidth - 8,
                                       bottom - inputHeight + (inputHeight + 36) / 2 - at.trackHeight, kSendButtonWidth,
                                       at.trackHeight);
  // A tall track reaches over the toolbar, so it has to stay above it.
  views.dragSendMsgButton->raise();
  bottom -= inputHeight;
  views.toolbarContentView->setGeometry(0, bottom - at.toolbarHeight, w, at.toolbarHeight);
  bottom -= at.toolbarHeight;
  views.toolbarTopLineView->setGeometry(0, bottom - 1, w, 1);
  bottom -= 1;
  int x = 8;
  for (BoardCursorButton* button : tools) {
    // A tool the plan left out takes no room; the next one moves into its place.
    if (!button) continue;
    button->move(x, (at.toolbarHeight - kToolbarButtonSize) / 2);
    x += kToolbarButtonSize + 6;
  }
  // With capture set, captureMore must be set too. The area's extra 14 px are a 2 px gap and the
  // 12 px arrow.
  if (capture) {
    views.captureContentView->setGeometry(x, (at.toolbarHeight - kToolbarButtonSize) / 2, kToolbarButtonSize + 14,
                                          kToolbarButtonSize);
    capture->move(0, 0);
    captureMore->move(kToolbarButtonSize + 2, 0);
  }
  return bottom;
}

}  // namespace chatframe
