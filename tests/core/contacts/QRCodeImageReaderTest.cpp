// Reading QR codes from pictures: the client's own codes as drawn, then photographed-looking
// variants (scaled, turned, noisy, on a background, transparent, compressed), pictures without a
// code, and pictures whose size is refused before their pixels are decoded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cstring>
#include <functional>

#include "TestSupport.h"
#include "core/contacts/QRCodeImageReader.h"
#include "core/contacts/QRCodeManager.h"

namespace {

using Status = QRCodeImageReader::Status;

const QJsonObject kInvitation{
    {"qrCodeToken", "join-7f3a-Qr"}, {"installTitlel", "Download"}, {"addTittle", "Open and join the group"}};

QString joinLink() {
  return QRCodeManager::createQRCodeStringWithType(kQRCodeTypeJoinGroup, kInvitation);
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality));
  return bytes;
}

// The picture turned by `degrees` about its middle on a white page large enough to hold it.
QImage turned(const QImage& image, double degrees) {
  QTransform turn;
  turn.rotate(degrees);
  const QRect bounds = turn.mapRect(QRect(QPoint(0, 0), image.size()));
  QImage page(bounds.size() + QSize(40, 40), QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(page.width() / 2.0, page.height() / 2.0);
  painter.rotate(degrees);
  painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
  return page;
}

// Grey noise of up to +-amplitude on every pixel and a share of pixels set at random, as a
// camera and a poor print give them.
QImage noisy(const QImage& image, int amplitude, double speckles) {
  QImage out = image.convertToFormat(QImage::Format_RGB32);
  QRandomGenerator random(20261230);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      int grey = qGray(line[x]) + static_cast<int>(random.bounded(2 * amplitude + 1)) - amplitude;
      if (random.generateDouble() < speckles) grey = static_cast<int>(random.bounded(256));
      grey = std::clamp(grey, 0, 255);
      line[x] = qRgb(grey, grey, grey);
    }
  }
  return out;
}

// The code small and off-centre on a large busy picture.
QImage onBackground(const QImage& code, QSize size) {
  QImage page(size, QImage::Format_RGB32);
  QPainter painter(&page);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor(40, 90, 160));
  gradient.setColorAt(1, QColor(230, 200, 120));
  painter.fillRect(page.rect(), gradient);
  for (int i = 0; i < 40; ++i) painter.fillRect(i * 97 % size.width(), i * 53 % size.height(), 60, 30, Qt::darkGray);
  painter.drawImage(QPoint(size.width() * 3 / 5, size.height() / 4), code);
  return page;
}

// Black modules on transparency: the page it is shown on is white.
QImage transparentBackground(const QImage& code) {
  QImage out(code.size(), QImage::Format_ARGB32);
  for (int y = 0; y < code.height(); ++y)
    for (int x = 0; x < code.width(); ++x)
      out.setPixel(x, y, qGray(code.pixel(x, y)) < 128 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
  return out;
}

// A PNG whose header claims the given size over the pixels of a tiny picture.
QByteArray pngClaiming(quint32 width, quint32 height) {
  QImage tiny(1, 1, QImage::Format_RGB32);
  tiny.fill(Qt::white);
  QByteArray png = encoded(tiny, "PNG");
  // Signature (8), IHDR length (4), "IHDR" (4), width, height, ... and the chunk's CRC.
  qToBigEndian(width, png.data() + 16);
  qToBigEndian(height, png.data() + 20);
  const QByteArray chunk = png.mid(12, 4 + 13);
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : chunk) {
    crc ^= static_cast<quint8>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  qToBigEndian(crc ^ 0xFFFFFFFFu, png.data() + 12 + 4 + 13);
  return png;
}

TEST(QRCodeImageReaderTest, TheClientsOwnCodesReadBackFromTheirPicturesAndFiles) {
  const QString link = joinLink();
  ASSERT_FALSE(link.isEmpty());
  const QImage drawn = QRCodeManager::createQRCodeImageWithString(link, 360);
  ASSERT_FALSE(drawn.isNull());

  auto fromImage = QRCodeImageReader::readImage(drawn);
  EXPECT_EQ(fromImage.status, Status::Found);
  EXPECT_EQ(fromImage.text, link);

  auto fromBytes = QRCodeImageReader::readBytes(encoded(drawn, "PNG"));
  EXPECT_EQ(fromBytes.status, Status::Found);
  EXPECT_EQ(fromBytes.text, link);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("code.png"));
  ASSERT_TRUE(drawn.save(path));
  auto fromFile = QRCodeImageReader::read(QRCodeImageReader::File{path});
  EXPECT_EQ(fromFile.status, Status::Found);
  EXPECT_EQ(fromFile.text, link);

  // Texts beyond Latin-1 come back as written.
  const QString text = QStringLiteral("Grüße 你好 ✓");
  auto unicode = QRCodeImageReader::readImage(QRCodeManager::createQRCodeImageWithString(text, 200));
  EXPECT_EQ(unicode.status, Status::Found);
  EXPECT_EQ(unicode.text, text);
}

