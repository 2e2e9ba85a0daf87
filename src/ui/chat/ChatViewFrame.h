#pragma once
// The frame every chat view builds alike: the header with its line, the toolbar and its tools,
// the input, the typing labels, their colours, and where the input bar sits. What a kind of
// conversation changes comes in as its FramePlan. GUI thread only.
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <initializer_list>

#include "ui/chat/ChatFramePlan.h"

class BoardCursorButton;
class CursorButton;
class IMHeadView;
class IMTextView;
class QLabel;
class QWidget;
class SendMsgButton;
namespace cells {
enum class CellKind;
}
namespace foundation {
class LayerView;
}

namespace chatframe {

// The header's and the input bar's own views.
struct FrameBarViews {
  IMHeadView* headView = nullptr;
  foundation::LayerView* topLineView = nullptr;
  foundation::LayerView* toolbarTopLineView = nullptr;
  foundation::LayerView* toolbarContentView = nullptr;
  foundation::LayerView* captureContentView = nullptr;
  QWidget* textContentView = nullptr;
  CursorButton* sendButton = nullptr;  // hidden: the drag track sends
};

// They and the input's text view and send track, as the frame makes and lays them out.
struct FrameViews : FrameBarViews {
  IMTextView* textView = nullptr;
  SendMsgButton* dragSendMsgButton = nullptr;
};

// Makes them under `view`, in the order that stacks them.
FrameViews buildFrameViews(QWidget* view);

// The frame's views and tools every chat view holds under these names (null until built; a tool
// the kind's plan leaves out stays null). The input's text view and send track are the compose
// bar's (ChatComposeState).
struct FrameMembers : FrameBarViews {
  static constexpr int kToolbarHeight = 40;
  BoardCursorButton* fileButton = nullptr;
  BoardCursorButton* burnUnreadButton = nullptr;
  BoardCursorButton* scheduleButton = nullptr;
  BoardCursorButton* contactInfoButton = nullptr;
  BoardCursorButton* captureButton = nullptr;
  BoardCursorButton* captureMoreButton = nullptr;
  foundation::LayerView* stickerRedDotView = nullptr;  // the new-sticker dot (the tick shows it)
  QLabel* isTypingLabel = nullptr;
  QLabel* isTypingDotLabel = nullptr;
};

// The input bar's tools; those the plan leaves out are null.
struct ToolbarButtons {
  BoardCursorButton* file = nullptr;
  BoardCursorButton* burn = nullptr;
  BoardCursorButton* sticker = nullptr;
  BoardCursorButton* schedule = nullptr;
  BoardCursorButton* contactInfo = nullptr;
  BoardCursorButton* capture = nullptr;
  BoardCursorButton* captureMore = nullptr;
  foundation::LayerView* stickerRedDot = nullptr;  // hidden until a new sticker set arrives
};

// Makes the tools on `toolbar` in their order, the two capture ones in `captureArea`.
ToolbarButtons makeToolbarButtons(foundation::LayerView* toolbar, foundation::LayerView* captureArea,
                                  const FramePlan& plan);

// The view's and the toolbar's background, and the input area's through a palette (a style sheet
// would restyle the text view and its scroller too); `textContentView` may be null.
void paintFrame(QWidget* view, foundation::LayerView* toolbar, QWidget* textContentView);
// The input's colours, font size and frame.
void styleInputText(IMTextView* textView, int pixelSize);
// The view's 0.5 s tick, made and started when there is none (the plan says how precise); stopped
// and deleted by stopTick.
void startTick(QWidget* view, QPointer<QTimer>& timer, const FramePlan& plan, std::function<void()> tick);
void stopTick(QPointer<QTimer>& timer);
// Every kind of cell a message table can make.
QList<cells::CellKind> everyCellKind();
// The "is typing" label and its dots: small, grey, hidden until someone types.
void styleTypingLabels(QLabel* label, QLabel* dots);

// The header across the top of a view `width` wide (taller with its bottom stack) and the line
// under it; returns where what follows starts.
int layoutHeader(const FrameViews& views, int width);
// The input bar of the group and broadcast views at the bottom of a view `width` wide whose free
// space ends at `bottom`: the input, the send track to its right, the toolbar with `tools` from
// the left and the capture area after them, and the line above. Returns the new bottom.
struct InputBarLayout {
  int width = 0;
  int bottom = 0;
  int inputHeight = 0;
  int trackHeight = 0;
  int toolbarHeight = 0;
};
int layoutInputBar(const FrameViews& views, BoardCursorButton* capture, BoardCursorButton* captureMore,
                   std::initializer_list<BoardCursorButton*> tools, const InputBarLayout& at);

// A view's frame members, read or set by their shared names.
template <class View>
FrameViews frameOf(const View& view) {
  FrameViews frame;
  static_cast<FrameBarViews&>(frame) = static_cast<const FrameBarViews&>(view);
  frame.textView = view.textView;
  frame.dragSendMsgButton = view.dragSendMsgButton;
  return frame;
}
template <class View>
void setFrame(View& view, const FrameViews& frame) {
  static_cast<FrameBarViews&>(view) = frame;
  view.textView = frame.textView;
  view.dragSendMsgButton = frame.dragSendMsgButton;
}
// The tools the plan made, on the view's members of the same names.
template <class View>
void setToolbar(View& view, const ToolbarButtons& tools) {
  view.fileButton = tools.file;
  view.burnUnreadButton = tools.burn;
  view.stickerButton = tools.sticker;
  view.scheduleButton = tools.schedule;
  view.contactInfoButton = tools.contactInfo;
  view.captureButton = tools.capture;
  view.captureMoreButton = tools.captureMore;
  view.stickerRedDotView = tools.stickerRedDot;
}

}  // namespace chatframe
