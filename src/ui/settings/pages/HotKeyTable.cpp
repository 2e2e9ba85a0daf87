/*
 * Builds the fixed shortcut table, turns its entries into display text and tests key events
 * against them. An entry is a heading, a spacer with an empty name, or a shortcut, and both
 * functions that take an entry turn away the first two kinds. Combinations are not unique: Ctrl +
 * S stands in two sections, so a caller of matches() must pick the entry that fits the current
 * context.
 */
#include "ui/settings/pages/HotKeyTable.h"

#include <QKeyEvent>
#include <QStringList>

#include "ui/foundation/ShortcutKeyUtil.h"

namespace hotkeys {

namespace {
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCmd = Qt::ControlModifier;
const Qt::KeyboardModifiers kCmdShift = Qt::ControlModifier | Qt::ShiftModifier;

HotKey row(const char* name, Qt::KeyboardModifiers modifiers, int key) {
  return HotKey{QString::fromUtf8(name), modifiers, key, false};
}
HotKey heading(const char* name) {
  return HotKey{QString::fromUtf8(name), kNone, 0, true};
}
HotKey spacer() {
  return HotKey{QString(), kNone, 0, false};
}

QString keyName(int key) {
  switch (key) {
    case Qt::Key_Up:
      return QStringLiteral("\u2191");
    case Qt::Key_Space:
      return QStringLiteral("Space");
    case Qt::Key_Tab:
      return QStringLiteral("Tab");
    case Qt::Key_Return:
      return QStringLiteral("Enter");
    default:
      // Function keys are consecutive in Qt: Key_F5 - Key_F1 + 1 gives 5, so the text is F5.
      if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
      // Letters and digits have their character code as Qt key value, so Key_W becomes W. Keys
      // such as Escape have values above 16 bits and would need a case of their own.
      return QString(QChar(key));
  }
}
}  // namespace

const QList<HotKey>& hotKeyTable() {
  static const QList<HotKey> table{
      heading("Basic"),
      row("Close window", kCmd, Qt::Key_W),
      row("Minimize window", kCmd, Qt::Key_M),
      row("Capture screen", kCmd, Qt::Key_P),
      row("btn_search", kCmdShift, Qt::Key_F),
      // Ctrl as the list names it: Super + Tab is the desktop's own window switcher.
      row("Go to previous chat", kCmd, Qt::Key_Tab),
      row("New Line", Qt::ShiftModifier, Qt::Key_Return),
      row("Send file", kCmd, Qt::Key_O),
      row("Display shortcut tooltips", kNone, Qt::Key_F1),
      row("Moment", kNone, Qt::Key_F2),
      row("Me", kNone, Qt::Key_F3),
      row("Keep", kNone, Qt::Key_F4),
      row("Kanban", kNone, Qt::Key_F5),
      spacer(),
      heading("Chatroom"),
      row("Open sticker window", kCmd, Qt::Key_E),
      row("Chatroom Settings / Group Settings", kCmd, Qt::Key_S),
      row("Search in the chatroom", kCmd, Qt::Key_F),
      row("Search for a specific member", kCmd, Qt::Key_2),
      row("Edit the previous message", kNone, Qt::Key_Up),
      row("Open chatroom kanban", kCmd, Qt::Key_K),
      spacer(),
      heading("Capture screen"),
      row("Reposition captured screen", kNone, Qt::Key_Space),
      row("Undo", kCmd, Qt::Key_Z),
      row("Redo", kCmdShift, Qt::Key_Z),
      row("item_msg_copy", kCmd, Qt::Key_C),
      row("btn_save", kCmd, Qt::Key_S),
      row("Draw straight line, square, circle", Qt::ShiftModifier, 0),
  };
  return table;
}

QString combinationText(const HotKey& hotKey) {
  if (hotKey.heading || hotKey.nameKey.isEmpty()) return QString();
  QStringList parts;
  // The order is fixed here and not taken from the entry, so Redo reads Ctrl + Shift + Z.
  if (hotKey.modifiers & Qt::ControlModifier) parts << QStringLiteral("Ctrl");
  if (hotKey.modifiers & Qt::MetaModifier) parts << QStringLiteral("Meta");
  if (hotKey.modifiers & Qt::AltModifier) parts << QStringLiteral("Alt");
  if (hotKey.modifiers & Qt::ShiftModifier) parts << QStringLiteral("Shift");
  if (hotKey.key != 0) parts << keyName(hotKey.key);
  return parts.join(QStringLiteral(" + "));
}

bool matches(const HotKey& hotKey, const QKeyEvent* event) {
  if (!event || hotKey.heading || hotKey.nameKey.isEmpty() || hotKey.key == 0) return false;
  // Other modifier flags, such as the keypad's, are masked out. The four tested ones must match
  // exactly, so Ctrl + Shift + Z is Redo and not Undo.
  constexpr Qt::KeyboardModifiers kTested =
      Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
  if ((event->modifiers() & kTested) != hotKey.modifiers) return false;
  if (hotKey.key == Qt::Key_2) return ShortcutKeyUtil::isKey2(event);
  // The keypad's Enter arrives as Key_Enter and counts as Return.
  if (hotKey.key == Qt::Key_Return) return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  return event->key() == hotKey.key;
}

}  // namespace hotkeys
