/*
 * Checks the shortcut helpers by passing hand-built key events to them and comparing the answers
 * with tables. The key tests are run against a common list of keys, so a helper that answers true
 * for too much fails as well as one that misses its key. Modifier tests and the Esc lookup by
 * class follow, with null input covered for these and for the key tests. The QObject classes
 * declared first take part only in the Esc test.
 */
#include "ui/foundation/ShortcutKeyUtil.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QObject>
#include <functional>

// Stand-ins for the window controllers that handle Esc themselves.
class BaseMessageViewController : public QObject {
  Q_OBJECT
};
// Covers the inherited case: it is expected to match through its base class.
class GroupMessageViewController : public BaseMessageViewController {
  Q_OBJECT
};
// Its name is the tail of BaseMessageViewController, but it does not derive from that class, so
// matching on part of a name would show up as a failure.
class MessageViewController : public QObject {
  Q_OBJECT
};

namespace {

using KeyTest = std::function<bool(const QKeyEvent*)>;

// Builds a press with no native scan code and no text, so a helper has only the Qt key and the
// modifiers to go by.
QKeyEvent keyPress(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return QKeyEvent(QEvent::KeyPress, key, modifiers);
}

// Every key any test could see: letters, digits, and the named keys.
QList<int> allKeys() {
  QList<int> keys;
  for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) keys.append(key);
  for (int key = Qt::Key_0; key <= Qt::Key_9; ++key) keys.append(key);
  // Return, Space, Control and Shift belong to no case in the table, so every key test must reject
  // them.
  keys << Qt::Key_Tab << Qt::Key_Backtab << Qt::Key_Escape << Qt::Key_CapsLock << Qt::Key_Left << Qt::Key_Right
       << Qt::Key_Down << Qt::Key_Up << Qt::Key_Return << Qt::Key_Space << Qt::Key_Control << Qt::Key_Shift;
  return keys;
}

}  // namespace

TEST(ShortcutKeyUtil, EachKeyTestMatchesExactlyItsKey) {
  struct Case {
    const char* name;
    KeyTest test;
    QList<int> keys;  // the keys it answers true for
  };
  const std::vector<Case> cases = {
      {"S", ShortcutKeyUtil::isKeyS, {Qt::Key_S}},
      {"F", ShortcutKeyUtil::isKeyF, {Qt::Key_F}},
      {"W", ShortcutKeyUtil::isKeyW, {Qt::Key_W}},
      {"E", ShortcutKeyUtil::isKeyE, {Qt::Key_E}},
      {"2", ShortcutKeyUtil::isKey2, {Qt::Key_2}},
      {"O", ShortcutKeyUtil::isKeyO, {Qt::Key_O}},
      {"P", ShortcutKeyUtil::isKeyP, {Qt::Key_P}},
      {"K", ShortcutKeyUtil::isKeyK, {Qt::Key_K}},
      {"M (key code 45, the N key)", ShortcutKeyUtil::isKeyM, {Qt::Key_N}},
      {"Tab", ShortcutKeyUtil::isKeyTab, {Qt::Key_Tab, Qt::Key_Backtab}},
      {"Esc", ShortcutKeyUtil::isKeyEsc, {Qt::Key_Escape}},
      {"CapsLock", ShortcutKeyUtil::isKeyCapsLock, {Qt::Key_CapsLock}},
      {"Left", ShortcutKeyUtil::isKeyLeft, {Qt::Key_Left}},
      {"Right", ShortcutKeyUtil::isKeyRight, {Qt::Key_Right}},
      {"Down", ShortcutKeyUtil::isKeyDown, {Qt::Key_Down}},
      {"Up", ShortcutKeyUtil::isKeyUp, {Qt::Key_Up}},
  };
  for (const Case& c : cases) {
    // Each of the 16 helpers sees all 48 keys. For isKeyTab, two of them must give true and the
    // other 46 false.
    for (int key : allKeys()) {
      const QKeyEvent event = keyPress(key);
      EXPECT_EQ(c.test(&event), c.keys.contains(key)) << c.name << " with key 0x" << std::hex << key;
    }
    EXPECT_FALSE(c.test(nullptr)) << c.name;
  }
}

