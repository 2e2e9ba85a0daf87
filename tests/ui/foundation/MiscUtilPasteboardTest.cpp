// Pasteboard reads: the first file URL, and an image from TIFF data or any image offered.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

#include "ui/foundation/MiscUtilPasteboard.h"

namespace {

// The one red pixel sits at (3, 2), the centre of 7 x 5, on a green ground. Checking it shows that
// the contents came through and not merely a picture of the right size.
QImage sampleImage() {
  QImage image(7, 5, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30));
  image.setPixelColor(3, 2, QColor(250, 0, 0));
  return image;
}

TEST(MiscUtilPasteboardTest, FileUrl) {
  EXPECT_TRUE(MiscUtilPasteboard::getFileURLFromePasteboard(nullptr).isEmpty());

  QMimeData text;
  // A path given as plain text is not a file URL and must not be turned into one.
  text.setText(QStringLiteral("/home/someone/file.txt"));
  EXPECT_TRUE(MiscUtilPasteboard::getFileURLFromePasteboard(&text).isEmpty());

  QMimeData files;
  // The web address comes first on purpose: it has to be passed over, and the search then stops at
  // the first local file without going on to second.png.
  files.setUrls({QUrl(QStringLiteral("https://example.com/a.png")), QUrl::fromLocalFile("/tmp/first file.png"),
                 QUrl::fromLocalFile("/tmp/second.png")});
  EXPECT_EQ(MiscUtilPasteboard::getFileURLFromePasteboard(&files), QUrl::fromLocalFile("/tmp/first file.png"));

  QMimeData webOnly;
  webOnly.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
  EXPECT_TRUE(MiscUtilPasteboard::getFileURLFromePasteboard(&webOnly).isEmpty());
}

TEST(MiscUtilPasteboardTest, ImageFromTiffData) {
  // TIFF support comes from an optional Qt plugin, so its absence skips the test instead of
  // failing it.
  if (!QImageWriter::supportedImageFormats().contains("tiff")) GTEST_SKIP() << "no TIFF image plugin";
  QByteArray tiff;
  QBuffer buffer(&tiff);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(sampleImage().save(&buffer, "TIFF"));

  // Only the raw bytes are offered, with no ready image beside them, so a result can come only
  // from decoding the TIFF.
  QMimeData data;
  data.setData(QStringLiteral("image/tiff"), tiff);
  const QImage image = MiscUtilPasteboard::getImageFromePasteboard(&data);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(7, 5));
  EXPECT_EQ(image.pixelColor(3, 2), QColor(250, 0, 0));
}

TEST(MiscUtilPasteboardTest, ImageFromOtherImagesOrNone) {
  QMimeData offered;
  offered.setImageData(sampleImage());
  const QImage image = MiscUtilPasteboard::getImageFromePasteboard(&offered);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(3, 2), QColor(250, 0, 0));

  // Broken TIFF bytes fall through to the other image the pasteboard offers.
  QMimeData both;
  both.setData(QStringLiteral("image/tiff"), QByteArray("not a tiff"));
  both.setImageData(sampleImage());
  EXPECT_EQ(MiscUtilPasteboard::getImageFromePasteboard(&both).size(), QSize(7, 5));

  // The same broken bytes with nothing to fall back on give a null image.
  QMimeData broken;
  broken.setData(QStringLiteral("image/tiff"), QByteArray("not a tiff"));
  EXPECT_TRUE(MiscUtilPasteboard::getImageFromePasteboard(&broken).isNull());

  QMimeData text;
  text.setText(QStringLiteral("hello"));
  EXPECT_TRUE(MiscUtilPasteboard::getImageFromePasteboard(&text).isNull());
  EXPECT_TRUE(MiscUtilPasteboard::getImageFromePasteboard(nullptr).isNull());
}

}  // namespace
