// The input text view's keys: which command each key is for the edit delegate, what an
// unhandled command does, and that every edit (typed, deleted, cut, composed) is asked first,
// with the range and text it then makes.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "IMTextViewTestSupport.h"
#include "TestSupport.h"

using namespace imtextviewtest;
using Command = IMTextViewEditDelegate::Command;

namespace {

const QString kGrin = QString::fromUtf8("\U0001F600");            // 2 UTF-16 units
const QString kFlag = QString::fromUtf8("\U0001F1EF\U0001F1F5");  // 4 units, one character on screen

// A view wired to a delegate that records every ask and command. Tests make a new one for each
// case, so that text, undo history and records do not carry over.
struct Editor {
  IMTextView view;
  RecordingEditDelegate edits;
  Editor() {
    view.resize(360, 80);
    view.setEditDelegate(&edits);
  }
  // Puts the caret at `position` and the selection's other end at `anchor`; -1 means no selection.
  // set("abcdef", 4, 1) selects "bcd" with the caret after it, and set("abcdef", 1, 5) selects
  // "bcde" with the caret in front. The records are cleared last, so what a test finds there comes
  // from its own keys.
  void set(const QString& text, int position, int anchor = -1) {
    view.setPlainText(text);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    edits.asks.clear();
    edits.commands.clear();
  }
};

}  // namespace

// A row without a command marks a key that must not be reported as one: letters, a modifier
// pressed alone, and Backspace, which is an edit and goes through the other delegate question.
// Shift turns an arrow into Other but leaves Return as InsertNewline; the keypad modifier changes
// neither.
TEST(IMTextViewKeysTest, KeysReachTheDelegateAsTheirCommands) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<Command> command;
  };
  const std::vector<Case> cases = {
      {"Return", Qt::Key_Return, Qt::NoModifier, Command::InsertNewline},
      {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier, Command::InsertNewline},
      {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, Command::InsertNewline},
      {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, Command::Other},
      {"Ctrl+Shift+Return", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, Command::Other},
      {"Up", Qt::Key_Up, Qt::NoModifier, Command::MoveUp},
      {"Down", Qt::Key_Down, Qt::NoModifier, Command::MoveDown},
      {"Left", Qt::Key_Left, Qt::NoModifier, Command::MoveLeft},
      {"Right", Qt::Key_Right, Qt::NoModifier, Command::MoveRight},
      {"Up on the keypad", Qt::Key_Up, Qt::KeypadModifier, Command::MoveUp},
      {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier, Command::Other},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, Command::Other},
      {"a letter", Qt::Key_A, Qt::NoModifier, std::nullopt},
      {"a capital letter", Qt::Key_A, Qt::ShiftModifier, std::nullopt},
      {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, std::nullopt},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, std::nullopt},
  };
  for (const Case& c : cases) {
    Editor e;
    e.edits.handleCommands = true;  // handled: the key does nothing more
    // The caret stands between "c" and "d" on the second line, so Left, Right and Up would each
    // have somewhere to go if the handled key still moved it.
    e.set(QStringLiteral("ab\ncd"), 4);
    QTest::keyClick(&e.view, c.key, c.modifiers);
    // Letters and Backspace do edit the text, so the checks below, which expect it untouched, are
    // not for these rows.
    if (!c.command) {
      EXPECT_TRUE(e.edits.commands.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(e.edits.commands.size(), 1u) << c.name;
    EXPECT_EQ(e.edits.commands[0].command, *c.command) << c.name;
    // The modifiers arrive as pressed, so a delegate can tell Shift+Return from Return although
    // both are InsertNewline.
    EXPECT_EQ(e.edits.commands[0].modifiers, c.modifiers) << c.name;
    EXPECT_EQ(e.view.toPlainText(), QStringLiteral("ab\ncd")) << c.name;
    EXPECT_EQ(e.view.textCursor().position(), 4) << c.name << ": a handled command moves nothing";
    EXPECT_TRUE(e.edits.asks.empty()) << c.name;
  }
}

TEST(IMTextViewKeysTest, UnhandledCommandsDoWhatTheTextViewDoes) {
  Editor e;
  e.set(QStringLiteral("ab"), 1);
  QTest::keyClick(&e.view, Qt::Key_Return);
  QTest::keyClick(&e.view, Qt::Key_Return, Qt::ShiftModifier);
  // One paragraph per newline, never a line separator inside a paragraph.
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("a\n\nb"));
  // toPlainText turns a line separator into "\n" as well, so the text alone could not tell the two
  // apart. Three blocks prove that Shift+Return made a real paragraph.
  EXPECT_EQ(e.view.document()->blockCount(), 3);
  ASSERT_EQ(e.edits.asks.size(), 2u);
  // Leaving the command unhandled does not skip the second question: the newline is still asked as
  // an edit at the caret, here at position 1 of "ab".
  EXPECT_EQ(e.edits.asks[0].position, 1);
  EXPECT_EQ(e.edits.asks[0].replacement, QStringLiteral("\n"));

  // Ctrl+Return inserts nothing when the delegate leaves it.
  QTest::keyClick(&e.view, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("a\n\nb"));

  // Arrows move the caret; a refused newline inserts nothing.
  QTest::keyClick(&e.view, Qt::Key_Up);
  // The two newlines left the caret at the start of the third block, in front of "b", so Up lands
  // in block 1, the empty one.
  EXPECT_EQ(e.view.textCursor().blockNumber(), 1);
  e.edits.allow = false;
  QTest::keyClick(&e.view, Qt::Key_Return);
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("a\n\nb"));

  // Without any delegate the keys still work.
  IMTextView bare;
  QTest::keyClicks(&bare, QStringLiteral("hi"));
  QTest::keyClick(&bare, Qt::Key_Return);
  QTest::keyClick(&bare, Qt::Key_X);
  EXPECT_EQ(bare.toPlainText(), QStringLiteral("hi\nx"));
}

