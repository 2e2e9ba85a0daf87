#include "ui/shell/DraggableWindow.h"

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

}  // namespace shell
