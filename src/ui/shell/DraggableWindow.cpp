#include "ui/shell/DraggableWindow.h"

#include <QBackingStore>
#include <QHideEvent>

namespace shell {

void DraggableWindow::mousePressEvent(QMouseEvent* event) {
  dragger_.mousePress(this, event);
}

void DraggableWindow::mouseMoveEvent(QMouseEvent* event) {
  dragger_.mouseMove(this, event);
}

void DraggableWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragger_.mouseRelease(event);
}

void DraggableWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Hidden by the program, not minimised by the window system: the smallest picture stands in
  // until the next showing resizes it to the window.
  if (!event->spontaneous() && isWindow() && backingStore()) backingStore()->resize(QSize(1, 1));
}

}  // namespace shell