// The rows give the starting state and the key, not the result. The loop compares the edit that
// was asked for with the edit the view then made, so a key with no binding on some platform passes
// by leaving the text alone.
TEST(IMTextViewKeysTest, EveryEditingKeyIsAskedWithTheEditItMakes) {
  struct Case {
    const char* name;
    QString text;
    int position;
    int anchor;  // -1: no selection
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool overwrite = false;
  };
  // Positions count UTF-16 units. "a" plus the grinning face is 3 units long, so position 3 is its
  // end and Backspace has to take 2 units; the flag at position 0 takes 4. Where an anchor is
  // given it is the selection's other end, on either side of the caret.
  const std::vector<Case> cases = {
      {"a letter", QStringLiteral("abc"), 1, -1, Qt::Key_X, Qt::NoModifier},
      {"a letter in overwrite mode", QStringLiteral("abc"), 1, -1, Qt::Key_X, Qt::NoModifier, true},
      {"a letter in overwrite mode at the line end", QStringLiteral("ab\nc"), 2, -1, Qt::Key_X, Qt::NoModifier, true},
      {"a letter over a selection", QStringLiteral("abcdef"), 4, 1, Qt::Key_X, Qt::NoModifier},
      {"a tab", QStringLiteral("ab"), 2, -1, Qt::Key_Tab, Qt::NoModifier},
      {"a hyphen after a hyphen stays a hyphen", QStringLiteral("a-"), 2, -1, Qt::Key_Minus, Qt::NoModifier},
      {"Backspace", QStringLiteral("abc"), 2, -1, Qt::Key_Backspace, Qt::NoModifier},
      {"Backspace after an emoji removes it whole", QStringLiteral("a") + kGrin, 3, -1, Qt::Key_Backspace,
       Qt::NoModifier},
      {"Backspace over a selection", QStringLiteral("abcdef"), 1, 5, Qt::Key_Backspace, Qt::NoModifier},
      {"Backspace joining two lines", QStringLiteral("ab\ncd"), 3, -1, Qt::Key_Backspace, Qt::NoModifier},
      {"Shift+Backspace", QStringLiteral("abc"), 3, -1, Qt::Key_Backspace, Qt::ShiftModifier},
      {"Delete before a flag removes the flag", kFlag + QStringLiteral("z"), 0, -1, Qt::Key_Delete, Qt::NoModifier},
      {"Delete over a selection", QStringLiteral("abcdef"), 2, 4, Qt::Key_Delete, Qt::NoModifier},
      {"Ctrl+Backspace removes the word before", QStringLiteral("one two"), 7, -1, Qt::Key_Backspace,
       Qt::ControlModifier},
      {"Ctrl+Delete removes the word after", QStringLiteral("one two"), 0, -1, Qt::Key_Delete, Qt::ControlModifier},
      {"Ctrl+X cuts the selection", QStringLiteral("one two"), 7, 4, Qt::Key_X, Qt::ControlModifier},
      {"Shift+Delete cuts the selection", QStringLiteral("one two"), 3, 0, Qt::Key_Delete, Qt::ShiftModifier},
      {"Ctrl+K", QStringLiteral("one\ntwo"), 1, -1, Qt::Key_K, Qt::ControlModifier},
      {"Ctrl+U", QStringLiteral("one\ntwo"), 5, -1, Qt::Key_U, Qt::ControlModifier},
  };
  for (const Case& c : cases) {
    Editor e;
    e.set(c.text, c.position, c.anchor);
    e.view.setOverwriteMode(c.overwrite);
    QTest::keyClick(&e.view, c.key, c.modifiers);
    const QString after = e.view.toPlainText();
    // One key may ask at most once, even where it both removes a selection and inserts a letter.
    // Typing x over "bcd" in "abcdef" is one replacement giving "axef", not a removal followed by
    // an insertion.
    ASSERT_LE(e.edits.asks.size(), 1u) << c.name;
    if (e.edits.asks.empty()) {
      EXPECT_EQ(after, c.text) << c.name << ": changed without being asked";
    } else {
      // The text recorded at the moment of asking is still the old one, so the question comes
      // before the change and not after it.
      EXPECT_EQ(e.edits.asks[0].textThen, c.text) << c.name;
      // Carrying out the recorded range and replacement on the recorded text must give what the
      // view shows. A wrong range, such as one unit instead of an emoji's two, fails here.
      EXPECT_EQ(applied(e.edits.asks[0]), after) << c.name << ": asked for another edit than made";
      EXPECT_NE(after, c.text) << c.name << ": asked, then nothing changed";
    }

    // The same key refused changes nothing.
    Editor refused;
    // Refusing is switched on before set(), which works because text set by the program is not
    // subject to the delegate's answer; only the key is refused.
    refused.edits.allow = false;
    refused.set(c.text, c.position, c.anchor);
    refused.view.setOverwriteMode(c.overwrite);
    QTest::keyClick(&refused.view, c.key, c.modifiers);
    EXPECT_EQ(refused.view.toPlainText(), c.text) << c.name << " (refused)";
  }
}

