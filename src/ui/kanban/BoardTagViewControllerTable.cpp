/*
 * Shows labels as painted rows backed by plain cell objects instead of widgets, and turns mouse
 * input into callbacks. reloadCells asks rowCount for the size, lets bindCell fill a fresh cell
 * per row and then refreshes the view; painting and hit testing read those cells. Clicks and menu
 * requests go through hitAt, which decides between the more button, the rest of the row and
 * nothing. Cell pointers handed out by cellAt must not be kept across reloadCells.
 */
#include "ui/kanban/BoardTagViewControllerTable.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

class BoardTagTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardTagTableView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (BoardTagTableCellView* cell = list_->cellAt(index.row()))
      cell->paint(*painter, option.rect, list_->hoveredRow() == index.row());
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(std::max(1, list_->viewport()->width()), BoardTagTableCellView::kRowHeight);
  }

 private:
  BoardTagTableView* list_;
};

BoardTagTableView::BoardTagTableView(QWidget* parent) : PaintedListView(parent), delegate_(new Delegate(this)) {
  // The view counts the bound cells rather than calling rowCount, so it has no rows without a cell
  // between two reloads.
  setUpRows([this] { return static_cast<int>(cells_.size()); });
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
}

BoardTagTableView::~BoardTagTableView() = default;

// Cells are replaced before reloadData because the view takes its row count from them. Starting
// from a default cell keeps state of the previous label from showing through.
void BoardTagTableView::reloadCells() {
  const int count = rowCount ? std::max(0, rowCount()) : 0;
  cells_.resize(count);
  for (int row = 0; row < count; ++row) {
    cells_[row] = BoardTagTableCellView();
    if (bindCell) bindCell(cells_[row], row);
  }
  if (hoveredRow_ >= count) hoveredRow_ = -1;
  reloadData();
}

BoardTagTableCellView* BoardTagTableView::cellAt(int row) {
  return row >= 0 && row < cells_.size() ? &cells_[row] : nullptr;
}

// Compares addresses, so a copy of a cell is not found and gives -1.
int BoardTagTableView::rowOfCell(const BoardTagTableCellView* cell) const {
  for (int row = 0; row < cells_.size(); ++row)
    if (&cells_[row] == cell) return row;
  return -1;
}

BoardTagTableCellView::Hit BoardTagTableView::hitAt(const QPoint& point, int* row) const {
  const QModelIndex index = indexAt(point);
  const int found = index.isValid() && index.row() < cells_.size() ? index.row() : -1;
  if (row) *row = found;
  if (found < 0) return BoardTagTableCellView::Hit::None;
  return cells_[found].hitTest(point, visualRect(index));
}

void BoardTagTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  int row = -1;
  const BoardTagTableCellView::Hit hit = hitAt(event->position().toPoint(), &row);
  viewport()->setCursor(hit == BoardTagTableCellView::Hit::MoreButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Repaints only when the pointer enters another row, not on every move.
  if (row != hoveredRow_) {
    hoveredRow_ = row;
    viewport()->update();
  }
}

void BoardTagTableView::leaveEvent(QEvent* event) {
  PaintedListView::leaveEvent(event);
  hoveredRow_ = -1;
  viewport()->update();
}

void BoardTagTableView::mouseReleaseEvent(QMouseEvent* event) {
  // The base class is not called, so its own release handling does not run.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  int row = -1;
  switch (hitAt(event->position().toPoint(), &row)) {
    case BoardTagTableCellView::Hit::MoreButton:
      // The row is valid here, since hitAt returns None whenever it finds no row.
      cells_[row].pressMoreButton();
      break;
    case BoardTagTableCellView::Hit::Row:
      if (rowClicked) rowClicked(row);
      break;
    case BoardTagTableCellView::Hit::None:
      break;
  }
}

void BoardTagTableView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  int row = -1;
  if (hitAt(event->pos(), &row) != BoardTagTableCellView::Hit::None && rowMenuRequested)
    rowMenuRequested(row, event->globalPos());
}
