// Where an image view draws its picture: drawn scale by scaling mode, the occupied rectangle by
// alignment, and the picture at its full size (PDF files count 2.5 times).
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

#include "TestSupport.h"
#include "ui/foundation/ImageView.h"

using foundation::ImageView;
using Scaling = foundation::ImageView::Scaling;
using Alignment = foundation::ImageView::Alignment;

namespace {

QImage solid(int width, int height, const QColor& color = Qt::red) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

struct ScalingCase {
  Scaling scaling;
  QSizeF ratio;
  QRectF rect;
};

TEST(ImageViewGeometryTest, ScaleAndRectByScaling) {
  // A 100 x 50 picture in a 200 x 200 view, centred.
  const ScalingCase cases[] = {
      {Scaling::ProportionallyDown, {1, 1}, {50, 75, 100, 50}},
      {Scaling::ProportionallyUpOrDown, {2, 2}, {0, 50, 200, 100}},
      {Scaling::AxesIndependently, {2, 4}, {0, 0, 200, 200}},
      {Scaling::None, {1, 1}, {50, 75, 100, 50}},
      {static_cast<Scaling>(42), {1, 1}, {50, 75, 100, 50}},
  };
  ImageView view;
  view.resize(200, 200);
  view.setImage(solid(100, 50));
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scaling));
    view.setImageScaling(c.scaling);
    EXPECT_EQ(view.imageRatio(), c.ratio);
    EXPECT_EQ(view.scaledImageRect(), c.rect);
  }
}

TEST(ImageViewGeometryTest, ProportionallyDownShrinksButNeverEnlarges) {
  ImageView view;
  view.resize(200, 100);
  view.setImage(solid(400, 100));
  EXPECT_EQ(view.imageRatio(), QSizeF(0.5, 0.5));
  EXPECT_EQ(view.scaledImageRect(), QRectF(0, 25, 200, 50));
}

TEST(ImageViewGeometryTest, RectByAlignment) {
  // 100 x 50 drawn at scale 1 in 200 x 200: 100 spare across, 150 spare down (y grows down).
  const std::pair<Alignment, QPointF> cases[] = {
      {Alignment::Center, {50, 75}},     {Alignment::Top, {50, 0}},
      {Alignment::TopLeft, {0, 0}},      {Alignment::TopRight, {100, 0}},
      {Alignment::Left, {0, 75}},        {Alignment::Bottom, {50, 150}},
      {Alignment::BottomLeft, {0, 150}}, {Alignment::BottomRight, {100, 150}},
      {Alignment::Right, {100, 75}},
  };
  ImageView view;
  view.resize(200, 200);
  view.setImage(solid(100, 50));
  for (const auto& [alignment, origin] : cases) {
    SCOPED_TRACE(static_cast<int>(alignment));
    view.setImageAlignment(alignment);
    EXPECT_EQ(view.scaledImageRect(), QRectF(origin, QSizeF(100, 50)));
  }
  view.setImageAlignment(static_cast<Alignment>(99));
  EXPECT_EQ(view.scaledImageRect(), QRectF(0, 0, 0, 0));
}

TEST(ImageViewGeometryTest, RectIsOffsetByTheDrawingRectangle) {
  ImageView view;
  view.resize(220, 230);
  view.setContentsMargins(20, 30, 0, 0);  // the drawing rectangle is (20, 30, 200, 200)
  view.setImage(solid(100, 50));
  EXPECT_EQ(view.scaledImageRect(), QRectF(70, 105, 100, 50));
  view.setImageScaling(Scaling::ProportionallyUpOrDown);
  EXPECT_EQ(view.scaledImageRect(), QRectF(20, 80, 200, 100));
}

TEST(ImageViewGeometryTest, TinyOrMissingPictureGivesZeroRect) {
  ImageView view;
  view.resize(200, 200);
  EXPECT_EQ(view.scaledImageRect(), QRectF());
  view.setImage(QImage(0, 0, QImage::Format_ARGB32));
  EXPECT_EQ(view.scaledImageRect(), QRectF());
  // Under one point high, though 100 pixels wide.
  QImage thin = solid(100, 1);
  thin.setDevicePixelRatio(2);
  view.setImage(thin);
  EXPECT_EQ(view.scaledImageRect(), QRectF());
  // With no picture the scale is neutral, and there is no full-size picture.
  view.setImage(QImage());
  EXPECT_EQ(view.imageRatio(), QSizeF(1, 1));
  EXPECT_TRUE(view.originalImage().isNull());
}

