// Hot keys of a group chat, Esc closing one layer at a time, the editing mode, moving the chat to a
// window of its own, and the in-chat search's choice.
#include <QApplication>
#include <QKeyEvent>

#include "core/foundation/Log.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kSeperatedWindowNotification = QStringLiteral("D_NOTIFICATION_SEPERATED_WINDOW");
constexpr int kEditingOwnMessage = 3;

// What a window shows: a titled window's content, else the window itself.
QWidget* contentOfWindow(QWidget* window) {
  if (auto* titled = qobject_cast<CustomTittleWindowController*>(window)) return titled->contentViewController();
  return window;
}

void runLater(const char* name, const grouplater::Step& step, GroupIMViewController& vc) {
  if (step)
    step(vc);
  else
    DLogDebug("group view: %s is not available", name);
}

}  // namespace

void GroupIMViewController::openSendFileByHotKey() {
  fileBtnAction();
}
void GroupIMViewController::openScreenShotByHotKey() {
  onCaptureButton();
}
void GroupIMViewController::openStickerByHotKey() {
  onStickerButton();
}
void GroupIMViewController::openSettingByHotKey() {
  runLater("onMenuGroupAdminButton", later().onMenuGroupAdminButton, *this);
}
void GroupIMViewController::openChatroomSearchByHotKey() {
  if (later().showSearchView) later().showSearchView(*this, false);
}
void GroupIMViewController::openChatroomSearchMemberByHotKey() {
  if (later().showSearchView) later().showSearchView(*this, true);
}
void GroupIMViewController::openKanbanByHotKey() {
  runLater("onHeadViewKanbanButton", later().onHeadViewKanbanButton, *this);
}
void GroupIMViewController::openEditLastTextHotKey() {
  if (!inputText().isEmpty()) return;
  runLater("editLastMessage", later().editLastMessage, *this);
}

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
  if (stickerRecommendCollectionHeight > 0 && later().hideStickerSuggestView && later().hideStickerSuggestView(*this))
    return false;
  return close;
}

void GroupIMViewController::onShortCutPressed(const platform::Notification& notification) {
  auto* event = dynamic_cast<QKeyEvent*>(notification.object.value<QEvent*>());
  if (!event) return;
  QWidget* keyWindow = QApplication::activeWindow();
  if (!keyWindow || contentOfWindow(keyWindow) != this) return;
  const bool command = ShortcutKeyUtil::isPressingCommand(event);
  const bool shift = ShortcutKeyUtil::isPressingShift(event);
  if (command && !shift) {
    if (ShortcutKeyUtil::isKeyF(event))
      openChatroomSearchByHotKey();
    else if (ShortcutKeyUtil::isKeyK(event))
      openKanbanByHotKey();
    else if (ShortcutKeyUtil::isKeyP(event))
      openScreenShotByHotKey();
    else if (ShortcutKeyUtil::isKey2(event))
      openChatroomSearchMemberByHotKey();
  } else if (!command) {
    if (ShortcutKeyUtil::isKeyUp(event)) {
      openEditLastTextHotKey();
    } else if (ShortcutKeyUtil::isKeyEsc(event)) {
      if (checkShouldCloseChatRoomByESC()) keyWindow->close();
    }
  }
  // Command+Shift+F asks for a search field the chat's own window does not have.
}

void GroupIMViewController::setEditingMode(int mode) {
  editingMode = mode;
  if (dragSendMsgButton) dragSendMsgButton->setMouseDetectEnable(mode != kEditingOwnMessage);
}

void GroupIMViewController::openInWindow() {
  if (!roomInfo_) return;
  platform::NotificationCenter::defaultCenter().post(kSeperatedWindowNotification, QVariant::fromValue(roomInfo_));
}

void GroupIMViewController::onChatroomSearchViewSelectMessageWithChatObject(
    const std::shared_ptr<MessageProtocol>& object) {
  if (std::dynamic_pointer_cast<GroupChat>(object)) scrollToChat(object, true);
}