// The hyphens stand both inside a word and between spaces, the two places where automatic dash
// replacement would show.
TEST(IMTextViewKeysTest, TwoTypedHyphensStayTwoHyphens) {
  Editor e;
  QTest::keyClicks(&e.view, QStringLiteral("a--b -- c"));
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("a--b -- c"));
}

TEST(IMTextViewKeysTest, KeysThatChangeNoTextAreNotAsked) {
  Editor e;
  e.set(QStringLiteral("abc"), 0);
  QTest::keyClick(&e.view, Qt::Key_Backspace);  // at the start
  e.set(QStringLiteral("abc"), 3);
  QTest::keyClick(&e.view, Qt::Key_Delete);                  // at the end
  // The caret is still at 3 with nothing selected. This has to come before the select-all below,
  // after which a cut would remove the whole text and be asked.
  QTest::keyClick(&e.view, Qt::Key_X, Qt::ControlModifier);  // cut without a selection
  QTest::keyClick(&e.view, Qt::Key_A, Qt::ControlModifier);  // select all
  QTest::keyClick(&e.view, Qt::Key_C, Qt::ControlModifier);  // copy
  QTest::keyClick(&e.view, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_TRUE(e.edits.asks.empty());
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("abc"));
}

TEST(IMTextViewKeysTest, UndoAndRedoPassUnasked) {
  Editor e;
  QTest::keyClicks(&e.view, QStringLiteral("abc"));
  // Taken before refusing is switched on. The count must stay the same through undo and redo, and
  // both must work although the delegate would now answer no.
  const size_t asked = e.edits.asks.size();
  e.edits.allow = false;
  // The three letters form a single undo step, so one undo empties the view and one redo brings
  // all of them back.
  QTest::keyClick(&e.view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(e.view.toPlainText().isEmpty());
  QTest::keyClick(&e.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("abc"));
  EXPECT_EQ(e.edits.asks.size(), asked);
}

TEST(IMTextViewKeysTest, ADelegateThatRewritesWhileAskedGetsTheTypedTextAtTheCaretItLeft) {
  // As the inline calculator does on "=": the result goes in at the caret, which stays before it.
  Editor e;
  e.edits.onAsk = [](IMTextView* view, const EditAsk& ask) {
    if (ask.replacement != QStringLiteral("=")) return true;
    QTextCursor caret = view->textCursor();
    // With no selection this is the caret itself, 3 in "1+2 and more", the place where the "=" is
    // about to go.
    const int at = caret.selectionStart();
    // A separate cursor does the writing. Inserting at the caret pushes the caret behind the new
    // text, so it is put back to `at` afterwards; otherwise the "=" would land after the result.
    QTextCursor writer(view->document());
    writer.setPosition(at);
    writer.insertText(QStringLiteral(" 3.00 "));
    caret.setPosition(at);
    view->setTextCursor(caret);
    return true;
  };
  e.set(QStringLiteral("1+2 and more"), 3);
  QTest::keyClick(&e.view, Qt::Key_Equal);
  // The result goes in at 3 and the "=" then goes in at 3 as well, in front of it. The two spaces
  // before "and" are the one that ends " 3.00 " and the one that was there already.
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("1+2= 3.00  and more"));
  EXPECT_EQ(e.edits.asks.back().caretThen, 3);

  // A deletion whose text was rewritten while asked is dropped.
  e.edits.onAsk = [](IMTextView* view, const EditAsk& ask) {
    // An empty replacement marks a deletion. The hook allows it, but its range was worked out for
    // "abc", so carrying it out would take a character from "rewritten"; the view has to notice
    // the change and leave the new text alone.
    if (ask.replacement.isEmpty()) view->setPlainText(QStringLiteral("rewritten"));
    return true;
  };
  e.set(QStringLiteral("abc"), 3);
  QTest::keyClick(&e.view, Qt::Key_Backspace);
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("rewritten"));
}

