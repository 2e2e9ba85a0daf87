// Esc closing one layer of a group chat at a time, the editing mode, moving the chat to a window
// of its own, and the in-chat search's choice (what the hot keys open: GroupSourceTools.cpp).
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageOps.h"

namespace {

constexpr int kEditingOwnMessage = 3;

}  // namespace

bool GroupIMViewController::checkShouldCloseChatRoomByESC() {
  if (later().closeBaseLayersByESC && !later().closeBaseLayersByESC(*this)) return false;
  bool close = true;
  // The list's shown state decides, not its last results: those stay after it hides, and would
  // keep the chat from ever closing by Esc.
  if (mentioningListShown()) {
    hideMentioningView();
    close = false;
  }
  if (selectMessageView() && !selectMessageView()->isHidden()) {
    selectMessageViewOnCloseButton();
    close = false;
  }
  if (composeBar()->hideStickerSuggestions()) return false;
  return close;
}

void GroupIMViewController::setEditingMode(int mode) {
  editingMode = mode;
  if (dragSendMsgButton) dragSendMsgButton->setMouseDetectEnable(mode != kEditingOwnMessage);
}

void GroupIMViewController::openInWindow() {
  if (!roomInfo_) return;
  platform::NotificationCenter::defaultCenter().post(foundation::kSeperatedWindowNotification,
                                                     QVariant::fromValue(roomInfo_));
}

void GroupIMViewController::onChatroomSearchViewSelectMessageWithChatObject(
    const std::shared_ptr<MessageProtocol>& object) {
  if (std::dynamic_pointer_cast<GroupChat>(object)) scrollToChat(object, true);
}
