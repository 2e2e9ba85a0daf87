/*
 * Gives subclasses ready-made crossing events and the pointer's position in button coordinates, on
 * a button that starts with the pointing-hand cursor.
 */
#include "ui/foundation/CursorButton.h"

#include <QCursor>
#include <QGuiApplication>

CursorButton::CursorButton(QWidget* parent) : BVGradientButton(parent) {
  setCursor(Qt::PointingHandCursor);
}

CursorButton::~CursorButton() = default;

void CursorButton::initialize() {}

std::unique_ptr<QMouseEvent> CursorButton::crossingEvent(QEvent::Type type, const QPointF& localPosition) const {
  // A crossing is caused by no button, hence NoButton; buttons held down meanwhile still show in
  // the event's buttons().
  return std::make_unique<QMouseEvent>(type, localPosition, mapToGlobal(localPosition), Qt::NoButton,
                                       QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
}

QPointF CursorButton::pointerPosition() const {
  return mapFromGlobal(QCursor::pos());
}
