#include "ui/capture/ScreenCaptorImageView.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>

ScreenCaptorImageView::ScreenCaptorImageView(QWidget* parent) : QWidget(parent) {}

ScreenCaptorImageView::~ScreenCaptorImageView() = default;

void ScreenCaptorImageView::setImage(const QImage& image) {
  image_ = image;
  update();
}

void ScreenCaptorImageView::resetTrackingArea() {
  setMouseTracking(false);
  setMouseTracking(true);
  tracking_ = true;
}

void ScreenCaptorImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(rect()), image_);
}

void ScreenCaptorImageView::mouseMoveEvent(QMouseEvent* event) {
  if (tracking_) Q_EMIT onMouseMoved(event->position());
  QWidget::mouseMoveEvent(event);
}

void ScreenCaptorImageView::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // Polished: a child being added may not be fully made yet.
  if (event->polished() && event->child()->isWidgetType()) watch(static_cast<QWidget*>(event->child()));
}

void ScreenCaptorImageView::watch(QWidget* widget) {
  // Qt drops plain pointer moves over a child that does not track them, so every item (and a
  // text item's inner viewport) tracks, and this view watches them.
  QList<QWidget*> widgets = widget->findChildren<QWidget*>();
  widgets.prepend(widget);
  for (QWidget* each : widgets) {
    each->setMouseTracking(true);
    each->installEventFilter(this);
  }
}

bool ScreenCaptorImageView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && tracking_ && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (isAncestorOf(widget)) {
      auto* move = static_cast<QMouseEvent*>(event);
      Q_EMIT onMouseMoved(widget->mapTo(this, move->position()));
      // The move goes on to the item; one it ignores reaches this view again, which is harmless:
      // a report only sets the pointer.
      return false;
    }
  }
  return QWidget::eventFilter(watched, event);
}
