// Edits of the chat input through the real text view: the 5,000-unit limit cutting between
// characters, the calculator on "=", the input area following the text, and how the input looks.
#include <QClipboard>
#include <QLocale>
#include <QMimeData>
#include <QScrollBar>

#include "InputTestSupport.h"
#include "ui/cells/IMMessageTextItem.h"

namespace {

using inputtest::InputTest;

// Cases here edit through the clipboard and key presses, then read back inputText() and
// textContentViewHeightConstraint, so the text view's own editing path is what gets exercised.
class InputEdits : public InputTest {
 protected:
  // Replaces whatever the application clipboard held and leaves the new text there; the insertion
  // lands at the text view's current cursor or over its selection.
  void paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
  }
  // The whole text shows without scrolling, in an area no taller than the text and its margins.
  void expectAreaFitsText() {
    // Valid only while the area is below its largest height of 296: beyond that the text scrolls
    // and the first expectation cannot hold.
    IMTextView* view = vc().textView;
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << "the text scrolls";
    const double laidOut = IMMessageTextItem::heightForTextView(view);
    // The laid-out height ends with the document's bottom margin.
    const double text = laidOut - view->document()->documentMargin();
    // The text counts as at least 18 high and 26 is added around it, so one short line gives 18 +
    // 26 = 44, the height of the empty input. The tolerance of 1.5 absorbs fractional layout
    // heights.
    EXPECT_NEAR(vc().textContentViewHeightConstraint, std::max(text, 18.0) + 26, 1.5);
  }
};

TEST_F(InputEdits, TheLimitCutsALongPasteBetweenCharacters) {
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");  // 8 units, one character
  const QString flag = QStringLiteral("\U0001F1EF\U0001F1F5");                          // 4 units, one character
  struct Case {
    const char* name;
    int before;  // letters already typed
    QString pasted;
    QString expectedEnd;  // what the input ends with after the cut
    int expectedLength;
  };
  // Lengths are UTF-16 units, and a character that does not fit whole is dropped whole. For the
  // family, 4995 + 8 = 5003 is over the limit; cutting at 5000 would keep 5 of its 8 units, so
  // none stay and the length remains 4995. Plain text loses just the excess: 4990 + 11 = 5001
  // keeps ten of the eleven letters.
  const QList<Case> cases{
      {"plain text one over", 4990, QString(11, u'b'), QString(10, u'b'), 5000},
      {"a surrogate pair across the edge", 4999, QStringLiteral("\U0001F600"), QStringLiteral("a"), 4999},
      {"a pair that just fits", 4998, QStringLiteral("\U0001F600x"), QStringLiteral("\U0001F600"), 5000},
      {"a joined family across the edge", 4995, family, QStringLiteral("a"), 4995},
      {"a flag across the edge", 4998, flag, QStringLiteral("a"), 4998},
      {"a combining accent across the edge", 4999, QStringLiteral("e\u0301"), QStringLiteral("a"), 4999},
  };
  IMViewController& input = shownInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.textView->setPlainText(QString(c.before, u'a'));
    // setPlainText leaves the cursor at the start, where the paste would go in front of the
    // letters instead of after them.
    input.textView->moveCursor(QTextCursor::End);
    paste(c.pasted);
    EXPECT_EQ(input.inputText().size(), c.expectedLength);
    EXPECT_TRUE(input.inputText().endsWith(c.expectedEnd));
    // Comparing the whole text shows that only the tail of the paste was cut and that the letters
    // already there are untouched.
    EXPECT_EQ(input.inputText(), (QString(c.before, u'a') + c.pasted).left(c.expectedLength));
  }

  // Full: one more typed letter is refused, and the cut text's height was measured.
  input.textView->setPlainText(QString(5000, u'a'));
  input.textView->moveCursor(QTextCursor::End);
  type(QStringLiteral("z"));
  EXPECT_EQ(input.inputText(), QString(5000, u'a'));
  paste(QString(20, u'c'));
  EXPECT_EQ(input.inputText(), QString(5000, u'a'));
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 296);
}

