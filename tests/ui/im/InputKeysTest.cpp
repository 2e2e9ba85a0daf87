// The keys of the chat input, typed into the real text view: Return and Ctrl+Return under every
// "EnterToSend" setting, the arrows through the sticker suggestions, and Up on an empty input
// editing the last own message.
#include <QDateTime>

#include "../chat/EnterToSendCases.h"
#include "InputTestSupport.h"
#include "core/rooms/Contact.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

using inputtest::InputTest;

class InputKeys : public InputTest {
 protected:
  // Six suggestions (ids s0..s5) shown in a strip of two rows.
  void showSuggestions(int count = 6) {
    vc().stickerRecommendArr.clear();
    for (int i = 0; i < count; ++i) {
      imrowitems::RowSticker sticker;
      sticker.stickerID = QStringLiteral("s%1").arg(i);
      vc().stickerRecommendArr << sticker;
    }
    vc().stickerRecommendCollectionHeight = 168;
  }
};

TEST_F(InputKeys, ReturnAndCtrlReturnFollowTheEnterToSendSetting) {
  IMViewController& input = shownInput();
  int sent = 0;
  for (const entertosendcases::Case& c : entertosendcases::cases()) {
    if (!c.oneToOne) continue;
    SCOPED_TRACE(c.name);
    if (c.enterToSend)
      InAppSettingManager::setEnterToSend(*c.enterToSend);
    else
      platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(InAppSettingManager::kEnterToSend));
    input.textView->clear();
    type(QStringLiteral("hello"));
    key(Qt::Key_Return, c.modifiers);
    if (c.sends) {
      ++sent;
      EXPECT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }))
          << "the input empties once the row is stored";
    } else if (c.breaksLine) {
      EXPECT_EQ(input.inputText(), QStringLiteral("hello\n"));
    } else {
      EXPECT_TRUE(input.inputText().startsWith(QStringLiteral("hello")));
    }
    EXPECT_EQ(storedTexts().size(), sent);
  }
  EXPECT_EQ(storedTexts(), QStringList(sent, QStringLiteral("hello")));
}

TEST_F(InputKeys, ArrowsMoveThroughTheSuggestionsRowByRow) {
  IMViewController& input = shownInput();
  type(QStringLiteral("cat"));
  showSuggestions();
  // Up with the strip shown switches select mode on at the first suggestion.
  key(Qt::Key_Up);
  EXPECT_TRUE(input.stickerRecommendSelectMode);
  EXPECT_EQ(input.stickerRecommendIndex, 0);

  struct Case {
    int from;
    int key;
    int to;
    bool selectModeAfter;
  };
  // Six suggestions, four a row: 0 1 2 3 / 4 5.
  const QList<Case> cases{
      {3, Qt::Key_Down, 4, true},   // to the first of the last row, not past the end
      {4, Qt::Key_Down, 4, false},  // from the last row: select mode ends
      {1, Qt::Key_Down, 5, true},  {4, Qt::Key_Up, 0, true},   {2, Qt::Key_Up, 2, true},     // the first row stays
      {0, Qt::Key_Left, 0, true},  {3, Qt::Key_Left, 2, true}, {5, Qt::Key_Right, 5, true},  // the last stays
      {4, Qt::Key_Right, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("from %1 key %2").arg(c.from).arg(c.key).toStdString());
    input.stickerRecommendSelectMode = true;
    input.stickerRecommendIndex = c.from;
    const int caret = input.textView->textCursor().position();
    key(c.key);
    EXPECT_EQ(input.stickerRecommendIndex, c.to);
    EXPECT_EQ(input.stickerRecommendSelectMode, c.selectModeAfter);
    // The arrow is the strip's: the caret and the text stay.
    EXPECT_EQ(input.textView->textCursor().position(), caret);
    EXPECT_EQ(input.inputText(), QStringLiteral("cat"));
  }

  // Return sends the highlighted one as a sticker and finishes the input; Shift+Return is the
  // text's.
  input.stickerRecommendSelectMode = true;
  input.stickerRecommendIndex = 5;
  calls.clear();
  key(Qt::Key_Return);
  EXPECT_EQ(calls, QStringList{QStringLiteral("sendSticker s5 0")});
  EXPECT_TRUE(input.inputText().isEmpty());
  type(QStringLiteral("cat"));
  input.stickerRecommendSelectMode = true;
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(input.inputText(), QStringLiteral("cat\n"));
  EXPECT_TRUE(storedTexts().isEmpty());

  // A hidden strip gives the arrows back to the text.
  input.stickerRecommendCollectionHeight = 0;
  key(Qt::Key_Left);
  EXPECT_EQ(input.textView->textCursor().position(), 3);
}