TEST(ImageViewGeometryTest, DrawsThePictureWhereItSaysItDoes) {
  ImageView view;
  view.resize(200, 200);
  view.setImage(solid(100, 50, QColor(0, 0, 255)));
  view.setImageAlignment(Alignment::BottomRight);
  const QImage shot = view.grab().toImage();
  EXPECT_EQ(shot.pixelColor(150, 175), QColor(0, 0, 255));  // inside (100, 150, 100, 50)
  EXPECT_NE(shot.pixelColor(50, 100), QColor(0, 0, 255));
  EXPECT_NE(shot.pixelColor(150, 140), QColor(0, 0, 255));
}

TEST(ImageViewGeometryTest, OriginalImageSizes) {
  const QString dir = testsupport::freshDir(QStringLiteral("original"));
  const QString png = dir + QStringLiteral("/photo.png");
  ASSERT_TRUE(solid(30, 20).save(png));
  const QString pdf = dir + QStringLiteral("/drawing.pdf");
  {
    QPdfWriter writer(pdf);
    QPainter painter(&writer);
    painter.drawRect(0, 0, 100, 100);
  }
  // A PDF is known by its content, not its name.
  const QString pdfNamedPng = dir + QStringLiteral("/drawing-copy.dat");
  ASSERT_TRUE(QFile::copy(pdf, pdfNamedPng));

  ImageView view;
  view.resize(300, 300);
  view.setImage(solid(30, 20));
  EXPECT_EQ(view.originalImage().size(), QSize(30, 20));  // no file yet

  view.setFileURL(QUrl::fromLocalFile(png));
  EXPECT_EQ(view.originalImage().size(), QSize(30, 20));

  view.setFileURL(QUrl::fromLocalFile(pdf));
  QImage original = view.originalImage();
  EXPECT_EQ(original.size(), QSize(75, 50));
  EXPECT_EQ(original.pixelColor(37, 25), QColor(Qt::red));  // the same picture, larger

  view.setFileURL(QUrl::fromLocalFile(pdfNamedPng));
  EXPECT_EQ(view.originalImage().size(), QSize(75, 50));

  // A file that is gone is no PDF.
  view.setFileURL(QUrl::fromLocalFile(dir + QStringLiteral("/missing.png")));
  EXPECT_EQ(view.originalImage().size(), QSize(30, 20));

  // The larger of point and pixel size: a 2x picture of 30 x 20 points has 60 x 40 pixels.
  QImage retina = solid(60, 40);
  retina.setDevicePixelRatio(2);
  view.setImage(retina);
  view.setFileURL(QUrl::fromLocalFile(png));
  EXPECT_EQ(view.originalImage().size(), QSize(60, 40));
  EXPECT_EQ(view.originalImage().deviceIndependentSize(), QSizeF(60, 40));
}

TEST(ImageViewGeometryTest, OriginalImageRatioUsesTheFullSizePicture) {
  const QString dir = testsupport::freshDir(QStringLiteral("ratio"));
  const QString pdf = dir + QStringLiteral("/drawing.pdf");
  {
    QPdfWriter writer(pdf);
    QPainter painter(&writer);
    painter.drawRect(0, 0, 100, 100);
  }
  ImageView view;
  view.resize(150, 150);
  view.setImageScaling(Scaling::ProportionallyUpOrDown);
  view.setImage(solid(30, 20));
  EXPECT_EQ(view.imageRatio(), QSizeF(5, 5));
  EXPECT_EQ(view.originalImageRatio(), QSizeF(5, 5));
  view.setFileURL(QUrl::fromLocalFile(pdf));  // full size 75 x 50
  EXPECT_EQ(view.imageRatio(), QSizeF(5, 5));
  EXPECT_EQ(view.originalImageRatio(), QSizeF(2, 2));
  view.setImageScaling(Scaling::AxesIndependently);
  EXPECT_EQ(view.originalImageRatio(), QSizeF(2, 3));
}

}  // namespace
