// Editing a card's title and description in place in the detail cell, with key events: limits,
// Enter, paste, save and cancel with their drafts, save outcomes, links and the editor sizes; and
// a rendering of a card being edited in English and Japanese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/MessageLinks.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardMainCellTitleEditing.h"
#include "ui/kanban/CardMainCellView.h"

namespace {

// The card view's side: what the cell asked for, drafts by type, saves in order.
struct FakeCardView : CardMainCellViewDelegate {
  // Keyed by "title" or "desc". A dropped draft shows up as an empty string under its key rather
  // than as a missing key.
  QMap<QString, QString> drafts;
  QStringList checked;
  // One entry per report, holding the editor itself, so a test can check both how often the limit
  // was reported and for which field.
  QList<QWidget*> limits;
  // Texts only: the fake never answers a save, so a test plays the outcome itself with
  // saveTitleSuccess, saveTitleFailed or saveDescSuccess.
  QStringList titleSaves;
  QStringList descSaves;
  void onCardMainCellViewTagContentViewClick(CardMainCellView*) override {}
  void onCardMainCellViewDuedateEditClick(CardMainCellView*) override {}
  void onCardMainCellViewDuedateDeleteClick(CardMainCellView*) override {}
  void onCardMainCellViewFileClick(const std::shared_ptr<posts::PostCreateAttachItem>&) override {}
  void onCardMainCellViewRemoveFile(const std::shared_ptr<posts::PostCreateAttachItem>&) override {}
  void onCardMainCellViewRenameFile(const CardFileDataPtr&) override {}
  QList<std::shared_ptr<posts::PostCreateAttachItem>> getCurrentPostCreateAttaches(CardMainCellView*) override {
    return {};
  }
  void setCardCover(const QString&) override {}
  void removeCardCover() override {}
  // Runs inside the cell's own call and writes back into the cell through changeValue, so the
  // editor already holds the draft when the click that started the edit has been handled.
  void checkDraft(const QString& type, const QString&) override {
    checked << type;
    // As the card view does: a non-empty draft goes back into the editor.
    if (cell && !drafts.value(type).isEmpty()) cell->changeValue(type, QString(), drafts.value(type));
  }
  void checklistDidchange(const CardTodoPtr&, bool) override {}
  void deleteTodo(const CardTodoPtr&) override {}
  void createNewTodo(const QString&) override {}
  void editTodo(const CardTodoPtr&, const QString&) override {}
  void setTodoPosition(const CardTodoPtr&, double) override {}
  void textViewReachLimit(QWidget* editor) override { limits << editor; }
  // Not owned. Set by open and cleared by fake = {}, so a reset has to come before open; after it,
  // drafts would no longer be put back.
  CardMainCellView* cell = nullptr;
};

class CardMainCellTitleEditingTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  // Done here so that it also happens when a test stops at a failed ASSERT: the link test's opener
  // holds a reference to a list local to that test.
  void TearDown() override { links::setLinkOpenerForTesting({}); }

