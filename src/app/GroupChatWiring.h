#pragma once
// The main window meets the group chat view: a chosen group (ordinary or anonymous) gets its
// GroupIMViewController in the right pane or in a window of its own, the window becoming main
// marks what it shows read, and a search result of the group jumps there. Broadcast lists get
// no view here. Registered once at start on the GUI thread.
#include <QWidget>
#include <memory>

#include "core/chatlist/ChatListRow.h"

class MainViewController;
class MessageProtocol;

namespace app {

void installGroupChatViews();

// The group's chat view with the host as its delegate, loaded and ready to be placed; null for
// any row that is not a group.
QWidget* makeGroupChatView(MainViewController* host, const chatlist::ChatListRow& room, bool seperatedInWindow,
                           const std::shared_ptr<MessageProtocol>& target);

}  // namespace app
