// The list column's menus, renaming the list in its header and quick card creation.
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "ui/foundation/PopUpMenu.h"
#include "ui/kanban/BoardCell.h"
#include "ui/kanban/BoardCellParts.h"
#include "ui/kanban/BoardCellTable.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCellTexts.h"

// Asks the delegate afresh for each menu and leaves out null entries and this column's own list,
// matched by boardId. With lists 1, 2 and 3, the column of list 2 gets 1 and 3. Without a delegate
// or a board the result is empty, and so are the move submenus.
QList<BoardDataPtr> BoardCell::otherBoards() {
  QList<BoardDataPtr> others;
  if (!delegate || !board_) return others;
  for (const auto& list : delegate->boardCellCurrentKanbanBoards())
    if (list && list->boardId != board_->boardId) others << list;
  return others;
}

// Null when the user may not edit or no board is set. The enabled states are taken from the cards
// at this moment, so the menu is built anew for each opening.
std::unique_ptr<QMenu> BoardCell::makeListMenu() {
  if (!kanbanCanEdit || !board_) return nullptr;
  auto menu = std::make_unique<QMenu>();
  const bool hasCards = !board_->cards.isEmpty();
  // The translated title is both what the user sees and what the action receives to recognise the
  // entry. The connection copies title and action, because this helper is gone by the time the
  // menu is clicked.
  auto entry = [this](QMenu* into, const QString& key, bool enabled, void (BoardCell::*action)(const QString&)) {
    const QString title = foundation::localized(key);
    QAction* item = into->addAction(title);
    item->setData(title);
    item->setEnabled(enabled);
    connect(item, &QAction::triggered, this, [this, title, action] { (this->*action)(title); });
    return item;
  };
  entry(menu.get(), kanbancolumn::kRenameList, true, &BoardCell::onBoardMenuItemSelect);

  QMenu* sorting = menu->addMenu(foundation::localized(kanbancolumn::kSortingOfCards));
  // A submenu is greyed out through its menuAction, so its own entries can stay enabled.
  sorting->menuAction()->setEnabled(hasCards);
  for (const QString& key : {kanbancolumn::kCreatedNewToOld, kanbancolumn::kCreatedOldToNew,
                             kanbancolumn::kExpiryNewToOld, kanbancolumn::kExpiryOldToNew})
    entry(sorting, key, true, &BoardCell::onBoardSortingSelect);

  QMenu* moveAll = menu->addMenu(foundation::localized(kanbancolumn::kMoveAllCards));
  moveAll->menuAction()->setEnabled(hasCards);
  for (const auto& target : otherBoards()) {
    QAction* item = moveAll->addAction(target->title);
    // Held weakly so that an open menu does not keep a list alive; if the list is gone when the
    // entry is clicked, lock() gives null and nothing is moved.
    const std::weak_ptr<BoardData> weakTarget = target;
    connect(item, &QAction::triggered, this, [this, weakTarget] {
      const BoardDataPtr to = weakTarget.lock();
      if (moveAllCards && board_ && to) moveAllCards(board_, to);
    });
  }

  entry(menu.get(), kanbancolumn::kArchiveAllCards, hasCards, &BoardCell::onBoardMenuItemSelect);
  entry(menu.get(), kanbancolumn::kDeleteList, true, &BoardCell::onBoardMenuItemSelect);
  return menu;
}

// The handlers hold the card strongly, so it outlives a reload of the column while the menu is
// open. The target lists are held weakly, as in makeListMenu.
std::unique_ptr<QMenu> BoardCell::makeCardMenu(const CardDataPtr& card) {
  if (!kanbanCanEdit || !card) return nullptr;
  auto menu = std::make_unique<QMenu>();
  connect(menu->addAction(foundation::localized(kanbancolumn::kArchive)), &QAction::triggered, this, [this, card] {
    if (archiveCard) archiveCard(card);
  });
  connect(menu->addAction(foundation::localized(kanbancolumn::kCopyCard)), &QAction::triggered, this, [this, card] {
    if (copyCard && board_) copyCard(card, board_);
  });
  QMenu* move = menu->addMenu(foundation::localized(kanbancolumn::kMoveCardTo));
  for (const auto& target : otherBoards()) {
    const std::weak_ptr<BoardData> weakTarget = target;
    connect(move->addAction(target->title), &QAction::triggered, this, [this, weakTarget, card] {
      const BoardDataPtr to = weakTarget.lock();
      if (moveSignleCards && board_ && to) moveSignleCards(board_, to, card);
    });
  }
  connect(menu->addAction(foundation::localized(kanbancolumn::kShare)), &QAction::triggered, this, [this, card] {
    if (shareCard) shareCard(card);
  });
  return menu;
}

void BoardCell::btnEditPressed() {
  popUpAtCursor(makeListMenu());
}

void BoardCell::showMenu(const CardDataPtr& card) {
  popUpAtCursor(makeCardMenu(card));
}