  // A shown, active cell set up as the card view does it; create mode without a card.
  void open(CardMainCellView& cell, const QString& title, const QString& desc, bool editMode = true) {
    // Set ahead of the set-up, so a draft check finds the cell whenever it comes.
    fake.cell = &cell;
    cell.delegate = &fake;
    cell.setEditMode(editMode);
    cell.setKanbanCanEdit(true);
    cell.setIsArchived(false);
    cell.setupWithCard(title, desc, 0, 0, false, {}, QString(), {});
    cell.titleSaveChange = [this](const QString& text, bool reload) {
      // Checked on each title save of each test that uses open; the description's flag is ignored.
      EXPECT_TRUE(reload);
      fake.titleSaves << text;
    };
    cell.descSaveChange = [this](const QString& text, bool) { fake.descSaves << text; };
    cell.saveDraftByType = [this](const QString& type, const QString& todoId, const QString& text) {
      // isNull is stricter than isEmpty: a title or description draft must come with a null id,
      // and an empty but non-null string would fail.
      EXPECT_TRUE(todoId.isNull());
      fake.drafts[type] = text;
    };
    cell.setDataLoaded(true);
    cell.setStackViewWidth(560);
    // The height is asked for only after the texts and the width are in place.
    cell.resize(600, cell.sizeHint().height());
    // The cell alone, or inside the view that holds it.
    QWidget* window = cell.window();
    // A cell without a parent is its own window and keeps its size. A cell placed at (20, 20) gets
    // a window of 640, which is 600 plus 20 on each side, and likewise 40 more in height.
    if (window != &cell) window->resize(640, cell.height() + 40);
    window->show();
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A widget has the keyboard focus only in the active window, so without this the wait in
    // clickInto would run out.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // A click into the editor: the caret placed, editing starts.
  static void clickInto(IMTextView* editor) {
    // The click goes to the viewport, which receives the mouse events of a scroll area, while the
    // focus is held by the editor and is therefore awaited there.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_TRUE(testsupport::spinUntil([&] { return editor->hasFocus(); }));
  }
  // The click in clickInto puts the caret wherever the point falls in the text, so tests that
  // append call this first. textCursor() returns a copy, and the move takes effect only with
  // setTextCursor.
  static void moveToEnd(IMTextView* editor) {
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
  }

  // A fixture member, so it outlives the cells made in the test bodies, which hold its address and
  // callbacks into this fixture.
  FakeCardView fake;
};

TEST_F(CardMainCellTitleEditingTest, TheTitleStopsAtItsLimitAndDeletingStillWorks) {
  CardMainCellView cell;
  // Exactly at the limit: the text must load whole and without a report.
  open(cell, QString(100, u'a'), QString());
  CardMainCellTitleEditing* editing = cell.titleEditing();
  clickInto(cell.titleTextView);
  ASSERT_TRUE(editing->isTitleEditing());
  EXPECT_TRUE(editing->titleCountLabel->isVisible());
  EXPECT_EQ(editing->titleCountLabel->text(), QStringLiteral("100/100"));
  moveToEnd(cell.titleTextView);
  // Would be the 101st character; it is refused and reported once.
  QTest::keyClick(cell.titleTextView, Qt::Key_B);
  EXPECT_EQ(cell.titleTextView->toPlainText(), QString(100, u'a'));
  // One entry also shows that neither the set-up nor the click reported anything. ASSERT, because
  // first() needs a non-empty list.
  ASSERT_EQ(fake.limits.size(), 1);
  EXPECT_EQ(fake.limits.first(), cell.titleTextView);
  QTest::keyClick(cell.titleTextView, Qt::Key_Backspace);
  EXPECT_EQ(cell.titleTextView->toPlainText(), QString(99, u'a'));
  EXPECT_EQ(editing->titleCountLabel->text(), QStringLiteral("99/100"));
  EXPECT_EQ(fake.limits.size(), 1);
}

TEST_F(CardMainCellTitleEditingTest, PastingIntoTheTitleDropsLineBreaksCutsAndPutsTheCaretAfter) {
  struct Case {
    QString pasted;
    QString expected;
    // Whether the limit is reported. Dropping a line break alone is not a cut: "first\nsecond"
    // goes from 12 to 11 characters in silence.
    bool reported;
  };
  // Two UTF-16 units. After 99 letters it makes 101, and a plain cut at 100 would keep its first
  // unit alone, so the whole character goes and 99 remain.
  const QString emoji = QStringLiteral("\U0001F600");
  const QList<Case> cases = {
      {QStringLiteral("first\nsecond"), QStringLiteral("firstsecond"), false},
      {QString(150, u'x'), QString(100, u'x'), true},
      // A cut never leaves half of a character made of two units.
      {QString(99, u'y') + emoji, QString(99, u'y'), true},
  };
  for (const Case& c : cases) {
    CardMainCellView cell;
    // Each case starts with no reports and no drafts; otherwise a draft of the case before would
    // be put back on the click.
    fake = {};
    open(cell, QString(), QString());
    clickInto(cell.titleTextView);
    QGuiApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(cell.titleTextView, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell.titleTextView->toPlainText(), c.expected) << c.pasted.toStdString();
    // Both sides count UTF-16 units. The title was empty, so the end of the pasted text is the end
    // of the title.
    EXPECT_EQ(cell.titleTextView->textCursor().position(), c.expected.size());
    EXPECT_EQ(fake.limits.size(), c.reported ? 1 : 0);
  }
}

TEST_F(CardMainCellTitleEditingTest, ALongDroppedTextLeavesAOneLineTitleAtTheLimit) {
  CardMainCellView cell;
  open(cell, QString(), QString());
  clickInto(cell.titleTextView);
  // What a drop does: the text goes in without a paste of the title's own.
  cell.titleTextView->textCursor().insertText(QStringLiteral("top\n") + QString(120, u'z'));
  // Read straight after the insertion with no event processing between, so the title must be put
  // right during the change itself.
  const QString title = cell.titleTextView->toPlainText();
  // 4 + 120 characters come in; without the break 123 are left, and the cut to 100 keeps "top" and
  // 97 of the z.
  EXPECT_EQ(title, QStringLiteral("top") + QString(97, u'z'));
  EXPECT_EQ(fake.limits.size(), 1);
  EXPECT_EQ(cell.titleEditing()->titleCountLabel->text(), QStringLiteral("100/100"));
}

TEST_F(CardMainCellTitleEditingTest, ADescriptionPasteOverTheLimitIsTakenThenCut) {
  CardMainCellView cell;
  open(cell, QStringLiteral("Card"), QString(4990, u'd'));
  clickInto(cell.descTextView);
  moveToEnd(cell.descTextView);
  QGuiApplication::clipboard()->setText(QString(20, u'e'));
  QTest::keyClick(cell.descTextView, Qt::Key_V, Qt::ControlModifier);
  // 4990 + 20 makes 5010; the cut takes the last 10, so half of the pasted text stays.
  EXPECT_EQ(cell.descTextView->toPlainText(), QString(4990, u'd') + QString(10, u'e'));
  ASSERT_EQ(fake.limits.size(), 1);
  EXPECT_EQ(fake.limits.first(), cell.descTextView);
  EXPECT_EQ(cell.titleEditing()->descCountLabel->text(), QStringLiteral("5000/5000"));
  // Line breaks stay in the description; Enter breaks the line there.
  QTest::keyClick(cell.descTextView, Qt::Key_Backspace);
  // The Backspace has brought the text down to 4999, which leaves room for the break under the
  // limit of 5000.
  QTest::keyClick(cell.descTextView, Qt::Key_Return);
  EXPECT_TRUE(cell.descTextView->toPlainText().endsWith(QStringLiteral("e\n")));
}

TEST_F(CardMainCellTitleEditingTest, EnterSavesAnExistingCardsTitleAndMovesOnInTheForm) {
  {
    CardMainCellView cell;
    open(cell, QStringLiteral("Plan"), QString());
    clickInto(cell.titleTextView);
    moveToEnd(cell.titleTextView);
    QTest::keyClicks(cell.titleTextView, QStringLiteral(" ahead"));
    // Shift+Enter breaks the line, which the title then drops.
    QTest::keyClick(cell.titleTextView, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(cell.titleTextView->toPlainText(), QStringLiteral("Plan ahead"));
    QTest::keyClick(cell.titleTextView, Qt::Key_Return);
    // Comparing the whole list shows that Shift+Enter sent nothing and that Enter sent the title
    // once, although the editor also lost the focus.
    EXPECT_EQ(fake.titleSaves, QStringList{QStringLiteral("Plan ahead")});
    // value() gives an empty string for a missing key too, so this first proves that a draft was
    // written; the next check shows that the last one written was empty.
    EXPECT_TRUE(fake.drafts.contains(QStringLiteral("title")));
    EXPECT_EQ(fake.drafts.value(QStringLiteral("title")), QString());
    EXPECT_FALSE(cell.titleEditing()->isTitleEditing());
    EXPECT_FALSE(cell.titleTextView->hasFocus());
    // Stored only with the outcome.
    EXPECT_EQ(cell.title(), QStringLiteral("Plan"));
    // Plays the card view's answer; only now does title() change from "Plan" to "Plan ahead".
    cell.saveTitleSuccess();
    EXPECT_EQ(cell.title(), QStringLiteral("Plan ahead"));
    EXPECT_FALSE(cell.checkIsEditing());
  }
  {
    CardMainCellView cell;
    // Forgets the save of the first part, so the check for no saves below speaks for the form
    // alone.
    fake = {};
    open(cell, QString(), QString(), false);
    clickInto(cell.titleTextView);
    QTest::keyClicks(cell.titleTextView, QStringLiteral("New card"));
    QTest::keyClick(cell.titleTextView, Qt::Key_Return);
    EXPECT_TRUE(fake.titleSaves.isEmpty());
    EXPECT_TRUE(testsupport::spinUntil([&] { return cell.descTextView->hasFocus(); }));
    EXPECT_EQ(cell.titleTextView->toPlainText(), QStringLiteral("New card"));
    // The form has no Save or Cancel; the counter stays.
    EXPECT_FALSE(cell.titleEditing()->titleSaveButton->isVisible());
    EXPECT_TRUE(cell.titleEditing()->titleCountLabel->isVisible());
  }
}

TEST_F(CardMainCellTitleEditingTest, LeavingKeepsADraftThatComesBackAndCancelOrAFailedSaveDropsIt) {
  CardMainCellView cell;
  open(cell, QStringLiteral("Stored"), QString());
  clickInto(cell.titleTextView);
  moveToEnd(cell.titleTextView);
  QTest::keyClicks(cell.titleTextView, QStringLiteral(" typed"));
  // Stands for a click elsewhere: the focus leaves the title with neither Save nor Cancel used.
  cell.descTextView->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !cell.titleEditing()->isTitleEditing(); }));
  // The editor falls back to the stored title, and the typed text lives on only in the draft.
  EXPECT_EQ(cell.titleTextView->toPlainText(), QStringLiteral("Stored"));
  EXPECT_EQ(fake.drafts.value(QStringLiteral("title")), QStringLiteral("Stored typed"));

  // Editing again asks for the draft, which the card view puts back.
  clickInto(cell.titleTextView);
  ASSERT_TRUE(cell.titleEditing()->isTitleEditing());
  EXPECT_TRUE(fake.checked.contains(QStringLiteral("title")));
  // The click started the edit, the cell called checkDraft, and the fake handed "Stored typed"
  // back through changeValue without ending the edit.
  EXPECT_EQ(cell.titleTextView->toPlainText(), QStringLiteral("Stored typed"));
  ASSERT_TRUE(cell.titleEditing()->titleCancelButton->isVisible());
  QTest::mouseClick(cell.titleEditing()->titleCancelButton, Qt::LeftButton);
  EXPECT_EQ(fake.drafts.value(QStringLiteral("title")), QString());
  EXPECT_EQ(cell.titleTextView->toPlainText(), QStringLiteral("Stored"));
  EXPECT_FALSE(cell.checkIsEditing());

  // Esc before the focus leaves discards the text and its draft.
  clickInto(cell.titleTextView);
  // Where the letter lands does not matter, so the caret is not moved to the end; the text only
  // has to differ from the stored title.
  QTest::keyClicks(cell.titleTextView, QStringLiteral("x"));
  // Has to come before the focus moves. Without it, leaving the field would keep the changed text
  // as a draft, as in the first part of this test.
  cell.didEscPressed();
  cell.descTextView->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !cell.titleEditing()->isTitleEditing(); }));
  EXPECT_EQ(fake.drafts.value(QStringLiteral("title")), QString());
  EXPECT_EQ(cell.titleTextView->toPlainText(), QStringLiteral("Stored"));

  // A refused save puts the stored title back.
  clickInto(cell.titleTextView);
  moveToEnd(cell.titleTextView);
  QTest::keyClicks(cell.titleTextView, QStringLiteral("!"));
  QTest::mouseClick(cell.titleEditing()->titleSaveButton, Qt::LeftButton);
  // The only save of the whole test: leaving, Cancel and Esc sent nothing.
  EXPECT_EQ(fake.titleSaves, QStringList{QStringLiteral("Stored!")});
  cell.saveTitleFailed();
  EXPECT_EQ(cell.titleTextView->toPlainText(), QStringLiteral("Stored"));
  EXPECT_EQ(cell.title(), QStringLiteral("Stored"));
}

