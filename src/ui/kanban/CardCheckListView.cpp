/*
 * Shows a card's to-do items under a heading and carries user actions to the item list, the rows
 * and the cell's delegate. checklist_ and rows_ run in parallel: item i belongs to row i, and an
 * editable card has one more row, the add row, at the end. The table calls into the rows, the rows
 * call the handlers from installHandlers, and those change the items and rows and reload the
 * table. In edit mode creating, editing, deleting and ticking also go to the delegate; the local
 * change does not wait for an answer, and the undo methods can take it back.
 */
#include "ui/kanban/CardCheckListView.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardCheckListTableView.h"
#include "ui/kanban/CardMainCellView.h"
#include "ui/kanban/CardTodoTableCellView.h"

namespace {
constexpr int kIconSide = 20;
constexpr int kLabelFontSize = 17;
constexpr int kRowSpacing = 2;
const QString kHeadingColor = QStringLiteral(DNMR_HEX_INK_STRONG);
const QString kTodoType = QStringLiteral("todo");

qint64 positionOf(const CardTodoPtr& todo) {
  return todo && todo->position ? qint64(*todo->position) : 0;
}
}  // namespace

CardCheckListView::CardCheckListView(CardMainCellView* cell, QWidget* parent) : QWidget(parent), cell_(cell) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  icon_ = new QLabel(this);
  icon_->setFixedSize(kIconSide, kIconSide);
  icon_->setPixmap(StyleUtil::getPixmapByName(QStringLiteral("icon_me_kanban_check"), kIconSide,
                                              StyleUtil::colorWithHex(kHeadingColor)));
  // No gap before the heading when the picture is not in the resources.
  icon_->setVisible(!icon_->pixmap().isNull());
  heading->addWidget(icon_);
  label_ = new QLabel(foundation::localized(QStringLiteral("To Do List")), this);
  label_->setFont(DefaultStyle::systemFont(kLabelFontSize, true));
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kHeadingColor));
  label_->setPalette(palette);
  heading->addWidget(label_, 1);
  layout->addLayout(heading);

  table_ = new CardCheckListTableView(this);
  table_->rowCount = [this] { return numberOfRows(); };
  table_->cellAt = [this](int row) { return cellAt(row); };
  table_->hoverChanged = [this](bool inside, int row) { changeRowMoreButtonShow(inside, row); };
  table_->menuRequested = [this](int row, const QPoint& pos) { showMenu(row, pos); };
  table_->dragStarted = [this](int row) { return writeRows(row); };
  table_->dropped = [this](int destination) { return acceptDrop(destination); };
  table_->widthChanged = [this] { updateChecklistTableHeight(); };
  layout->addWidget(table_);

  CardTodoTextView* editor = table_->editor();
  // Asks the edited row what may go in. With no such row the answer is empty, so nothing is
  // inserted.
  editor->filterInsertion = [this](const QString& inserted, int kept) {
    for (const auto& row : rows_)
      if (row->type() == CardTodoTableCellView::kEdit) return row->allowedInsertion(inserted, kept);
    return QString();
  };
  connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] {
    // Set while needsLayout copies the row's text into the editor; without this test the copy
    // would come back to the row as if the user had typed it.
    if (syncingEditor_) return;
    for (const auto& row : rows_)
      if (row->type() == CardTodoTableCellView::kEdit) {
        row->textDidChange(editor->toPlainText());
        return;
      }
  });
  editor->focusLost = [this] {
    for (const auto& row : rows_)
      if (row->type() == CardTodoTableCellView::kEdit) row->editingDidEnd();
  };
  const auto editedRow = [this]() -> CardTodoTableCellView* {
    for (const auto& row : rows_)
      if (row->type() == CardTodoTableCellView::kEdit) return row.get();
    return nullptr;
  };
  connect(table_->cancelButton(), &QPushButton::clicked, this, [editedRow] {
    if (CardTodoTableCellView* row = editedRow()) row->onCancelBtn();
  });
  connect(table_->saveButton(), &QPushButton::clicked, this, [editedRow] {
    if (CardTodoTableCellView* row = editedRow()) row->onSaveBtn();
  });
}

