/*
 * Shows a child widget through a movable window: scrolling changes boundsOrigin_ and moves the
 * child the opposite way. Scrolling, new insets, a resize of the view and a resize of the document
 * all take the same path, in which constrainBoundsRect() corrects a proposed rectangle and
 * applyBounds() stores its origin and places the child. The document's frame is not stored but
 * worked out from the child's geometry and boundsOrigin_, so those two must change together.
 */
#include "ui/foundation/CenterClipView.h"

#include <QEvent>
#include <QResizeEvent>
#include <cmath>

namespace {

// One axis of the constraint: the visible span (start, length) against the content span.
double constrainAxis(double visibleStart, double visibleLength, double contentStart, double contentLength) {
  const double visibleEnd = visibleStart + visibleLength;
  const double contentEnd = contentStart + contentLength;
  // A shorter content is centred by starting before it: 200 visible over content from 0 to 100
  // gives 0 - 100 / 2 = -50, which leaves 50 free on each side.
  if (visibleLength > contentLength) return contentStart - (visibleLength - contentLength) / 2;
  // A longer content stops at its ends: with content from 0 to 500 and 200 visible, a start of 400
  // becomes 300 and a start of -20 becomes 0.
  if (contentLength > visibleLength) {
    if (contentEnd < visibleEnd) return contentEnd - visibleLength;
    if (contentStart > visibleStart) return contentStart;
  }
  return visibleStart;
}

}  // namespace

CenterClipView::CenterClipView(QWidget* parent) : QWidget(parent) {}

CenterClipView::~CenterClipView() = default;

void CenterClipView::setDocumentView(QWidget* view) {
  if (documentView_ == view) return;
  if (documentView_) documentView_->removeEventFilter(this);
  documentView_ = view;
  // The origin goes back to zero before the new view is measured, so that its geometry reads
  // directly as document coordinates.
  boundsOrigin_ = QPointF();
  if (!view) return;
  view->setParent(this);
  view->installEventFilter(this);
  // Qt hides a widget when its parent is set, so it has to be shown again.
  view->show();
  applyBounds(constrainBoundsRect(bounds()));
}

void CenterClipView::setContentInsets(const QMarginsF& insets) {
  contentInsets_ = insets;
  applyBounds(constrainBoundsRect(bounds()));
}

QRectF CenterClipView::bounds() const {
  return QRectF(boundsOrigin_, QSizeF(size()));
}

QRectF CenterClipView::documentFrame() const {
  if (!documentView_) return QRectF();
  // Undoes the scroll offset: a child moved to x = -30 by an origin of 30 still has its frame at
  // 0.
  return QRectF(documentView_->geometry()).translated(boundsOrigin_);
}

void CenterClipView::scrollToPoint(const QPointF& point) {
  applyBounds(constrainBoundsRect(QRectF(point, QSizeF(size()))));
}

QRectF CenterClipView::constrainBoundsRect(const QRectF& proposed) const {
  // A plain widget puts no limit of its own on the visible rectangle.
  if (!documentView_) return proposed;
  const QRectF c = proposed;

  // Insets are given at the view's current scale; a proposal of another width zooms them.
  const double currentWidth = bounds().width();
  // A proposal half as wide as the view halves the insets, 10 becoming 5. Callers in this class
  // pass the current size, which gives 1, as does a view of no width.
  const double scale = currentWidth > 0 ? c.width() / currentWidth : 1;
  const double left = contentInsets_.left() * scale;
  const double right = contentInsets_.right() * scale;
  const double top = contentInsets_.top() * scale;
  const double bottom = contentInsets_.bottom() * scale;

  const QRectF f = documentFrame();
  const QRectF k(f.x() - left, f.y() - top, f.width() + left + right, f.height() + top + bottom);

  const double x = constrainAxis(c.x(), c.width(), k.x(), k.width());
  const double y = constrainAxis(c.y(), c.height(), k.y(), k.height());

  const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
  // Both edges are rounded and the size is taken from them, so it can differ slightly from the
  // proposed one. At a ratio of 2, 10.3 becomes 21 / 2 = 10.5.
  auto nearest = [ratio](double v) { return std::round(v * ratio) / ratio; };
  const double x0 = nearest(x);
  const double y0 = nearest(y);
  const double x1 = nearest(x + c.width());
  const double y1 = nearest(y + c.height());
  return QRectF(x0, y0, x1 - x0, y1 - y0);
}

void CenterClipView::applyBounds(const QRectF& bounds) {
  if (!documentView_) {
    boundsOrigin_ = bounds.topLeft();
    return;
  }
  // Has to be read before the origin changes, because documentFrame() adds the current origin.
  const QRectF frame = documentFrame();
  boundsOrigin_ = bounds.topLeft();
  // While the flag is set, eventFilter() ignores a resize of the document, so the move cannot
  // start this method again.
  applying_ = true;
  documentView_->move((frame.topLeft() - boundsOrigin_).toPoint());
  applying_ = false;
}

void CenterClipView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyBounds(constrainBoundsRect(bounds()));
}

bool CenterClipView::eventFilter(QObject* watched, QEvent* event) {
  // The document already has its new size when this event arrives, so the constraint works with
  // it. The event is then passed on, and the document still handles its own resize.
  if (watched == documentView_ && event->type() == QEvent::Resize && !applying_)
    applyBounds(constrainBoundsRect(bounds()));
  return QWidget::eventFilter(watched, event);
}
