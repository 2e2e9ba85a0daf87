/*
 * Connects the main window with two kinds of chat view through a table of functions.
 * makeChatView() picks the view by the row's kind, and the other entries find the kind again by
 * casting the widget they are given. A widget of neither kind gives no room and is otherwise
 * ignored.
 */
#include "app/ChatViewsWiring.h"

#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Tag.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/main/MainViewController.h"

namespace app {

QWidget* makeChatView(MainViewController* host, const chatlist::ChatListRow& room, bool seperatedInWindow,
                      const std::shared_ptr<MessageProtocol>& target) {
  // The openers' steps in their order: each view loads last, with everything it reads set.
  if (const GroupInfoPtr group = chatlist::rowGroup(room)) {
    auto* chat = new GroupIMViewController;
    chat->roomInfo_ = group;
    // Null when there is no target or it is not a GroupChat; the view then loads without one.
    chat->firstLoadTargetChat = std::dynamic_pointer_cast<GroupChat>(target);
    chat->setDelegate(host);
    chat->setSeperatedInWindow(seperatedInWindow);
    chat->loadViewIfNeeded();
    return chat;
  }
  // The target is not used for a broadcast list, whose view has no jump in this table either.
  if (const TagPtr tag = chatlist::rowTag(room)) {
    auto* chat = new BroadcastIMViewController;
    chat->roomInfo_ = tag;
    chat->setDelegate(host);
    chat->seperatedInWindow = seperatedInWindow;
    chat->loadViewIfNeeded();
    return chat;
  }
  return nullptr;
}

void installChatViews() {
  MainViewController::ChatViews views;
  views.makeChatView = makeChatView;
  views.roomOf = [](QWidget* view) -> std::optional<chatlist::ChatListRow> {
    // The row is built from the view's roomInfo_ at each call, so it follows the view if that
    // changes.
    if (auto* chat = qobject_cast<GroupIMViewController*>(view)) return chatlist::ChatListRow(chat->roomInfo_);
    if (auto* chat = qobject_cast<BroadcastIMViewController*>(view)) return chatlist::ChatListRow(chat->roomInfo_);
    return std::nullopt;
  };
  // A broadcast list has nothing unread: only group views mark.
  views.selectedToRead = [](QWidget* view) {
    if (auto* chat = qobject_cast<GroupIMViewController*>(view)) chat->selectedToRead();
  };
  views.scrollToChat = [](QWidget* view, const std::shared_ptr<MessageProtocol>& target) {
    if (auto* chat = qobject_cast<GroupIMViewController*>(view)) chat->scrollToChat(target, true);
  };
  MainViewController::setChatViews(std::move(views));
}

}  // namespace app
