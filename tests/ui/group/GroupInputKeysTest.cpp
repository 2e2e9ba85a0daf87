// Keys and edits of the group chat view's input: Return, Shift+Return and Ctrl+Return by
// "EnterToSend", Up on an empty input, the 5,000-unit limit, the calculator and the input's
// height.
#include "../chat/EnterToSendCases.h"
#include "GroupInputTestSupport.h"

namespace {

using groupinputtest::GroupInputTest;

// Sends real key presses and pastes to the shown input and reads back its text, caret and height,
// along with what was sent. The view is made with shownInput() before anything is typed, since the
// key helpers work on it. Tests that need Return to break a line first switch "EnterToSend" off,
// because the meaning of the key depends on that setting. The last test replaces the suggestion
// strip's hooks, which are set through a free function and so have to be put back at its end.
class GroupInputKeys : public GroupInputTest {};

TEST_F(GroupInputKeys, ReturnFollowsEnterToSend) {
  addGroup();
  GroupIMViewController& input = shownInput();
  // The table of cases is shared with the chat tests next door; those not marked for groups are
  // skipped.
  for (const entertosendcases::Case& c : entertosendcases::cases()) {
    if (!c.group) continue;
    SCOPED_TRACE(c.name);
    InAppSettingManager::setEnterToSend(*c.enterToSend);
    // What was sent and what was typed are both cleared, so that a case cannot pass on the result
    // of the one before.
    sent.clear();
    input.textView->clear();
    type(QStringLiteral("hi"));
    key(Qt::Key_Return, c.modifiers);
    if (c.sends) {
      EXPECT_EQ(sentTexts(), QStringList{QStringLiteral("hi")});
      // The input may be emptied a little after the message is sent, so this is waited for; the
      // height is read after that and must be back at its smallest, 44.
      EXPECT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
      EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 44);
    } else {
      EXPECT_TRUE(sent.isEmpty());
      if (c.breaksLine)
        EXPECT_EQ(input.inputText(), QStringLiteral("hi\n"));
      else
        EXPECT_TRUE(input.inputText().startsWith(QStringLiteral("hi")));
    }
  }
}

// Up has two meanings. With text in the input it is a plain caret key; on an empty input it opens
// the account's last message for editing, with its text filled in.
TEST_F(GroupInputKeys, UpOnAnEmptyInputEditsTheLastMessage) {
  addGroup();
  // The account's own text of a minute ago.
  const double sent = platform::NetworkClock::sharedNetworkClock().networkDate() - 60;
  GroupChatPtr own = addMessage(accountName, 0, QStringLiteral("my last"));
  own->time = sent;
  own->server_time = sent;
  own->fromDevice = 1;
  own->update();
  GroupIMViewController& input = shownInput();
  // Return must break the line here, so that "one" and "two" stand on two lines and Up has a line
  // to move to.
  InAppSettingManager::setEnterToSend(false);
  type(QStringLiteral("one"));
  key(Qt::Key_Return);
  type(QStringLiteral("two"));
  key(Qt::Key_Up);
  EXPECT_EQ(input.editingMode, 0) << "a non-empty input only moves the caret";
  // The text "one\ntwo" has 7 units and the caret stood at its end, so any smaller position shows
  // that it moved.
  EXPECT_LT(caret(), input.inputText().size());
  input.textView->clear();
  key(Qt::Key_Up);
  EXPECT_EQ(input.editingMode, 3);
  EXPECT_EQ(input.inputText(), QStringLiteral("my last"));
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
  // 5000 characters need far more room than the input may take, so its height stands at the upper
  // bound.
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 296);
  input.textView->clear();
  // A cut never splits a character made of two units.
  QApplication::clipboard()->setText(QString(4999, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
  paste();
  EXPECT_EQ(input.inputText(), QString(4999, QLatin1Char('x')));
}

// Typing "=" after a sum appends the result with two decimals and a space on both sides: "2+2="
// becomes "2+2= 4.00 ". What is not a sum, such as "a=", is left as typed.
TEST_F(GroupInputKeys, TheCalculatorAnswersTheEqualsSign) {
  addGroup();
  GroupIMViewController& input = shownInput();
  type(QStringLiteral("2+2="));
  EXPECT_EQ(input.inputText(), QStringLiteral("2+2= 4.00 "));
  input.textView->clear();
  type(QStringLiteral("a="));
  EXPECT_EQ(input.inputText(), QStringLiteral("a="));
}

// Heights are compared loosely because the line height depends on the font: one line stays within
// 10 of the smallest height, and a second one adds more than 10.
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
  // The constraint is a fractional number while a widget's height is whole, so it is truncated
  // before comparing.
  EXPECT_EQ(input.textContentView->height(), static_cast<int>(twoLines));
  // Thirty more lines are well past what fits, which shows that the height stops at 296 instead of
  // growing on.
  for (int i = 0; i < 30; ++i) key(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 296);
}

}  // namespace

namespace {

TEST_F(GroupInputKeys, TheArrowsChooseASuggestedStickerAndReturnPicksIt) {
  addGroup();
  QStringList picked;
  int highlights = 0;
  GroupIMViewController::Later later;
  later.sendSticker = [&](GroupIMViewController&, const imrowitems::RowSticker& sticker, bool) {
    picked << sticker.name;
  };
  GroupIMViewController::setLater(later);
  chatcompose::SuggestStrip strip;
  // Three stickers to a row lay the five out as indexes 0 to 2 and 3 to 4.
  strip.perRow = [](BaseMessageViewController&) { return 3; };
  strip.showHighlight = [&](BaseMessageViewController&) { ++highlights; };
  chatcompose::setSuggestStrip(strip);
  GroupIMViewController& input = shownInput();
  type(QStringLiteral("cat"));
  for (int i = 0; i < 5; ++i) {
    imrowitems::RowSticker sticker;
    sticker.name = QStringLiteral("s%1").arg(i);
    input.stickerRecommendArr << sticker;
  }
  input.stickerRecommendCollectionHeight = 80;
  key(Qt::Key_Up);
  EXPECT_TRUE(input.stickerRecommendSelectMode);
  // Two steps right reach index 2. Down would lead to 2 + 3 = 5, which is past the last index 4,
  // so the highlight goes to index 3 instead.
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  // Below the third of the first row is nothing: the first of the shorter last row.
  EXPECT_EQ(input.stickerRecommendIndex, 3);
  EXPECT_GT(highlights, 0);
  // With a sticker highlighted, Return hands it over and does not send the typed "cat", which is
  // why `sent` must be empty.
  key(Qt::Key_Return);
  EXPECT_EQ(picked, QStringList{QStringLiteral("s3")});
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_TRUE(input.inputText().isEmpty()) << "a picked sticker finishes the input";
  // Down on the last row leaves the strip; Return sends the text again.
  type(QStringLiteral("cat"));
  input.stickerRecommendSelectMode = true;
  input.stickerRecommendIndex = 3;
  key(Qt::Key_Down);
  EXPECT_FALSE(input.stickerRecommendSelectMode);
  key(Qt::Key_Return);
  // The hook captures the local counter by reference, so it must be removed before the test
  // returns.
  chatcompose::setSuggestStrip({});
  EXPECT_EQ(sentTexts(), QStringList{QStringLiteral("cat")});
}

}  // namespace
