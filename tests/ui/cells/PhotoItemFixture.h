#pragma once
// What the photo and album item tests share: the signed-in account of the cell tests, recorded
// fetches in place of the download servicer (each kept with its completion, answered by the
// test), and pictures and files in the account's media folder.
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>

#include "CellTestSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessagePhotoItemLoads.h"
#include "ui/cells/RowPictures.h"
#include "ui/foundation/StyleUtil.h"

namespace phototest {

struct Fetch {
  std::shared_ptr<MessageProtocol> row;
  photoloads::MediaCompletion completion;
};

inline double daysAgo(double days) {
  return static_cast<double>(QDateTime::currentSecsSinceEpoch()) - days * 86400.0;
}

// A picture of the size in one colour with a darker diagonal band, so scaling shows.
inline QImage picture(QSize size, QColor color) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color.darker(160), std::max(2, std::min(size.width(), size.height()) / 8)));
  painter.drawLine(0, size.height(), size.width(), 0);
  painter.setPen(QPen(color.lighter(140), std::max(1, std::min(size.width(), size.height()) / 10)));
  painter.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.3, size.width() * 0.4, size.height() * 0.4));
  return image;
}

inline QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class PhotoTest : public celltest::CellTest {
 protected:
  void SetUp() override {
    celltest::CellTest::SetUp();
    DNMRMediaFileManager::instance().clearCache();
    cells::AnimatedPictureCache::shared().clear();
    photoloads::setFetchesForTesting(
        [this](const std::shared_ptr<MessageProtocol>& row, photoloads::MediaCompletion done) {
          thumbs.append({row, std::move(done)});
        },
        [this](const std::shared_ptr<MessageProtocol>& row, photoloads::MediaCompletion done) {
          gifs.append({row, std::move(done)});
        });
  }
  void TearDown() override {
    photoloads::setFetchesForTesting({}, {});
    DNMRMediaFileManager::instance().clearCache();
    cells::AnimatedPictureCache::shared().clear();
    celltest::CellTest::TearDown();
  }

  // Writes the bytes as a file of the account's media folder.
  static void storeMediaFile(const QString& name, const QByteArray& bytes) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QList<Fetch> thumbs;
  QList<Fetch> gifs;
};

}  // namespace phototest
