/*
 * Turns mouse input into row signals and leaves the counting, sizing and painting of rows to the
 * owner's callbacks. Each callback is tested when it is called, so the table can exist before the
 * owner sets them and simply has no rows until then. Mouse moves keep hoveredRow_ current, and the
 * paint callback compares it with the row being painted.
 */
#include "ui/posts/PostListTableView.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/posts/PostPaintedRows.h"

PostListTableView::PostListTableView(QWidget* parent) : PaintedListView(parent) {
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  postrows::setUp(
      *this,
      [this](QPainter* painter, const QRect& rect, int row) {
        if (paintRow) paintRow(painter, rect, row, hoveredRow_ == row);
      },
      [this](int row, int) { return rowHeight ? rowHeight(row) : 1; });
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
    // Returning early keeps the right press away from the base class handler.
    event->accept();
    Q_EMIT tableViewRightClick(rowAt(event->position().toPoint()), event->globalPosition().toPoint());
    return;
  }
  PaintedListView::mousePressEvent(event);
}

void PostListTableView::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler is not called, and the row is looked up where the button was released.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point);
  if (row >= 0) Q_EMIT rowClicked(row, point);
}

void PostListTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  const int row = rowAt(event->position().toPoint());
  // Moves within one row stop here, so the viewport repaints only when the hovered row changes.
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