CardCheckListView::~CardCheckListView() {
  // Rows outlive nothing of this view: their handlers end with it.
  for (const auto& row : rows_) row->needsLayout = nullptr;
}

bool CardCheckListView::canEdit() const {
  return cell_ && cell_->canEdit();
}

bool CardCheckListView::editMode() const {
  return cell_ && cell_->editMode();
}

CardTodoTableCellView* CardCheckListView::cellAt(int row) const {
  return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].get() : nullptr;
}

int CardCheckListView::rowOf(const CardTodoTableCellView* row) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].get() == row) return int(i);
  return -1;
}

// Handlers go on last, so the setters run before the row can call back into a view that does not
// hold it yet.
std::shared_ptr<CardTodoTableCellView> CardCheckListView::makeRow(const CardTodoPtr& todo, bool addRow) {
  auto row = std::make_shared<CardTodoTableCellView>();
  row->setCanEdit(canEdit());
  row->setCardEditMode(editMode());
  row->setTodo(addRow ? nullptr : todo);
  row->setType(addRow ? CardTodoTableCellView::kAdd : CardTodoTableCellView::kShow);
  installHandlers(row);
  return row;
}

void CardCheckListView::installHandlers(const std::shared_ptr<CardTodoTableCellView>& shared) {
  // Each handler finds its row's place when called, as rows come and go around it.
  QPointer<CardCheckListView> self(this);
  // The handlers are stored in the row itself, so a shared_ptr captured here would form a cycle
  // and the row would not be freed.
  std::weak_ptr<CardTodoTableCellView> weak = shared;
  CardTodoTableCellView* row = shared.get();
  // A result of 0 or more also proves that the view still exists, which is why handlers that test
  // it use self without a further check.
  const auto place = [self, weak]() -> int {
    const auto alive = weak.lock();
    return self && alive ? self->rowOf(alive.get()) : -1;
  };
  row->needsLayout = [self, weak] {
    const auto alive = weak.lock();
    if (!self || !alive) return;
    // Written only on a difference: while the user types, row and editor already agree, and a
    // rewrite would throw the cursor to the end.
    if (alive->type() == CardTodoTableCellView::kEdit && self->table_->editor()->toPlainText() != alive->text()) {
      self->syncingEditor_ = true;
      self->table_->editor()->setPlainText(alive->text());
      self->table_->editor()->moveCursor(QTextCursor::End);
      self->syncingEditor_ = false;
    }
  };
  row->textViewDidChanged = [self] {
    if (self) self->updateChecklistTableHeight();
  };
  row->tapCheckBox = [self, place] {
    const int r = place();
    // The add row's index equals checklist_.size(), so it is turned away here, as is an item that
    // has no itemId yet.
    if (r < 0 || r >= self->checklist_.size() || !self->checklist_[r]->itemId) return;
    self->tapCheckBoxAtIndexPath(r);
  };
  row->createTodo = [self](const QString& title) {
    if (!self) return;
    // Outside edit mode the delegate is not told; the item is added to the local list either way.
    if (self->editMode() && !title.isEmpty() && self->cell_ && self->cell_->delegate)
      self->cell_->delegate->createNewTodo(title);
    self->createTodoInLocal(title);
  };
  row->editTodo = [self, place](const CardTodoPtr& todo, const QString& title) {
    const int r = place();
    if (r < 0) return;
    if (self->editMode() && todo && self->cell_ && self->cell_->delegate) self->cell_->delegate->editTodo(todo, title);
    self->editTodoInLocal(title, r);
  };
  row->deleteTodo = [self, place] {
    const int r = place();
    if (r < 0 || r >= self->checklist_.size()) return;
    self->deleteTodo(self->checklist_[r]);
  };
  row->todoBeginEditing = [self](const QString& todoId) {
    if (self && self->cell_ && self->cell_->delegate) self->cell_->delegate->checkDraft(kTodoType, todoId);
  };
  row->checkEscPressed = [self](const QString& todoId, const QString& text) {
    if (!self || !self->cell_ || !self->cell_->saveDraftByType) return;
    self->cell_->saveDraftByType(kTodoType, todoId, self->cell_->cancelPressed() ? QStringLiteral("") : text);
  };
  row->clearTodoDraft = [self](const QString& todoId) {
    if (self && self->cell_ && self->cell_->saveDraftByType)
      self->cell_->saveDraftByType(kTodoType, todoId, QStringLiteral(""));
  };
}