TEST_F(InputEdits, TheEqualsSignAsksTheCalculatorAndIsAlwaysTyped) {
  // A default-constructed QLocale copies the current default, which is process-wide and has to be
  // put back at the end for later tests. The expected results are written with a point as decimal
  // mark.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  IMViewController& input = shownInput();
  struct Case {
    const char* name;
    QString typed;
    QString sign;
    QString expected;
  };
  // The result follows the sign with a space on each side and two decimals. Words before the sum
  // are skipped: "price 12*3" yields 36.00. Without a sum only the sign is added.
  const QList<Case> cases{
      {"a sum", QStringLiteral("2+2"), QStringLiteral("="), QStringLiteral("2+2= 4.00 ")},
      {"a full-width sign", QStringLiteral("price 12*3"), QStringLiteral("\uFF1D"),
       QStringLiteral("price 12*3\uFF1D 36.00 ")},
      {"no sum", QStringLiteral("a"), QStringLiteral("="), QStringLiteral("a=")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.textView->clear();
    type(c.typed);
    typeText(c.sign);
    EXPECT_EQ(input.inputText(), c.expected);
    if (c.typed == QStringLiteral("2+2"))
      testsupport::saveSnapshot(input.textContentView, QStringLiteral("im_input_calculator"));
  }
  QLocale::setDefault(saved);
}

TEST_F(InputEdits, TheInputAreaFollowsTheTextAndTheTypingBookkeeping) {
  IMViewController& input = shownInput();
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 44);
  type(QStringLiteral("one"));
  expectAreaFitsText();
  ASSERT_TRUE(input.lastTextChangeDate);
  // Set by hand so that the later expectation passes only if an edit clears it.
  input.alreadyCheckIdle = true;
  // Shift+Return breaks the line, so four of them plus the next word make five lines.
  for (int i = 0; i < 4; ++i) key(Qt::Key_Return, Qt::ShiftModifier);
  type(QStringLiteral("five"));
  // Four added lines must bring more than 45 over the single-line height of 44, a loose bound that
  // does not depend on exact font metrics.
  EXPECT_GT(input.textContentViewHeightConstraint, 44 + 3 * 15);
  expectAreaFitsText();
  EXPECT_FALSE(input.alreadyCheckIdle) << "a change arms the idle save again";
  // The layout gives the input area that height.
  EXPECT_EQ(input.textContentView->height(), qCeil(input.textContentViewHeightConstraint));

  // Emptied by typing: no change time, so the idle save has nothing to wait for.
  input.textView->selectAll();
  key(Qt::Key_Backspace);
  EXPECT_TRUE(input.inputText().isEmpty());
  EXPECT_FALSE(input.lastTextChangeDate);
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 44);
}

TEST_F(InputEdits, TheInputTakesTheKeyboardAfterTheFirstScroll) {
  // The rows give the view something to scroll to; times one second apart keep their order
  // definite.
  for (int i = 0; i < 3; ++i) {
    roomtest::Msg m;
    m.room = roomId;
    m.time = 1700000000.0 + i;
    addMessage(m);
  }
  makeView();
  view->loadViewIfNeeded();
  // The scroll must be seen pending first, since -1 means none is pending and the later wait for
  // -1 would otherwise pass at once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->automaticallyScrollsToRow != -1; }));
  window = std::make_unique<CustomTittleWindowController>(QString());
  // Ownership moves to the window and the fixture's view pointer becomes null, so later steps go
  // through vc().
  window->setContentViewController(view.release());
  window->resize(700, 600);
  window->show();
  // A widget reports focus only while its window is the active one.
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc().automaticallyScrollsToRow == -1; }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return vc().textView->hasFocus(); }));
}

TEST_F(InputEdits, HowTheInputLooks) {
  IMViewController& input = shownInput();
  input.updateInputPlaceHolder();
  testsupport::saveSnapshot(input.textContentView, QStringLiteral("im_input_placeholder"));
  EXPECT_FALSE(input.textView->placeHolderString().isEmpty());

  struct Case {
    // Also forms the snapshot's name, and "rtl" selects the right-aligned expectation, so renaming
    // a case affects both.
    const char* name;
    QString text;
  };
  const QList<Case> cases{
      {"short", QStringLiteral("See you at 5")},
      {"long",
       QStringLiteral("This is a long message that wraps over several lines of the input area, so the area grows "
                      "with the text until it reaches its largest height and then the text scrolls inside it. ")
           .repeated(4)},
      {"emoji", QStringLiteral("\U0001F600\U0001F44D\U0001F389\U0001F468\u200D\U0001F469\u200D\U0001F467")},
      {"rtl", QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 \u05E9\u05DC\u05D5\u05DD")},
      {"mixed",
       QStringLiteral("Meeting \u4F1A\u8B70 \u0E1B\u0E23\u0E30\u0E0A\u0E38\u0E21 \u0645\u0631\u062D\u0628\u0627 OK")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.textView->clear();
    QApplication::clipboard()->setText(c.text);
    key(Qt::Key_V, Qt::ControlModifier);
    testsupport::spinFor(20);
    EXPECT_EQ(input.inputText(), c.text);
    // At 296 the text may scroll, which the helper's check of an empty scroll range would reject.
    if (input.textContentViewHeightConstraint < 296) expectAreaFitsText();
    // A text that starts right to left starts at the right edge.
    EXPECT_EQ(input.textView->document()->defaultTextOption().alignment(),
              std::string(c.name) == "rtl" ? Qt::AlignRight : Qt::AlignLeft);
    testsupport::saveSnapshot(input.textContentView, QStringLiteral("im_input_%1").arg(QLatin1String(c.name)));
  }
  testsupport::saveSnapshot(window.get(), QStringLiteral("im_input_in_view"));
}

}  // namespace
