/*
 * Lays tiles out in evenly spread rows over a list view's cells, paints them through a delegate
 * and turns mouse events into hover changes and signals. layoutColumns() derives the column count,
 * gap and cell width; sizeHint() gives the list its cells, and tileInCell() places each tile
 * independently of its cell's width. Painting, hover repaints and hit-testing share that
 * placement, so a click lands on what is drawn. Items and pictures are pulled by index through the
 * owner's callbacks.
 */
#include "ui/kanban/BoardMeGridView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/kanban/BoardMeModelCellItem.h"
#include "ui/kanban/BoardMeCollectionItem.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {

// Rows are cells of the tile's height and half the line spacing above and below.
constexpr int kHalfLine = BoardMeGridView::kLineSpacing / 2;
constexpr int kTileWidth = BoardMeCollectionItem::kItemSize.width();

}  // namespace

class BoardMeGridView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardMeGridView* view) : QStyledItemDelegate(view), view_(view) {}

  // The width is floored at one tile, so a viewport too narrow for a tile and its insets still
  // gets a full-size cell in its single column.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {std::max(view_->cellWidth_, kTileWidth), BoardMeCollectionItem::kItemSize.height() + 2 * kHalfLine};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Without a source or an item the cell stays unpainted; a missing picture callback only means
    // a null picture.
    if (!view_->itemAt) return;
    const auto item = view_->itemAt(index.row());
    if (!item) return;
    const QImage picture = view_->pictureAt ? view_->pictureAt(index.row()) : QImage();
    BoardMeCollectionItem::paint(painter, QRectF(view_->tileInCell(option.rect, index.row())), *item, picture,
                                 index.row() == view_->hoveredIndex());
  }

 private:
  BoardMeGridView* view_;
};

BoardMeGridView::BoardMeGridView(QWidget* parent) : PaintedListView(parent) {
  setUpRows([this] { return itemCount ? itemCount() : 0; });
  setItemDelegate(new Delegate(this));
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setSpacing(0);
  layoutColumns();
  // A cell already holds 6 points above and below its tile, so the margins add the other 10 of the
  // 16-point inset.
  setViewportMargins(0, kSectionInset - kHalfLine, 0, kSectionInset - kHalfLine);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setCursor(Qt::PointingHandCursor);
}

BoardMeGridView::~BoardMeGridView() = default;

void BoardMeGridView::layoutColumns() {
  const int width = viewport()->width();
  const int room = width - 2 * kSectionInset;
  // n tiles need n - 1 gaps, hence the one spacing added to the room. A viewport 700 wide has 668
  // of room: 676 / 224 gives 3 columns, and the 20 points left over make two gaps of 10, so the
  // third tile runs from 468 to 684, 16 short of the edge.
  columns_ = std::max(1, (room + kItemSpacing) / (kTileWidth + kItemSpacing));
  gap_ = columns_ > 1 ? double(room - columns_ * kTileWidth) / (columns_ - 1) : 0;
  // The list lays cells out in the width it keeps free of a scroll bar; the tiles are placed in
  // them by column, so only the count per row comes from the cells.
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  cellWidth_ = std::max(1, (maximumViewportSize().width() - extent - 1) / columns_);
}

// The column comes from the index alone, so this relies on the list wrapping after columns_ cells.
// Rounding the whole offset, not each gap, keeps fractions from adding up along a row.
QRect BoardMeGridView::tileInCell(const QRect& cell, int index) const {
  const int column = columns_ > 0 ? index % columns_ : 0;
  const int x = kSectionInset + int(std::lround(column * (kTileWidth + gap_)));
  // The cell's own left edge is the list's, scrolled sideways by nothing.
  const int left = cell.left() + (x - column * cellWidth_);
  return {left, cell.top() + kHalfLine, kTileWidth, BoardMeCollectionItem::kItemSize.height()};
}

QRect BoardMeGridView::tileRect(int index) const {
  if (index < 0 || index >= numberOfRowsShown()) return {};
  return tileInCell(rowRect(index), index);
}

void BoardMeGridView::resizeEvent(QResizeEvent* event) {
  const int before = cellWidth_;
  layoutColumns();
  PaintedListView::resizeEvent(event);
  // New cells: laid out again at once.
  if (cellWidth_ != before) scheduleDelayedItemsLayout();
}

int BoardMeGridView::indexAtPoint(const QPoint& point) const {
  const int count = numberOfRowsShown();
  if (count == 0) return -1;
  // By the tiles' own places: a tile may reach past its cell.
  const int rowHeight = BoardMeCollectionItem::kItemSize.height() + kLineSpacing;
  const int top = rowRect(0).top();
  // Tested before dividing: integer division rounds towards zero, so a point just above the grid
  // would count as row 0.
  if (point.y() < top) return -1;
  // With 3 columns, a point 200 below the top is in row 200 / 156 = 1, so tiles 3 to 5 are tried;
  // a point in a gap matches none.
  const int row = (point.y() - top) / rowHeight;
  for (int column = 0; column < columns_; ++column) {
    const int index = row * columns_ + column;
    if (index >= count) break;
    if (tileRect(index).contains(point)) return index;
  }
  return -1;
}

void BoardMeGridView::setHovered(int index) {
  // Mouse moves within one tile stop here and cause no repaint.
  if (index == hovered_) return;
  const int old = hovered_;
  hovered_ = index;
  for (const int row : {old, index})
    if (row >= 0) viewport()->update(tileRect(row).adjusted(-1, -1, 1, 1));
}

void BoardMeGridView::mouseMoveEvent(QMouseEvent* event) {
  setHovered(indexAtPoint(event->position().toPoint()));
  PaintedListView::mouseMoveEvent(event);
}

void BoardMeGridView::leaveEvent(QEvent* event) {
  setHovered(-1);
  PaintedListView::leaveEvent(event);
}

void BoardMeGridView::mouseReleaseEvent(QMouseEvent* event) {
  // The base class is not called, so the list view's own release handling does not run.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int index = indexAtPoint(point);
  if (index < 0) return;
  if (BoardMeCollectionItem::hitTest(QRectF(tileRect(index)), QPointF(point)) == BoardMeCollectionItem::Hit::Favorite) {
    Q_EMIT favoriteClicked(index);
  } else {
    Q_EMIT tileClicked(index);
  }
}

void BoardMeGridView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  const int index = indexAtPoint(event->pos());
  if (index >= 0) Q_EMIT tileMenuRequested(index, event->globalPos());
}
