#pragma once
// The wallpaper behind a chat view's message table: one picture scaled to fill the view while
// keeping its proportions, centred, whatever overflows cut off at the view's edges.
#include <QImage>
#include <QPixmap>
#include <QWidget>

class IMBackgroundView : public QWidget {
  Q_OBJECT

 public:
  explicit IMBackgroundView(QWidget* parent = nullptr);
  ~IMBackgroundView() override;

  // A null picture draws nothing.
  void setImage(const QImage& image);
  QImage image() const { return image_; }
  // Where a picture of `imageSize` is drawn in `bounds`: scaled by the larger of the two ratios,
  // centred (an empty rectangle for an empty picture).
  static QRectF aspectFillRect(const QSizeF& imageSize, const QRectF& bounds);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  // The picture at the view's size, and the picture it was made from.
  QPixmap scaled_;
  QImage scaledFrom_;
  // Whether every pixel of the scaled picture is opaque.
  bool scaledOpaque_ = false;
};
