/*
 * Paints the schedule list with a single shared cell that is bound to a row again before it is
 * painted or hit-tested, so no widget exists per row. A row's height needs only its record, while
 * painting and hit-testing go through the owner's bindCell. Mouse moves track the hovered row,
 * which is given to the cell in both cases, and a left release becomes a row and a hit for the
 * owner's callbacks.
 */
#include "ui/schedule/ScheduleMessageTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

class ScheduleMessageTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(ScheduleMessageTableView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->fillRect(option.rect, palette::white());
    if (!bind(index.row())) return;
    cell_.showMoreBtn(list_->hoveredRow() == index.row());
    cell_.paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Height depends on width, so the viewport's width is used, kept at 1 or more for a list not
    // laid out yet.
    const int width = std::max(1, list_->viewport()->width());
    const auto record = list_->recordAt ? list_->recordAt(index.row()) : nullptr;
    if (!record) return QSize(std::max(1, option.rect.width()), 1);
    return QSize(width, ScheduleMessageCellView::rowHeight(*record, width));
  }
  // On false the cell may still hold an earlier row, so callers must not use it then.
  bool bind(int row) const { return list_->bindCell && list_->bindCell(cell_, row) && cell_.data(); }
  ScheduleMessageCellView& cell() const { return cell_; }

 private:
  ScheduleMessageTableView* list_;
  mutable ScheduleMessageCellView cell_;
};

ScheduleMessageTableView::ScheduleMessageTableView(QWidget* parent)
    : PaintedListView(parent), delegate_(new Delegate(this)) {
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(delegate_);
  // Heights differ by record; uniform sizes would reuse one row's height for the rest.
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
}

ScheduleMessageTableView::~ScheduleMessageTableView() = default;

ScheduleMessageCellView::Hit ScheduleMessageTableView::hitAt(const QPoint& point, int* row) const {
  const QModelIndex index = indexAt(point);
  // The row is reported even when the hit is None.
  if (row) *row = index.isValid() ? index.row() : -1;
  if (!index.isValid() || !delegate_->bind(index.row())) return ScheduleMessageCellView::Hit::None;
  delegate_->cell().showMoreBtn(index.row() == hoveredRow_);
  return delegate_->cell().hitTest(visualRect(index), point);
}

void ScheduleMessageTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  const int row = index.isValid() && index.row() < numberOfRowsShown() ? index.row() : -1;
  if (row != hoveredRow_) {
    hoveredRow_ = row;
    viewport()->update();
  }
}

void ScheduleMessageTableView::leaveEvent(QEvent* event) {
  PaintedListView::leaveEvent(event);
  // Without this the last hovered row would keep its button after the pointer has left.
  hoveredRow_ = -1;
  viewport()->update();
}

void ScheduleMessageTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  int row = -1;
  switch (hitAt(event->position().toPoint(), &row)) {
    case ScheduleMessageCellView::Hit::More:
      if (moreClicked) moreClicked(row, event->globalPosition().toPoint());
      break;
    case ScheduleMessageCellView::Hit::Open:
      if (openClicked) openClicked(row);
      break;
    case ScheduleMessageCellView::Hit::None:
      break;
  }
}
