/*
 * Turns pointer events into signals that carry the button and the event, without calling the base
 * class's mouse handlers. Entering and leaving stay silent until initialize() has run, while
 * left-button press, drag and release do not wait for it.
 */
#include "ui/foundation/DragCursorButton.h"

#include <QEnterEvent>
#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr qreal kBarX = 9;
constexpr qreal kBarWidth = 2;
}  // namespace

DragCursorButton::DragCursorButton(QWidget* parent) : CursorButton(parent) {}

DragCursorButton::~DragCursorButton() = default;

void DragCursorButton::setNeedCustomized(bool need) {
  needCustomized_ = need;
  update();
}

void DragCursorButton::initialize() {
  CursorButton::initialize();
  tracking_ = true;
}

// Every handler only tells the delegate: no click, highlight or tracking of the button's own.

void DragCursorButton::enterEvent(QEnterEvent* event) {
  if (!tracking_) return;
  auto crossing = crossingEvent(QEvent::Enter, event->position());
  // The event is held by this function, so a slot must not keep the pointer after it returns.
  Q_EMIT cursorButtonMouseEntered(this, crossing.get());
}

void DragCursorButton::leaveEvent(QEvent*) {
  if (!tracking_) return;
  // A leave event carries no position of its own, so the pointer is asked for it.
  auto crossing = crossingEvent(QEvent::Leave, pointerPosition());
  Q_EMIT cursorButtonMouseExited(this, crossing.get());
}

void DragCursorButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  Q_EMIT cursorButtonMouseDown(this, event);
}

void DragCursorButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  Q_EMIT cursorButtonMouseUp(this, event);
}

void DragCursorButton::mouseMoveEvent(QMouseEvent* event) {
  // Move events report no single button(), so the held buttons are tested instead.
  if (!(event->buttons() & Qt::LeftButton)) {
    event->ignore();
    return;
  }
  Q_EMIT cursorButtonMouseDragged(this, event);
}

void DragCursorButton::drawRect(QPainter& painter) {
  CursorButton::drawRect(painter);
  if (!needCustomized_) return;
  // Painted after the base drawing and so on top of it, from x 9 to 11 over the full height.
  painter.fillRect(QRectF(kBarX, 0, kBarWidth, height()), palette::separator());
}
