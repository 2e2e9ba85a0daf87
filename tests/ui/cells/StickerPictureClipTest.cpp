// A rounded sticker picture is drawn from its kept, pre-clipped copy: the pixels match a
// rounded clip drawn straight onto the screen, and a new frame of the picture replaces the copy.
#include <gtest/gtest.h>

#include <QPainter>

#include "ui/cells/IMMessageStickerItemView.h"
#include "ui/cells/IMTableCellViewParts.h"

namespace {

// A picture of stripes and a gradient, so that its scaling and corners show.
QImage picture(QSize size, int seed) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  for (int x = 0; x < size.width(); x += 6)
    p.fillRect(QRect(x, 0, 3, size.height()), QColor::fromHsv((x * 7 + seed * 40) % 360, 200, 230));
  QLinearGradient ground(0, 0, 0, size.height());
  ground.setColorAt(0, QColor(255, 255, 255, 0));
  ground.setColorAt(1, QColor(20, 40, 200, 180));
  p.fillRect(image.rect(), ground);
  return image;
}

QImage screen(double ratio) {
  QImage image((QSizeF(320, 260) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(QColor(0xEE, 0xF1, 0xF8));
  return image;
}

// The straight way: the fitted picture under a rounded clip (none for radius 0), on the screen
// itself.
QImage reference(const QImage& shown, const QRectF& target, double radius, double ratio) {
  QImage out = screen(ratio);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (radius > 0) cells::clipRounded(p, target, radius);
  p.drawImage(target, shown);
  return out;
}

int largestDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = a.pixel(x, y);
      const QRgb pb = b.pixel(x, y);
      worst = std::max(
          {worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)), std::abs(qBlue(pa) - qBlue(pb))});
    }
  }
  return worst;
}

}  // namespace

TEST(StickerPictureClip, TheKeptCopyDrawsWhatTheClipDrawsAndFollowsTheFrame) {
  struct Case {
    const char* name;
    QSize picture;
    double ratio;
  };
  const Case cases[] = {
      {"scaled down at ratio 1", QSize(240, 240), 1.0},
      {"scaled up, not square", QSize(150, 120), 1.0},
      {"ratio 2", QSize(200, 200), 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMMessageStickerItemView::PictureView view;
    view.frame = QRectF(0, 0, IMMessageStickerItemView::kSide, IMMessageStickerItemView::kSide);
    view.cornerRadius = 4;
    view.added = true;
    const QPointF origin(24, 40);
    QSizeF fitted = QSizeF(c.picture);
    fitted.scale(view.frame.size(), Qt::KeepAspectRatio);
    const QRectF box = view.frame.translated(origin);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);

    for (int seed : {1, 2, 2}) {  // a new frame, then the same one again
      view.image = picture(c.picture, seed);
      QImage drawn = screen(c.ratio);
      {
        QPainter p(&drawn);
        view.paint(p, origin);
      }
      const QImage expected = reference(view.image, target, view.cornerRadius, c.ratio);
      EXPECT_LE(largestDifference(drawn, expected), 2) << "frame " << seed;
      // The corners are cut: the picture's own corner pixel is not what shows there.
      const QPoint corner = ((target.topLeft() + QPointF(0.5, 0.5)) * c.ratio).toPoint();
      EXPECT_NE(drawn.pixel(corner), reference(view.image, target, 0, c.ratio).pixel(corner));
    }
  }
}
