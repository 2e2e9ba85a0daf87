/*
 * Parses the payloads into file paths, then paints the first picture and after it the strip of
 * thumbnails into one frame, timing the three stages separately. The picture, frame and error text
 * are kept in members, so they outlive the call and the next run replaces them as it gets that
 * far. An empty payload list returns before the picture and frame are touched.
 */
#include "BareGallery.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <vector>

namespace bench {

namespace {

// The strip's band and cells, as the gallery draws them.
constexpr int kStripHeight = 93;
constexpr int kCell = 60;
constexpr int kCellSpacing = 12;
constexpr int kCellInset = 2;

struct Entry {
  QString picture;
  QString thumb;
};

// The middle of `source` with the proportions of `target`.
QRectF centreCrop(QSizeF source, QSizeF target) {
  // The largest area of the target's shape that fits the source: a 160x90 thumbnail for a 56x56
  // target gives a 90x90 crop starting at x 35, y 0.
  QSizeF crop = target;
  crop.scale(source, Qt::KeepAspectRatio);
  return QRectF(QPointF((source.width() - crop.width()) / 2, (source.height() - crop.height()) / 2), crop);
}

}  // namespace

BareGallery::BareGallery(QString mediaFolder) : mediaFolder_(std::move(mediaFolder)) {}

std::optional<BareGalleryTiming> BareGallery::openOnce(const QStringList& payloads, QSize window, QSize pictureArea,
                                                       int stripCells) {
  BareGalleryTiming timing;
  QElapsedTimer timer;
  timer.start();
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(payloads.size()));
  for (const QString& text : payloads) {
    const QJsonObject payload = QJsonDocument::fromJson(text.toUtf8()).object();
    // A payload that does not parse or lacks a name still adds an entry, whose path is just the
    // folder and a slash; it shows up only if that entry is decoded.
    entries.push_back({mediaFolder_ + QLatin1Char('/') + payload.value(QStringLiteral("image_path")).toString(),
                       mediaFolder_ + QLatin1Char('/') + payload.value(QStringLiteral("thumb_path")).toString()});
  }
  timing.items = timer.nsecsElapsed() / 1e9;
  if (entries.empty()) {
    error_ = QStringLiteral("no photos");
    return std::nullopt;
  }

  // Allocating and filling the frame falls between two timings, so neither stage counts it.
  frame_ = QImage(window, QImage::Format_ARGB32_Premultiplied);
  frame_.fill(QColor(3, 7, 26));
  timer.restart();
  QImageReader reader(entries.front().picture);
  picture_ = reader.read();
  if (picture_.isNull()) {
    error_ = QStringLiteral("the picture did not decode: %1").arg(reader.errorString());
    return std::nullopt;
  }
  {
    // The block ends this painter before the time is taken and before the strip opens its own on
    // the same image.
    QPainter painter(&frame_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF fitted = picture_.size().toSizeF();
    // Smaller pictures are enlarged too. A 4000x3000 picture in an 800x600 area fills it; in
    // 800x300 it becomes 400x300 at x 200.
    fitted.scale(pictureArea.toSizeF(), Qt::KeepAspectRatio);
    const QPointF at((pictureArea.width() - fitted.width()) / 2, (pictureArea.height() - fitted.height()) / 2);
    painter.drawImage(QRectF(at, fitted), picture_);
  }
  timing.picture = timer.nsecsElapsed() / 1e9;

  timer.restart();
  {
    QPainter painter(&frame_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int top = window.height() - kStripHeight;
    for (int cell = 0; cell < stripCells && cell < static_cast<int>(entries.size()); ++cell) {
      QImageReader thumbReader(entries[static_cast<size_t>(cell)].thumb);
      const QImage thumb = thumbReader.read();
      if (thumb.isNull()) {
        error_ = QStringLiteral("thumbnail %1 did not decode: %2").arg(cell).arg(thumbReader.errorString());
        return std::nullopt;
      }
      // Cells start 72 pixels apart, so cell 1 is drawn at x 74, 18 below the strip's top (93 - 60
      // halves to 16 in integers, plus the inset), 56 pixels square.
      const QRectF target(cell * (kCell + kCellSpacing) + kCellInset, top + (kStripHeight - kCell) / 2 + kCellInset,
                          kCell - 2 * kCellInset, kCell - 2 * kCellInset);
      painter.drawImage(target, thumb, centreCrop(thumb.size().toSizeF(), target.size()));
    }
  }
  timing.strip = timer.nsecsElapsed() / 1e9;
  return timing;
}

}  // namespace bench
