#pragma once
// The key and modifier tests the program's shortcuts are built from, so every view tests a key
// event the same way, and which windows handle Esc themselves.
//
// Key tests compare the platform-independent virtual key codes of the program's shortcut table
// (ANSI layout: S is 1, W is 13, Tab 48, Esc 53, arrows 123-126), reached from the event's
// Qt::Key; modifiers are not looked at. Modifier tests look at bits of those key events'
// modifier flags (Shift 17, Control 18, Command 20). Qt's cross-platform convention decides the
// keys: Command is Qt::ControlModifier (the Ctrl key on Linux), Control is Qt::MetaModifier.
// A null event answers false everywhere.
#include <qnamespace.h>
#include <QtGlobal>

class QKeyEvent;
class QObject;

class ShortcutKeyUtil {
 public:
  static bool isKeyS(const QKeyEvent* event);
  static bool isKeyF(const QKeyEvent* event);
  static bool isKeyW(const QKeyEvent* event);
  static bool isKeyE(const QKeyEvent* event);
  static bool isKey2(const QKeyEvent* event);
  static bool isKeyO(const QKeyEvent* event);
  static bool isKeyP(const QKeyEvent* event);
  static bool isKeyK(const QKeyEvent* event);
  // Key code 45 as the shortcut table has it, which is the N key (M is 46).
  static bool isKeyM(const QKeyEvent* event);
  static bool isKeyTab(const QKeyEvent* event);
  static bool isKeyEsc(const QKeyEvent* event);
  static bool isKeyCapsLock(const QKeyEvent* event);
  static bool isKeyLeft(const QKeyEvent* event);
  static bool isKeyRight(const QKeyEvent* event);
  static bool isKeyDown(const QKeyEvent* event);
  static bool isKeyUp(const QKeyEvent* event);

  static bool isPressingShift(const QKeyEvent* event);
  static bool isPressingCtrl(const QKeyEvent* event);
  static bool isPressingCommand(const QKeyEvent* event);

  // True when the object (normally the content controller of the key event's window) is one of
  // the windows that handle Esc themselves, or a subclass of one; tested by class name through
  // QObject::inherits, so those classes must carry Q_OBJECT. Null answers false.
  static bool haveCustomEsc(const QObject* object);

  // A text field whose own Esc ends what it is doing (a search field cancelling its search) marks
  // itself with this property set to true; Esc then goes to the field, not to the window.
  static constexpr const char* kFieldTakesEscProperty = "dnmrFieldTakesEsc";
  static bool fieldTakesEsc(const QObject* receiver);
};

namespace foundation {
// The virtual key code of a Qt::Key (letters and digits of the ANSI layout, including the
// shifted digit symbols, plus Tab, Esc, Caps Lock and the arrows); -1 for other keys.
int virtualKeyCode(int qtKey);
// The modifier flags of Qt keyboard modifiers: Shift bit 17, Control (Meta) 18, Option (Alt) 19,
// Command (Ctrl) 20.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers);
}  // namespace foundation
