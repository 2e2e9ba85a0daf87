/*
 * Shows one widget through a scene proxy and scales the view's transform to magnify it. Wheel,
 * pinch and right click all end in setMagnification, which clamps the value, scrolls to hold the
 * anchor and emits boundsDidChange. A pan lives in initialLocation_, set by a press the document
 * did not take and cleared on release. The scene rectangle follows the proxy's size, so the scroll
 * range matches the document.
 */
#include "ui/capture/MagnifyingScrollView.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

MagnifyingScrollView::MagnifyingScrollView(QWidget* parent) : QGraphicsView(parent) {
  setScene(new QGraphicsScene(this));
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignCenter);
  // Qt's own anchoring is off because setMagnification moves the scroll bars itself; both together
  // would shift the view twice.
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
}

MagnifyingScrollView::~MagnifyingScrollView() = default;

void MagnifyingScrollView::setDocumentView(QWidget* view) {
  if (view == document_) return;
  if (proxy_) {
    // The old widget is taken out of the proxy first, since deleting a proxy deletes the widget it
    // holds. It then has no parent and belongs to the caller again.
    QWidget* old = proxy_->widget();
    if (old) {
      proxy_->setWidget(nullptr);
      old->setParent(nullptr);
    }
    scene()->removeItem(proxy_);
    delete proxy_;
    proxy_ = nullptr;
  }
  document_ = view;
  if (view) {
    proxy_ = scene()->addWidget(view);
    connect(proxy_, &QGraphicsWidget::geometryChanged, this, &MagnifyingScrollView::updateSceneRect);
  }
  updateSceneRect();
}

void MagnifyingScrollView::updateSceneRect() {
  setSceneRect(proxy_ ? QRectF(QPointF(0, 0), proxy_->size()) : QRectF());
}

void MagnifyingScrollView::setAllowsMagnification(bool allows) {
  allowsMagnification_ = allows;
  updateCursorRect();
}

void MagnifyingScrollView::setMagnification(qreal magnification, const QPointF& point) {
  // The inner max keeps the range valid for clamp even if the maximum is set below the minimum.
  const qreal value = std::clamp(magnification, minMagnification_, std::max(minMagnification_, maxMagnification_));
  // Has to be read before the transform changes. Going from 1 to 2 around (100, 50) in an
  // unscrolled view, that point lands at (200, 100), so the bars advance by 100 and 50 to bring it
  // back.
  const QPointF anchor = mapToScene(point.toPoint());
  magnification_ = value;
  setTransform(QTransform::fromScale(value, value));
  const QPointF moved = mapFromScene(anchor);
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(moved.x() - point.x()));
  verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(moved.y() - point.y()));
  updateCursorRect();
  Q_EMIT boundsDidChange();
}

void MagnifyingScrollView::updateCursorRect() {
  if (!allowsMagnification_) return;
  viewport()->setCursor(magnification_ > 1 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void MagnifyingScrollView::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  updateCursorRect();
}

void MagnifyingScrollView::mousePressEvent(QMouseEvent* event) {
  // The document's own views (the canvas, an item) take their presses first.
  QGraphicsView::mousePressEvent(event);
  if (event->isAccepted() || !allowsMagnification_ || event->button() != Qt::LeftButton) return;
  initialLocation_ = mapToScene(event->position().toPoint());
  if (magnification_ > 1) viewport()->setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void MagnifyingScrollView::mouseMoveEvent(QMouseEvent* event) {
  if (!allowsMagnification_ || !initialLocation_) {
    QGraphicsView::mouseMoveEvent(event);
    return;
  }
  if (magnification_ > 1) {
    // Scene distance times magnification gives pixels: 10 units at 2 scroll by 20. The start point
    // stays fixed, because scrolling brings it back under the pointer.
    const QPointF delta = (*initialLocation_ - mapToScene(event->position().toPoint())) * magnification_;
    // The scroll bars keep the origin inside the document.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(delta.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(delta.y()));
  }
  event->accept();
}

void MagnifyingScrollView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && allowsMagnification_) {
    QGraphicsView::mouseReleaseEvent(event);
    // The natural size still passes through the clamp, so limits that exclude 1 give the nearest
    // limit.
    setMagnification(1, QPointF(0, 0));
    event->accept();
    return;
  }
  if (!allowsMagnification_ || !initialLocation_) {
    QGraphicsView::mouseReleaseEvent(event);
    return;
  }
  initialLocation_.reset();
  updateCursorRect();
  event->accept();
}

void MagnifyingScrollView::wheelEvent(QWheelEvent* event) {
  if (!allowsMagnification_) {
    event->accept();  // dropped: neither zoom nor scrolling
    return;
  }
  if (event->phase() != Qt::NoScrollPhase) {
    QGraphicsView::wheelEvent(event);  // a touchpad scrolls
    return;
  }
  const qreal deltaY = event->angleDelta().y();
  const QPointF point = event->position();
  // At a limit the step is skipped and no signal is sent. A step past it is clamped: 0.26 times
  // 0.9 is 0.234, which becomes 0.25.
  if (deltaY < 0 && magnification_ > minMagnification_)
    setMagnification(magnification_ * 0.9, point);
  else if (deltaY > 0 && maxMagnification_ > magnification_)
    setMagnification(magnification_ * 1.1, point);
  event->accept();
}

bool MagnifyingScrollView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::NativeGesture) return QGraphicsView::viewportEvent(event);
  auto* gesture = static_cast<QNativeGestureEvent*>(event);
  if (gesture->gestureType() != Qt::ZoomNativeGesture) return QGraphicsView::viewportEvent(event);
  // The gesture's value is a relative change, so 0.1 at magnification 2 gives 2.2.
  if (allowsMagnification_)
    setMagnification(magnification_ * (1 + gesture->value()), gesture->position());
  else
    Q_EMIT boundsDidChange();  // told after a pinch either way
  event->accept();
  return true;
}
