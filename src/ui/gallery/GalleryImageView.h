#pragma once
// The gallery's large picture: scaled to fit the view, magnified from 1 to 5 about the centre,
// dragged to pan while magnified, one click and two clicks reported. GUI thread only.
#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include "ui/foundation/AnimatedImage.h"

class GalleryImageView : public QWidget {
  Q_OBJECT

 public:
  explicit GalleryImageView(QWidget* parent = nullptr);
  ~GalleryImageView() override;

  // A new picture shows whole, at magnification 1 (any animation stops).
  void setImage(const QImage& image);
  // The frames of the animated picture shown play in a loop (decoded elsewhere, off the GUI
  // thread); the magnification and pan stay.
  void setAnimation(const foundation::AnimatedImagePtr& animation);
  bool animating() const { return animation_ && animation_->frames.size() > 1; }
  int currentFrame() const { return frame_; }
  const QImage& image() const { return image_; }

  double magnification() const { return magnification_; }
  // Kept within 1 and 5 (always 1 while magnification is not allowed); the pan is kept inside.
  void setMagnification(double value);
  // Videos are not magnified.
  void setAllowsMagnification(bool allows);
  bool allowsMagnification() const { return allowsMagnification_; }
  // Where the picture is drawn in the view now.
  QRectF imageRect() const;

 Q_SIGNALS:
  void magnificationChanged(double value);
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QRectF fittedRect() const;
  void clampPan();

  void nextFrame();

  QImage image_;
  foundation::AnimatedImagePtr animation_;
  int frame_ = 0;
  QTimer frameTimer_;
  double magnification_ = 1;
  bool allowsMagnification_ = true;
  QPointF pan_;
  QPointF pressPos_;
  QPointF pressPan_;
  bool dragged_ = false;
  bool pressed_ = false;
};
