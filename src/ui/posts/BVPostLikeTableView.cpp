/*
 * Draws contact rows through one delegate that asks likeUsers again for each row it paints, so no
 * copy of the contacts is kept here. A click travels from mouseReleaseEvent to selectRow, which
 * stores the row, repaints and then reports it. The delegate reads that stored row back to decide
 * which background to draw.
 */
#include "ui/posts/BVPostLikeTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/contacts/ContactTableCellView.h"
#include "ui/foundation/ContactNSTableRowView.h"

class BVPostLikeTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BVPostLikeTableView* list) : QStyledItemDelegate(list), list_(list) {
    // A late avatar is kept by the provider: the next paint of its row shows it.
    QPointer<BVPostLikeTableView> weak(list);
    // The callback can outlive the list, hence the guarded pointer. It repaints the whole viewport
    // because one cell serves all rows and cannot tell which row the picture belongs to.
    cell_.avatarArrived = [weak](const QString&, bool) {
      if (weak) weak->viewport()->update();
    };
  }
  ~Delegate() override { cell_.avatarArrived = {}; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QList<ContactPtr> users = list_->likeUsers ? list_->likeUsers() : QList<ContactPtr>();
    const int row = index.row();
    // The owner's list may have shrunk since the last reload; such a row stays blank.
    if (row < 0 || row >= users.size()) return;
    ContactNSTableRowView rowView;
    rowView.isSelected = row == list_->selectedRow();
    rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
    rowView.drawBackgroundInRect(painter, option.rect);
    if (rowView.isSelected) rowView.drawSelectionInRect(painter, option.rect);
    cell_.prepareForReuse();
    // A null contact still gets its background, with the cell as prepareForReuse left it.
    if (users.at(row)) cell_.setData(ContactTableCellView::Record(users.at(row)), rowView.isSelected);
    cell_.paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Rows span the list; a zero width would leave them unpainted.
    return QSize(std::max(1, option.rect.width()), ContactTableCellView::kRowHeight);
  }

 private:
  BVPostLikeTableView* list_;
  mutable ContactTableCellView cell_;
};

BVPostLikeTableView::BVPostLikeTableView(QWidget* parent) : PaintedListView(parent), delegate_(new Delegate(this)) {
  setUpRows([this] { return likeUsers ? static_cast<int>(likeUsers().size()) : 0; });
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
}

BVPostLikeTableView::~BVPostLikeTableView() = default;

void BVPostLikeTableView::selectRow(int row) {
  const int count = likeUsers ? static_cast<int>(likeUsers().size()) : 0;
  // Without likeUsers the count is 0 and any row becomes -1; with three likers, row 3 does too.
  if (row < -1 || row >= count) row = -1;
  if (row == selectedRow_) return;
  // Stored before the callback runs, so selectedRow() already gives the new row inside it.
  selectedRow_ = row;
  viewport()->update();
  if (selectionDidChange) selectionDidChange(row);
}

void BVPostLikeTableView::reloadRows() {
  selectedRow_ = -1;
  reloadData();
}

void BVPostLikeTableView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) selectRow(index.row());
}
