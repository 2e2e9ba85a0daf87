#pragma once
// A window without a system title bar of its own to grab (or one that also moves by its body):
// dragging its background moves it, by the platform's own move where it offers one.
//
// Windows are kept when closed and shown again later; while hidden, a window gives back its
// backing store's picture (on X11 a shared-memory segment of its whole size, kept by Qt until
// the window is deleted), which its next showing paints anew.
#include <QWidget>

#include "ui/shell/WindowChrome.h"

namespace shell {

class DraggableWindow : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  WindowDragger dragger_;
};

}  // namespace shell
