// Circle avatars: the transparent corners, the stretched and the centre-cropped picture, the
// device pixel ratio of the canvas.
#include <gtest/gtest.h>

#include <QPainter>

#include "ui/foundation/CircleImage.h"

namespace {

// A wide picture: the left third red, the middle third blue, the right third green.
QImage thirds(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.fillRect(0, 0, w / 3, h, Qt::red);
  painter.fillRect(w / 3, 0, w - 2 * (w / 3), h, Qt::blue);
  painter.fillRect(w - w / 3, 0, w / 3, h, Qt::green);
  return image;
}

TEST(CircleImage, StretchedShowsTheWholePictureAndCentredOnlyItsMiddle) {
  const QImage wide = thirds(90, 30);
  const QImage stretched = circleimage::stretched(wide, 30);
  const QImage centred = circleimage::centred(wide, 30);
  for (const QImage& image : {stretched, centred}) {
    ASSERT_EQ(image.size(), QSize(30, 30));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // Outside the circle nothing is painted.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(29, 29)), 0);
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::blue));
  }
  // Stretched, the outer thirds reach into the circle; centred, the blue middle third fills it.
  EXPECT_EQ(stretched.pixelColor(3, 15), QColor(Qt::red));
  EXPECT_EQ(stretched.pixelColor(26, 15), QColor(Qt::green));
  EXPECT_EQ(centred.pixelColor(3, 15), QColor(Qt::blue));
  EXPECT_EQ(centred.pixelColor(26, 15), QColor(Qt::blue));
}

TEST(CircleImage, TheCanvasIsInPointsAtItsPixelRatio) {
  int calls = 0;
  const QImage image = circleimage::paint(20, 2.0, [&](QPainter& painter) {
    ++calls;
    painter.fillRect(QRectF(0, 0, 20, 20), Qt::blue);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(image.size(), QSize(40, 40));
  EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
  EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::blue));
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
}

}  // namespace
