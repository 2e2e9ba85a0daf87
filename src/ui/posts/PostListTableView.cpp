#include "ui/posts/PostListTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/foundation/Palette.h"

class PostListTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(PostListTableView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (list_->paintRow) list_->paintRow(painter, option.rect, index.row(), list_->hoveredRow_ == index.row());
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int height = list_->rowHeight ? list_->rowHeight(index.row()) : 1;
    return QSize(std::max(1, list_->viewport()->width()), std::max(1, height));
  }

 private:
  PostListTableView* list_;
};

PostListTableView::PostListTableView(QWidget* parent) : PaintedListView(parent) {
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(new Delegate(this));
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

PostListTableView::~PostListTableView() = default;

int PostListTableView::rowAt(const QPoint& point) const {
  const QModelIndex at = indexAt(point);
  return at.isValid() ? at.row() : -1;
}

void PostListTableView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    Q_EMIT tableViewRightClick(rowAt(event->position().toPoint()), event->globalPosition().toPoint());
    return;
  }
  PaintedListView::mousePressEvent(event);
}

void PostListTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point);
  if (row >= 0) Q_EMIT rowClicked(row, point);
}

void PostListTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  const int row = rowAt(event->position().toPoint());
  if (row == hoveredRow_) return;
  hoveredRow_ = row;
  viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  viewport()->update();
}

void PostListTableView::leaveEvent(QEvent* event) {
  PaintedListView::leaveEvent(event);
  if (hoveredRow_ < 0) return;
  hoveredRow_ = -1;
  viewport()->update();
}
