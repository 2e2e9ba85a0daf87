/*
 * Turns list callbacks and mouse events into calls on a Source, which knows what the rows contain.
 * A press asks the source whether it begins a text selection; moves then either extend that
 * selection or set the cursor, and the release becomes a click unless a drag took place. The three
 * fields pressedRow_, selecting_ and dragged_ carry this state from press to release. Without a
 * source the list has no rows and ignores clicks.
 */
#include "ui/posts/BVSinglePostTableView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/posts/PostPaintedRows.h"

BVSinglePostTableView::BVSinglePostTableView(QWidget* parent) : PaintedListView(parent) {
  setUpRows([this] { return source_ ? source_->numberOfRows() : 0; });
  postrows::setUp(
      *this,
      [this](QPainter* painter, const QRect& rect, int row) {
        painter->fillRect(rect, palette::windowBackground());
        if (source_) source_->paintRow(painter, row, rect);
      },
      [this](int row, int width) { return source_ ? source_->heightOfRow(row, width) : 1; });
  setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  QPalette colours = viewport()->palette();
  colours.setColor(QPalette::Base, palette::windowBackground());
  viewport()->setPalette(colours);
}

BVSinglePostTableView::~BVSinglePostTableView() = default;

void BVSinglePostTableView::setSource(Source* source) {
  source_ = source;
}

void BVSinglePostTableView::clickAt(const QPoint& point) {
  const QModelIndex at = indexAt(point);
  if (at.isValid() && source_) source_->clickRow(at.row(), visualRect(at), point);
}

void BVSinglePostTableView::rightClickAt(const QPoint& point) {
  const QModelIndex at = indexAt(point);
  if (at.isValid() && source_) source_->rightClickRow(at.row(), visualRect(at), point);
}

void BVSinglePostTableView::dragFromTo(const QPoint& from, const QPoint& to) {
  const QModelIndex at = indexAt(from);
  if (!at.isValid() || !source_) return;
  // The drag is sent only if the press answered true, the same condition mouseMoveEvent applies
  // through selecting_.
  if (source_->pressRow(at.row(), visualRect(at), from)) source_->dragRow(at.row(), visualRect(at), to);
}

void BVSinglePostTableView::mousePressEvent(QMouseEvent* event) {
  PaintedListView::mousePressEvent(event);
  // State from an earlier gesture is dropped before the early returns below, so a press with
  // another button or on empty space leaves no selection running.
  pressedRow_ = -1;
  selecting_ = dragged_ = false;
  if (event->button() != Qt::LeftButton || !source_) return;
  const QModelIndex at = indexAt(event->position().toPoint());
  if (!at.isValid()) return;
  pressedRow_ = at.row();
  selecting_ = source_->pressRow(at.row(), visualRect(at), event->position().toPoint());
}

void BVSinglePostTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  if (!source_) return;
  const QPoint point = event->position().toPoint();
  if (selecting_ && (event->buttons() & Qt::LeftButton) && pressedRow_ >= 0) {
    dragged_ = true;
    // The drag stays with the row that was pressed, even when the pointer has moved over another
    // one, so the point can lie outside the rect that is passed.
    source_->dragRow(pressedRow_, rowRect(pressedRow_), point);
    return;
  }
  const QModelIndex at = indexAt(point);
  const bool acts = at.isValid() && source_->actsAt(at.row(), visualRect(at), point);
  viewport()->setCursor(acts ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BVSinglePostTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // The flag is saved before the reset, since it decides below whether this release counts as a
  // click. A press on text with no move after it leaves it false and still clicks.
  const bool wasDrag = dragged_;
  selecting_ = dragged_ = false;
  pressedRow_ = -1;
  if (event->button() == Qt::LeftButton && !wasDrag) clickAt(event->position().toPoint());
}

void BVSinglePostTableView::resizeEvent(QResizeEvent* event) {
  PaintedListView::resizeEvent(event);
  // Rows are as high as their text at this width (a scroll bar coming or going changes it).
  if (viewport()->width() == laidOutWidth_) return;
  // The width is stored before reloading, so that a further resize at the same width during the
  // reload returns early instead of reloading again.
  laidOutWidth_ = viewport()->width();
  reloadData();
}

void BVSinglePostTableView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  rightClickAt(event->pos());  // viewport coordinates, as for the mouse events
}