// In the card window the cell lies in a table that takes the focus on a click. Save and Cancel
// are clicked there as anywhere: the edit is sent (or dropped), not ended by the table taking the
// focus first. What is typed is kept as the field's draft with every change.
TEST_F(CardMainCellTitleEditingTest, SaveInsideAViewThatTakesTheFocusSendsTheTextTypedAndKeptAsADraft) {
  QWidget table;
  // Lets the table take the focus on a click, which is the condition this test is about.
  table.setFocusPolicy(Qt::StrongFocus);
  // Owned by the table as its parent, which deletes it.
  auto* cell = new CardMainCellView(&table);
  cell->move(20, 20);
  open(*cell, QStringLiteral("Card"), QString());
  CardMainCellTitleEditing* editing = cell->titleEditing();

  clickInto(cell->descTextView);
  QTest::keyClicks(cell->descTextView, QStringLiteral("Bring the map"));
  // Checked while the edit is still open: the draft is written by typing, not only on leaving the
  // field.
  EXPECT_EQ(fake.drafts.value(QStringLiteral("desc")), QStringLiteral("Bring the map"));
  ASSERT_TRUE(editing->descSaveButton->isVisible());
  QTest::mouseClick(editing->descSaveButton, Qt::LeftButton);
  EXPECT_EQ(fake.descSaves, QStringList{QStringLiteral("Bring the map")});
  // The draft is dropped as soon as the save is sent, before its outcome is known.
  EXPECT_EQ(fake.drafts.value(QStringLiteral("desc")), QString());
  EXPECT_FALSE(editing->isDescEditing());
  cell->saveDescSuccess();
  EXPECT_EQ(cell->desc(), QStringLiteral("Bring the map"));

  clickInto(cell->titleTextView);
  moveToEnd(cell->titleTextView);
  QTest::keyClicks(cell->titleTextView, QStringLiteral(" trip"));
  EXPECT_EQ(fake.drafts.value(QStringLiteral("title")), QStringLiteral("Card trip"));
  QTest::mouseClick(editing->titleCancelButton, Qt::LeftButton);
  EXPECT_TRUE(fake.titleSaves.isEmpty());
  EXPECT_EQ(fake.drafts.value(QStringLiteral("title")), QString());
  EXPECT_EQ(cell->titleTextView->toPlainText(), QStringLiteral("Card"));

  // A click on the table itself ends the edit and keeps the text as the draft.
  clickInto(cell->descTextView);
  moveToEnd(cell->descTextView);
  QTest::keyClicks(cell->descTextView, QStringLiteral(" and a torch"));
  // The cell begins at (20, 20), so the point (5, 5) hits the table's bare margin.
  QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !editing->isDescEditing(); }));
  // Still the one save from above: leaving the field stores a draft and sends nothing.
  EXPECT_EQ(fake.descSaves.size(), 1);
  EXPECT_EQ(cell->descTextView->toPlainText(), QStringLiteral("Bring the map"));
  EXPECT_EQ(fake.drafts.value(QStringLiteral("desc")), QStringLiteral("Bring the map and a torch"));
}

