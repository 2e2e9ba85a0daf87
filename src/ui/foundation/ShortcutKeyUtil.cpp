/*
 * Translates Qt keys and modifiers into the shortcut table's key codes and flag bits, then answers
 * the shortcut tests by comparing those. Key tests go through hasKeyCode() and virtualKeyCode(),
 * modifier tests through hasModifierBit() and modifierFlags(), so a change to the table or the
 * mapping reaches the tests built on it. The two Esc queries at the end stand apart: they look at
 * a QObject's property or class, not at an event.
 */
#include "ui/foundation/ShortcutKeyUtil.h"

#include <QHash>
#include <QKeyEvent>
#include <QObject>

namespace {

// Bits of the modifier flags.
constexpr int kShiftBit = 17;
// These are bit positions, not masks: shift a quint64 1 by them before testing or setting flags.
constexpr int kControlBit = 18;
constexpr int kOptionBit = 19;
constexpr int kCommandBit = 20;

}  // namespace

namespace foundation {

namespace {

// Built on the first call and shared afterwards. Several Qt keys may share a code, as 1 and "!"
// both give 18, so the table can't be turned round to find one Qt key for a code.
const QHash<int, int>& keyCodeTable() {
  // clang-format off
  static const QHash<int, int> table = {
      {Qt::Key_A, 0},  {Qt::Key_S, 1},  {Qt::Key_D, 2},  {Qt::Key_F, 3},  {Qt::Key_H, 4},  {Qt::Key_G, 5},
      {Qt::Key_Z, 6},  {Qt::Key_X, 7},  {Qt::Key_C, 8},  {Qt::Key_V, 9},  {Qt::Key_B, 11}, {Qt::Key_Q, 12},
      {Qt::Key_W, 13}, {Qt::Key_E, 14}, {Qt::Key_R, 15}, {Qt::Key_Y, 16}, {Qt::Key_T, 17}, {Qt::Key_O, 31},
      {Qt::Key_U, 32}, {Qt::Key_I, 34}, {Qt::Key_P, 35}, {Qt::Key_L, 37}, {Qt::Key_J, 38}, {Qt::Key_K, 40},
      {Qt::Key_N, 45}, {Qt::Key_M, 46},
      {Qt::Key_1, 18}, {Qt::Key_2, 19}, {Qt::Key_3, 20}, {Qt::Key_4, 21}, {Qt::Key_5, 23},
      {Qt::Key_6, 22}, {Qt::Key_7, 26}, {Qt::Key_8, 28}, {Qt::Key_9, 25}, {Qt::Key_0, 29},
      // Shift changes the symbol Qt reports, not the key: "!" is still the 1 key.
      {Qt::Key_Exclam, 18},    {Qt::Key_At, 19},          {Qt::Key_NumberSign, 20}, {Qt::Key_Dollar, 21},
      {Qt::Key_Percent, 23},   {Qt::Key_AsciiCircum, 22}, {Qt::Key_Ampersand, 26},  {Qt::Key_Asterisk, 28},
      {Qt::Key_ParenLeft, 25}, {Qt::Key_ParenRight, 29},
      {Qt::Key_Tab, 48}, {Qt::Key_Backtab, 48},  // Shift+Tab is still the Tab key
      {Qt::Key_Escape, 53}, {Qt::Key_CapsLock, 57},
      {Qt::Key_Left, 123}, {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
  };
  // clang-format on
  return table;
}

}  // namespace

int virtualKeyCode(int qtKey) {
  // The miss value can't be 0, because 0 is the code of the A key.
  return keyCodeTable().value(qtKey, -1);
}

// Each modifier adds its own bit, so combinations add up: Qt's Shift with Control gives bits 17
// and 20, 131072 + 1048576 = 1179648. Modifiers not listed here, such as the keypad one, leave no
// trace.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers) {
  quint64 flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= quint64(1) << kShiftBit;
  if (modifiers & Qt::MetaModifier) flags |= quint64(1) << kControlBit;
  if (modifiers & Qt::AltModifier) flags |= quint64(1) << kOptionBit;
  if (modifiers & Qt::ControlModifier) flags |= quint64(1) << kCommandBit;
  return flags;
}

}  // namespace foundation

