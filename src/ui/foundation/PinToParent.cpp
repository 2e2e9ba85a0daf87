/*
 * Resizes the child to the parent's rect at once, then repeats it on each parent resize through an
 * event filter object that the child owns. A property on the child records the parent it was
 * pinned to, so a repeated call installs no second filter for that parent.
 */
#include "ui/foundation/PinToParent.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace foundation {

namespace {

const char kPinnedProperty[] = "dnmrPinnedToParent";

// Owned by the child: it goes with the child, and a new parent needs a new pin.
class Pin : public QObject {
 public:
  Pin(QWidget* child, QWidget* parent) : QObject(child), child_(child), parent_(parent) {
    parent->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Once the child has moved to another parent the last test fails, so the old pin leaves its
    // geometry alone.
    if (watched == parent_ && event->type() == QEvent::Resize && child_ && child_->parentWidget() == parent_)
      child_->setGeometry(parent_->rect());
    // The event is only watched; the parent still handles its own resize.
    return false;
  }

 private:
  QPointer<QWidget> child_;
  QPointer<QWidget> parent_;
};

}  // namespace

void pinToParent(QWidget* child) {
  QWidget* parent = child ? child->parentWidget() : nullptr;
  if (!parent) return;
  child->setGeometry(parent->rect());
  // Tested after the geometry is set, so a repeated call still fits the child again.
  if (child->property(kPinnedProperty).value<QObject*>() == parent) return;
  child->setProperty(kPinnedProperty, QVariant::fromValue<QObject*>(parent));
  new Pin(child, parent);
}

}  // namespace foundation
