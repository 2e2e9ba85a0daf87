/*
 * Keeps one painted cell per activity entry and lets a list delegate measure and draw the cells by
 * row number, so no entry needs a widget. setItems builds a fresh set of cells, carries over
 * pictures already held, asks for the rest, then swaps the set in and reloads. An answer to such a
 * request can come after the list or the cell is gone, so it reaches both through weak pointers.
 */
#include "ui/kanban/BoardActivityTableView.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/kanban/BoardActivityTableCellView.h"

class BoardActivityTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardActivityTableView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (BoardActivityTableCellView* cell = list_->cellAt(index.row())) cell->paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int width = std::max(1, list_->viewport()->width());
    BoardActivityTableCellView* cell = list_->cellAt(index.row());
    return QSize(width, cell ? cell->heightForWidth(width) : 1);
  }

 private:
  BoardActivityTableView* list_;
};

BoardActivityTableView::BoardActivityTableView(QWidget* parent)
    : PaintedListView(parent), alive_(std::make_shared<BoardActivityTableView*>(this)) {
  setUpRows([this] { return int(cells_.size()); });
  setItemDelegate(new Delegate(this));
  setUniformItemSizes(false);
  // A width change lays the rows out again, so sizeHint is asked anew and the text wraps at the
  // new width.
  setResizeMode(QListView::Adjust);
}

BoardActivityTableView::~BoardActivityTableView() = default;

void BoardActivityTableView::setItems(const QList<BoardActivityItem>& items) {
  const QDateTime today = now.isValid() ? now : QDateTime::currentDateTime();
  const std::weak_ptr<BoardActivityTableView*> weak = alive_;
  const BoardActivityTableCellView::Own own = BoardActivityTableCellView::own();
  // Pictures already shown stay with their entries: a refreshed page asks for none again.
  QHash<QString, QImage> shown;
  for (const auto& cell : cells_)
    if (!cell->showsLetter()) shown.insert(cell->reuseKey(), cell->image());
  QList<std::shared_ptr<BoardActivityTableCellView>> cells;
  for (const BoardActivityItem& item : items) {
    auto cell = std::make_shared<BoardActivityTableCellView>();
    const bool ask = cell->setupData(item, today, own);
    // A key missing from shown yields a null image here. An avatar is requested only if the cell
    // wanted one and did not take the held picture.
    const bool kept = ask && cell->avatarArrived(cell->reuseKey(), shown.value(cell->reuseKey()));
    if (ask && !kept) {
      // Weak, so a pending request does not keep a replaced cell alive: after the next setItems
      // the lock fails and nothing is repainted. The contact still gets the picture.
      const std::weak_ptr<BoardActivityTableCellView> weakCell = cell;
      cell->requestAvatar([weak, weakCell, contact = item.log->contact](const QString& key, const QImage& image) {
        if (image.isNull()) return;
        if (contact) contact->setAvatarImage(image);
        const auto list = weak.lock();
        const auto target = weakCell.lock();
        if (list && target && target->avatarArrived(key, image)) (*list)->viewport()->update();
      });
    }
    cells.append(cell);
  }
  // Must come before reloadData, since the row count is read from cells_.
  cells_ = cells;
  reloadData();
}

BoardActivityTableCellView* BoardActivityTableView::cellAt(int row) const {
  return row >= 0 && row < cells_.size() ? cells_.at(row).get() : nullptr;
}

void BoardActivityTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid() || index.row() >= cells_.size()) return;
  if (rowClicked) rowClicked(index.row());
}
