#pragma once
// The main window meets the group and broadcast chat views: a chosen group (ordinary or
// anonymous) gets its GroupIMViewController, a chosen broadcast list its
// BroadcastIMViewController, in the right pane or in a window of its own; the window becoming
// main marks what a group view shows read, and a search result of the group jumps there.
// Registered once at start on the GUI thread.
#include <QWidget>
#include <memory>

#include "core/chatlist/ChatListRow.h"

class MainViewController;
class MessageProtocol;

namespace app {

void installChatViews();

// The chat view of a group or broadcast list with the host as its delegate, loaded and ready to
// be placed; null for any row of another kind.
QWidget* makeChatView(MainViewController* host, const chatlist::ChatListRow& room, bool seperatedInWindow,
                      const std::shared_ptr<MessageProtocol>& target);

}  // namespace app
