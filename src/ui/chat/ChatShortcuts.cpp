/*
 * Turns a posted key event into at most one call of the chat's actions. The event must be a key
 * event and the chat must fill the active window; then Command and Shift choose which group of
 * keys is tried.
 */
#include "ui/chat/ChatShortcuts.h"

#include <QApplication>
#include <QKeyEvent>

#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace chatshortcuts {

namespace {

// What a window shows: a titled window's content, else the window itself.
QWidget* contentOfWindow(QWidget* window) {
  if (auto* titled = qobject_cast<CustomTittleWindowController*>(window)) return titled->contentViewController();
  return window;
}

}  // namespace

void handle(QWidget* chat, const platform::Notification& notification, const Actions& actions) {
  // The variant carries a plain QEvent pointer, so the cast yields null for a notification without
  // one or with another kind of event.
  auto* event = dynamic_cast<QKeyEvent*>(notification.object.value<QEvent*>());
  if (!event) return;
  QWidget* keyWindow = QApplication::activeWindow();
  if (!keyWindow || contentOfWindow(keyWindow) != chat) return;
  const bool command = ShortcutKeyUtil::isPressingCommand(event);
  const bool shift = ShortcutKeyUtil::isPressingShift(event);
  if (command && !shift) {
    if (ShortcutKeyUtil::isKeyF(event))
      actions.search();
    else if (ShortcutKeyUtil::isKeyK(event))
      actions.kanban();
    else if (ShortcutKeyUtil::isKeyP(event))
      actions.capture();
    else if (ShortcutKeyUtil::isKey2(event))
      actions.searchMember();
  } else if (!command) {
    // Shift is not looked at here, so Shift+Up edits too. Command+Shift reaches neither branch.
    if (ShortcutKeyUtil::isKeyUp(event)) {
      actions.editLast();
    } else if (ShortcutKeyUtil::isKeyEsc(event)) {
      // The active window is closed, not the chat widget, which may be only its content.
      if (actions.mayCloseByEsc()) keyWindow->close();
    }
  }
}

}  // namespace chatshortcuts
