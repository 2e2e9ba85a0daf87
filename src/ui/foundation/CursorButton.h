#pragma once
// A gradient button that shows the pointing-hand cursor (or a chosen one) over itself.
#include <QMouseEvent>
#include <memory>

#include "ui/foundation/BVGradientButton.h"

class CursorButton : public BVGradientButton {
  Q_OBJECT

 public:
  // The cursor is QWidget's cursor()/setCursor(): the pointing hand until another is chosen.
  explicit CursorButton(QWidget* parent = nullptr);
  ~CursorButton() override;

  // The set-up a button gets when it is made from an interface file: views that stand for one
  // call it right after making the button; buttons made in code skip it. Nothing here;
  // subclasses extend it, calling their superclass's first.
  virtual void initialize();

 Q_SIGNALS:
  // The mouse delegate (CursorButtonMouseDelegate), sent by the subclasses that report to one.
  // The event lives only for the call: connect directly.
  void cursorButtonMouseEntered(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseExited(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseDown(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseUp(CursorButton* button, QMouseEvent* event);
  void cursorButtonMouseDragged(CursorButton* button, QMouseEvent* event);

 protected:
  // A mouse event standing for the pointer crossing into (QEvent::Enter) or out of
  // (QEvent::Leave) the button at a position in the button's coordinates.
  std::unique_ptr<QMouseEvent> crossingEvent(QEvent::Type type, const QPointF& localPosition) const;
  // The pointer's position in the button's coordinates.
  QPointF pointerPosition() const;
};