// Builds all rows anew in the show state, so an edit in progress is dropped. The old rows lose
// needsLayout first: one still held elsewhere could otherwise write its text into the shared
// editor.
void CardCheckListView::setChecklist(const QList<CardTodoPtr>& checklist) {
  checklist_ = checklist;
  for (const auto& row : rows_) row->needsLayout = nullptr;
  rows_.clear();
  for (const CardTodoPtr& todo : checklist_) rows_.push_back(makeRow(todo, false));
  if (canEdit()) rows_.push_back(makeRow(nullptr, true));
  reloadRows();
}

void CardCheckListView::reloadRows() {
  table_->reloadData();
  updateChecklistTableHeight();
}

QStringList CardCheckListView::checklistTitles() const {
  QStringList titles;
  for (const CardTodoPtr& todo : checklist_) titles << todo->title;
  return titles;
}

void CardCheckListView::mainViewUpdateTodo(const CardTodoPtr& todo) {
  if (!todo) return;
  for (int i = 0; i < checklist_.size(); ++i) {
    if (!checklist_[i]->isEqual(*todo)) continue;
    checklist_[i] = todo;
    if (CardTodoTableCellView* row = cellAt(i)) {
      row->setTodo(todo);
      table_->reloadData();
    }
    return;
  }
}

// Shows the draft only if the item's row is being edited. syncingEditor_ is not set here, so
// textChanged hands the draft to the row as it does typed text. Ids are compared as strings:
// itemId 42 matches "42".
void CardCheckListView::changeTodoDraft(const QString& todoId, const QString& text) {
  if (todoId.isEmpty()) return;
  for (int i = 0; i < checklist_.size() && i < int(rows_.size()); ++i) {
    const CardTodoPtr& todo = checklist_[i];
    if (!todo->itemId || QString::number(*todo->itemId) != todoId) continue;
    CardTodoTableCellView* row = rows_[size_t(i)].get();
    if (row->type() == CardTodoTableCellView::kEdit) {
      table_->editor()->setPlainText(text);
      table_->editor()->moveCursor(QTextCursor::End);
    }
  }
}

// Looks at item rows only; the loop ends before the add row.
bool CardCheckListView::checkIsEditing() const {
  for (int i = 0; i < checklist_.size() && i < int(rows_.size()); ++i)
    if (rows_[size_t(i)]->type() == CardTodoTableCellView::kEdit) return true;
  return false;
}

void CardCheckListView::tapCheckBoxAtIndexPath(int row) {
  if (!canEdit() || row < 0 || row >= checklist_.size()) return;
  const CardTodoPtr& todo = checklist_[row];
  // Changes the item itself, not a copy, so other holders of the pointer see the new state.
  // undoCheck sets it back.
  todo->checked = !todo->checked;
  rows_[size_t(row)]->setTodo(todo);
  table_->reloadData();
  if (editMode() && cell_ && cell_->delegate) cell_->delegate->checklistDidchange(todo, todo->checked);
}

void CardCheckListView::createTodoInLocal(const QString& title) {
  auto todo = CardTodo::initWithData(QJsonObject{{QStringLiteral("title"), title}});
  checklist_.append(todo);
  // The new item's row goes above the add row, which stays last.
  const size_t at = size_t(checklist_.size() - 1);
  // With 3 items and the add row, the appended item has index 3; inserting there moves the add row
  // from 3 to 4. min() keeps the position valid if there are fewer rows.
  rows_.insert(rows_.begin() + std::ptrdiff_t(std::min(at, rows_.size())), makeRow(todo, false));
  reloadRows();
  table_->placeEditor();
}