TEST(QRCodeImageReaderTest, CodesAreFoundScaledTurnedNoisyOnABackgroundTransparentOrCompressed) {
  const QString link = joinLink();
  const QImage drawn = QRCodeManager::createQRCodeImageWithString(link, 360);
  // One pixel a module, as the unscaled code is.
  const QImage unscaled = QRCodeManager::createQRCodeCIImageWithType(kQRCodeTypeJoinGroup, kInvitation);
  ASSERT_FALSE(unscaled.isNull());
  struct Case {
    const char* name;
    QImage picture;
    const char* format;  // encoded and read back as bytes when set
  };
  const Case cases[] = {
      {"one pixel a module", unscaled, "PNG"},
      {"shrunk smoothly to 0.7", drawn.scaled(drawn.size() * 0.7, Qt::KeepAspectRatio, Qt::SmoothTransformation),
       "PNG"},
      {"enlarged to 2.3", drawn.scaled(drawn.size() * 2.3, Qt::KeepAspectRatio, Qt::SmoothTransformation), nullptr},
      {"a quarter turn", turned(drawn, 90), nullptr},
      {"turned 23 degrees", turned(drawn, 23), "PNG"},
      {"upside down and 8 degrees", turned(drawn, 188), nullptr},
      {"noisy", noisy(drawn, 70, 0.004), "PNG"},
      {"noisy and turned", noisy(turned(drawn, -17), 50, 0.003), nullptr},
      {"small on a busy background", onBackground(drawn, QSize(1600, 1100)), "JPG"},
      {"transparent around black modules", transparentBackground(drawn), "PNG"},
      {"a JPEG of low quality", drawn, "JPG"},
      // Larger than is searched: scaled down first.
      {"on a 6000 x 4000 photo", onBackground(drawn.scaled(drawn.size() * 2, Qt::KeepAspectRatio), QSize(6000, 4000)),
       "JPG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRCodeImageReader::Result result =
        c.format ? QRCodeImageReader::readBytes(encoded(c.picture, c.format, std::strcmp(c.format, "JPG") ? -1 : 40))
                 : QRCodeImageReader::readImage(c.picture);
    EXPECT_EQ(result.status, Status::Found);
    EXPECT_EQ(result.text, link);
  }
}

TEST(QRCodeImageReaderTest, PicturesWithoutACodeAndBytesThatAreNoPictureSaySo) {
  const QImage drawn = QRCodeManager::createQRCodeImageWithString(joinLink(), 360);
  QImage blank(640, 480, QImage::Format_RGB32);
  blank.fill(QColor(200, 220, 240));
  QImage half = drawn.copy();
  // Two of the three finder patterns and most modules painted over: no code left to find.
  QPainter(&half).fillRect(QRect(0, 0, half.width(), half.height() * 2 / 3), Qt::white);
  struct Case {
    const char* name;
    QRCodeImageReader::Result result;
    Status status;
  };
  const Case cases[] = {
      {"a plain picture", QRCodeImageReader::readBytes(encoded(blank, "PNG")), Status::NoCode},
      {"a busy picture", QRCodeImageReader::readImage(onBackground(QImage(), QSize(800, 600))), Status::NoCode},
      {"a code with most of it covered", QRCodeImageReader::readImage(half), Status::NoCode},
      {"random bytes", QRCodeImageReader::readBytes(QByteArray(4096, '\x5a')), Status::NotAPicture},
      {"no bytes", QRCodeImageReader::readBytes({}), Status::NotAPicture},
      {"a null picture", QRCodeImageReader::readImage(QImage()), Status::NotAPicture},
      {"a missing file", QRCodeImageReader::readFile(QStringLiteral("/nonexistent/code.png")), Status::NotAPicture},
      {"a folder", QRCodeImageReader::readFile(QDir::tempPath()), Status::NotAPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.status, c.status);
    EXPECT_TRUE(c.result.text.isEmpty());
  }
}

TEST(QRCodeImageReaderTest, PicturesOfHostileSizeAreRefusedBeforeTheirPixelsAreDecoded) {
  // 40000 x 40000 claimed in a few bytes: decoding it would take 6.4 GB.
  const QByteArray bomb = pngClaiming(40000, 40000);
  ASSERT_LT(bomb.size(), 200);
  EXPECT_EQ(QRCodeImageReader::readBytes(bomb).status, Status::TooLarge);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bombPath = dir.filePath(QStringLiteral("bomb.png"));
  QFile file(bombPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bomb);
  file.close();
  EXPECT_EQ(QRCodeImageReader::readFile(bombPath).status, Status::TooLarge);
  // A size within the limit is believed and the (broken) pixels are tried.
  EXPECT_EQ(QRCodeImageReader::readBytes(pngClaiming(2000, 2000)).status, Status::NotAPicture);

  // A picture in memory past the limit (one bit a pixel keeps the test small).
  QImage huge(9000, 8000, QImage::Format_Mono);
  ASSERT_FALSE(huge.isNull());
  huge.fill(1);
  EXPECT_EQ(QRCodeImageReader::readImage(huge).status, Status::TooLarge);

  // A file larger than any picture worth reading is not opened (a sparse file: no disk used).
  const QString bigPath = dir.filePath(QStringLiteral("big.png"));
  QFile big(bigPath);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(QRCodeImageReader::kMaxFileBytes + 1));
  big.close();
  EXPECT_EQ(QRCodeImageReader::readFile(bigPath).status, Status::TooLarge);
}

TEST(QRCodeImageReaderTest, ReadingAsynchronouslyWorksOffTheGuiThreadAndAnswersOnIt) {
  const QString link = joinLink();
  const QImage drawn = QRCodeManager::createQRCodeImageWithString(link, 300);
  std::optional<QRCodeImageReader::Result> answer;
  bool onGuiThread = false;
  QRCodeImageReader::readAsync(QRCodeImageReader::Bytes{encoded(drawn, "PNG")},
                               [&](const QRCodeImageReader::Result& result) {
                                 onGuiThread = QThread::currentThread() == qApp->thread();
                                 answer = result;
                               });
  EXPECT_FALSE(answer) << "answered before the caller returned";
  ASSERT_TRUE(testsupport::spinUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(onGuiThread);
  EXPECT_EQ(answer->status, Status::Found);
  EXPECT_EQ(answer->text, link);
}

}  // namespace