TEST(IMTextViewKeysTest, ALimitingDelegateCutsALongPasteInsteadOfDroppingIt) {
  // As the chat view limits its input: the text the change would make, cut to the limit.
  constexpr int kLimit = 20;
  Editor e;
  e.edits.onAsk = [](IMTextView* view, const EditAsk& ask) {
    // 18 letters and 5 pasted ones would make 23, so the text is cut to 20 and keeps "bc" of the
    // paste.
    const QString would = applied(ask);
    if (would.size() <= kLimit) return true;
    // The hook writes the cut text itself and answers false, because true would let the view
    // insert the whole paste as well. This setPlainText is not asked in turn: one ask is on record
    // at the end.
    view->setPlainText(would.left(kLimit));
    return false;
  };
  e.set(QString(18, u'a'), 18);
  putTextOnClipboard(QStringLiteral("bcdef"));
  QTest::keyClick(&e.view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e.view.toPlainText(), QString(18, u'a') + QStringLiteral("bc"));
  ASSERT_EQ(e.edits.asks.size(), 1u);
  EXPECT_EQ(e.edits.asks[0].replacement, QStringLiteral("bcdef")) << "a paste is asked as one piece";
}

TEST(IMTextViewKeysTest, AGoneEditDelegateIsNotAsked) {
  struct Bounded : IMTextViewEditDelegate {
    // The QPointer turns null when the object is deleted, so from then on the delegate reports no
    // object, which tells the view to stop asking it.
    QPointer<QObject> owner;
    int calls = 0;
    bool textViewDoCommand(IMTextView* /*textView*/, Command /*command*/, const QKeyEvent& /*event*/) override {
      ++calls;
      return true;
    }
    bool textViewShouldChangeText(IMTextView* /*textView*/, int /*position*/, int /*length*/,
                                  const QString& /*replacement*/) override {
      ++calls;
      return false;
    }
    QObject* imTextViewEditDelegateObject() override { return owner; }
  };
  IMTextView view;
  Bounded delegate;
  auto* owner = new QObject;
  delegate.owner = owner;
  view.setEditDelegate(&delegate);
  QTest::keyClick(&view, Qt::Key_A);
  // A letter is no command, so the single call is the question about the edit, answered no; the
  // "A" key leaves the view empty.
  EXPECT_EQ(delegate.calls, 1);
  delete owner;
  QTest::keyClick(&view, Qt::Key_B);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(delegate.calls, 1);
  // The delegate would have refused the letter and swallowed the Return as handled. Both now act
  // as in a view without a delegate.
  EXPECT_EQ(view.toPlainText(), QStringLiteral("b\n"));
}

