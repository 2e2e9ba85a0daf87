/*
 * Checks the scaling and JPEG encoding of pictures by decoding the result again, because format
 * and size show only in the encoded bytes. Plain fills are enough for the size checks. The quality
 * check uses noise and compares byte counts.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include "core/transfer/DNMRMediaFileManager.h"

namespace {

// A picture with detail in it, so that JPEG quality shows in the encoded size.
QImage noisyPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // The fixed seed gives the same pixels on each run, so the byte counts can be compared reliably.
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
  }
  return image;
}

struct Decoded {
  QByteArray format;
  QSize size;
};

// The format is detected from the content. Data that cannot be decoded gives a null picture of 0 x
// 0, which matches none of the expected sizes.
Decoded decode(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  const QByteArray format = QImageReader::imageFormat(&buffer);
  QImageReader reader(&buffer, format);
  return {format, reader.read().size()};
}

}  // namespace

TEST(MediaImageScaling, EachSizeClassBoundsThePictureAndEncodesJpeg) {
  struct Case {
    QSize source;
    int sizeType;
    QSize expected;
  };
  // For 3000 x 2000 the bound of 2560 gives a height of 2000 * 2560 / 3000 = 1706.67, rounded to
  // 1707. In class 2 the width sets the scale: 900 * 600 / 1200 = 450.
  const Case cases[] = {
      {{3000, 2000}, 0, {2560, 1707}},                                   // longer side bounded, ratio kept
      {{2000, 3000}, 0, {1707, 2560}}, {{2000, 1500}, 0, {2000, 1500}},  // small enough: kept
      {{2560, 100}, 0, {2560, 100}},                                     // on the bound: kept
      {{1000, 500}, 1, {640, 320}},    {{300, 200}, 1, {300, 200}},
      {{300, 200}, 2, {600, 400}},  // avatars are enlarged to 600 wide
      {{1200, 900}, 2, {600, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        QStringLiteral("%1x%2 type %3").arg(c.source.width()).arg(c.source.height()).arg(c.sizeType).toStdString());
    QImage source(c.source, QImage::Format_RGB32);
    source.fill(QColor(20, 120, 200));
    const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(source, c.sizeType);
    ASSERT_TRUE(data.has_value());
    const Decoded decoded = decode(*data);
    EXPECT_EQ(decoded.format, QByteArray("jpeg"));
    EXPECT_EQ(decoded.size, c.expected);
  }
}

TEST(MediaImageScaling, PicturesAreEncodedAtTheirClassesQuality) {
  // 300 x 200 keeps its size in both classes: only the quality (80 and 20) differs.
  const QImage picture = noisyPicture(300, 200);
  const std::optional<QByteArray> full = DNMRMediaFileManager::compressAndResizeImage(picture, 0);
  const std::optional<QByteArray> thumbnail = DNMRMediaFileManager::compressAndResizeImage(picture, 1);
  ASSERT_TRUE(full && thumbnail);
  EXPECT_EQ(decode(*full).size, QSize(300, 200));
  EXPECT_EQ(decode(*thumbnail).size, QSize(300, 200));
  EXPECT_GT(full->size(), thumbnail->size() * 2);

  // The same picture encoded directly at 80 must give the same byte count, which pins the quality
  // of class 0.
  QByteArray atEighty;
  QBuffer buffer(&atEighty);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(picture.save(&buffer, "JPEG", 80));
  EXPECT_EQ(full->size(), atEighty.size());
}

TEST(MediaImageScaling, UnknownTypesAndNullPicturesGiveNothing) {
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // The classes run from 0 to 2; one value is tried on either side.
  EXPECT_FALSE(DNMRMediaFileManager::compressAndResizeImage(picture, 3).has_value());
  EXPECT_FALSE(DNMRMediaFileManager::compressAndResizeImage(picture, -1).has_value());
  EXPECT_FALSE(DNMRMediaFileManager::compressAndResizeImage(QImage(), 0).has_value());
}
