#pragma once
// The drawn title band of the pop-up alert window: a flat band over the strip above the window's
// content, lying behind everything else. It keeps no state of its own.
#include <QWidget>

class PopupWindowHeadView : public QWidget {
  Q_OBJECT

 public:
  explicit PopupWindowHeadView(QWidget* parent = nullptr);
  explicit PopupWindowHeadView(const QRect& frame, QWidget* parent = nullptr);
  ~PopupWindowHeadView() override;

  // The height of the strip above the window's content (0 outside a pop-up alert window).
  int titleBarHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
