/*
 * Shows two kinds of rows in one list: real widgets laid over rows 0 and 1, and painted rows below
 * them drawn by cell objects. The owner supplies the row count and binds the cells through
 * callbacks; a cell is made when a paint, a measurement or the mouse first needs it. shownRows_
 * and cells_ have to stay in step, with cell n belonging to row kFixedRows + n. Layout, scrolling
 * and resizing all end in placeWidgets, since the widgets do not follow the rows by themselves.
 * Press, move and release share the pressed row and text position to tell a selection from a click
 * on a link.
 */
#include "ui/kanban/BoardCardViewTable.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

#include "ui/kanban/CardInListCellView.h"
#include "ui/kanban/CardMainCellView.h"

// Connects the list to the cells: painting and measuring both go through the table, so a row is
// drawn by the cell that gave its height.
class BoardCardViewTable::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardCardViewTable* table) : QStyledItemDelegate(table), table_(table) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Rows 0 and 1 are widgets laid over their rows.
    if (CardReplyTableCellView* cell = table_->cellForRow(index.row())) cell->paint(*painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const override {
    const int width = std::max(1, table_->viewport()->width());
    // At least one pixel each way, so a row never gets an empty size, even before the viewport has
    // a width.
    return QSize(width, std::max(1, table_->rowHeight(index.row())));
  }

 private:
  BoardCardViewTable* table_;
};

BoardCardViewTable::BoardCardViewTable(QWidget* parent) : PaintedListView(parent), delegate_(new Delegate(this)) {
  // The rows shown are those of the last reload: the owner's count may change before that.
  setUpRows([this] { return shownRows_; });
  setItemDelegate(delegate_);
  // The rows differ in height, so the list must ask for the size of each one.
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // Both widgets are children of the viewport, so they are clipped to it and lie above the painted
  // rows. They stay hidden until placeWidgets finds their rows shown.
  inListCell_ = new CardInListCellView(viewport());
  mainCell_ = new CardMainCellView(viewport());
  inListCell_->hide();
  mainCell_->hide();
  connect(mainCell_, &CardMainCellView::heightChanged, this, [this] { relayoutRows(); });
}

BoardCardViewTable::~BoardCardViewTable() = default;

int BoardCardViewTable::rowHeight(int row) {
  if (row == 0) return inListCell_->sizeHint().height();
  if (row == 1) return mainCell_->sizeHint().height();
  CardReplyTableCellView* cell = cellForRow(row);
  // Rounded up so the last line is not cut: 40.2 becomes 41. Measuring makes and binds the cell if
  // there is none yet.
  return cell ? int(std::ceil(cell->rowHeight())) : 1;
}

// Fits the list of cells to the rows shown. Five cells for three painted rows lose the last two;
// missing ones are added as empty slots that cellForRow fills.
void BoardCardViewTable::ensureCells() {
  const int painted = std::max(0, shownRows_ - kFixedRows);
  if (int(cells_.size()) > painted) cells_.resize(painted);
  while (int(cells_.size()) < painted) cells_.push_back(nullptr);
}

// Null for the fixed rows and for rows out of range, -1 included, so callers may pass the result
// of rowAt directly. The table owns the cell; the pointer ends with a full reload or the removal
// of its row.
CardReplyTableCellView* BoardCardViewTable::cellForRow(int row) {
  if (row < kFixedRows) return nullptr;
  ensureCells();
  const int index = row - kFixedRows;
  if (index >= int(cells_.size())) return nullptr;
  const int width = std::max(1, viewport()->width());
  std::unique_ptr<CardReplyTableCellView>& cell = cells_[size_t(index)];
  if (!cell) {
    cell = std::make_unique<CardReplyTableCellView>();
    cell->delegate = cellDelegate;
    CardReplyTableCellView* raw = cell.get();
    // The row is looked up by the cell itself when a redraw is wanted, because removeRow can move
    // a cell to another index.
    cell->needsDisplay = [this, raw] {
      for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].get() == raw) viewport()->update(rowRect(int(i) + kFixedRows));
    };
    if (bindCell) bindCell(*cell, row);
    cell->updateBubbleHeight(width);
  } else if (width != boundWidth_) {
    cell->updateBubbleHeight(width);
  }
  return cell.get();
}

void BoardCardViewTable::reloadAll() {
  // The count is read before reloadData, whose row callback returns shownRows_. Without a count
  // callback the table is empty.
  shownRows_ = rowCount ? rowCount() : 0;
  cells_.clear();
  selectedRow_ = -1;
  boundWidth_ = std::max(1, viewport()->width());
  reloadData();
  placeWidgets();
}

void BoardCardViewTable::reloadRows(int first, int last) {
  ensureCells();
  // The fixed rows are left out whatever the range says, and a range past the end stops at the
  // last cell.
  for (int row = std::max(first, kFixedRows); row <= last; ++row) {
    const int index = row - kFixedRows;
    if (index >= int(cells_.size())) break;
    if (!cells_[size_t(index)]) continue;  // bound when first painted
    CardReplyTableCellView& cell = *cells_[size_t(index)];
    if (bindCell) bindCell(cell, row);
    cell.updateBubbleHeight(std::max(1, viewport()->width()));
  }
  relayoutRows();
}

