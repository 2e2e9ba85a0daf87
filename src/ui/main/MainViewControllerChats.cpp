// Chats into the right pane of the main view: choosing a chat (from the chat list, the contact
// and tag lists, a search result), the chat view made for each kind of room and the previous
// chat.
#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Tag.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewControllerHooks.h"
#include "ui/main/SeperatedWindowTipViewController.h"

using chatlist::ChatListRow;
using chatlist::RowKind;
using mainview::hooks;

namespace {

// Looks at the kind alone: a row of these kinds can still hold no record, so callers that use the
// record test rowIsNull as well.
bool isRoomOrGroup(const ChatListRow& row) {
  const RowKind kind = chatlist::rowKind(row);
  return kind == RowKind::Room || kind == RowKind::Group;
}

}  // namespace

// A one-to-one view answers from its own roomInfo, and every other view is put to the roomOf hook.
// A one-to-one view without a room still gives a row, one that holds a null pointer, so having a
// value doesn't mean there is a record behind it.
std::optional<ChatListRow> MainViewController::roomOfChatView(QWidget* view) const {
  if (!view) return std::nullopt;
  if (auto* chat = qobject_cast<IMViewController*>(view)) return ChatListRow(chat->roomInfo);
  if (const auto roomOf = hooks().chatViews.roomOf) return roomOf(view);
  return std::nullopt;
}

// Broadcast lists answer false even while their view is in the pane.
bool MainViewController::isRightViewController(const ChatListRow& room) const {
  if (!isRoomOrGroup(room)) return false;
  const std::optional<ChatListRow> shown = roomOfChatView(rightViewController_);
  return shown && chatlist::sameChat(*shown, room);
}

// The one-to-one view is made without a parent, so the caller has to place the result in the pane
// or in a window. Null means no view could be made, and callers then leave the pane as it is.
QWidget* MainViewController::makeChatController(const ChatListRow& room, bool seperatedInWindow,
                                                const std::shared_ptr<MessageProtocol>& target) {
  if (ChatRoomPtr chatRoom = chatlist::rowRoom(room)) {
    // The steps of the one-to-one view's opener, in their order; the view loads last.
    auto* chat = new IMViewController;
    chat->roomInfo = chatRoom;
    // A target that is not a Chat becomes null in the cast, and the view then gets no target
    // message.
    chat->firstLoadTargetChat = std::dynamic_pointer_cast<Chat>(target);
    chat->setDelegate(this);
    chat->setSeperatedInWindow(seperatedInWindow);
    chat->loadViewIfNeeded();
    return chat;
  }
  if (chatlist::rowIsNull(room)) return nullptr;
  const auto make = hooks().chatViews.makeChatView;
  if (!make) {
    DLogInfo("no chat view for groups and broadcast lists yet");
    return nullptr;
  }
  return make(this, room, seperatedInWindow, target);
}

void MainViewController::deselectContactList() {
  mainview::invokeIfPresent(contactListViewController_, "deselectAllItem");
}

// Only the minimized flag is cleared, so a maximized window stays maximized. When this view is its
// own top-level widget, nothing is done.
void MainViewController::showMainWindow() {
  QWidget* host = window();
  if (host == this) return;
  host->setWindowState(host->windowState() & ~Qt::WindowMinimized);
  host->show();
  host->raise();
  host->activateWindow();
}

// Call beginChatRequest first: the value of chatRequest_ read here is compared again when the
// reload returns, and apply is skipped if it has changed or the view is gone. For a row that is
// neither a room nor a group, apply never runs.
void MainViewController::reloadRoomThen(const ChatListRow& room, std::function<void(MainViewController*)> apply) {
  const quint64 request = chatRequest_;
  QPointer<MainViewController> self(this);
  // The row is read into a copy off the GUI thread, so nothing reads the shared record while it
  // changes; the copy's values go into the record on the GUI thread.
  if (ChatRoomPtr chatRoom = chatlist::rowRoom(room)) {
    // Copied before the work is queued, so the worker touches only the copy; the captured pointers
    // keep both records alive until the last step.
    auto copy = std::make_shared<ChatRoom>(*chatRoom);
    workQueue_->async([self, request, chatRoom, copy, apply = std::move(apply)] {
      copy->updateNewPropertyFromDB();
      platform::DispatchQueue::main()->async([self, request, chatRoom, copy, apply] {
        if (!self || self->chatRequest_ != request) return;
        // Only what the row read brings: the rest may have changed here meanwhile.
        chatRoom->lastReceiveMessageId = copy->lastReceiveMessageId;
        chatRoom->lastUpdateTime = copy->lastUpdateTime;
        chatRoom->inputText = copy->inputText;
        chatRoom->contactId = copy->contactId;
        chatRoom->type = copy->type;
        chatRoom->ownContact = copy->ownContact;
        chatRoom->bgFileName = copy->bgFileName;
        chatRoom->lastMessage = copy->lastMessage;
        chatRoom->lastAnnounce = copy->lastAnnounce;
        chatRoom->badge = copy->badge;
        apply(self);
      });
    });
  } else if (GroupInfoPtr group = chatlist::rowGroup(room)) {
    auto copy = std::make_shared<GroupInfo>(*group);
    workQueue_->async([self, request, group, copy, apply = std::move(apply)] {
      copy->updateNewPropertyFromDB();
      platform::DispatchQueue::main()->async([self, request, group, copy, apply] {
        if (!self || self->chatRequest_ != request) return;
        *group = *copy;
        apply(self);
      });
    });
  }
}

