// Chats in windows of their own: opening and raising them, the tip that stands for such a chat
// in the right pane and its two buttons, a window closing, and closing every pop-up, feature
// and separate window at once.
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewControllerHooks.h"
#include "ui/main/SeperatedWindowTipViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPlace.h"

using chatlist::ChatListRow;
using chatlist::RowKind;
using mainview::hooks;

namespace {

// The records' own equality: rooms by their contact, groups by group id, lists by tag id.
bool sameRecord(const ChatListRow& a, const ChatListRow& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& left) {
        const auto& right = std::get<std::decay_t<decltype(left)>>(b);
        if (!left || !right) return false;
        return left == right || left->isEqual(*right);
      },
      a);
}

// The window's title: the peer's name, the group's name or the list's name.
QString windowTitleOf(const ChatListRow& room) {
  if (ChatRoomPtr chatRoom = chatlist::rowRoom(room))
    return chatRoom->ownContact ? chatRoom->ownContact->searchKey() : QStringLiteral("");
  if (GroupInfoPtr group = chatlist::rowGroup(room)) return group->groupName;
  if (TagPtr tag = chatlist::rowTag(room)) return tag->tag_name;
  return QStringLiteral("");
}

}  // namespace

void MainViewController::initSeperatedWindowTipViewController() {
  seperatedWindowTipViewController_ = new SeperatedWindowTipViewController(rightContainerView_);
  rightLayout_->addWidget(seperatedWindowTipViewController_, 0, 0);
  seperatedWindowTipViewController_->hide();
  connect(seperatedWindowTipViewController_, &SeperatedWindowTipViewController::closeSeperatedWindow, this,
          &MainViewController::closeSeperatedWindow);
  connect(seperatedWindowTipViewController_, &SeperatedWindowTipViewController::showSeperatedWindow, this,
          &MainViewController::showSeperatedWindow);
}

int MainViewController::indexOfSeperatedRoom(const ChatListRow& room) const {
  for (int i = 0; i < roomArray_.size(); ++i) {
    if (sameRecord(roomArray_.at(i), room)) return i;
  }
  return -1;
}

void MainViewController::showWindowOf(CustomTittleWindowController* windowController) {
  if (!windowController) return;
  windowController->setWindowState(windowController->windowState() & ~Qt::WindowMinimized);
  windowController->show();
  windowController->raise();
  windowController->activateWindow();
}

void MainViewController::showSeperatedWindowTipViewController(const ChatListRow& room) {
  setRightViewController(nullptr);
  seperatedWindowTipViewController_->show();
  seperatedWindowTipViewController_->raise();
  seperatedWindowTipViewController_->setCurrentChatRoom(room);
}

void MainViewController::seperatedWindowNotif(const platform::Notification& notification) {
  if (const std::optional<ChatListRow> room = mainview::roomOfValue(notification.object)) openInNewWindow(*room, false);
}

void MainViewController::openInNewWindow(const ChatListRow& room, bool checkOpenNew) {
  if (chatlist::rowIsNull(room)) return;
  if (const int index = indexOfSeperatedRoom(room); index >= 0) {
    showWindowOf(windowsArray_.at(index));
    seperatedWindowTipViewController_->setCurrentChatRoom(room);
    return;
  }
  if (checkOpenNew) return;
  const RowKind kind = chatlist::rowKind(room);
  if (kind != RowKind::Room && kind != RowKind::Group && kind != RowKind::Tag) return;
  beginChatRequest();

  // The window's chat is a new view, not the pane's; the room is used as it is.
  QWidget* controller = makeChatController(room, true, nullptr);
  if (!controller) return;
  const std::optional<ChatListRow> shown = roomOfChatView(rightViewController_);
  if (shown && chatlist::sameChat(*shown, room)) showSeperatedWindowTipViewController(room);

  auto* windowController = new ResizableCustomTittleWindowController(QString());
  connect(windowController, &CustomTittleWindowController::didCloseWindow, this, &MainViewController::didCloseWindow);
  controller->resize(mainwindow::kSeperatedWindowWidth, mainwindow::kSeperatedWindowHeight);
  windowController->setContentViewController(controller);
  // The window keeps its place; its own title (not the drawn band's) names the chat.
  windowController->resize(mainwindow::kSeperatedWindowWidth, mainwindow::kSeperatedWindowHeight);
  // Opened again, the chat's window comes back at the size and place it had.
  if (const std::optional<qint64> id = chatlist::rowId(room))
    shell::keepFrame(windowController, QStringLiteral("ChatWindowFrame-%1-%2").arg(static_cast<int>(kind)).arg(*id));
  windowController->setWindowTitle(windowTitleOf(room));
  windowController->show();
  roomArray_.append(room);
  windowsArray_.append(windowController);
}

