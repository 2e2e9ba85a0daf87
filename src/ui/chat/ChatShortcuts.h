#pragma once
// The hot keys of a chat shown alone in a window of its own: the key monitor posts every key
// ("D_NOTIFICATION_SHORTCUT_PRESSED", the event as its object), and the chat acts only while it
// is the content of the active window. Both chat views hand their operations in.
#include <functional>

#include "platform/NotificationCenter.h"

class QWidget;

namespace chatshortcuts {

struct Actions {
  std::function<void()> search;        // Ctrl+F
  std::function<void()> searchMember;  // Ctrl+2
  std::function<void()> kanban;        // Ctrl+K
  std::function<void()> capture;       // Ctrl+P
  std::function<void()> editLast;      // Up
  // Esc: whether the chat may close (its open layers close first).
  std::function<bool()> mayCloseByEsc;
};

// Ctrl+Shift+F asks for a search field the chat's own window does not have: nothing.
void handle(QWidget* chat, const platform::Notification& notification, const Actions& actions);

}  // namespace chatshortcuts
