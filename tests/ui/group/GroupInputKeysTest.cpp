// Keys and edits of the group chat view's input: Return, Shift+Return and Ctrl+Return by
// "EnterToSend", Up on an empty input, the 5,000-unit limit, the calculator and the input's
// height.
#include "GroupInputTestSupport.h"

namespace {

using groupinputtest::GroupInputTest;

class GroupInputKeys : public GroupInputTest {};

TEST_F(GroupInputKeys, ReturnFollowsEnterToSend) {
  struct Case {
    const char* name;
    bool enterToSend;
    Qt::KeyboardModifiers modifiers;
    bool sends;
  };
  const Case cases[] = {
      {"Return sends", true, Qt::NoModifier, true},
      {"Shift+Return breaks the line", true, Qt::ShiftModifier, false},
      {"Return breaks the line", false, Qt::NoModifier, false},
      {"Ctrl+Return sends", false, Qt::ControlModifier, true},
      {"Shift+Return still breaks the line", false, Qt::ShiftModifier, false},
  };
  addGroup();
  GroupIMViewController& input = shownInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InAppSettingManager::setEnterToSend(c.enterToSend);
    sent.clear();
    input.textView->clear();
    type(QStringLiteral("hi"));
    key(Qt::Key_Return, c.modifiers);
    if (c.sends) {
      EXPECT_EQ(sentTexts(), QStringList{QStringLiteral("hi")});
      EXPECT_TRUE(input.inputText().isEmpty());
      EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 44);
    } else {
      EXPECT_TRUE(sent.isEmpty());
      EXPECT_EQ(input.inputText(), QStringLiteral("hi\n"));
    }
  }
}

TEST_F(GroupInputKeys, UpOnAnEmptyInputEditsTheLastMessage) {
  addGroup();
  int edits = 0;
  GroupIMViewController::Later later;
  later.editLastMessage = [&](GroupIMViewController&) { ++edits; };
  GroupIMViewController::setLater(later);
  GroupIMViewController& input = shownInput();
  key(Qt::Key_Up);
  EXPECT_EQ(edits, 1);
  InAppSettingManager::setEnterToSend(false);
  type(QStringLiteral("one"));
  key(Qt::Key_Return);
  type(QStringLiteral("two"));
  key(Qt::Key_Up);
  EXPECT_EQ(edits, 1) << "a non-empty input only moves the caret";
  EXPECT_LT(caret(), input.inputText().size());
}

TEST_F(GroupInputKeys, AnOverlongPasteIsCutTo5000) {
  addGroup();
  GroupIMViewController& input = shownInput();
  QApplication::clipboard()->setText(QString(6000, QLatin1Char('x')));
  paste();
  EXPECT_EQ(input.inputText(), QString(5000, QLatin1Char('x')));
  // At the limit a typed character is refused; the text stays whole.
  type(QStringLiteral("y"));
  EXPECT_EQ(input.inputText().size(), 5000);
  EXPECT_FALSE(input.inputText().contains(QLatin1Char('y')));
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 296);
  input.textView->clear();
  // A cut never splits a character made of two units.
  QApplication::clipboard()->setText(QString(4999, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
  paste();
  EXPECT_EQ(input.inputText(), QString(4999, QLatin1Char('x')));
}

TEST_F(GroupInputKeys, TheCalculatorAnswersTheEqualsSign) {
  addGroup();
  GroupIMViewController& input = shownInput();
  type(QStringLiteral("2+2="));
  EXPECT_EQ(input.inputText(), QStringLiteral("2+2= 4.00 "));
  input.textView->clear();
  type(QStringLiteral("a="));
  EXPECT_EQ(input.inputText(), QStringLiteral("a="));
}

TEST_F(GroupInputKeys, TheInputGrowsWithItsLinesUpTo296) {
  addGroup();
  GroupIMViewController& input = shownInput();
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 44);
  type(QStringLiteral("one"));
  const double oneLine = input.textContentViewHeightConstraint;
  EXPECT_GE(oneLine, 44);
  EXPECT_LT(oneLine, 44 + 10);
  InAppSettingManager::setEnterToSend(false);
  key(Qt::Key_Return);
  type(QStringLiteral("two"));
  const double twoLines = input.textContentViewHeightConstraint;
  EXPECT_GT(twoLines, oneLine + 10);
  EXPECT_EQ(input.textContentView->height(), static_cast<int>(twoLines));
  for (int i = 0; i < 30; ++i) key(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 296);
}

}  // namespace