void MainViewController::chatroomOrGroupDidSelect(const ChatListRow& row) {
  goToChatRoom(row, false);
}

// showWindow matters only for a chat in a window of its own: true raises that window, false just
// shows the tip in the pane.
void MainViewController::goToChatRoom(const ChatListRow& room, bool showWindow) {
  if (chatlist::rowIsNull(room)) return;
  // Comes before the early returns so that they also cancel a pending reload. With A shown, a
  // click on B and then on A again returns early below, and B's late reload no longer replaces A.
  beginChatRequest();
  deselectContactList();
  // roomArray_ and windowsArray_ run in parallel, so the room's index also finds its window.
  if (const int index = indexOfSeperatedRoom(room); index >= 0) {
    showSeperatedWindowTipViewController(room);
    if (showWindow) showWindowOf(windowsArray_.at(index));
    return;
  }
  showMainWindow();

  const RowKind kind = chatlist::rowKind(room);
  if (kind != RowKind::Room && kind != RowKind::Group && kind != RowKind::Tag) return;
  const std::optional<ChatListRow> shown = roomOfChatView(rightViewController_);
  if (shown && chatlist::sameChat(*shown, room)) return;

  if (kind == RowKind::Tag) {
    // A broadcast list is used as it is and leaves the previous chat alone.
    if (QWidget* controller = makeChatController(room, false, nullptr)) {
      setRightViewController(controller);
      if (chatListViewController_) chatListViewController_->showSelectionOf(room);
    }
    return;
  }
  // The view is made only after the reload, from the refreshed record; until then the old chat
  // stays in the pane.
  reloadRoomThen(room, [room](MainViewController* self) {
    QWidget* controller = self->makeChatController(room, false, nullptr);
    if (!controller) return;
    // The one-to-one or group chat leaving the pane is the previous chat.
    const std::optional<ChatListRow> leaving = self->roomOfChatView(self->rightViewController_);
    // Read before the pane is replaced, and at this moment rather than at the click, so it names
    // the chat that really leaves.
    if (leaving && isRoomOrGroup(*leaving) && !chatlist::rowIsNull(*leaving)) self->lastRoomInfo_ = leaving;
    self->setRightViewController(controller);
    // Opened by another way than the list (the previous chat, a search result): the list marks it.
    if (self->chatListViewController_) self->chatListViewController_->showSelectionOf(room);
  });
}

// Shows the row without a reload, and leaves the previous chat, the chat list's selection and the
// main window untouched.
void MainViewController::showObject(const ChatListRow& row) {
  if (chatlist::rowIsNull(row)) return;
  beginChatRequest();
  if (indexOfSeperatedRoom(row) >= 0) {
    showSeperatedWindowTipViewController(row);
    return;
  }
  const std::optional<ChatListRow> shown = roomOfChatView(rightViewController_);
  if (shown && chatlist::sameChat(*shown, row)) return;
  if (QWidget* controller = makeChatController(row, false, nullptr)) setRightViewController(controller);
}

void MainViewController::searchChatroomOrGroupDidSelect(const ChatListRow& room,
                                                        const std::shared_ptr<MessageProtocol>& target) {
  // Both lists lose their selection even when the row is then turned down as a broadcast list or
  // an empty one.
  if (chatListViewController_) chatListViewController_->deselectAllItem();
  deselectContactList();
  if (!isRoomOrGroup(room) || chatlist::rowIsNull(room)) return;
  beginChatRequest();
  // Holds target by reference, so it must run within this call and never be queued.
  const auto jump = [&target](QWidget* view) {
    if (auto* chat = qobject_cast<IMViewController*>(view)) {
      chat->scrollToChat(target, true);
    } else if (const auto scroll = hooks().chatViews.scrollToChat) {
      scroll(view, target);
    }
  };

  if (const int index = indexOfSeperatedRoom(room); index >= 0) {
    showSeperatedWindowTipViewController(room);
    QWidget* windowChat = windowsArray_.at(index) ? windowsArray_.at(index)->contentViewController() : nullptr;
    const std::optional<ChatListRow> windowRoom = roomOfChatView(windowChat);
    // The window's view is checked to show this very room before it scrolls.
    if (windowRoom && chatlist::sameChat(*windowRoom, room)) jump(windowChat);
    // The room is already in the list of separate windows, so this raises its window instead of
    // making a second one.
    openInNewWindow(windowRoom.value_or(room), false);
    return;
  }
  // A chat already in the pane scrolls to the message and keeps its view; otherwise a new view is
  // made with the message as its target.
  if (isRightViewController(room)) {
    jump(rightViewController_);
    return;
  }
  if (QWidget* controller = makeChatController(room, false, target)) setRightViewController(controller);
}
