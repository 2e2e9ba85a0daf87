#pragma once
// The picture of the capture editor at its own size; parent of the canvas and of every drawn
// item. Reports every pointer move over itself or any of its items, in its own coordinates.
#include <QImage>
#include <QWidget>

class ScreenCaptorImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ScreenCaptorImageView(QWidget* parent = nullptr);
  ~ScreenCaptorImageView() override;

  QImage image() const { return image_; }
  // Shows the picture; the frame is the owner's to set.
  void setImage(const QImage& image);

  // Whether pointer moves are reported (the tracking area over the bounds).
  bool lastTrackingArea() const { return tracking_; }
  // Removes the old tracking and tracks pointer moves over the whole bounds again.
  void resetTrackingArea();

 Q_SIGNALS:
  // The delegate's onMouseMoved: the pointer position in this view's coordinates.
  void onMouseMoved(const QPointF& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* widget);

  QImage image_;
  bool tracking_ = false;
};