void CardCheckListView::editTodoInLocal(const QString& title, int row) {
  if (row < 0 || row >= checklist_.size()) return;
  // A placeholder until the service's version arrives, found by its title.
  auto todo = CardTodo::initWithData(QJsonObject{{QStringLiteral("title"), title}});
  checklist_[row] = todo;
  rows_[size_t(row)]->setTodo(todo);
  table_->reloadData();
}

// Finds the item by isEqual, not by pointer, so another copy of it matches too. Item and row are
// removed together, or the later indexes would no longer agree.
void CardCheckListView::deleteTodo(const CardTodoPtr& todo) {
  if (!todo) return;
  int found = -1;
  for (int i = 0; i < checklist_.size(); ++i)
    if (checklist_[i]->isEqual(*todo)) {
      found = i;
      break;
    }
  if (found < 0) return;
  if (editMode() && cell_ && cell_->delegate) cell_->delegate->deleteTodo(todo);
  checklist_.removeAt(found);
  if (found < int(rows_.size())) {
    rows_[size_t(found)]->needsLayout = nullptr;
    rows_.erase(rows_.begin() + found);
  }
  reloadRows();
  table_->placeEditor();
}

// Searches from the end, so of two items with the same title and no itemId the later one goes.
void CardCheckListView::undoCreate(const QString& title) {
  for (int i = int(checklist_.size()) - 1; i >= 0; --i) {
    if (checklist_[i]->itemId || checklist_[i]->title != title) continue;
    checklist_.removeAt(i);
    if (i < int(rows_.size())) {
      rows_[size_t(i)]->needsLayout = nullptr;
      rows_.erase(rows_.begin() + i);
    }
    reloadRows();
    table_->placeEditor();
    return;
  }
}

// The opposite of checked is set, not toggled, so a second call with the same arguments leaves the
// same result.
void CardCheckListView::undoCheck(const CardTodoPtr& todo, bool checked) {
  if (!todo) return;
  for (int i = 0; i < checklist_.size() && i < int(rows_.size()); ++i) {
    if (!checklist_[i]->isEqual(*todo)) continue;
    checklist_[i]->checked = !checked;
    rows_[size_t(i)]->setTodo(checklist_[i]);
    table_->reloadData();
    return;
  }
}

// The placeholder left by editTodoInLocal is found by the edited title. Items that have an itemId
// are passed over, so a version already confirmed stays as it is.
void CardCheckListView::undoEdit(const CardTodoPtr& former, const QString& title) {
  if (!former) return;
  for (int i = 0; i < checklist_.size() && i < int(rows_.size()); ++i) {
    if (checklist_[i]->itemId || checklist_[i]->title != title) continue;
    checklist_[i] = former;
    rows_[size_t(i)]->setTodo(former);
    table_->reloadData();
    return;
  }
}

void CardCheckListView::undoDelete(const CardTodoPtr& todo, int index) {
  if (!todo) return;
  for (const CardTodoPtr& shown : checklist_)
    if (shown->isEqual(*todo)) return;
  // The list may have shrunk since the deletion: index 5 with 3 items left becomes 3, the end of
  // the items and just above the add row.
  const int at = std::clamp(index, 0, int(checklist_.size()));
  checklist_.insert(at, todo);
  rows_.insert(rows_.begin() + std::ptrdiff_t(std::min(size_t(at), rows_.size())), makeRow(todo, false));
  reloadRows();
  table_->placeEditor();
}

// Fixes the table to the sum of its rows, as the table itself does not scroll: cells 40, 40 and 30
// high give 42 + 42 + 32 = 116.
void CardCheckListView::updateChecklistTableHeight() {
  const int width = std::max(1, table_->viewport()->width());
  int height = 0;
  for (const auto& row : rows_) height += row->getCellHeight(width) + kRowSpacing;
  tableHeight_ = height;
  if (table_->height() != height || table_->minimumHeight() != height) {
    table_->setFixedHeight(height);
    // Measure at once, so that the detail cell's new height counts the new rows.
    layout()->activate();
    adjustSize();
    Q_EMIT heightChanged();
  }
  // Done even with an equal total, since single rows may have changed. placeEditor comes last
  // because it reads the rectangles of the new layout.
  table_->doItemsLayout();
  table_->viewport()->update();
  table_->placeEditor();
}

