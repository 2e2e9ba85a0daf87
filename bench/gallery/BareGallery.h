#pragma once
// The gallery's bare side: the least work that puts the same first screen up with Qt alone. Each
// photo message's payload parsed for its two file names (200 items' worth of entries), the first
// photo's picture read and decoded with QImageReader and painted scaled (proportions kept, smooth)
// into a window-sized image, and the thumbnails of the strip's cells on screen read, decoded and
// painted cut to their square cells. No models, widgets, caches, threads or event loop.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace bench {

// Seconds of each step; the figures compared are items + picture and items + strip.
struct BareGalleryTiming {
  double items = 0;
  double picture = 0;
  double strip = 0;
};

class BareGallery {
 public:
  // `mediaFolder`: where the account keeps its media files.
  explicit BareGallery(QString mediaFolder);

  // One first screen of the photos (the messages' payload texts, the first shown) in a window of
  // `window`, the picture fitted into `pictureArea` at its top and `stripCells` thumbnails in the
  // strip below; nullopt, with error(), when a file does not decode.
  std::optional<BareGalleryTiming> openOnce(const QStringList& payloads, QSize window, QSize pictureArea,
                                            int stripCells);

  // The last run's decoded picture and painted window.
  const QImage& picture() const { return picture_; }
  const QImage& frame() const { return frame_; }
  const QString& error() const { return error_; }

 private:
  QString mediaFolder_;
  QImage picture_;
  QImage frame_;
  QString error_;
};

}  // namespace bench