TEST_F(CardMainCellTitleEditingTest, DescriptionAddressesBecomeLinksThatOpenOnlyThroughTheCheckedPath) {
  QList<QUrl> opened;
  // Stands in for the real opener, so the test records the address and starts no browser.
  links::setLinkOpenerForTesting([&](const QUrl& url) { opened << url; });
  CardMainCellView cell;
  const QString desc = QStringLiteral("See https://example.org/notes for the plan");
  open(cell, QStringLiteral("Card"), desc);
  // The description has no line break, so the first block holds all of it.
  QTextBlock block = cell.descTextView->document()->firstBlock();
  const QFont sixteen = DefaultStyle::systemFont(CardMainCellTitleEditing::kLinkFontSize);
  // A font carries its size in pixels or in points and gives -1 for the other, so the larger one
  // must be positive. The loop compares both.
  ASSERT_GT(std::max(qreal(sixteen.pixelSize()), sixteen.pointSizeF()), 0);
  // Gathered across fragments, since a link may be split into several; joined, they must give the
  // address and nothing more.
  QString linkText;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const QTextCharFormat format = fragment.charFormat();
    EXPECT_EQ(format.font().pixelSize(), sixteen.pixelSize()) << fragment.text().toStdString();
    EXPECT_EQ(format.font().pointSizeF(), sixteen.pointSizeF());
    if (format.isAnchor()) {
      linkText += fragment.text();
      EXPECT_EQ(format.anchorHref(), QStringLiteral("https://example.org/notes"));
      EXPECT_EQ(format.foreground().color(), StyleUtil::colorWithHex(CardMainCellTitleEditing::kLinkColor));
    } else {
      EXPECT_FALSE(fragment.text().contains(QStringLiteral("example")));
    }
  }
  EXPECT_EQ(linkText, QStringLiteral("https://example.org/notes"));

  // A click on the link opens it and does not start editing.
  QTextCursor at(cell.descTextView->document());
  // "See " takes positions 0 to 3 and the address starts at 4, so 8 lies well inside the link.
  at.setPosition(8);
  const QPoint point = cell.descTextView->cursorRect(at).center();
  QTest::mouseClick(cell.descTextView->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/notes"))});
  EXPECT_FALSE(cell.titleEditing()->isDescEditing());

  // A saved description is shown with its links again; one without addresses has none.
  cell.changeValue(QStringLiteral("desc"), QString(), QStringLiteral("no address here"));
  for (auto it = cell.descTextView->document()->firstBlock().begin(); !it.atEnd(); ++it)
    EXPECT_FALSE(it.fragment().charFormat().isAnchor());
}