// Takes out one painted row without binding the others again; later cells move up by one. The
// owner has to drop the matching entry from its data too, or later bindings would be off by one.
void BoardCardViewTable::removeRow(int row) {
  const int index = row - kFixedRows;
  if (index < 0 || index >= shownRows_ - kFixedRows) return;
  ensureCells();
  cells_.erase(cells_.begin() + index);
  // Lowered before reloadData, so the list never asks for the removed row.
  --shownRows_;
  if (selectedRow_ == row) selectedRow_ = -1;
  reloadData();
  placeWidgets();
}

void BoardCardViewTable::relayoutRows() {
  doItemsLayout();
  placeWidgets();
  viewport()->update();
}

void BoardCardViewTable::scrollToRow(int row) {
  if (row < 0 || row >= numberOfRowsShown()) return;
  scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
  placeWidgets();
}

int BoardCardViewTable::rowAt(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  return index.isValid() ? index.row() : -1;
}

void BoardCardViewTable::placeWidgets() {
  if (!inListCell_ || !mainCell_) return;  // a layout while the table is being made
  const int rows = numberOfRowsShown();
  const int width = viewport()->width();
  // A widget whose row is not shown is hidden, or it would stay lying over the viewport.
  const std::pair<int, QWidget*> widgets[] = {{0, inListCell_}, {1, mainCell_}};
  for (const auto& [row, widget] : widgets) {
    if (row >= rows) {
      widget->hide();
      continue;
    }
    const QRect rect = rowRect(row);
    widget->setGeometry(0, rect.top(), width, rowHeight(row));
    widget->show();
  }
}

void BoardCardViewTable::resizeEvent(QResizeEvent* event) {
  PaintedListView::resizeEvent(event);
  const int width = std::max(1, viewport()->width());
  if (width != boundWidth_) {
    boundWidth_ = width;
    for (auto& cell : cells_)
      if (cell) cell->updateBubbleHeight(width);
  }
  placeWidgets();
}

bool BoardCardViewTable::viewportEvent(QEvent* event) {
  // The base handles the event first, so the cells are measured for the new width before the owner
  // hears of it.
  const bool handled = PaintedListView::viewportEvent(event);
  if (event->type() == QEvent::Resize && viewport()->width() != reportedWidth_ && !reportingWidth_ && widthChanged) {
    reportedWidth_ = viewport()->width();
    // The owner's answer may lay the rows out and resize the viewport again, for instance through
    // the scroll bar. The flag keeps that from calling the owner from within its own call.
    reportingWidth_ = true;
    widthChanged();
    reportingWidth_ = false;
  }
  return handled;
}

void BoardCardViewTable::scrollContentsBy(int dx, int dy) {
  PaintedListView::scrollContentsBy(dx, dy);
  placeWidgets();
}

void BoardCardViewTable::updateGeometries() {
  PaintedListView::updateGeometries();
  placeWidgets();
}

void BoardCardViewTable::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // A right press keeps the selection: the context menu copies it.
  if (event->button() != Qt::LeftButton) return;
  if (selectedRow_ >= 0) {
    if (CardReplyTableCellView* old = cellForRow(selectedRow_)) old->clearSelection();
    viewport()->update();
  }
  selectedRow_ = -1;
  pressRow_ = rowAt(event->position().toPoint());
  // -1 means the press did not hit text, and a drag from there selects nothing.
  pressPos_ = -1;
  if (CardReplyTableCellView* cell = cellForRow(pressRow_)) {
    // Cells count from their own corner: with the row's top at 120, a press at 150 is 30 inside
    // the cell.
    const QPointF local = event->position() - QPointF(rowRect(pressRow_).topLeft());
    pressPos_ = cell->textPositionAt(local);
  }
}

void BoardCardViewTable::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point);
  CardReplyTableCellView* cell = cellForRow(row);
  QUrl link;
  const QPointF local = cell ? event->position() - QPointF(rowRect(row).topLeft()) : QPointF();
  const bool overLink = cell && cell->hitTest(local, &link) == CardReplyTableCellView::Hit::Link;
  viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Dragging over the pressed row's text selects it.
  if ((event->buttons() & Qt::LeftButton) && pressPos_ >= 0 && row == pressRow_ && cell) {
    const int position = cell->textPositionAt(local);
    if (position >= 0) {
      cell->setSelection(pressPos_, position);
      // Marking the row here also tells the release that this was a selection, not a click.
      selectedRow_ = row;
      viewport()->update(rowRect(row));
    }
  }
}

void BoardCardViewTable::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const int row = rowAt(event->position().toPoint());
  CardReplyTableCellView* cell = cellForRow(row);
  // A link opens only when press and release are on the same row and nothing was selected there in
  // between.
  if (!cell || row != pressRow_ || selectedRow_ == row) return;
  QUrl link;
  if (cell->hitTest(event->position() - QPointF(rowRect(row).topLeft()), &link) == CardReplyTableCellView::Hit::Link &&
      openLink)
    openLink(link);
}

void BoardCardViewTable::contextMenuEvent(QContextMenuEvent* event) {
  const int row = rowAt(event->pos());
  CardReplyTableCellView* cell = cellForRow(row);
  if (!cell) return;
  // The menu is owned here and exec waits until it closes, so it lives just as long as it is
  // needed.
  std::unique_ptr<QMenu> menu = cell->createMenuItems(QPointF(event->pos() - rowRect(row).topLeft()));
  if (menu) menu->exec(event->globalPos());
}