namespace {

// A key outside the table becomes -1, which equals none of the codes the tests pass.
bool hasKeyCode(const QKeyEvent* event, int keyCode) {
  return event && foundation::virtualKeyCode(event->key()) == keyCode;
}

// Looks at one bit only, so other modifiers held at the same time don't change the answer.
bool hasModifierBit(const QKeyEvent* event, int bit) {
  return event && (foundation::modifierFlags(event->modifiers()) & (quint64(1) << bit)) != 0;
}

}  // namespace

bool ShortcutKeyUtil::isKeyS(const QKeyEvent* event) {
  return hasKeyCode(event, 1);
}
bool ShortcutKeyUtil::isKeyF(const QKeyEvent* event) {
  return hasKeyCode(event, 3);
}
bool ShortcutKeyUtil::isKeyW(const QKeyEvent* event) {
  return hasKeyCode(event, 13);
}
bool ShortcutKeyUtil::isKeyE(const QKeyEvent* event) {
  return hasKeyCode(event, 14);
}
bool ShortcutKeyUtil::isKey2(const QKeyEvent* event) {
  // The key in the 2 position whatever the layout types there (AZERTY gives "é"): X and Wayland
  // name it by its keycode.
  constexpr quint32 kXkbKeycodeOf2 = 11;
  // The table answers first, so "2" and "@" pass wherever they are typed, the keypad's 2 included.
  // A key the table lacks, such as "é", gives -1 and passes only by its scan code.
  return hasKeyCode(event, 19) || (event && event->nativeScanCode() == kXkbKeycodeOf2);
}
bool ShortcutKeyUtil::isKeyO(const QKeyEvent* event) {
  return hasKeyCode(event, 31);
}
bool ShortcutKeyUtil::isKeyP(const QKeyEvent* event) {
  return hasKeyCode(event, 35);
}
bool ShortcutKeyUtil::isKeyK(const QKeyEvent* event) {
  return hasKeyCode(event, 40);
}
bool ShortcutKeyUtil::isKeyM(const QKeyEvent* event) {
  return hasKeyCode(event, 45);
}
// Shift+Tab passes too, since Qt's Backtab has the same code; a caller that needs the direction
// must also ask isPressingShift().
bool ShortcutKeyUtil::isKeyTab(const QKeyEvent* event) {
  return hasKeyCode(event, 48);
}
bool ShortcutKeyUtil::isKeyEsc(const QKeyEvent* event) {
  return hasKeyCode(event, 53);
}
bool ShortcutKeyUtil::isKeyCapsLock(const QKeyEvent* event) {
  return hasKeyCode(event, 57);
}
bool ShortcutKeyUtil::isKeyLeft(const QKeyEvent* event) {
  return hasKeyCode(event, 123);
}
bool ShortcutKeyUtil::isKeyRight(const QKeyEvent* event) {
  return hasKeyCode(event, 124);
}
bool ShortcutKeyUtil::isKeyDown(const QKeyEvent* event) {
  return hasKeyCode(event, 125);
}
bool ShortcutKeyUtil::isKeyUp(const QKeyEvent* event) {
  return hasKeyCode(event, 126);
}

// Qt reports the modifiers as they stand just after the event, so the press of Shift itself
// already counts and its release no longer does.
bool ShortcutKeyUtil::isPressingShift(const QKeyEvent* event) {
  return hasModifierBit(event, kShiftBit);
}
bool ShortcutKeyUtil::isPressingCtrl(const QKeyEvent* event) {
  return hasModifierBit(event, kControlBit);
}
bool ShortcutKeyUtil::isPressingCommand(const QKeyEvent* event) {
  return hasModifierBit(event, kCommandBit);
}

// An object without the property yields an invalid QVariant, which toBool() reads as false, so
// fields that don't mark themselves leave Esc to the window.
bool ShortcutKeyUtil::fieldTakesEsc(const QObject* receiver) {
  return receiver && receiver->property(kFieldTakesEscProperty).toBool();
}

bool ShortcutKeyUtil::haveCustomEsc(const QObject* object) {
  if (!object) return false;
  static const char* const kCustomEscClasses[] = {
      "MainViewController",     "BaseMessageViewController", "StickerSetPageViewController",
      "GiphySetViewController", "BoardHomeViewController",   "BoardCardViewController",
      "AlbumViewController",    "AddContactViewController",
  };
  // The names must match the classes' meta-object names exactly: renaming a class, or moving it
  // into a namespace, without changing its entry here makes this answer false for it, with no
  // compile error.
  for (const char* name : kCustomEscClasses) {
    if (object->inherits(name)) return true;
  }
  return false;
}
