/*
 * Sends key events to a search field and to the helper functions that recognise its special keys,
 * checking the resulting text and how often the cancel and command hooks run. A table drives the
 * field through one key per row, each with a new field and new counters. A further test repeats
 * some keys with no hooks set. The last one passes hand-made events straight to the helpers,
 * without a field.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "ui/foundation/ListSearchField.h"
#include "ui/foundation/SearchFieldKeys.h"

namespace {

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* textAfter;  // the field starts as "ab" with the cursor at the end
  int cancels;
  int commands;
};

class ListSearchFieldKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ListSearchFieldKeys, EachKeyEditsCancelsOrReportsACommand) {
  const KeyCase& c = GetParam();
  ListSearchField field;
  int cancels = 0;
  int commands = 0;
  field.cancelOperation = [&] { ++cancels; };
  field.commandDone = [&] { ++commands; };
  // Set after the hooks, so the zero counts expected for a letter also show that setText by itself
  // reports nothing.
  field.setText(QStringLiteral("ab"));
  // keyClick sends a press and a release, so an expected count of 1 also means that the release
  // was not counted again.
  QTest::keyClick(&field, c.key, c.modifiers);
  EXPECT_EQ(field.text(), QString::fromLatin1(c.textAfter));
  EXPECT_EQ(cancels, c.cancels);
  EXPECT_EQ(commands, c.commands);
}

// Escape is expected to run both hooks, so its row reads 1 and 1, while Backspace edits "ab" to
// "a" and still counts as a command. The row names become part of the test names, so they must be
// unique and hold only characters GoogleTest allows there, which excludes spaces.
INSTANTIATE_TEST_SUITE_P(Keys, ListSearchFieldKeys,
                         ::testing::Values(KeyCase{"Letter", Qt::Key_C, Qt::NoModifier, "abc", 0, 0},
                                           KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, "ab ", 0, 0},
                                           KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, "ab", 0, 1},
                                           KeyCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier, "ab", 0, 1},
                                           KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, "ab", 1, 1},
                                           KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "a", 0, 1},
                                           KeyCase{"Arrow", Qt::Key_Left, Qt::NoModifier, "ab", 0, 1}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A field with no hooks set (the contact list's has no command hook) takes the same keys.
TEST(ListSearchField, KeysWithoutHooksAreSafe) {
  ListSearchField field;
  field.setText(QStringLiteral("ab"));
  // By the table above, Escape reaches for both hooks and Return for the command hook, so these
  // two keys cover each unset hook.
  QTest::keyClick(&field, Qt::Key_Escape);
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_EQ(field.text(), QStringLiteral("ab"));
  QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_EQ(field.text(), QStringLiteral("a"));
}

// Filters see every event: only presses count, and Escape's release cancels nothing.
TEST(SearchFieldKeys, OnlyPressesOfReturnEnterAndEscapeAreTaken) {
  int cancels = 0;
  const auto cancel = [&] { ++cancels; };
  const QKeyEvent escapePress(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  const QKeyEvent escapeRelease(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  const QKeyEvent enterPress(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  const QKeyEvent returnRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  const QKeyEvent letterPress(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // Not a key event at all: the type has to be checked before the event is treated as a QKeyEvent.
  const QEvent focus(QEvent::FocusIn);

  EXPECT_TRUE(searchfieldkeys::take(&escapePress, cancel));
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(searchfieldkeys::take(&escapeRelease, cancel));
  // Enter is taken without cancelling, which is why the count is still 1 at the end.
  EXPECT_TRUE(searchfieldkeys::take(&enterPress, cancel));
  EXPECT_FALSE(searchfieldkeys::take(&returnRelease, cancel));
  EXPECT_FALSE(searchfieldkeys::take(&letterPress, cancel));
  EXPECT_FALSE(searchfieldkeys::take(&focus, cancel));
  EXPECT_EQ(cancels, 1);

  // The keypad's Enter counts as Return. Escape does not, although take() accepts it, so the two
  // helpers are not interchangeable.
  EXPECT_TRUE(searchfieldkeys::isReturn(&enterPress));
  EXPECT_FALSE(searchfieldkeys::isReturn(&escapePress));
  EXPECT_FALSE(searchfieldkeys::isReturn(&returnRelease));
}

}  // namespace
