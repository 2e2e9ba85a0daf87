#pragma once
// A cursor button that acts as no button at all: it hands every mouse event to its mouse
// delegate (the cursorButtonMouse... signals) and can draw a thin divider bar. The main
// window's split line, the send button and the quick-unsend button of message rows.
#include "ui/foundation/CursorButton.h"

class DragCursorButton : public CursorButton {
  Q_OBJECT

 public:
  explicit DragCursorButton(QWidget* parent = nullptr);
  ~DragCursorButton() override;

  // Draw the divider bar (2 wide, 9 in from the left edge).
  bool needCustomized() const { return needCustomized_; }
  void setNeedCustomized(bool need);

  // Starts reporting the pointer entering and leaving.
  void initialize() override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void drawRect(QPainter& painter) override;

 private:
  bool needCustomized_ = false;
  bool tracking_ = false;
};
