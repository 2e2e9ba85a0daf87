// The group chats' answers to the message menu's builder: the group menu's rules and actions.
// An anonymous group answers through the same rules: its switches (no reminders, posts or
// kanban) and its acting identity are facts of the group the table reads.
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupSource.h"

bool GroupSource::menuAllows(chatmenu::Entry entry, const chatmenu::MenuRequest& request) {
  return view_.messageMenu().allows(entry, request.subject);
}

std::function<void(QAction*)> GroupSource::menuAction(chatmenu::Entry entry, const chatmenu::MenuRequest&) {
  return view_.messageMenu().actionFor(entry);
}
