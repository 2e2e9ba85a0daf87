#include "GalleryAlbum.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <vector>

#include <unistd.h>

#include "../messagelist/Conversation.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace bench {

namespace {

// Distinct photos drawn; the messages take them in turn, each from files of its own.
constexpr int kDistinct = 8;
constexpr int kJpegQuality = 85;
constexpr double kSecondsApart = 20;

// A photo-like picture: a sky gradient, soft discs and a scatter of small strokes, so the JPEG
// holds the detail a photo's decoding pays for.
QImage drawPhoto(QSize size, int seed) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRandomGenerator random(static_cast<quint32>(seed * 7919 + 29));
  QLinearGradient sky(0, 0, size.width() * 0.3, size.height());
  sky.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 110, 245));
  sky.setColorAt(1, QColor::fromHsv((seed * 53 + 150) % 360, 190, 80));
  p.fillRect(image.rect(), sky);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 14; ++i) {
    const QPointF centre(random.bounded(size.width()), random.bounded(size.height()));
    const double radius = 40 + random.bounded(size.width() / 3);
    QRadialGradient disc(centre, radius);
    disc.setColorAt(0, QColor::fromHsv(random.bounded(360), 170, 255, 190));
    disc.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(disc);
    p.drawEllipse(centre, radius, radius);
  }
  for (int i = 0; i < 6000; ++i) {
    p.setPen(QPen(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)), 2));
    const QPointF from(random.bounded(size.width()), random.bounded(size.height()));
    p.drawLine(from, from + QPointF(random.bounded(25) - 12, random.bounded(25) - 12));
  }
  return image;
}

QByteArray jpegBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", kJpegQuality);
  return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString& error) {
  QFile file(path);
  if (path.isEmpty() || bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes) != bytes.size()) {
    error = QStringLiteral("could not write %1").arg(path.isEmpty() ? QStringLiteral("(no path)") : path);
    return false;
  }
  return true;
}

// The bytes at `path`: a hard link to `same` (which holds them) when given and possible, else written.
bool placeFile(const QString& path, const QByteArray& bytes, const QString& same, QString& error) {
  if (!same.isEmpty() && !path.isEmpty()) {
    QFile::remove(path);
    if (::link(QFile::encodeName(same).constData(), QFile::encodeName(path).constData()) == 0) return true;
  }
  return writeFile(path, bytes, error);
}

}  // namespace

bool writeGalleryAlbum(const QString& path, const QByteArray& passPhrase, const QString& account, int photos,
                       GalleryAlbum& album, QString& error) {
  album = GalleryAlbum{};
  album.photos = photos;
  std::vector<QByteArray> pictures;
  std::vector<QByteArray> thumbs;
  for (int d = 0; d < kDistinct; ++d) {
    const QImage photo = drawPhoto(kAlbumPictureSize, d + 1);
    pictures.push_back(jpegBytes(photo));
    thumbs.push_back(jpegBytes(photo.scaled(kAlbumThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }
  for (int i = 0; i < photos; ++i) {
    const QString picture = QStringLiteral("gallery-bench-%1.jpg").arg(i);
    const QString thumb = QStringLiteral("gallery-bench-%1-thumb.jpg").arg(i);
    const size_t d = static_cast<size_t>(i % kDistinct);
    // Past the distinct ones, a message's files are hard links to them: names of their own
    // without gigabytes of copies for the large rooms.
    const QString base = i < kDistinct ? QString() : album.pictureNames.at(static_cast<int>(d));
    const QString baseThumb = i < kDistinct ? QString() : album.thumbNames.at(static_cast<int>(d));
    if (!placeFile(DNMRMediaFileManager::getFilePathByFileName(picture, account), pictures[d],
                   base.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(base, account), error) ||
        !placeFile(DNMRMediaFileManager::getFilePathByFileName(thumb, account), thumbs[d],
                   baseThumb.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(baseThumb, account),
                   error))
      return false;
    album.pictureNames << picture;
    album.thumbNames << thumb;
    album.bytesWritten += pictures[d].size() + thumbs[d].size();
  }

  RoomToWrite spec;
  spec.account = account;
  spec.peer = QStringLiteral("gallerypeer");
  spec.displayName = QStringLiteral("Gallery Peer");
  spec.messages = photos;
  // Recent, so the files count as alive as they do on the day a photo came.
  spec.secondsApart = kSecondsApart;
  spec.baseTime = static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 60 - photos * kSecondsApart;
  spec.message = [&album](int i) {
    const bool own = i % 3 == 1;
    const QJsonObject payload{{QStringLiteral("thumb_key"), QStringLiteral("gallery-bench-thumb-%1").arg(i)},
                              {QStringLiteral("thumb_path"), album.thumbNames.at(i)},
                              {QStringLiteral("image_key"), QStringLiteral("gallery-bench-image-%1").arg(i)},
                              {QStringLiteral("image_path"), album.pictureNames.at(i)},
                              {QStringLiteral("image_width"), kAlbumPictureSize.width()},
                              {QStringLiteral("image_height"), kAlbumPictureSize.height()}};
    // A received photo is stored finished (0), an own one as sent (3); kind 2 is a photo.
    return RoomMessage{own ? 3 : 0, payload, own, 2, QStringLiteral("gallery-bench-%1").arg(i)};
  };
  return writeRoom(path, passPhrase, spec, album.contactId, album.roomId, error);
}

}  // namespace bench
