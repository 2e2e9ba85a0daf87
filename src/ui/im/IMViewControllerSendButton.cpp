// The send button of the input bar: its track grows while the pointer is over it, a drag up the
// track chooses the text size of the message being typed, and a release sends it in that size.
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/IMTextView.h"
#include "ui/im/IMViewController.h"

void IMViewController::sendMsgButtonMouseIN(SendMsgButton* button) {
  if (button != dragSendMsgButton) return;
  dragSendMsgButtonHeightConstraint = SendMsgButton::getMaxHeight();
  layoutChatViews();
}

void IMViewController::sendMsgButtonMouseOut(SendMsgButton* button) {
  if (button != dragSendMsgButton) return;
  dragSendMsgButtonHeightConstraint = SendMsgButton::getSmallHeight();
  layoutChatViews();
}

void IMViewController::sendMsgButtonMouseDrag(SendMsgButton* /*button*/, double dragOffset) {
  const int size = customFontSizeForDragOffset(dragOffset);
  if (!textView || textView->font().pixelSize() == size) return;
  setCustomStyleFont(DefaultStyle::systemFont(size));
  textView->setFont(DefaultStyle::systemFont(size));
  remeasureInput();
}

void IMViewController::sendMsgButtonMouseUp(SendMsgButton* button) {
  if (button == dragSendMsgButton) onSendButton();
  setCustomStyleFont(std::nullopt);
}

void IMViewController::editingModeChanged() {
  // An edited message keeps its size: the drag is off while editing.
  if (dragSendMsgButton) dragSendMsgButton->setMouseDetectEnable(editingMode != 3);
}
