// The chat menu of the application delegate: the main window's operations on the chat it shows,
// titled with the shortcut list's names and keys. The keys are the shortcut list's own entries, so
// that the menu, the list and the key monitor never disagree.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "app/AppDelegate.h"
#include "core/foundation/BundleEx.h"
#include "ui/settings/pages/HotKeyTable.h"

namespace {

struct ChatMenuEntry {
  const char* nameKey;  // the shortcut list's entry, also the item's title
  void (AppDelegate::*action)();
};

constexpr ChatMenuEntry kChatMenuEntries[] = {
    {"Go to previous chat", &AppDelegate::lastChatAction},
    {"Send file", &AppDelegate::sendFileAction},
    {"Open sticker window", &AppDelegate::stickerAction},
    {"Chatroom Settings / Group Settings", &AppDelegate::chatSettingAction},
    {"Edit the previous message", &AppDelegate::editLastTextAction},
};

int hotKeyRowNamed(const char* nameKey) {
  const QList<hotkeys::HotKey>& table = hotkeys::hotKeyTable();
  for (int row = 0; row < table.size(); ++row) {
    if (table[row].nameKey == QLatin1String(nameKey)) return row;
  }
  return -1;
}

}  // namespace

void AppDelegate::buildChatMenu() {
  chatMenu_ = menuBar_->addMenu(QString());
  for (const ChatMenuEntry& entry : kChatMenuEntries) {
    QAction* action = chatMenu_->addAction(QString(), this, entry.action);
    chatMenuItems_.push_back({action, hotKeyRowNamed(entry.nameKey)});
  }
}

void AppDelegate::setChatMenuTitles() {
  chatMenu_->setTitle(foundation::localized(QStringLiteral("Chatroom")));
  const QList<hotkeys::HotKey>& table = hotkeys::hotKeyTable();
  for (const ChatMenuItem& item : chatMenuItems_) {
    if (item.hotKeyRow < 0) continue;
    const hotkeys::HotKey& hotKey = table[item.hotKeyRow];
    // The key goes after a tab, where a menu shows an item's shortcut; it is no shortcut of the
    // item itself: the key monitor takes the key (a text field would claim Ctrl+E as a shortcut
    // of its own), and the arrow stays the input's.
    item.action->setText(foundation::localized(hotKey.nameKey) + QLatin1Char('\t') + hotkeys::combinationText(hotKey));
  }
}

bool AppDelegate::chatMenuKeyAction(QWidget* window, QKeyEvent* event) {
  // Only the main window shows this menu; a chat window of its own reads its keys itself.
  if (!window || window != current_ || !window->inherits("MainWindowController")) return false;
  const QList<hotkeys::HotKey>& table = hotkeys::hotKeyTable();
  for (const ChatMenuItem& item : chatMenuItems_) {
    if (item.hotKeyRow < 0) continue;
    const hotkeys::HotKey& hotKey = table[item.hotKeyRow];
    // A key without modifier (the arrow) is the input's to take.
    if (hotKey.modifiers == Qt::NoModifier || !hotkeys::matches(hotKey, event)) continue;
    item.action->trigger();
    return true;
  }
  return false;
}

void AppDelegate::sendFileAction() {
  sendToContent("onOpenSendFile", true);
}
void AppDelegate::stickerAction() {
  sendToContent("onOpenSticker", true);
}
void AppDelegate::chatSettingAction() {
  sendToContent("onOpenChatroomSetting", true);
}
void AppDelegate::lastChatAction() {
  sendToContent("onOpenLastChatroom", true);
}
void AppDelegate::editLastTextAction() {
  sendToContent("onChatroomEditLastText", true);
}
