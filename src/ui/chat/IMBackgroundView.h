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
  // How many times a picture was scaled to the view (for tests).
  int scalings() const { return scalings_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  // The picture at the view's size, the picture it was made from and whether every pixel of it
  // is opaque.
  struct Scaled {
    QPixmap pixmap;
    QImage from;
    bool opaque = false;
  };
  Scaled scaled_;
  // The one made for the size before: the table's height goes back and forth with the input's
  // (a long text typed, then sent), and each size is scaled once.
  Scaled previous_;
  int scalings_ = 0;
};