void MainViewController::returnChatToPane(CustomTittleWindowController* windowController) {
  // A main view going off screen (its windows closing with it) takes no chat back: the pane is
  // being hidden or torn down, and the chat goes with its window.
  if (!windowController || !isVisible()) return;
  if (QWidget* chat = windowController->takeContentViewController()) setRightViewController(chat);
}

void MainViewController::removeSeperatedWindowAt(int index) {
  if (index < 0 || index >= windowsArray_.size()) return;
  roomArray_.removeAt(index);
  const QPointer<CustomTittleWindowController> windowController = windowsArray_.takeAt(index);
  // It may be in the middle of its own close handling.
  if (windowController) {
    windowController->disconnect(this);
    windowController->deleteLater();
  }
}

void MainViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  // The feature and pop-up windows forget themselves in their own close handling.
  const int index = static_cast<int>(windowsArray_.indexOf(windowController));
  if (index < 0) return;
  const std::optional<ChatListRow>& tipRoom = seperatedWindowTipViewController_->currentChatRoom();
  if (!rightViewController_ && tipRoom && sameRecord(roomArray_.at(index), *tipRoom))
    returnChatToPane(windowController);
  removeSeperatedWindowAt(index);
}

void MainViewController::closeSeperatedWindowByIndex(int index) {
  if (index < 0 || index >= windowsArray_.size()) return;
  const std::optional<ChatListRow>& tipRoom = seperatedWindowTipViewController_->currentChatRoom();
  const QPointer<CustomTittleWindowController> windowController = windowsArray_.at(index);
  if (!rightViewController_ && tipRoom && sameRecord(roomArray_.at(index), *tipRoom))
    returnChatToPane(windowController);
  // Closing runs didCloseWindow, which takes the pair out of the lists; a window that is not
  // on screen reports no closing, so its pair is taken out here.
  if (windowController) windowController->closeWindow();
  const int still = static_cast<int>(windowsArray_.indexOf(windowController));
  if (still >= 0) removeSeperatedWindowAt(still);
}

void MainViewController::closeAllSperatedWindows() {
  while (!windowsArray_.isEmpty()) closeSeperatedWindowByIndex(0);
}

void MainViewController::closeSeperatedWindow() {
  const std::optional<ChatListRow> room = seperatedWindowTipViewController_->currentChatRoom();
  if (!room) return;
  const int index = indexOfSeperatedRoom(*room);
  // The chat's window is gone already: nothing to bring back.
  if (index < 0) return;
  beginChatRequest();
  const QPointer<CustomTittleWindowController> windowController = windowsArray_.at(index);
  setRightViewController(nullptr);
  returnChatToPane(windowController);
  if (windowController) windowController->closeWindow();
  const int still = static_cast<int>(windowsArray_.indexOf(windowController));
  if (still >= 0) removeSeperatedWindowAt(still);
}

void MainViewController::showSeperatedWindow() {
  if (const std::optional<ChatListRow> room = seperatedWindowTipViewController_->currentChatRoom())
    openInNewWindow(*room, false);
}

void MainViewController::closeAllPopupWindow() {
  DLogInfo(mainwindow::kClosePopupWindowLog);
  closePopupWindow();
  const mainview::Hooks h = hooks();
  if (h.features.closeSettingWindow) h.features.closeSettingWindow(this);
  featureWindows_->closeAllPopupWindow();
  postWindows_->closeAllPostWindows();
  closeWallpaperWindow();
  if (h.features.closeFeatureWindows) h.features.closeFeatureWindows(this);
  closeAllSperatedWindows();
}