void BoardCell::onBoardMenuItemSelect(const QString& title) {
  if (title == foundation::localized(kanbancolumn::kRenameList)) {
    startEditBoardName();
  } else if (title == foundation::localized(kanbancolumn::kArchiveAllCards)) {
    if (archiveAllCard && board_) archiveAllCard(board_);
  } else if (title == foundation::localized(kanbancolumn::kDeleteList)) {
    if (deleteBorad && board_) deleteBorad(board_);
  }
}

// Zero stands for an unknown title and sends nothing, so none of the kSort codes may be zero.
void BoardCell::onBoardSortingSelect(const QString& title) {
  int code = 0;
  if (title == foundation::localized(kanbancolumn::kCreatedNewToOld))
    code = kSortCreatedNewToOld;
  else if (title == foundation::localized(kanbancolumn::kCreatedOldToNew))
    code = kSortCreatedOldToNew;
  else if (title == foundation::localized(kanbancolumn::kExpiryNewToOld))
    code = kSortExpiryNewToOld;
  else if (title == foundation::localized(kanbancolumn::kExpiryOldToNew))
    code = kSortExpiryOldToNew;
  if (code && sortingCards && board_) sortingCards(board_, code);
}

void BoardCell::startEditBoardName() {
  // The editor takes the painted title's place while renaming.
  BoardCellTextView* editor = boardNameTextView();
  // Has to come before typing starts, because titleChanged ignores changes while the editor is
  // read-only.
  editor->setReadOnly(false);
  editor->setTextInteractionFlags(Qt::TextEditorInteraction);
  boardHeader_->setTitleHidden(true);
  editor->show();
  editor->setFocus();
  boardNameTextView_->moveCursor(QTextCursor::End);
}

void BoardCell::titleChanged() {
  // Text set by the program while no renaming is going on must not count as typing.
  if (boardNameTextView_->isReadOnly()) return;
  const QString text = boardNameTextView_->toPlainText();
  if (text.size() > kTitleLimit) {
    // setPlainText would otherwise emit textChanged in the middle of the correction. It also puts
    // the cursor at the start, so the cursor is moved back to the end for further typing.
    const QSignalBlocker blocker(boardNameTextView_);
    boardNameTextView_->setPlainText(foundation::cutAtCharacterBoundary(text, kTitleLimit));
    boardNameTextView_->moveCursor(QTextCursor::End);
    if (delegate) delegate->boardNameTextViewReachLimit(this);
  }
  // The header grows with the typed title as with the stored one.
  boardHeader_->setTitle(boardNameTextView_->toPlainText());
  // A longer title can change the header's height, so the parts are placed again before the table
  // reloads.
  layoutParts();
  tableView_->reloadData();
}

void BoardCell::boardNameEnterDidPressed() {
  if (!boardNameTextView_) return;
  boardNameTextView_->setReadOnly(true);
  boardNameTextView_->setTextInteractionFlags(Qt::NoTextInteraction);
  const QString text = boardNameTextView_->toPlainText();
  // The typed title stays shown, painted, until the host answers.
  boardHeader_->setTitle(text);
  boardHeader_->setTitleHidden(false);
  boardNameTextView_->hide();
  // Spaces are removed only for this test: a name of three spaces is not sent, while " a " is sent
  // with its spaces. An unchanged title is not sent either.
  if (!board_ || QString(text).remove(QLatin1Char(' ')).isEmpty() || text == board_->title) return;
  if (editBoard) editBoard(board_, text);
}

void BoardCell::cancelEditBoardName() {
  updateHeader();
}

void BoardCell::btnAddCardPressed() {
  if (!kanbanCanEdit) return;
  // The field is opened before the delegate hears of it, because the host may reload the columns
  // when another list was in quick creation. Focus is set last, after any such reload.
  setQuickCreateCardShow(true);
  if (delegate) delegate->boardCellStartQuickCreateCard(this, board_);
  quickCreateCardTextView()->setFocus();
}

// Answering false makes the text view drop the key or paste; the delegate is told as well, so that
// the user learns why nothing appeared.
bool BoardCell::quickCreateShouldInsert(const QString&) {
  if (quickCreateCardTextView_->toPlainText().size() < kQuickCreateLimit) return true;
  if (delegate) delegate->boardNameTextViewReachLimit(this);
  return false;
}

// Saving leaves the field open with its text; BoardHomeView ends quick creation separately,
// through endQuickCardCreate.
void BoardCell::onSaveButton() {
  const QString text = quickCreateText();
  if (text.isEmpty()) return;
  if (delegate) delegate->boardCellQuickCreateCard(this, board_, text);
}

void BoardCell::onCancelButton() {
  setQuickCreateCardShow(false);
  if (delegate) delegate->boardCellEndQuickCreateCard(this, board_);
}

// Unlike saving, this passes on an empty title too, so a card can be started in the larger window
// without typing first.
void BoardCell::onExpandButton() {
  if (delegate) delegate->boardCellExpandQuickCreateCard(this, board_, quickCreateText());
}
