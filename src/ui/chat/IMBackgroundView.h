#pragma once
// The wallpaper behind a chat view's message table: one picture scaled to fill the view while
// keeping its proportions, centred, whatever overflows cut off at the view's edges.
#include <QImage>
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
  // How many times this view scaled a picture (for tests).
  int scalings() const { return scalings_; }
  // The picture as it is copied to the screen at the view's size; null before the first paint
  // (for tests).
  QImage shownForTesting() const { return shown_.image; }

  // A picture at a size, as painted: kept for every wallpaper view, so that a chat opened at the
  // size of the one before, or a table going back to its height before, scales nothing again.
  struct Scaled {
    QImage image;
    qint64 from = 0;  // the cache key of the picture it was made from
    bool opaque = false;
  };

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Scaled& scaledToFit(const QSize& pixels, qreal ratio);
  QImage image_;
  Scaled shown_;
  int scalings_ = 0;
};
