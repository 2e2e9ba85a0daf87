#include "ui/kanban/BoardMeGridView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/kanban/BoardMeModelCellItem.h"
#include "ui/kanban/BoardMeCollectionItem.h"

namespace {

// Each cell holds its tile with half the spacing around it, so neighbours are a full spacing apart.
constexpr int kHalfItem = BoardMeGridView::kItemSpacing / 2;
constexpr int kHalfLine = BoardMeGridView::kLineSpacing / 2;

}  // namespace

class BoardMeGridView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardMeGridView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return BoardMeCollectionItem::kItemSize + QSize(2 * kHalfItem, 2 * kHalfLine);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!view_->itemAt) return;
    const auto item = view_->itemAt(index.row());
    if (!item) return;
    const QImage cover = view_->coverAt ? view_->coverAt(index.row()) : QImage();
    BoardMeCollectionItem::paint(painter, QRectF(option.rect.adjusted(kHalfItem, kHalfLine, -kHalfItem, -kHalfLine)),
                                 *item, cover, index.row() == view_->hoveredIndex());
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
  setUniformItemSizes(true);
  setSpacing(0);
  setViewportMargins(kSectionInset - kHalfItem, kSectionInset - kHalfLine, kSectionInset - kHalfItem,
                     kSectionInset - kHalfLine);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setCursor(Qt::PointingHandCursor);
}

BoardMeGridView::~BoardMeGridView() = default;

QRect BoardMeGridView::tileRect(int index) const {
  if (index < 0 || index >= numberOfRowsShown()) return {};
  return rowRect(index).adjusted(kHalfItem, kHalfLine, -kHalfItem, -kHalfLine);
}

int BoardMeGridView::indexAtPoint(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid() || index.row() >= numberOfRowsShown()) return -1;
  // The spacing between tiles is no tile.
  return tileRect(index.row()).contains(point) ? index.row() : -1;
}

void BoardMeGridView::setHovered(int index) {
  if (index == hovered_) return;
  const int old = hovered_;
  hovered_ = index;
  for (const int row : {old, index})
    if (row >= 0) viewport()->update(rowRect(row));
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
