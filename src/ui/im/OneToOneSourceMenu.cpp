// The one-to-one chat's answers to the message menu's builder: its menu's rules and actions.
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/OneToOneSource.h"

bool OneToOneSource::menuAllows(chatmenu::Entry entry, const chatmenu::MenuRequest& request) {
  return view_.messageMenu().allows(entry, request.subject);
}

std::function<void(QAction*)> OneToOneSource::menuAction(chatmenu::Entry entry, const chatmenu::MenuRequest&) {
  return view_.messageMenu().actionFor(entry);
}
