#pragma once
// The crop frame over the shown picture: a square with a clear inscribed circle (the round
// avatar preview), darkened corners and four corner handles. Dragging inside the square moves
// it, dragging a handle resizes it around the opposite corner; it stays a square between 60
// points and the drawn picture's shorter side, inside the picture where it fits. Coordinates
// are the view's own (y grows downwards). GUI thread.
#include <QColor>
#include <QRectF>
#include <QWidget>
#include <array>

#include "ui/foundation/Palette.h"

class QLabel;

class CropMaskView : public QWidget {
  Q_OBJECT

 public:
  enum Handle { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };
  static constexpr double kMinSide = 60;
  static constexpr int kHandleSize = 23;

  CropMaskView(const QRect& frame, const QRectF& maskFrame, QWidget* parent = nullptr);

  QRectF maskFrame() const { return maskFrame_; }
  void setMaskFrame(const QRectF& frame);
  QRectF imageScaledFrame() const { return imageScaledFrame_; }
  void setImageScaledFrame(const QRectF& frame) { imageScaledFrame_ = frame; }
  // 0 none, 1 resize, 2 move.
  int selectorAction() const { return selectorAction_; }
  int selectorHandlerType() const { return selectorHandlerType_; }

  // The first handle holding the point (top-left, top-right, bottom-left, bottom-right), or -1.
  int isPointInBtnImageFrame(const QPointF& point) const;
  bool isPointInMaskFrame(const QPointF& point) const;
  QRectF handleFrame(int handle) const;
  QLabel* handleView(int handle) const { return handles_[static_cast<size_t>(handle)]; }
  // The image name a handle shows now.
  QString handleImageName(int handle) const;

  void moveSelectorToPoint(const QPointF& point);
  void resizeToPoint(const QPointF& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class HandleState { Normal, Over, Down };
  void showHandle(int handle, HandleState state);
  void makeHandleFrameWithSelectBtnFrame();
  QRectF clamped(QRectF frame) const;

  QRectF maskFrame_;
  QRectF imageScaledFrame_;
  QColor strokeColor_ = palette::black(204 / 255.0);
  QColor fillColor_ = palette::black(204 / 255.0);
  int selectorAction_ = 0;
  int selectorHandlerType_ = 0;
  double moveOffsetX_ = 0;
  double moveOffsetY_ = 0;
  std::array<QLabel*, 4> handles_{};
  std::array<QString, 4> handleImages_{};
};
