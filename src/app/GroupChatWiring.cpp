/*
 * Gives the main window its group chat views through a table of callbacks: one makes the view, the
 * others cast the widget they are handed back to GroupIMViewController and ignore any other kind.
 */
#include "app/GroupChatWiring.h"

#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/main/MainViewController.h"

namespace app {

QWidget* makeGroupChatView(MainViewController* host, const chatlist::ChatListRow& room, bool seperatedInWindow,
                           const std::shared_ptr<MessageProtocol>& target) {
  const GroupInfoPtr group = chatlist::rowGroup(room);
  if (!group) return nullptr;
  // The opener's steps in their order: the view loads last, with everything it reads set.
  auto* chat = new GroupIMViewController;
  chat->roomInfo_ = group;
  // A null target or a message that is not a GroupChat gives null, and the view then loads without
  // a message to go to.
  chat->firstLoadTargetChat = std::dynamic_pointer_cast<GroupChat>(target);
  chat->setDelegate(host);
  chat->setSeperatedInWindow(seperatedInWindow);
  chat->loadViewIfNeeded();
  return chat;
}

void installGroupChatViews() {
  MainViewController::ChatViews views;
  views.makeChatView = makeGroupChatView;
  views.roomOf = [](QWidget* view) -> std::optional<chatlist::ChatListRow> {
    // Answers from the view's own room, so the host needs no separate record of which widget shows
    // which group.
    if (auto* chat = qobject_cast<GroupIMViewController*>(view)) return chatlist::ChatListRow(chat->roomInfo_);
    return std::nullopt;
  };
  views.selectedToRead = [](QWidget* view) {
    if (auto* chat = qobject_cast<GroupIMViewController*>(view)) chat->selectedToRead();
  };
  views.scrollToChat = [](QWidget* view, const std::shared_ptr<MessageProtocol>& target) {
    if (auto* chat = qobject_cast<GroupIMViewController*>(view)) chat->scrollToChat(target, true);
  };
  MainViewController::setChatViews(std::move(views));
}

}  // namespace app
