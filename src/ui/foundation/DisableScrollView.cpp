/*
 * Passes wheel events to the viewport of an outer scroll area while one is set, and scrolls itself
 * otherwise.
 */
#include "ui/foundation/DisableScrollView.h"

#include <QCoreApplication>
#include <QWheelEvent>

DisableScrollView::DisableScrollView(QWidget* parent) : QScrollArea(parent) {}

DisableScrollView::~DisableScrollView() = default;

void DisableScrollView::hideScrollers() {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void DisableScrollView::wheelEvent(QWheelEvent* event) {
  if (!parentScrollView_) {
    QScrollArea::wheelEvent(event);
    return;
  }
  QWidget* target = parentScrollView_->viewport();
  const QPointF global = event->globalPosition();
  // Rebuilt because the local position must be in the target's coordinates: with that viewport at
  // global (100, 50), a wheel turn at global (130, 90) arrives as (30, 40).
  QWheelEvent forwarded(target->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                        event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                        event->pointingDevice());
  QCoreApplication::sendEvent(target, &forwarded);
  // Handled here either way, so that Qt does not also pass it up the widget chain.
  event->accept();
}