TEST_F(CardMainCellTitleEditingTest, CountersAndEditorHeights) {
  CardMainCellView cell;
  open(cell, QString(37, u't'), QString());
  EXPECT_EQ(cell.titleTextView->height(), 44);
  cell.setupWithCard(QString(), QString(), 0, 0, false, {}, QString(), {});
  cell.setDataLoaded(true);
  EXPECT_EQ(cell.titleTextView->height(), 44);
  EXPECT_EQ(cell.descTextView->height(), 120);
  cell.setupWithCard(QString(37, u't'), QString(), 0, 0, false, {}, QString(), {});
  cell.setDataLoaded(true);
  // The counters follow the loaded texts even while they are hidden.
  EXPECT_EQ(cell.titleEditing()->titleCountLabel->text(), QStringLiteral("37/100"));
  EXPECT_EQ(cell.titleEditing()->descCountLabel->text(), QStringLiteral("0/5000"));
  // Idle counters are hidden; set-up starts nothing.
  EXPECT_FALSE(cell.titleEditing()->titleCountLabel->isVisible());
  EXPECT_FALSE(cell.checkIsEditing());
  // A card that may not be edited does not start editing.
  cell.setKanbanCanEdit(false);
  cell.setupWithCard(QStringLiteral("Read only"), QString(), 0, 0, false, {}, QString(), {});
  cell.setDataLoaded(true);
  // Clicked directly because clickInto insists on the editor getting the focus, which is not asked
  // of a read-only card.
  QTest::mouseClick(cell.titleTextView->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
  // Lets pending events run first, so the check below does not pass merely because it came too
  // early.
  EXPECT_TRUE(testsupport::drain());
  EXPECT_FALSE(cell.checkIsEditing());
}

TEST_F(CardMainCellTitleEditingTest, RenderingOfACardBeingEdited) {
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    CardMainCellView cell;
    // Without this the second round would get the first round's draft back on the click, and " for
    // 2.4" would stand in the title twice.
    fake = {};
    open(cell, QStringLiteral("Prepare the release notes"),
         QStringLiteral("Collect the changes from https://example.org/changes and sort them by area."));
    clickInto(cell.titleTextView);
    moveToEnd(cell.titleTextView);
    QTest::keyClicks(cell.titleTextView, QStringLiteral(" for 2.4"));
    // The height is taken again because open measured the cell before the edit showed the counter
    // and the buttons.
    cell.resize(600, cell.sizeHint().height());
    ASSERT_TRUE(cell.titleEditing()->titleSaveButton->isVisible());
    // 25 characters were loaded and 8 typed, the leading space included.
    EXPECT_EQ(cell.titleEditing()->titleCountLabel->text(), QStringLiteral("33/100"));
    // The language is part of the name, so the second picture does not replace the first.
    testsupport::saveSnapshot(&cell, QStringLiteral("KanbanCardEditing-%1").arg(language));
  }
  // The language is shared by the whole program, so it is put back for tests outside this fixture.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
