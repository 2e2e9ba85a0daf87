// The main window's shortcuts: the search field, and the chat in the right pane (its search, its
// member search, its kanban, a screen capture, Esc). Keys come as "D_NOTIFICATION_SHORTCUT_PRESSED"
// with the key event as the object, delivered at once (the event lives only while it is handled),
// and count only while the main window is the active one. The chat menu's items (send file,
// stickers, settings, edit the last message) come here from the application delegate.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/foundation/NotificationNames.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chatlist/ChatListEventTableView.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/main/MainViewControllerHooks.h"
#include "ui/shell/WelcomeViewControler.h"

void MainViewController::registerShortcutObserver() {
  QPointer<MainViewController> self(this);
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kShortcutPressedNotification, QVariant(), nullptr, [self](const platform::Notification& n) {
        if (self) self->onShortCutPressed(n);
      }));
}

void MainViewController::onShortCutPressed(const platform::Notification& notification) {
  auto* event = dynamic_cast<QKeyEvent*>(notification.object.value<QEvent*>());
  if (!event || QApplication::activeWindow() != window()) return;
  const bool command = ShortcutKeyUtil::isPressingCommand(event);
  const bool shift = ShortcutKeyUtil::isPressingShift(event);
  if (command && shift) {
    if (ShortcutKeyUtil::isKeyF(event)) onFocusSearch();
  } else if (command) {
    if (ShortcutKeyUtil::isKeyF(event))
      onOpenChatroomSearch();
    else if (ShortcutKeyUtil::isKeyK(event))
      onOpenChatroomKanban();
    else if (ShortcutKeyUtil::isKeyP(event))
      onScreenShot();
    else if (ShortcutKeyUtil::isKey2(event))
      onOpenChatroomSearchMember();
  } else if (ShortcutKeyUtil::isKeyEsc(event)) {
    onESCKeyDown();
  }
}

BaseMessageViewController* MainViewController::rightChatView() const {
  return qobject_cast<BaseMessageViewController*>(rightViewController_.data());
}

BaseMessageViewController* MainViewController::hotKeyChatView() const {
  BaseMessageViewController* chat = rightChatView();
  // The group view is made by a later library: known by its class name.
  if (qobject_cast<IMViewController*>(chat) || (chat && chat->inherits("GroupIMViewController"))) return chat;
  return nullptr;
}

void MainViewController::onOpenChatroomSearch() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openChatroomSearchByHotKey();
}

void MainViewController::onOpenChatroomSearchMember() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openChatroomSearchMemberByHotKey();
}

void MainViewController::onOpenChatroomKanban() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openKanbanByHotKey();
}

void MainViewController::onScreenShot() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openScreenShotByHotKey();
}

void MainViewController::onOpenSendFile() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openSendFileByHotKey();
}

void MainViewController::onOpenSticker() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openStickerByHotKey();
}

void MainViewController::onOpenChatroomSetting() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openSettingByHotKey();
}

void MainViewController::onChatroomEditLastText() {
  if (BaseMessageViewController* chat = hotKeyChatView()) chat->openEditLastTextHotKey();
}

void MainViewController::onOpenLastChatroom() {
  if (const std::optional<chatlist::ChatListRow> last = lastRoomInfo_) goToChatRoom(*last, false);
}

void MainViewController::onFocusSearch() {
  if (leftListViewController_ && leftListViewController_ == chatListViewController_.data()) {
    chatListViewController_->focusSearchBar();
  } else if (leftListViewController_ && leftListViewController_ == contactListViewController_.data()) {
    mainview::invokeIfPresent(contactListViewController_, "focusSearchBar");
  }
}

void MainViewController::onESCKeyDown() {
  // A search of the lists is open: it ends, and nothing else happens.
  const QLineEdit* field = chatListViewController_ ? chatListViewController_->searchTextField() : nullptr;
  const auto shown = mainview::hooks().search.searchShown;
  if ((field && !field->text().isEmpty()) || (shown && shown(this))) {
    chatListViewController_->cancelSearchAction();
    mainview::invokeIfPresent(contactListViewController_, "cancelSearchAction");
    return;
  }
  if (qobject_cast<WelcomeViewControler*>(rightViewController_.data())) {
    window()->close();
    return;
  }
  if (BaseMessageViewController* chat = rightChatView()) {
    // The chat closed a layer of its own (message details, the selection bar, its search, the
    // suggestions, the member list): that was the press.
    if (!chat->checkShouldCloseChatRoomByESC()) return;
  }
  showWelcome();
  if (chatListViewController_) chatListViewController_->deselectAllItem();
  mainview::invokeIfPresent(contactListViewController_, "deselectAllItem");
  // The closed chat's buttons are gone: left on the window's toolbar, the focus would let the
  // next Space press a button there.
  if (chatListViewController_ && chatListViewController_->tableView()->isVisible())
    chatListViewController_->tableView()->setFocus(Qt::OtherFocusReason);
}