// destNum counts places before the move. Inserting first shifts a source at or after it by one, so
// the old entry is then at sourceNum + 1. In A B C D, 0 to 3 gives A B C A D, then B C A D; 3 to 1
// gives A D B C D, then A D B C.
void CardCheckListView::reArrange(QList<CardTodoPtr>& list, int sourceNum, int destNum) {
  if (sourceNum < 0 || sourceNum >= list.size() || destNum < 0 || destNum > list.size()) return;
  list.insert(destNum, list[sourceNum]);
  list.removeAt(sourceNum >= destNum ? sourceNum + 1 : sourceNum);
}

void CardCheckListView::changeRowMoreButtonShow(bool show, int row) {
  if (!canEdit()) return;
  if (CardTodoTableCellView* cell = cellAt(row)) {
    cell->setMoreButtonShown(show && row < checklist_.size());
    table_->viewport()->update();
  }
}

bool CardCheckListView::writeRows(int row) {
  // Only item rows move; the add row stays last.
  if (!canEdit() || row < 0 || row >= checklist_.size()) return false;
  // Only noted here; acceptDrop makes the move when the drop arrives.
  sourceIndex_ = row;
  return true;
}

// Works on the order before the move: between items at 100 and 200 the result is 150, before a
// first item at 100 it is 50, and after the last it is that item's position plus kPositionStep. An
// empty list or a destination outside 0 to n has no position, and acceptDrop then refuses.
std::optional<qint64> CardCheckListView::positionForDrop(int destination) const {
  const int n = int(checklist_.size());
  if (n == 0 || destination < 0 || destination > n) return std::nullopt;
  if (destination == n) return positionOf(checklist_[n - 1]) + kPositionStep;
  if (destination == 0) return positionOf(checklist_[0]) / 2;
  return (positionOf(checklist_[destination - 1]) + positionOf(checklist_[destination])) / 2;
}

bool CardCheckListView::acceptDrop(int destination) {
  const int source = sourceIndex_;
  // Used up even if the drop is refused, so a source noted once moves at most one item.
  sourceIndex_ = -1;
  const std::optional<qint64> position = positionForDrop(destination);
  if (!canEdit() || source < 0 || source >= checklist_.size() || !position) return false;
  // Must come before reArrange, as source is an index into the old order.
  if (cell_ && cell_->delegate) cell_->delegate->setTodoPosition(checklist_[source], double(*position));
  reArrange(checklist_, source, destination);
  // The rows follow the items; the add row stays last.
  auto moved = rows_[size_t(source)];
  // Same insert-then-erase as reArrange. destination is at most the number of items, so the row
  // lands no lower than just above the add row.
  rows_.insert(rows_.begin() + destination, moved);
  rows_.erase(rows_.begin() + (source >= destination ? source + 1 : source));
  reloadRows();
  return true;
}

void CardCheckListView::showMenu(int row, const QPoint& globalPos) {
  CardTodoTableCellView* cell = cellAt(row);
  if (!cell || !cell->canOpenMenu()) return;
  // The menu can outlive the row, for instance when setChecklist replaces the rows while it is
  // open; a choice then does nothing.
  std::weak_ptr<CardTodoTableCellView> weak = rows_[size_t(row)];
  // popup() returns at once, so the menu has to live in a member; opening another one destroys the
  // former.
  menu_ = std::make_unique<QMenu>();
  connect(menu_->addAction(foundation::localized(QStringLiteral("btn_edit"))), &QAction::triggered, this, [weak] {
    if (const auto alive = weak.lock()) alive->onMenuEdit();
  });
  connect(menu_->addAction(foundation::localized(foundation::textkey::kDelete)), &QAction::triggered, this, [weak] {
    if (const auto alive = weak.lock()) alive->onMenuDelete();
  });
  menu_->popup(globalPos);
}