TEST(ShortcutKeyUtil, KeyTestsIgnoreModifiers) {
  const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  const QKeyEvent w = keyPress(Qt::Key_W, all);
  EXPECT_TRUE(ShortcutKeyUtil::isKeyW(&w));
  // With Shift held Qt reports the shifted symbol, yet the key is the same.
  const QKeyEvent shifted2 = keyPress(Qt::Key_At, Qt::ShiftModifier | Qt::ControlModifier);
  // This event has no scan code, so the match has to come from Key_At itself.
  EXPECT_TRUE(ShortcutKeyUtil::isKey2(&shifted2));
  // The key in the 2 position of a layout that types another symbol there (AZERTY: "é").
  const QKeyEvent azerty2(QEvent::KeyPress, Qt::Key_Eacute, Qt::ControlModifier, 11, 0, 0, QStringLiteral("é"));
  EXPECT_TRUE(ShortcutKeyUtil::isKey2(&azerty2));
  const QKeyEvent azertyE(QEvent::KeyPress, Qt::Key_Eacute, Qt::ControlModifier, 26, 0, 0, QStringLiteral("é"));
  // Same symbol and modifier as the event before; only the scan code differs, 26 instead of 11.
  // The position decides here, not the typed character.
  EXPECT_FALSE(ShortcutKeyUtil::isKey2(&azertyE));
  // Qt reports Shift+Tab as Key_Backtab, so isKeyTab has to accept both keys.
  const QKeyEvent shiftTab = keyPress(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(ShortcutKeyUtil::isKeyTab(&shiftTab));
}

TEST(ShortcutKeyUtil, ModifierTestsReadTheirOwnBit) {
  struct Case {
    Qt::KeyboardModifiers modifiers;
    bool shift, control, command;
  };
  const Case cases[] = {
      {Qt::NoModifier, false, false, false},
      {Qt::ShiftModifier, true, false, false},
      {Qt::ControlModifier, false, false, true},  // the Ctrl key plays Command
      {Qt::MetaModifier, false, true, false},     // the Meta key plays Control
      {Qt::AltModifier, false, false, false},
      {Qt::ControlModifier | Qt::ShiftModifier, true, false, true},
      {Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier, true, true, true},
  };
  // Every case uses the F key, so a differing answer can come only from the modifiers. The failure
  // text prints them in hex.
  for (const Case& c : cases) {
    const QKeyEvent event = keyPress(Qt::Key_F, c.modifiers);
    const int m = c.modifiers.toInt();
    EXPECT_EQ(ShortcutKeyUtil::isPressingShift(&event), c.shift) << std::hex << m;
    EXPECT_EQ(ShortcutKeyUtil::isPressingCtrl(&event), c.control) << std::hex << m;
    EXPECT_EQ(ShortcutKeyUtil::isPressingCommand(&event), c.command) << std::hex << m;
  }
  EXPECT_FALSE(ShortcutKeyUtil::isPressingShift(nullptr));
  EXPECT_FALSE(ShortcutKeyUtil::isPressingCtrl(nullptr));
  EXPECT_FALSE(ShortcutKeyUtil::isPressingCommand(nullptr));

  // The same mapping as in the table, seen as bits: Qt's Meta sets bit 18 and Qt's Control sets
  // bit 20, so swapping the two would break both checks.
  EXPECT_EQ(foundation::modifierFlags(Qt::ShiftModifier), quint64(1) << 17);
  EXPECT_EQ(foundation::modifierFlags(Qt::MetaModifier), quint64(1) << 18);
  EXPECT_EQ(foundation::modifierFlags(Qt::AltModifier), quint64(1) << 19);
  EXPECT_EQ(foundation::modifierFlags(Qt::ControlModifier), quint64(1) << 20);
}

TEST(ShortcutKeyUtil, CustomEscForListedClassesAndTheirSubclasses) {
  BaseMessageViewController base;
  GroupMessageViewController derived;
  MessageViewController unrelated;
  QObject plain;
  EXPECT_TRUE(ShortcutKeyUtil::haveCustomEsc(&base));
  EXPECT_TRUE(ShortcutKeyUtil::haveCustomEsc(&derived));
  EXPECT_FALSE(ShortcutKeyUtil::haveCustomEsc(&unrelated));
  EXPECT_FALSE(ShortcutKeyUtil::haveCustomEsc(&plain));
  EXPECT_FALSE(ShortcutKeyUtil::haveCustomEsc(nullptr));
}

#include "ShortcutKeyUtilTest.moc"
