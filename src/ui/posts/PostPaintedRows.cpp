/*
 * Hands each row's painting and height to callbacks of the list's owner, through a delegate that
 * is a child of the list it refers to, so the list outlives it.
 */
#include "ui/posts/PostPaintedRows.h"

#include <QStyledItemDelegate>

namespace postrows {

namespace {

class Delegate : public QStyledItemDelegate {
 public:
  Delegate(QListView& list, Paint paint, Height height)
      : QStyledItemDelegate(&list), list_(list), paint_(std::move(paint)), height_(std::move(height)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (paint_) paint_(painter, option.rect, index.row());
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int width = std::max(1, list_.viewport()->width());
    // Both sides are at least 1, also while the viewport has no width or no height callback was
    // given.
    return QSize(width, std::max(1, height_ ? height_(index.row(), width) : 1));
  }

 private:
  QListView& list_;
  Paint paint_;
  Height height_;
};

}  // namespace

void setUp(QListView& list, Paint paint, Height height) {
  list.setItemDelegate(new Delegate(list, std::move(paint), std::move(height)));
  // With uniform sizes the view would take one row's height for all of them.
  list.setUniformItemSizes(false);
  list.setResizeMode(QListView::Adjust);
  list.setFrameShape(QFrame::NoFrame);
  list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace postrows
