/*
 * Shows a page's room cards, painting the rows with one reused card and building short-lived cards
 * for the mouse. Painting, hit-testing, hover and release go through bind, so they work from the
 * same data, width and hover state. The hovered card and inner row are kept in the list rather
 * than in a card, because a card is cleared whenever it is bound.
 */
#include "ui/me/rows/ReminderListView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

#include "ui/me/rows/ReminderRowPictures.h"

class ReminderListView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(ReminderListView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!list_->bind(cell_, index.row())) return;
    cell_.paint(painter, option.rect, &list_->pictures());
  }
  // Takes the page's height at the current viewport width and rounds it up so a fractional card is
  // not cut: 120.2 becomes 121. The least height is 1, also while rowHeight is unset.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = std::max(1, list_->viewport()->width());
    if (!list_->rowHeight) return QSize(std::max(1, option.rect.width()), 1);
    const double height = list_->rowHeight(index.row(), width);
    return QSize(width, std::max(1, static_cast<int>(std::ceil(height))));
  }

 private:
  ReminderListView* list_;
  // Shared by the painted rows, which works because bind clears it first; mutable because paint is
  // const.
  mutable ReminderListTableCellView cell_;
};

ReminderListView::ReminderListView(QWidget* parent)
    : PaintedListView(parent), delegate_(new Delegate(this)), pictures_(std::make_unique<ReminderRowPictures>()) {
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(delegate_);
  // Heights depend on the row and on the viewport width, so sizes are not uniform and a resize has
  // to lay the rows out again.
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setSpacing(0);
  pictures_->changed = [this] { viewport()->update(); };
}

ReminderListView::~ReminderListView() {
  // The callback captures this and calls viewport(), so it is dropped before the members and the
  // base widget are torn down.
  pictures_->changed = nullptr;
}

// A row 360 wide holds a card of 336, with 12 left on either side.
double ReminderListView::cardWidthFor(int rowWidth) {
  return rowWidth - 2 * ReminderListTableCellView::kCardSide;
}

bool ReminderListView::bind(ReminderListTableCellView& cell, int row) {
  cell.prepareForReuse();
  if (row < 0 || row >= numberOfRowsShown() || !bindCell) return false;
  cell.setRow(row);
  cell.setCardWidth(cardWidthFor(std::max(1, viewport()->width())));
  cell.setListCellDelegate(&listCellDelegate);
  if (!bindCell(cell, row)) return false;
  // Has to follow bindCell, because filling the inner table through setupTableViewCell resets its
  // hover to -1.
  if (row == hoveredRow_) cell.reminderMessageTableView().changeRowMoreButtonShow(true, hoveredInnerRow_);
  return true;
}

merows::Hit ReminderListView::hitAt(const QPoint& point, int* row, int* innerRow) {
  if (row) *row = -1;
  if (innerRow) *innerRow = -1;
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return merows::Hit::None;
  ReminderListTableCellView cell;
  if (!bind(cell, index.row())) return merows::Hit::None;
  if (row) *row = index.row();
  return cell.hitTest(point, visualRect(index), innerRow);
}

void ReminderListView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  int row = -1;
  int inner = -1;
  if (index.isValid()) {
    ReminderListTableCellView cell;
    if (bind(cell, index.row())) {
      row = index.row();
      inner = cell.reminderMessageTableView().rowAt(point, cell.tableRect(visualRect(index)));
    }
  }
  if (row != hoveredRow_ || inner != hoveredInnerRow_) {
    hoveredRow_ = row;
    hoveredInnerRow_ = inner;
    viewport()->update();
  }
}

void ReminderListView::leaveEvent(QEvent* event) {
  PaintedListView::leaveEvent(event);
  hoveredRow_ = -1;
  hoveredInnerRow_ = -1;
  viewport()->update();
}

void ReminderListView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return;
  // A card of its own: what the page does (a menu, a reload) may paint and rebind meanwhile.
  auto cell = std::make_unique<ReminderListTableCellView>();
  if (!bind(*cell, index.row())) return;
  int inner = -1;
  // perform must run on the card that was hit-tested, since its inner table remembers which album
  // tile was hit.
  const merows::Hit hit = cell->hitTest(point, visualRect(index), &inner);
  if (hit == merows::Hit::None) return;
  cell->perform(hit, inner, event->globalPosition().toPoint());
}
