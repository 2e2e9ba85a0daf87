/*
 * Checks the pixel helpers for blurring, averaging, masking, tinting, rotating, flipping and PNG
 * output against small images painted in memory. The expected values are worked out by hand, so a
 * change in rounding, canvas growth or turning direction shows up as a wrong pixel or size. Inputs
 * come from two builders, one giving a flat colour and one a transparent image with marked top
 * corners. The last test checks no pixel values: it lays the results side by side in a widget and
 * saves a snapshot to look at.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "TestSupport.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ImageExtensions.h"
#include "ui/foundation/ImageFilters.h"
#include "ui/foundation/ImageMask.h"

namespace {

QImage filled(int w, int h, const QColor& color) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  // The fill is required: a QImage built from a size and format starts with uninitialised pixels.
  image.fill(color);
  return image;
}

// A w × h transparent image with one opaque marker pixel of each colour in the top corners.
QImage cornerMarked(int w, int h) {
  QImage image = filled(w, h, Qt::transparent);
  // Two different colours let a test tell a half turn from a mirror image, which one marker could
  // not do.
  image.setPixelColor(0, 0, Qt::red);       // top-left
  image.setPixelColor(w - 1, 0, Qt::blue);  // top-right
  return image;
}

// Adds up one 8-bit channel over the whole image; shift 0 is blue, 8 green, 16 red and 24 alpha.
// The conversion to premultiplied matters: there a faint white pixel counts only by its coverage,
// so one white pixel spread over many still sums to about 255 in each channel.
double channelSum(const QImage& image, int shift) {
  const QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double sum = 0;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) sum += (line[x] >> shift) & 0xFF;
  }
  return sum;
}

TEST(ImageFilters, BlurSpreadsOnePixelSymmetricallyAndKeepsBrightness) {
  const int n = 21;
  QImage image = filled(n, n, Qt::transparent);
  image.setPixelColor(10, 10, Qt::white);
  const double radius = 2.0;
  const QImage blurred = foundation::gaussianBlur(image, radius);
  const int spread = foundation::gaussianBlurSpread(radius);
  ASSERT_EQ(spread, 6);
  // The result grows by the spread on all four sides: 21 + 2 × 6 = 33 pixels each way.
  ASSERT_EQ(blurred.size(), QSize(n + 2 * spread, n + 2 * spread));

  // Source pixel 10 lands at 10 + 6 = 16 in the grown image, so the offsets below are measured
  // from there.
  const int c = 10 + spread;
  const auto at = [&](int x, int y) { return QColor::fromRgba(blurred.pixel(x, y)); };
  // The centre is brightest, and the spread has left it.
  EXPECT_LT(at(c, c).alpha(), 255);
  EXPECT_GT(at(c, c).alpha(), at(c + 1, c).alpha());
  EXPECT_GT(at(c + 2, c).alpha(), 0);
  for (int d = 1; d <= spread; ++d) {
    const int v = qAlpha(blurred.pixel(c + d, c));
    EXPECT_EQ(qAlpha(blurred.pixel(c - d, c)), v) << d;
    EXPECT_EQ(qAlpha(blurred.pixel(c, c + d)), v) << d;
    EXPECT_EQ(qAlpha(blurred.pixel(c, c - d)), v) << d;
    EXPECT_EQ(qAlpha(blurred.pixel(c + d, c + d)), qAlpha(blurred.pixel(c - d, c - d))) << d;
  }
  // Total brightness (every channel) is kept within rounding.
  for (const int shift : {0, 8, 16, 24}) {
    // The slack is 10%, about 25 levels, because each blurred pixel is rounded to 8 bits and those
    // small errors add up over the image.
    EXPECT_NEAR(channelSum(blurred, shift), 255.0, 255.0 * 0.1) << shift;
  }
  // Nothing reaches further than the spread.
  EXPECT_EQ(blurred.pixel(c + spread + 1 < blurred.width() ? c + spread + 1 : c, 0), 0u);
}

TEST(ImageFilters, BlurOfAFlatOpaqueAreaKeepsItsInside) {
  // 40 × 40 grows to 52 × 52. The middle pixel is source pixel 20, much further from the border
  // than the spread of 6, so no transparency reaches it and the colour must match exactly.
  const QImage blurred = foundation::gaussianBlur(filled(40, 40, QColor(0x30, 0x60, 0x90)), 2.0);
  const QColor middle = QColor::fromRgba(blurred.pixel(blurred.width() / 2, blurred.height() / 2));
  EXPECT_EQ(middle, QColor(0x30, 0x60, 0x90));
  // The edge is soft and symmetric about the old border: the pixels either side of it add up to
  // full coverage, and the far corners are transparent.
  const int y = blurred.height() / 2;
  // With a spread of 6, output column 5 is the last one outside the old border and column 6 the
  // first one inside it.
  EXPECT_GT(qAlpha(blurred.pixel(5, y)), 64);
  EXPECT_LT(qAlpha(blurred.pixel(6, y)), 192);
  EXPECT_NEAR(qAlpha(blurred.pixel(5, y)) + qAlpha(blurred.pixel(6, y)), 255, 2);
  EXPECT_EQ(qAlpha(blurred.pixel(0, 0)), 0);
  // A null image gives a null result, not a blank canvas of the spread's size.
  EXPECT_TRUE(foundation::gaussianBlur(QImage()).isNull());
}

TEST(ImageFilters, AreaAverageOfTwoColours) {
  QImage image = filled(10, 4, Qt::black);
  QPainter p(&image);
  p.fillRect(QRect(0, 0, 5, 4), QColor(255, 0, 0));
  p.fillRect(QRect(5, 0, 5, 4), QColor(0, 0, 255));
  p.end();
  const QColor mean = foundation::areaAverage(image, image.rect());
  // Half the pixels are at 255, so the mean is 127.5; the tolerance of 1 accepts either rounding.
  EXPECT_NEAR(mean.red(), 128, 1);
  EXPECT_EQ(mean.green(), 0);
  EXPECT_NEAR(mean.blue(), 128, 1);
  EXPECT_EQ(mean.alpha(), 255);
  // A quarter red, three quarters blue.
  const QColor part = foundation::areaAverage(image, QRect(3, 0, 8, 4));  // clipped to x 3..9
  // Columns 3 to 9 are seven wide, two red and five blue, giving about 72.9 red and 182.1 blue.
  // The part of the rectangle outside the image must not count in the divisor.
  EXPECT_NEAR(part.red(), 255 * 2 / 7.0, 1);
  EXPECT_NEAR(part.blue(), 255 * 5 / 7.0, 1);
  // An area that misses the image, or a null image, gives an invalid colour, which callers can
  // tell from a real black average.
  EXPECT_FALSE(foundation::areaAverage(image, QRect(20, 20, 4, 4)).isValid());
  EXPECT_FALSE(foundation::areaAverage(QImage(), QRect(0, 0, 1, 1)).isValid());
}

TEST(DefaultStyleBlur, GrowsByTheSpreadAndNilForNothing) {
  const int spread = foundation::gaussianBlurSpread(foundation::kDefaultBlurRadius);
  EXPECT_EQ(spread, 30);
  const QImage blurred = DefaultStyle::getBlurredImage(filled(120, 90, Qt::green));
  EXPECT_EQ(blurred.size(), QSize(120 + 2 * spread, 90 + 2 * spread));
  // Far from every edge the flat colour stays; a strip as narrow as the spread is diluted.
  EXPECT_EQ(QColor::fromRgba(blurred.pixel(blurred.width() / 2, blurred.height() / 2)).green(), 255);
  const QImage strip = DefaultStyle::getBlurredImage(filled(120, 30, Qt::green));
  // The strip's middle is 15 pixels from both long edges. 0.866 is the share of a Gaussian within
  // 1.5 standard deviations, so alpha drops to about 221; the short ends are 60 pixels away and
  // take nothing.
  EXPECT_NEAR(qAlpha(strip.pixel(strip.width() / 2, strip.height() / 2)), 255 * 0.866, 3);
  EXPECT_TRUE(DefaultStyle::getBlurredImage(QImage()).isNull());
}

TEST(ImageMask, MaskColorMakesASilhouette) {
  QImage image = filled(4, 4, Qt::transparent);
  image.setPixelColor(1, 1, QColor(10, 200, 30));
  image.setPixelColor(2, 2, QColor(10, 200, 30, 128));
  // Colour comes from the mask and coverage from the source, so the half-transparent pixel stays
  // at alpha 128 yet reads back as full blue.
  const QImage masked = foundation::maskColor(image, QColor(0, 0, 255));
  EXPECT_EQ(masked.pixelColor(1, 1), QColor(0, 0, 255));
  EXPECT_NEAR(masked.pixelColor(2, 2).alpha(), 128, 1);
  EXPECT_EQ(masked.pixelColor(2, 2).blue(), 255);
  EXPECT_EQ(masked.pixelColor(0, 0).alpha(), 0);
  // Nil colour: an unchanged copy; the source is never touched.
  EXPECT_EQ(foundation::maskColor(image, QColor()), image);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(10, 200, 30));
}

TEST(ImageMask, TintedLaysTheColourOverOpaqueParts) {
  QImage image = filled(4, 4, Qt::transparent);
  image.setPixelColor(1, 1, QColor(255, 255, 255));
  const QImage tinted = foundation::tinted(image, QColor(255, 0, 0, 128));
  const QColor c = tinted.pixelColor(1, 1);
  EXPECT_EQ(c.alpha(), 255);
  EXPECT_EQ(c.red(), 255);
  // The tint covers 128/255 of the white pixel, leaving 255 − 128 = 127 of its green; red is at
  // 255 in both layers and does not move.
  EXPECT_NEAR(c.green(), 127, 2);
  EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0);
  EXPECT_TRUE(foundation::tinted(QImage(), Qt::red).isNull());
}

// Quarter turns swap width and height, half turns keep them, and the angle counts modulo 360, so
// 450 behaves as 90. The other angles tried, 45 and -30, both give a 60 × 60 square, which has
// room for the 44.7 pixel diagonal of the 40 × 20 source.
TEST(ImageMask, RotationCanvasesAndDirection) {
  const int w = 40, h = 20;
  const QImage image = cornerMarked(w, h);
  struct Case {
    float angle;
    QSize canvas;
  };
  for (const Case& c :
       {Case{90, {h, w}}, Case{450, {h, w}}, Case{-90, {h, w}}, Case{270, {h, w}}, Case{-270, {h, w}},
        Case{180, {w, h}}, Case{-180, {w, h}}, Case{45, {w + 20, w + 20}}, Case{-30, {w + 20, w + 20}}}) {
    EXPECT_EQ(foundation::imageRotated(image, c.angle).size(), c.canvas) << c.angle;
  }
  for (const float full : {0.0f, 360.0f, -720.0f}) {
    // Whole turns must return equal pixels, so they cannot go through any resampling that would
    // soften the image.
    EXPECT_EQ(foundation::imageRotated(image, full), image) << full;
  }
  // The thresholds ask for a clearly coloured pixel instead of an exact match; transparent pixels
  // read as 0 and fail both.
  const auto redAt = [](const QImage& img, int x, int y) { return img.pixelColor(x, y).red() > 200; };
  const auto blueAt = [](const QImage& img, int x, int y) { return img.pixelColor(x, y).blue() > 200; };
  // Counter-clockwise: the top edge becomes the left edge.
  const QImage ccw = foundation::imageRotated(image, 90);
  // The turned canvas is 20 wide and 40 high, so its bottom-left pixel is (0, 39).
  EXPECT_TRUE(redAt(ccw, 0, w - 1));  // top-left goes to bottom-left
  EXPECT_TRUE(blueAt(ccw, 0, 0));     // top-right goes to top-left
  // -90 turns the other way: the top edge becomes the right edge.
  const QImage cw = foundation::imageRotated(image, -90);
  EXPECT_TRUE(redAt(cw, h - 1, 0));
  EXPECT_TRUE(blueAt(cw, h - 1, w - 1));
  // 180: corners swap across the centre.
  const QImage half = foundation::imageRotated(image, 180);
  EXPECT_TRUE(redAt(half, w - 1, h - 1));
  EXPECT_TRUE(blueAt(half, 0, h - 1));
  // A square canvas keeps the image centred.
  const QImage square = foundation::imageRotated(filled(w, h, Qt::black), 45);
  EXPECT_EQ(square.pixelColor(square.width() / 2, square.height() / 2).alpha(), 255);
  // The turned rectangle does not reach the square's corners, which must stay transparent instead
  // of being filled.
  EXPECT_EQ(square.pixelColor(0, 0).alpha(), 0);
}

TEST(ImageMask, FlipHorizontallyMirrors) {
  const QImage image = cornerMarked(8, 3);
  const QImage flipped = foundation::flipHorizontally(image);
  ASSERT_EQ(flipped.size(), image.size());
  // Column x moves to 7 − x in an image 8 wide, so the markers trade places while the rows stay
  // put.
  EXPECT_EQ(flipped.pixelColor(7, 0), QColor(Qt::red));
  EXPECT_EQ(flipped.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(flipped.pixelColor(3, 1).alpha(), 0);
}

TEST(ImageMask, BitmapRepresentation) {
  QImage image = filled(30, 20, QColor(1, 2, 3));
  const QImage bitmap = foundation::bitmapImageRepresentation(image);
  ASSERT_FALSE(bitmap.isNull());
  EXPECT_EQ(bitmap.size(), QSize(30, 20));
  EXPECT_EQ(bitmap.format(), QImage::Format_RGBA8888_Premultiplied);
  // Rows are packed without padding, 120 bytes for 30 pixels, so the buffer can be read as one
  // continuous run.
  EXPECT_EQ(bitmap.bytesPerLine(), 4 * 30);
  EXPECT_EQ(bitmap.depth(), 32);
  // Byte order R, G, B, A.
  const uchar* px = bitmap.constScanLine(0);
  // This format fixes the order of bytes in memory, so reading single bytes gives the same answer
  // on any machine, unlike the ARGB32 formats, which are defined as whole 32-bit values.
  EXPECT_EQ(px[0], 1);
  EXPECT_EQ(px[1], 2);
  EXPECT_EQ(px[2], 3);
  EXPECT_EQ(px[3], 255);

  // Point sizes are truncated: 61 × 41 pixels at ratio 2 is 30.5 × 20.5 points.
  QImage hiDpi = filled(61, 41, Qt::white);
  hiDpi.setDevicePixelRatio(2.0);
  EXPECT_EQ(foundation::bitmapImageRepresentation(hiDpi).size(), QSize(30, 20));
  // 0.5 × 10 points gives nothing.
  QImage thin = filled(1, 20, Qt::white);
  thin.setDevicePixelRatio(2.0);
  // Half a point truncates to a width of 0, and an image with no width is reported as null.
  EXPECT_TRUE(foundation::bitmapImageRepresentation(thin).isNull());
  EXPECT_TRUE(foundation::toCGImageRef(thin).isNull());
}

TEST(ImageMask, PngRoundTrips) {
  QImage image = cornerMarked(12, 6);
  const QImage decoded = foundation::toCGImageRef(image);
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded.size(), image.size());
  EXPECT_EQ(decoded.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(decoded.pixelColor(11, 0), QColor(Qt::blue));

  const QByteArray png = foundation::pngRepresentation(image);
  // The hex escape stops at P, which is not a hex digit, so the literal is byte 0x89 followed by
  // PNG, the start of the PNG signature.
  ASSERT_TRUE(png.startsWith("\x89PNG"));
  EXPECT_EQ(QImage::fromData(png).pixelColor(11, 0), QColor(Qt::blue));
  // The result must be a null array and not merely an empty one, since isNull tells the two apart.
  EXPECT_TRUE(foundation::pngRepresentation(QImage()).isNull());

  const QString dir = testsupport::freshDir("png");
  const QString path = dir + "/out.png";
  EXPECT_TRUE(foundation::writePNG(image, path));
  EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::red));
  EXPECT_TRUE(foundation::writePNG(image, dir + "/plain.png", false));
  // No PNG data: nothing written.
  EXPECT_FALSE(foundation::writePNG(QImage(), dir + "/none.png"));
  EXPECT_FALSE(QFileInfo::exists(dir + "/none.png"));
  // A folder that does not exist: reported, not written.
  EXPECT_FALSE(foundation::writePNG(image, dir + "/missing/out.png"));
  // The form with a third argument has to report failure just as the shorter call does.
  EXPECT_FALSE(foundation::writePNG(image, dir + "/missing/out.png", false));
}

TEST(ImageMask, AverageColor) {
  const QColor red = foundation::averageColor(filled(7, 5, Qt::red));
  EXPECT_EQ(red.red(), 255);
  EXPECT_EQ(red.green(), 0);
  EXPECT_EQ(red.blue(), 0);
  // The average carries a fixed alpha of 0.6 although the source is opaque; the tolerance allows
  // for the colour's integer storage.
  EXPECT_NEAR(red.alphaF(), 0.6, 0.005);

  QImage halves = filled(10, 10, Qt::white);
  QPainter p(&halves);
  p.fillRect(QRect(0, 0, 10, 5), Qt::black);
  p.end();
  const QColor grey = foundation::averageColor(halves);
  EXPECT_NEAR(grey.red(), 128, 1);
  EXPECT_NEAR(grey.green(), 128, 1);
  EXPECT_NEAR(grey.alphaF(), 0.6, 0.005);
  EXPECT_FALSE(foundation::averageColor(QImage()).isValid());
}

TEST(ImageMask, Snapshot) {
  QImage source = filled(48, 32, Qt::transparent);
  {
    // The inner block ends the painter's life before the source is copied and passed to the
    // operations below.
    QPainter p(&source);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(DefaultStyle::bubbleColorBlue1());
    p.setPen(Qt::NoPen);
    // A triangle with its right angle at the bottom right, plus a dot at the top left, looks
    // different after each turn or flip, so a wrong direction is visible in the snapshot.
    p.drawPolygon(QPolygon({QPoint(0, 32), QPoint(48, 32), QPoint(48, 0)}));
    p.setBrush(DefaultStyle::bubbleColorPink1());
    p.drawEllipse(QRect(2, 2, 14, 14));
  }
  const QList<QPair<QString, QImage>> images{
      {"source", source},
      {"maskColor", foundation::maskColor(source, DefaultStyle::mainColor())},
      {"tinted", foundation::tinted(source, QColor(255, 229, 56, 160))},
      {"rotated 90", foundation::imageRotated(source, 90)},
      {"rotated 45", foundation::imageRotated(source, 45)},
      {"flipped", foundation::flipHorizontally(source)},
      {"blurred", DefaultStyle::getBlurredImage(source)},
  };
  QWidget panel;
  panel.setStyleSheet("QWidget { background: white; }");
  auto* layout = new QHBoxLayout(&panel);
  for (const auto& [name, image] : images) {
    auto* column = new QVBoxLayout;
    // The labels are children of the panel, which lives on the stack and deletes them when the
    // test ends.
    auto* picture = new QLabel(&panel);
    picture->setPixmap(QPixmap::fromImage(image));
    column->addWidget(picture);
    column->addWidget(new QLabel(name, &panel));
    layout->addLayout(column);
  }
  // The panel is never shown, so it is sized to its contents explicitly before the snapshot is
  // taken.
  panel.adjustSize();
  EXPECT_FALSE(testsupport::saveSnapshot(&panel, "ImageMask-operations").isNull());
}

}  // namespace
