/*
 * Shows all rows through one shared cell, which is bound to a row whenever that row is painted,
 * hit-tested or handed out. The owner supplies the callbacks for the row count, the heights and
 * the binding. A mouse point is turned into a row and a hit by hitAt, and a left-button release
 * then runs the matching action on the cell. Since each bind replaces the last, the cell's content
 * holds only until the next one.
 */
#include "ui/safebox/SafeboxTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/foundation/StyleUtil.h"

class SafeboxTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(SafeboxTableView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->fillRect(option.rect, Qt::white);
    if (!bind(index.row())) return;
    cell_.setHovered(list_->hoveredRow_ == index.row());
    cell_.paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = std::max(1, list_->viewport()->width());
    // Until the owner has set rowHeight, rows are one pixel high.
    if (!list_->rowHeight) return QSize(std::max(1, option.rect.width()), 1);
    return QSize(width, std::max(1, list_->rowHeight(index.row(), width)));
  }
  // Fails when no binder is set, when the binder refuses the row or when the cell ends up without
  // an item; the row then stays plain white.
  bool bind(int row) const { return list_->bindCell && list_->bindCell(cell_, row) && cell_.message(); }
  SafeboxTableCellView& cell() const { return cell_; }

 private:
  SafeboxTableView* list_;
  mutable SafeboxTableCellView cell_;
};

SafeboxTableView::SafeboxTableView(QWidget* parent) : PaintedListView(parent), delegate_(new Delegate(this)) {
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(delegate_);
  // Heights differ from row to row; with uniform sizes Qt would use one row's height for all.
  setUniformItemSizes(false);
  // A resize lays the rows out again, which matters because text heights depend on the width.
  setResizeMode(QListView::Adjust);
  setAutoFillBackground(true);
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(palette);
}

SafeboxTableView::~SafeboxTableView() = default;

SafeboxTableCellView* SafeboxTableView::cellForRow(int row) const {
  if (row < 0 || row >= numberOfRowsShown() || !delegate_->bind(row)) return nullptr;
  // Two calls give the same pointer, so use the result before asking for another row or letting
  // the list paint.
  return &delegate_->cell();
}

SafeboxTableCellView::Hit SafeboxTableView::hitAt(const QPoint& point, int* row, QUrl* link) const {
  const QModelIndex index = indexAt(point);
  // Reported even when the row cannot be bound; -1 means the point is on no row.
  if (row) *row = index.isValid() ? index.row() : -1;
  if (!index.isValid() || !delegate_->bind(index.row())) return SafeboxTableCellView::Hit::None;
  return delegate_->cell().hitTest(visualRect(index), point, link);
}

void SafeboxTableView::reloadRow(int row) {
  if (row < 0 || row >= numberOfRowsShown()) return;
  viewport()->update(rowRect(row));
}

void SafeboxTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  const int row = index.isValid() ? index.row() : -1;
  if (row != hoveredRow_) {
    hoveredRow_ = row;
    viewport()->update();
  }
  QUrl link;
  const auto hit = hitAt(event->position().toPoint(), nullptr, &link);
  viewport()->setCursor(hit == SafeboxTableCellView::Hit::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void SafeboxTableView::leaveEvent(QEvent* event) {
  PaintedListView::leaveEvent(event);
  hoveredRow_ = -1;
  viewport()->update();
}

void SafeboxTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  int row = -1;
  QUrl link;
  const auto hit = hitAt(event->position().toPoint(), &row, &link);
  // hitAt has just bound this cell to the clicked row, and the actions below work on that item.
  // Nothing that binds another row may come in between.
  SafeboxTableCellView& cell = delegate_->cell();
  switch (hit) {
    case SafeboxTableCellView::Hit::More:
      cell.onMoreButton();
      break;
    case SafeboxTableCellView::Hit::Message:
      cell.onMessageButton();
      break;
    case SafeboxTableCellView::Hit::Select:
      cell.onSelectButton();
      reloadRow(row);
      break;
    case SafeboxTableCellView::Hit::Expand:
      cell.onExpandButton();
      break;
    case SafeboxTableCellView::Hit::Link:
      if (linkClicked) linkClicked(link);
      break;
    case SafeboxTableCellView::Hit::None:
      break;
  }
}
