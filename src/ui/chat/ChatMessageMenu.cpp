#include "ui/chat/ChatMessageMenu.h"

#include <QAction>
#include <QMenu>

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatMessageMenuItems.h"

ChatMessageMenu::~ChatMessageMenu() = default;

void ChatMessageMenu::createMenuAndShowByUImodel(const ChatMessageSubject& subject, const QString& selectText) {
  if (view_.messageSelecting() || subject.isEmpty() || !view_.source()) return;
  menu_ = chatmenu::popUpMenu(*view_.source(), chatmenu::MenuRequest{subject, selectText});
}

QList<QAction*> ChatMessageMenu::createMenuItems(const ChatMessageSubject& subject, const QString& selectText,
                                                 QObject* owner) {
  if (!view_.source()) return {};
  // The rules are asked in the order of the items.
  return chatmenu::buildMenuItems(*view_.source(), chatmenu::MenuRequest{subject, selectText}, owner);
}

QMenu* ChatMessageMenu::menuForTesting() const {
  return menu_;
}

std::function<void(QAction*)> ChatMessageMenu::actionFor(chatmenu::Entry entry) {
  if (entry == chatmenu::Entry::Copy)
    return [](QAction* chosen) { chatmenu::copyText(chosen ? chosen->data().toString() : QString()); };
  SubjectAction action = subjectAction(entry);
  if (!action) return {};
  return [action = std::move(action)](QAction* chosen) { action(chatmenu::subjectOf(chosen)); };
}
