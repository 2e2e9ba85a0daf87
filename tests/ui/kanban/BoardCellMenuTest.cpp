// The list column's menus, renaming the list and quick card creation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include "BoardCellTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/kanban/BoardCellParts.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCellTexts.h"

using namespace columntest;

namespace {

// Looks through the menu's own actions only, not those of its submenus, and compares the shown
// text with the localized form of the key. The search therefore works in whichever language is
// set. It gives nullptr when no text matches.
QAction* entry(QMenu* menu, const QString& key) {
  for (QAction* action : menu->actions())
    if (action->text() == foundation::localized(key)) return action;
  return nullptr;
}

// A configured 315 x 700 column whose delegate is a recorder. The member order matters: the
// recorder is constructed before the cell and destroyed after it, so the cell's delegate pointer
// never outlives its target.
struct Column {
  Recorder recorder;
  BoardCell cell;
  BoardDataPtr board;
  explicit Column(const QList<CardDataPtr>& cards) {
    board = list(7, QStringLiteral("Doing"), cards);
    // The move menus take their targets from the recorder's lists and leave out the column's own.
    // With this one list both submenus are empty; a test that needs a target adds a second list.
    recorder.boards = {board};
    cell.delegate = &recorder;
    cell.resize(315, 700);
    // The delegate is set before this call, so whatever the cell asks of it while being configured
    // already reaches the recorder.
    cell.setupWithBoard(board, 1, 315, 700, false);
    cell.kanbanCanEdit = true;
  }
  // A destructor body runs before the members are destroyed, so the cell is already without a
  // delegate when its own destruction begins.
  ~Column() { cell.delegate = nullptr; }
};

}  // namespace

TEST(BoardCellMenuTest, ListMenuEntriesFollowTheCardsAndTheOtherLists) {
  Column empty({});
  auto menu = empty.cell.makeListMenu();
  ASSERT_TRUE(menu);
  QStringList titles;
  for (QAction* action : menu->actions()) titles << action->text();
  // These are literal English titles, while entry() goes through the localized keys. The
  // comparison holds only while the language is English, so a test that switches the language has
  // to set it back.
  EXPECT_EQ(titles, (QStringList{"Rename list", "Sorting of Cards", "Move all Cards in List", "Archive all cards",
                                 "Delete list"}));
  EXPECT_TRUE(entry(menu.get(), kanbancolumn::kRenameList)->isEnabled());
  // The three entries that act on cards are disabled for an empty list, but they stay in the menu.
  // Renaming and deleting need no cards and remain enabled.
  EXPECT_FALSE(entry(menu.get(), kanbancolumn::kSortingOfCards)->isEnabled());
  EXPECT_FALSE(entry(menu.get(), kanbancolumn::kMoveAllCards)->isEnabled());
  EXPECT_FALSE(entry(menu.get(), kanbancolumn::kArchiveAllCards)->isEnabled());
  EXPECT_TRUE(entry(menu.get(), kanbancolumn::kDeleteList)->isEnabled());
  // One list only: nothing to move to.
  EXPECT_TRUE(entry(menu.get(), kanbancolumn::kMoveAllCards)->menu()->actions().isEmpty());

  empty.cell.kanbanCanEdit = false;
  // Without the edit right both makers give back an empty pointer rather than a menu with disabled
  // entries, so callers have to test the result before showing it.
  EXPECT_FALSE(empty.cell.makeListMenu());
  EXPECT_FALSE(empty.cell.makeCardMenu(std::make_shared<CardData>()));
}