TEST_F(InputKeys, AStripNarrowerThanOneStickerMovesOneStickerARow) {
  perRow = 0;
  IMViewController& input = shownInput();
  type(QStringLiteral("dog"));
  showSuggestions(3);
  input.stickerRecommendSelectMode = true;
  input.stickerRecommendIndex = 0;
  key(Qt::Key_Down);
  EXPECT_EQ(input.stickerRecommendIndex, 1);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_FALSE(input.stickerRecommendSelectMode);
  EXPECT_EQ(input.stickerRecommendIndex, 2);
}

TEST_F(InputKeys, UpOnAnEmptyInputEditsTheLastOwnMessageOfToday) {
  const double now = QDateTime::currentSecsSinceEpoch();
  // A minute ago, but never yesterday: only a message of today is edited.
  const double today = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
  const qint64 own = addText(accountName, QStringLiteral("see you at 5"), std::max(now - 60, today + 1), 501);
  IMViewController& input = shownInput();
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.messages.size() == 1; }));
  chatschedule::ChatScheduleMode::of(input, {}).setScheduleMode(true);
  input.burnMode = true;

  // Typed text keeps the arrow.
  type(QStringLiteral("x"));
  key(Qt::Key_Up);
  EXPECT_EQ(input.editingMode, 0);
  key(Qt::Key_Backspace);

  calls.clear();
  key(Qt::Key_Up);
  EXPECT_EQ(input.editingMode, 3);
  EXPECT_EQ(input.inputText(), QStringLiteral("see you at 5"));
  ASSERT_TRUE(input.selectChat);
  EXPECT_EQ(input.selectChat->chatId(), own);
  EXPECT_FALSE(input.burnMode);
  EXPECT_FALSE(chatschedule::isOn(input));
  EXPECT_TRUE(calls.isEmpty());
  // The edit bar shows the message being edited.
  IMSelectMessageView* bar = input.quoteEdit().selectMessageView();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->subTitleLabel->stringValue(), QStringLiteral("see you at 5"));
  // The text's followers ran: the idle draft save is armed for the new text.
  EXPECT_TRUE(input.lastTextChangeDate);

  // Sending now edits instead of sending a new message.
  key(Qt::Key_Return);
  EXPECT_EQ(input.editingMode, 0);
  EXPECT_FALSE(input.selectChat);
  EXPECT_TRUE(input.inputText().isEmpty());
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("see you at 5")}) << "no new row";
}

TEST_F(InputKeys, UpDoesNothingForAPeersMessageOrOneSentYesterday) {
  const QDateTime startOfToday = QDateTime(QDate::currentDate(), QTime(0, 0));
  struct Case {
    const char* name;
    QString owner;
    double time;
  };
  const QList<Case> cases{
      {"the peer's message", QStringLiteral("peer"), QDateTime::currentSecsSinceEpoch() - 60.0},
      {"own, a minute before midnight", accountName, startOfToday.toSecsSinceEpoch() - 60.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inDB([&](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Message"))); });
    addText(c.owner, QStringLiteral("hi"), c.time, 600);
    window.reset();
    IMViewController& input = shownInput();
    ASSERT_TRUE(testsupport::spinUntil([&] { return input.messages.size() == 1; }));
    key(Qt::Key_Up);
    EXPECT_EQ(input.editingMode, 0);
    EXPECT_FALSE(input.selectChat);
    EXPECT_TRUE(input.inputText().isEmpty());
    // The next Return sends a new message.
    type(QStringLiteral("new one"));
    key(Qt::Key_Return);
    EXPECT_EQ(storedTexts(), (QStringList{"hi", "new one"}));
  }
}

TEST_F(InputKeys, AChatJustOpenedTakesTheKeyboardInItsInput) {
  makeView();
  window = std::make_unique<CustomTittleWindowController>(QString());
  window->setContentViewController(view.release());
  window->resize(700, 600);
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc().configedForTesting(); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc().textView->hasFocus(); }));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed at once"));
  EXPECT_EQ(vc().inputText(), QStringLiteral("typed at once"));
}

}  // namespace