// ---- Input methods ------------------------------------------------------------------------

namespace {

// Sends one input method event straight to the view. The preedit is shown but not yet part of the
// document; the commit is inserted. replaceFrom counts from the caret, so -5 with a length of 5 at
// position 5 of "nihao" replaces the whole word.
void sendInputMethod(IMTextView& view, const QString& preedit, const QString& commit, int replaceFrom = 0,
                     int replaceLength = 0) {
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit, replaceFrom, replaceLength);
  QCoreApplication::sendEvent(&view, &event);
}

}  // namespace

// An input method inserts text without a key press, so it needs its own question to the delegate.
// Each row is run once allowed and once refused.
TEST(IMTextViewInputMethodTest, CommittedTextIsAskedAndGoesInOnlyWhenAllowed) {
  struct Case {
    const char* name;
    QString text;
    int position;
    int anchor;
    QString commit;
    int replaceFrom;
    int replaceLength;
  };
  const std::vector<Case> cases = {
      {"a commit at the caret", QStringLiteral("ab"), 1, -1, QString::fromUtf8("你好"), 0, 0},
      {"a commit over a selection", QStringLiteral("abcd"), 3, 1, QString::fromUtf8("日本"), 0, 0},
      {"a commit replacing the letters before the caret", QStringLiteral("nihao"), 5, -1, QString::fromUtf8("你好"), -5,
       5},
      {"a composed Thai letter", QString(), 0, -1, QString::fromUtf8("ก"), 0, 0},
  };
  for (const Case& c : cases) {
    Editor e;
    e.set(c.text, c.position, c.anchor);
    sendInputMethod(e.view, QString(), c.commit, c.replaceFrom, c.replaceLength);
    // Exactly one ask, also where the commit replaces something: the characters over "bc" in
    // "abcd" are asked as one replacement, not as a removal and an insertion.
    ASSERT_EQ(e.edits.asks.size(), 1u) << c.name;
    EXPECT_EQ(applied(e.edits.asks[0]), e.view.toPlainText()) << c.name;
    // Needed beside the comparison above, which would also hold if neither the ask nor the view
    // had changed anything.
    EXPECT_TRUE(e.view.toPlainText().contains(c.commit)) << c.name;

    Editor refused;
    refused.edits.allow = false;
    refused.set(c.text, c.position, c.anchor);
    sendInputMethod(refused.view, QString(), c.commit, c.replaceFrom, c.replaceLength);
    EXPECT_EQ(refused.view.toPlainText(), c.text) << c.name << " (refused)";
  }
}

// Composing over a selection removes the selected text before anything is committed, and that
// removal is an edit of its own. Here "bc" goes, so the ask is for position 1, length 2, with no
// replacement.
TEST(IMTextViewInputMethodTest, StartingACompositionOverASelectionAsksForItsRemoval) {
  Editor e;
  e.set(QStringLiteral("abcd"), 3, 1);
  e.edits.allow = false;
  sendInputMethod(e.view, QStringLiteral("k"), QString());
  // After the refusal the selected text is still in the document, even though a composition was
  // started.
  EXPECT_EQ(e.view.toPlainText(), QStringLiteral("abcd"));
  ASSERT_EQ(e.edits.asks.size(), 1u);
  EXPECT_EQ(e.edits.asks[0].position, 1);
  EXPECT_EQ(e.edits.asks[0].length, 2);
  EXPECT_TRUE(e.edits.asks[0].replacement.isEmpty());

  // Composing alone is no edit; the commit is.
  Editor typing;
  // Each event replaces the preedit of the one before it and leaves the document alone, so however
  // long the composing goes on, there is one ask, made at the commit.
  sendInputMethod(typing.view, QStringLiteral("k"), QString());
  sendInputMethod(typing.view, QStringLiteral("ka"), QString());
  EXPECT_TRUE(typing.edits.asks.empty());
  sendInputMethod(typing.view, QString(), QString::fromUtf8("か"));
  EXPECT_EQ(typing.view.toPlainText(), QString::fromUtf8("か"));
  EXPECT_EQ(typing.edits.asks.size(), 1u);
}