TEST(BoardCellMenuTest, ListMenuChoicesCallTheirBlocks) {
  const auto cards = fixtureCards(2);
  Column column(cards);
  auto other = list(8, QStringLiteral("Done"), {});
  // The second list has to be known before the menu is made, because the test reads the submenu's
  // actions without ever showing the menu.
  column.recorder.boards = {column.board, other};
  QList<int> sorts;
  BoardDataPtr movedTo;
  int archived = 0;
  int deleted = 0;
  column.cell.sortingCards = [&](const BoardDataPtr&, int code) { sorts << code; };
  column.cell.moveAllCards = [&](const BoardDataPtr& from, const BoardDataPtr& to) {
    // The pointers are compared, so the block must receive the column's own list object and not an
    // equal copy.
    EXPECT_EQ(from, column.board);
    movedTo = to;
  };
  column.cell.archiveAllCard = [&](const BoardDataPtr&) { ++archived; };
  column.cell.deleteBorad = [&](const BoardDataPtr&) { ++deleted; };
  auto menu = column.cell.makeListMenu();
  QMenu* sorting = entry(menu.get(), kanbancolumn::kSortingOfCards)->menu();
  ASSERT_EQ(sorting->actions().size(), 4);
  for (QAction* action : sorting->actions()) action->trigger();
  // The codes do not follow the menu positions: the first entry sends 2, the second 1, the third 4
  // and the fourth 3. Reordering the entries must keep each one with its code.
  EXPECT_EQ(sorts, (QList<int>{2, 1, 4, 3}));
  QMenu* moveAll = entry(menu.get(), kanbancolumn::kMoveAllCards)->menu();
  ASSERT_EQ(moveAll->actions().size(), 1);
  EXPECT_EQ(moveAll->actions()[0]->text(), QStringLiteral("Done"));
  moveAll->actions()[0]->trigger();
  EXPECT_EQ(movedTo, other);
  entry(menu.get(), kanbancolumn::kArchiveAllCards)->trigger();
  entry(menu.get(), kanbancolumn::kDeleteList)->trigger();
  EXPECT_EQ(archived, 1);
  EXPECT_EQ(deleted, 1);
  entry(menu.get(), kanbancolumn::kRenameList)->trigger();
  // Renaming calls none of the blocks set here. The column opens its own title editor, which shows
  // as the text view no longer being read-only.
  EXPECT_FALSE(column.cell.boardNameTextView()->isReadOnly());

  // Unset blocks are skipped.
  column.cell.archiveAllCard = nullptr;
  // This is the menu made while the block was still set. The count stays at 1, which shows that
  // the block is looked up when the entry is triggered and not captured when the menu is made.
  entry(menu.get(), kanbancolumn::kArchiveAllCards)->trigger();
  EXPECT_EQ(archived, 1);
}

TEST(BoardCellMenuTest, CardMenuChoicesCallTheirBlocks) {
  const auto cards = fixtureCards(2);
  Column column(cards);
  auto other = list(8, QStringLiteral("Done"), {});
  column.recorder.boards = {column.board, other};
  QStringList calls;
  column.cell.archiveCard = [&](const CardDataPtr& card) { calls << QStringLiteral("archive %1").arg(*card->cardId); };
  // Copying also hands over the list that holds the card, here the column's own with id 7, which
  // gives "copy 1001 7".
  column.cell.copyCard = [&](const CardDataPtr& card, const BoardDataPtr& board) {
    calls << QStringLiteral("copy %1 %2").arg(*card->cardId).arg(*board->boardId);
  };
  column.cell.shareCard = [&](const CardDataPtr& card) { calls << QStringLiteral("share %1").arg(*card->cardId); };
  column.cell.moveSignleCards = [&](const BoardDataPtr& from, const BoardDataPtr& to, const CardDataPtr& card) {
    calls << QStringLiteral("move %1 %2 %3").arg(*from->boardId).arg(*to->boardId).arg(*card->cardId);
  };
  auto menu = column.cell.makeCardMenu(cards[1]);
  QStringList titles;
  for (QAction* action : menu->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"Archive", "Copy Card", "Move the card to", foundation::localized("btn_share")}));
  for (QAction* action : menu->actions()) {
    // An entry with a submenu is not triggered itself; its targets are. Of the lists 7 and 8 only
    // 8 is offered, so the move entry adds exactly one call, "move 7 8 1001".
    if (action->menu())
      for (QAction* target : action->menu()->actions()) target->trigger();
    else
      action->trigger();
  }
  EXPECT_EQ(calls, (QStringList{"archive 1001", "copy 1001 7", "move 7 8 1001", "share 1001"}));
  column.recorder.boards = {column.board};
  // The temporary menu lives until the end of the full expression, so the pointers taken from it
  // remain valid throughout the check.
  EXPECT_TRUE(entry(column.cell.makeCardMenu(cards[1]).get(), kanbancolumn::kMoveCardTo)->menu()->actions().isEmpty());
}

