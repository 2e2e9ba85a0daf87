/*
 * Both tests read the key through one helper, which turns a null event or anything but a key press
 * into 0, a value that matches none of the keys tested.
 */
#include "ui/foundation/SearchFieldKeys.h"

#include <QKeyEvent>

namespace searchfieldkeys {

namespace {

int pressedKey(const QEvent* event) {
  if (!event || event->type() != QEvent::KeyPress) return 0;
  return static_cast<const QKeyEvent*>(event)->key();
}

}  // namespace

bool isReturn(const QEvent* event) {
  const int key = pressedKey(event);
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool take(const QEvent* event, const std::function<void()>& cancel) {
  if (isReturn(event)) return true;
  if (pressedKey(event) != Qt::Key_Escape) return false;
  // Without a callback Escape is still taken.
  if (cancel) cancel();
  return true;
}

}  // namespace searchfieldkeys
