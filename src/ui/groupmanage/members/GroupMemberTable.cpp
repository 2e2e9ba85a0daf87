/*
 * Shows rows whose content stays with the owner: the model stores none, and each paint, tooltip,
 * click and cursor query binds a cell on the spot through bindCell. Painting reuses the one cell
 * kept by the delegate, while the other paths build a cell on the stack and drop it. Hit-testing
 * uses the same binding and row rectangle as painting, so the button reacts where it is drawn.
 * After its data changes the owner must call reloadData, or the view keeps the old row layout.
 */
#include "ui/groupmanage/members/GroupMemberTable.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/forward/ContactChooseTableRowView.h"
#include "ui/foundation/PlainToolTip.h"

namespace groupmembers {

TableModel::TableModel(GroupMemberTable* table) : QAbstractListModel(table), table_(table) {}

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_->numberOfRowsShown();
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::ToolTipRole) return {};
  GroupMemberCellView cell;
  table_->bindCell(cell, index.row());
  return foundation::plainToolTip(cell.toolTip());
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  // Rows are never selected: clicks go to the row's delegate.
  return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Nothing changes between the two calls because the rows are read on demand; the reset alone makes
// the view ask for the count again.
void TableModel::reload() {
  beginResetModel();
  endResetModel();
}

TableDelegate::TableDelegate(GroupMemberTable* table) : QStyledItemDelegate(table), table_(table) {
  cell_.avatarArrived = [table](const QString&, bool applied) {
    // The arrival names a key, not a row, so the whole viewport is repainted and each visible row
    // is bound again.
    if (applied) table->viewport()->update();
  };
}

void TableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  ContactChooseTableRowView rowView;
  rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
  rowView.drawBackground(painter, option.rect);
  table_->bindCell(cell_, index.row());
  cell_.paint(painter, option.rect);
}

// Every row gets the same height, which setUniformItemSizes in the constructor relies on.
QSize TableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), table_->rowHeight);
}

}  // namespace groupmembers

GroupMemberTable::GroupMemberTable(QWidget* parent)
    : QListView(parent), model_(new groupmembers::TableModel(this)), delegate_(new groupmembers::TableDelegate(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::NoSelection);
  setMouseTracking(true);
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

void GroupMemberTable::reloadData() {
  model_->reload();
  viewport()->update();
}

int GroupMemberTable::numberOfRowsShown() const {
  return numberOfRows ? std::max(0, numberOfRows()) : 0;
}

// The range check covers a view that is behind its owner: if row 4 is still laid out but the owner
// now has 3 rows, the cell stays blank and viewForRow is not called with a row it cannot serve.
void GroupMemberTable::bindCell(GroupMemberCellView& cell, int row) const {
  cell.prepareForReuse();
  cell.row = row;
  cell.delegate = cellDelegate;
  if (viewForRow && row >= 0 && row < numberOfRowsShown()) viewForRow(cell, row);
}

QRect GroupMemberTable::rowRect(int row) const {
  return visualRect(model_->index(row, 0));
}

// The cell lives only for this call, so a delegate may read its row and data but must not keep the
// pointer. A hidden button's area counts as part of the row.
void GroupMemberTable::clickAt(const QPoint& position) {
  const QModelIndex index = indexAt(position);
  if (!index.isValid()) return;
  GroupMemberCellView cell;
  bindCell(cell, index.row());
  if (!cell.deleteBtnHidden() && cell.deleteBtnRect(visualRect(index)).contains(position)) {
    cell.deleteBtnAction();
  } else {
    cell.onFakeButton();
  }
}

Qt::CursorShape GroupMemberTable::cursorAt(const QPoint& position) const {
  const QModelIndex index = indexAt(position);
  if (!index.isValid()) return Qt::ArrowCursor;
  GroupMemberCellView cell;
  bindCell(cell, index.row());
  if (!cell.deleteBtnHidden() && cell.deleteBtnRect(visualRect(index)).contains(position))
    return Qt::PointingHandCursor;
  return cell.fakeButtonPointingHand() ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

// The base class is not called, so a press starts no selection or drag; the click is reported on
// release.
void GroupMemberTable::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

// Qt sends this in place of the second press, and the release after it still clicks, so a double
// click reaches the delegate as two clicks.
void GroupMemberTable::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
}

void GroupMemberTable::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) clickAt(event->position().toPoint());
}

// Mouse tracking, switched on in the constructor, brings these events with no button held; without
// it the cursor would not follow the pointer.
void GroupMemberTable::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  viewport()->setCursor(cursorAt(event->position().toPoint()));
}
