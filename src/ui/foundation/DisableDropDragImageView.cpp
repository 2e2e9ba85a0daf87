/*
 * Refuses a drag at each stage, on entering, moving and dropping, without calling the base class,
 * so its own drop handling never runs.
 */
#include "ui/foundation/DisableDropDragImageView.h"

#include <QDropEvent>

DisableDropDragImageView::DisableDropDragImageView(QWidget* parent) : foundation::ImageView(parent) {}

void DisableDropDragImageView::dragEnterEvent(QDragEnterEvent* event) {
  // The action is cleared as well as the event ignored.
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

void DisableDropDragImageView::dragMoveEvent(QDragMoveEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

void DisableDropDragImageView::dropEvent(QDropEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}
