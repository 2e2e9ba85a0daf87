/*
 * Keeps one painted cell per viewer and fills in photos as they arrive. setViewers builds the
 * cells and requests the photos, the delegate paints from cells_, and avatarArrived offers each
 * photo to all cells, which decide by account name whether it is theirs. Replies can outlast both
 * the rows and the list, so they hold a weak handle and an account name, never a cell or a row
 * number.
 */
#include "ui/kanban/BoardShareTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/kanban/BoardViewerCellView.h"

class BoardShareTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardShareTableView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (const BoardViewerCellView* cell = list_->cellAt(index.row()))
      cell->paint(painter, option.rect, index.row() == list_->cells_.size() - 1);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The width is kept at 1 or more, so the size stays valid while the viewport has no width yet.
    return QSize(std::max(1, list_->viewport()->width()), BoardViewerCellView::kRowHeight);
  }

 private:
  BoardShareTableView* list_;
};

BoardShareTableView::BoardShareTableView(QWidget* parent)
    : PaintedListView(parent), alive_(std::make_shared<BoardShareTableView*>(this)) {
  setUpRows([this] { return int(cells_.size()); });
  setItemDelegate(new Delegate(this));
  setUniformItemSizes(true);
  // Lays the rows out again on resize, so they take the new viewport width from sizeHint.
  setResizeMode(QListView::Adjust);
}

BoardShareTableView::~BoardShareTableView() = default;

void BoardShareTableView::setViewers(const QList<BoardViewerDataPtr>& viewers) {
  cells_.clear();
  const std::weak_ptr<BoardShareTableView*> weak = alive_;
  for (const BoardViewerDataPtr& viewer : viewers) {
    auto cell = std::make_shared<BoardViewerCellView>();
    // A true result leads to a photo request and must imply a viewer with a contact, as the
    // contact is used without a check.
    if (cell->setupWithViewer(viewer)) {
      const ContactPtr contact = viewer->contact;
      const QString account = contact->accountName;
      CardMemberViewItem::requestAvatar(contact, [weak, contact, account](const QImage& image) {
        if (image.isNull()) return;
        // The contact keeps its picture for the next rows that show it.
        contact->setAvatarImage(image);
        if (const auto list = weak.lock()) (*list)->avatarArrived(account, image);
      });
    }
    // Added whatever setupWithViewer returned, so row numbers, including those given to
    // rowClicked, match positions in `viewers`.
    cells_.append(cell);
  }
  reloadData();
}

const BoardViewerCellView* BoardShareTableView::cellAt(int row) const {
  return row >= 0 && row < cells_.size() ? cells_.at(row).get() : nullptr;
}

void BoardShareTableView::avatarArrived(const QString& accountName, const QImage& image) {
  bool changed = false;
  // The call stands before `|| changed` on purpose: the other way round, short-circuiting would
  // skip the remaining cells after the first match, and an account shown in two rows would get its
  // photo in one.
  for (const auto& cell : cells_) changed = cell->avatarArrived(accountName, image) || changed;
  if (changed) viewport()->update();
}

void BoardShareTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid() || index.row() >= cells_.size()) return;
  // Both buttons give the same report; the callback is not told which one was used.
  if (rowClicked) rowClicked(index.row(), event->globalPosition().toPoint());
}