TEST(BoardCellMenuTest, RenameKeepsThirtyUnitsAndSendsOnlyAChange) {
  Column column({});
  column.cell.show();
  QStringList renamed;
  column.cell.editBoard = [&](const BoardDataPtr&, const QString& title) { renamed << title; };
  BoardCellTextView* title = column.cell.boardNameTextView();

  column.cell.startEditBoardName();
  // Selecting everything makes the first key replace "Doing". Otherwise its five characters would
  // count towards the limit and the typed text would be cut short.
  title->selectAll();
  // The 26 letters and 4 digits fill the limit of 30 exactly, which must not be reported. The next
  // key is refused, leaves the text as it was and raises the count to 1.
  QTest::keyClicks(title, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
  EXPECT_EQ(title->toPlainText().size(), 30);
  EXPECT_EQ(column.recorder.limits, 0);
  QTest::keyClicks(title, QStringLiteral("X"));
  EXPECT_EQ(title->toPlainText(), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
  EXPECT_EQ(column.recorder.limits, 1);
  // A pasted emoji past the limit is not split.
  title->setPlainText(QStringLiteral("abcdefghijklmnopqrstuvwxyz012") + QString::fromUtf8("😀"));
  // The 29 characters and an emoji of two UTF-16 units make 31. Cutting at 30 would leave half a
  // surrogate pair, so the whole emoji goes and 29 remain.
  EXPECT_EQ(title->toPlainText(), QStringLiteral("abcdefghijklmnopqrstuvwxyz012"));

  // Escape puts the stored title back.
  QTest::keyClick(title, Qt::Key_Escape);
  // Escape sends nothing to editBoard: the last check of this test finds only the two titles
  // confirmed with Return.
  EXPECT_TRUE(title->isReadOnly());
  EXPECT_EQ(title->toPlainText(), QStringLiteral("Doing"));

  struct Case {
    QString typed;
    bool sent;
  };
  // A title of nothing but spaces and the unchanged title are not sent. The others go out exactly
  // as typed, so " Next " keeps its outer spaces.
  for (const Case& c : {Case{QStringLiteral("   "), false}, Case{QStringLiteral("Doing"), false},
                        Case{QStringLiteral("Do ing"), true}, Case{QStringLiteral(" Next "), true}}) {
    column.cell.startEditBoardName();
    title->setPlainText(c.typed);
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(title->isReadOnly());
    // The isEmpty() test comes first because back() must not be called on an empty list, which is
    // the state during the first two cases.
    EXPECT_EQ(!renamed.isEmpty() && renamed.back() == c.typed, c.sent) << c.typed.toStdString();
  }
  EXPECT_EQ(renamed, (QStringList{"Do ing", " Next "}));
}

TEST(BoardCellMenuTest, QuickCreationOpensForEditorsAndKeepsOneHundredUnits) {
  Column column({});
  column.cell.show();
  column.cell.kanbanCanEdit = false;
  QTest::mouseClick(column.cell.boardFooter(), Qt::LeftButton, {}, column.cell.addCardButtonRect().center());
  EXPECT_FALSE(column.cell.quickCreateShown());
  EXPECT_EQ(column.recorder.started, 0);

  column.cell.kanbanCanEdit = true;
  QTest::mouseClick(column.cell.boardFooter(), Qt::LeftButton, {}, column.cell.addCardButtonRect().center());
  EXPECT_TRUE(column.cell.quickCreateShown());
  EXPECT_EQ(column.recorder.started, 1);
  // An empty list takes a fixed 124, and the open quick creation area adds 54.
  EXPECT_EQ(column.cell.backgroundHeight(), 124 + 54);

  BoardCellTextView* text = column.cell.quickCreateCardTextView();
  // Return with nothing typed creates nothing; expand still opens the editor with an empty title.
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_TRUE(column.recorder.created.isEmpty());
  column.cell.onExpandButton();
  // The expected value is a list with one empty string, not an empty list: the expand request did
  // arrive, carrying no text.
  EXPECT_EQ(column.recorder.expanded, QStringList{QString()});

  // Starting from 99 lets one typed key reach the limit of 100 without a report. The key after
  // that is the first to be refused.
  text->setPlainText(QString(99, QLatin1Char('a')));
  QTest::keyClicks(text, QStringLiteral("b"));
  EXPECT_EQ(text->toPlainText().size(), 100);
  EXPECT_EQ(column.recorder.limits, 0);
  QTest::keyClicks(text, QStringLiteral("c"));
  EXPECT_EQ(text->toPlainText().size(), 100);
  EXPECT_EQ(column.recorder.limits, 1);
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  // With 100 units already there, nothing of the pasted word fits. The text keeps its length and
  // the limit is reported again, just as for a typed key.
  text->paste();
  EXPECT_EQ(text->toPlainText().size(), 100);
  EXPECT_EQ(column.recorder.limits, 2);
  // Backspace removes the typed "b" again, which is why the card created below has a title of 99
  // times "a".
  QTest::keyClick(text, Qt::Key_Backspace);
  EXPECT_EQ(text->toPlainText().size(), 99);

  QTest::keyClick(text, Qt::Key_Return);
  ASSERT_EQ(column.recorder.created.size(), 1);
  EXPECT_EQ(column.recorder.created[0], QString(99, QLatin1Char('a')));
  EXPECT_FALSE(column.recorder.updates.isEmpty());
  // Escape empties the text and leaves the area open; cancel closes it.
  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_TRUE(text->toPlainText().isEmpty());
  EXPECT_TRUE(column.cell.quickCreateShown());
  column.cell.onCancelButton();
  EXPECT_FALSE(column.cell.quickCreateShown());
  // The end is reported once, although both Escape and cancel were used by now. The background
  // gives back the 54 of the closed area.
  EXPECT_EQ(column.recorder.ended, 1);
  EXPECT_EQ(column.cell.backgroundHeight(), 124);
}
