#pragma once
// The program's keyboard shortcuts as one table, in the order the shortcut page lists them under
// its three headings. On Linux the Command key of the shortcuts is Ctrl (Qt::ControlModifier) and
// their Control key is Meta (Qt::MetaModifier), as ShortcutKeyUtil tests them; member search is the
// key in the 2 position whatever the layout types there. Key handlers can test an event against
// an entry with matches().
#include <QList>
#include <QString>
#include <Qt>

class QKeyEvent;

namespace hotkeys {

struct HotKey {
  QString nameKey;                  // interface-text key; empty on a spacer row
  Qt::KeyboardModifiers modifiers;  // the modifiers held
  int key = 0;                      // Qt::Key; 0 when the row is a modifier alone or no key
  bool heading = false;             // a heading row (no combination)
};

// The 29 rows: "Basic" (0), spacer (13), "Chatroom" (14), spacer (21), "Capture screen" (22).
const QList<HotKey>& hotKeyTable();
// "Ctrl + Shift + F", "Ctrl + 2", "↑", "Shift"; empty for headings and spacers.
QString combinationText(const HotKey& hotKey);
// Whether the key event is the entry's combination (exact modifiers; digits by layout position).
bool matches(const HotKey& hotKey, const QKeyEvent* event);

}  // namespace hotkeys
