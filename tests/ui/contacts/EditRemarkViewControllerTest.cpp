// The remark and long-text editor driven by key, paste and input-method events: the limit that
// blocks growth without cutting what the area holds, the counter in UTF-16 units, the toast, the
// read-only mode, and what save hands the delegate; renderings of both modes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QTextCursor>

#include "TestSupport.h"
#include "ui/contacts/EditRemarkViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ToastTipView.h"

namespace {

// Keeps each text the editor hands over, so a test can check how many saves there were as well as
// what they held. It returns itself as the QObject behind the interface.
class SaveRecorder : public QObject, public EditRemarkViewControllerDelegate {
 public:
  QStringList saved;
  void saveEditTextView(const QString& text) override { saved << text; }
  QObject* editRemarkDelegateObject() override { return this; }
};

// A shown and focused editor with shortcuts for driving it. Input goes through events to the text
// view, so the limit is met the way a user meets it. The limit is 500 for a remark and 5000
// otherwise.
struct Editor {
  EditRemarkViewController vc;
  // The mode and kind are set before the content, so the text arrives in an editor that already
  // has its limit. Focus comes last, once the view is shown.
  explicit Editor(bool remark, bool edit = true, const QString& content = QString()) {
    vc.setIsEditMode(edit);
    vc.setIsEditRemark(remark);
    vc.resize(348, 306);
    vc.setDefaultContent(content);
    vc.show();
    vc.textView->setFocus();
  }
  QString text() const { return vc.textView->toPlainText(); }
  QString counter() const { return vc.wordCountTipLabel->text(); }
  // Counts the toasts that exist at this moment, not those ever shown, so tests read it right
  // after the input that should cause one.
  int toasts() const { return static_cast<int>(vc.findChildren<ToastTipView*>().size()); }
  // Without an anchor the caret just moves. With one, the text between anchor and position is
  // selected: caretAt(5, 0) selects the first five units.
  void caretAt(int position, int anchor = -1) {
    QTextCursor c = vc.textView->textCursor();
    if (anchor >= 0) c.setPosition(anchor);
    c.setPosition(position, anchor >= 0 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    vc.textView->setTextCursor(c);
  }
  void caretToEnd() { caretAt(static_cast<int>(text().size())); }
  // Takes the real route over the clipboard and Ctrl+V, so it replaces whatever the clipboard
  // held.
  void paste(const QString& s) {
    QApplication::clipboard()->setText(s);
    QTest::keyClick(vc.textView, Qt::Key_V, Qt::ControlModifier);
  }
  // Stands for an input method finishing a composition, which is how text without a key of its own
  // arrives. sendEvent returns after delivery, so the text can be checked at once.
  void commit(const QString& s) {
    QInputMethodEvent event;
    event.setCommitString(s);
    QApplication::sendEvent(vc.textView, &event);
  }
};

QString letters(int n, QChar c = QLatin1Char('a')) {
  return QString(n, c);
}

// Covers the exact edge: at 500 another character is refused with a toast, while Backspace works
// and adds no second toast.
TEST(EditRemarkViewControllerTest, RemarkLimitRefusesTypingAtTheLimitAndAllowsDeleting) {
  Editor e(true, true, letters(500));
  EXPECT_EQ(e.counter(), QStringLiteral("500/500"));
  e.caretToEnd();
  QTest::keyClick(e.vc.textView, Qt::Key_X);
  EXPECT_EQ(e.text(), letters(500));
  EXPECT_EQ(e.toasts(), 1);
  QTest::keyClick(e.vc.textView, Qt::Key_Backspace);
  EXPECT_EQ(e.text(), letters(499));
  EXPECT_EQ(e.counter(), QStringLiteral("499/500"));
  EXPECT_EQ(e.toasts(), 1);
}

TEST(EditRemarkViewControllerTest, PasteAcrossTheLimitKeepsTheTextAndOnlyThePartThatFits) {
  struct Case {
    const char* name;
    int caret;  // where the paste goes into 490 'a's
    QString expected;
    // Last and defaulted, so the cases without a selection can leave it out.
    int anchor = -1;  // a selection the paste replaces
  };
  const QString paste = letters(30, QLatin1Char('p'));
  // 490 units leave room for 10 of the 30 pasted. Replacing a selection of 5 frees its space
  // first: 485 remain, so 15 go in. The existing letters are kept in every case, and only the
  // paste is shortened.
  const QList<Case> cases = {
      {"at the end", 490, letters(490) + letters(10, QLatin1Char('p'))},
      {"at the start", 0, letters(10, QLatin1Char('p')) + letters(490)},
      {"in the middle", 100, letters(100) + letters(10, QLatin1Char('p')) + letters(390)},
      {"over a selection of 5", 5, letters(15, QLatin1Char('p')) + letters(485), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each case, so the toast count starts at zero every time.
    Editor e(true, true, letters(490));
    e.caretAt(c.caret, c.anchor);
    e.paste(paste);
    EXPECT_EQ(e.text(), c.expected);
    EXPECT_EQ(e.counter(), QStringLiteral("500/500"));
    EXPECT_EQ(e.toasts(), 1);
  }
  // Below the limit nothing is cut and no toast is shown.
  Editor e(true, true, letters(10));
  e.caretToEnd();
  e.paste(paste);
  EXPECT_EQ(e.text(), letters(10) + paste);
  EXPECT_EQ(e.counter(), QStringLiteral("40/500"));
  EXPECT_EQ(e.toasts(), 0);
}

// The limit is on growth, not on what is loaded: 5200 units stay whole although the limit is 5000,
// and the counter shows the excess.
TEST(EditRemarkViewControllerTest, LongDefaultContentIsShownWholeAndNeverCut) {
  Editor e(false, true, letters(5200));
  EXPECT_EQ(e.text().size(), 5200);
  EXPECT_EQ(e.counter(), QStringLiteral("5200/5000"));
  e.caretToEnd();
  QTest::keyClick(e.vc.textView, Qt::Key_X);
  EXPECT_EQ(e.text().size(), 5200);
  EXPECT_EQ(e.toasts(), 1);
  // Deleting takes one unit away and keeps the rest of the user's text.
  QTest::keyClick(e.vc.textView, Qt::Key_Backspace);
  EXPECT_EQ(e.text(), letters(5199));
  EXPECT_EQ(e.counter(), QStringLiteral("5199/5000"));
  // Undo brings the user's text back whole.
  QTest::keyClick(e.vc.textView, Qt::Key_Z, Qt::ControlModifier);
  // Undo makes the text grow from 5199 to 5200 while it is over the limit, so it must be exempt
  // from the check that refused the typed x.
  EXPECT_EQ(e.text(), letters(5200));
  EXPECT_EQ(e.counter(), QStringLiteral("5200/5000"));
}

TEST(EditRemarkViewControllerTest, CountsUtf16UnitsAndNeverSplitsAPair) {
  const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the BMP: 2 units
  Editor e(true, true, QStringLiteral("hi"));
  e.caretToEnd();
  e.commit(grin);
  EXPECT_EQ(e.text(), QStringLiteral("hi") + grin);
  // Two letters plus one surrogate pair make 2 + 2 = 4, although a reader sees three characters.
  EXPECT_EQ(e.counter(), QStringLiteral("4/500"));

  // One unit left: a pair does not fit and is not cut in half.
  Editor full(true, true, letters(499));
  full.caretToEnd();
  // Four units are pasted where one fits. Cutting at exactly one would leave half a pair, so
  // nothing goes in and the last unit stays free, but the toast still appears.
  full.paste(grin + grin);
  EXPECT_EQ(full.text(), letters(499));
  EXPECT_EQ(full.counter(), QStringLiteral("499/500"));
  EXPECT_EQ(full.toasts(), 1);
}

// White space is trimmed at both ends only. Content made of nothing else still counts as a save
// and hands over an empty string, so a remark can be cleared.
TEST(EditRemarkViewControllerTest, SaveHandsTheTrimmedTextToTheDelegate) {
  struct Case {
    const char* name;
    QString content;
    QString saved;
  };
  const QList<Case> cases = {
      {"word with spaces and a line break", QStringLiteral("  word \n"), QStringLiteral("word")},
      {"only white space", QStringLiteral(" \n\t "), QString()},
      {"inner spaces kept", QStringLiteral("\ta b\n"), QStringLiteral("a b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(true, true, c.content);
    SaveRecorder recorder;
    e.vc.setDelegate(&recorder);
    bool closed = false;
    // Set only to show that it is not called: save reports to the delegate and leaves closing to
    // others.
    e.vc.setCloseWindowCompletion([&] { closed = true; });
    QTest::mouseClick(e.vc.saveButton.data(), Qt::LeftButton);
    ASSERT_EQ(recorder.saved.size(), 1);
    EXPECT_EQ(recorder.saved.first(), c.saved);
    EXPECT_TRUE(e.vc.isVisible());  // the editor does not close its window
    EXPECT_FALSE(closed);
  }
}

TEST(EditRemarkViewControllerTest, ReadOnlyModeHidesTheButtonRowAndRefusesEdits) {
  Editor e(false, false, QStringLiteral("Status text"));
  EXPECT_TRUE(e.vc.textView->isReadOnly());
  EXPECT_FALSE(e.vc.saveButton->isVisible());
  EXPECT_FALSE(e.vc.wordCountTipLabel->isVisible());
  EXPECT_EQ(e.vc.textFieldBottomConstraint(), EditRemarkViewController::kReadOnlyBottomConstant);
  // QRect::bottom() is top + height - 1, so 1 is added to get the real lower edge before it is
  // compared with the margin.
  EXPECT_EQ(e.vc.textView->geometry().bottom() + 1, e.vc.height() - EditRemarkViewController::kReadOnlyBottomConstant);
  e.caretToEnd();
  QTest::keyClicks(e.vc.textView, QStringLiteral("xyz"));
  EXPECT_EQ(e.text(), QStringLiteral("Status text"));
  testsupport::saveSnapshot(&e.vc, QStringLiteral("edit_remark_read_only"));

  // Switching the mode applies at once.
  e.vc.setIsEditMode(true);
  EXPECT_FALSE(e.vc.textView->isReadOnly());
  EXPECT_TRUE(e.vc.saveButton->isVisible());
  // Checked without a resize or a turn of the event loop in between, so the setter itself has to
  // move the text area up to make room for the button row.
  EXPECT_EQ(e.vc.textView->geometry().bottom() + 1, e.vc.height() - EditRemarkViewController::kEditBottomConstant);
}

// Produces pictures of the empty, full and typed states. Apart from the toast check, nothing here
// judges what they look like.
TEST(EditRemarkViewControllerTest, RenderingsOfTheRemarkEditor) {
  Editor empty(true, true);
  testsupport::saveSnapshot(&empty.vc, QStringLiteral("edit_remark_empty"));
  Editor e(true, true, letters(500, QLatin1Char('w')));
  e.caretToEnd();
  QTest::keyClick(e.vc.textView, Qt::Key_X);
  // Stops before the snapshot if no toast came up, since the picture is meant to show it.
  ASSERT_EQ(e.toasts(), 1);
  testsupport::saveSnapshot(&e.vc, QStringLiteral("edit_remark_limit_toast"));
  Editor typed(true, true, QStringLiteral("Met at the conference in Taipei"));
  testsupport::saveSnapshot(&typed.vc, QStringLiteral("edit_remark_typed"));
}

}  // namespace
