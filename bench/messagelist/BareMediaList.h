#pragma once
// The bare side of the media case: the conversation's pictures decoded once each with
// QImageReader and painted scaled into rounded rectangles at the sizes the list drew them, into
// an image the size of the screen; GIFs stepped frame by frame with QMovie by their own delays on
// the frame times given, Lottie frames rendered with rlottie at the drawn size. No models, items,
// cells, list or database: the least work that puts the same pictures on screen.
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "MediaConversation.h"
#include "MediaScroll.h"

namespace bench {

struct BareMediaRow {
  int asset = 0;
  bool own = false;
  QSizeF size;  // drawn size
};

class BareWallpaper;

class BareMediaList {
 public:
  BareMediaList(int width, int height, std::vector<MediaAsset> assets);
  ~BareMediaList();
  BareMediaList(const BareMediaList&) = delete;
  BareMediaList& operator=(const BareMediaList&) = delete;

  // Lays the rows out, oldest first, one below the other.
  void setRows(std::vector<BareMediaRow> oldestFirst);
  void scrollToEnd();
  // Moves the visible top by dy (negative: towards older rows), within the content.
  void scrollBy(double dy);
  double visibleTop() const { return top_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The first row on screen (0 when there are none).
  int topRow() const;
  // Paints the rows on screen as they look at `clockMs`; false, with error(), when a picture
  // could not be read.
  bool paint(QImage& screen, qint64 clockMs);
  // The rows are painted over it, as the chat view paints them over its wallpaper.
  void setWallpaper(BareWallpaper* wallpaper) { wallpaper_ = wallpaper; }
  const QString& error() const { return error_; }

 private:
  struct Picture;

  // The picture of a row at the clock time and drawn size; null on failure.
  QImage frameOf(int asset, QSize drawn, qint64 clockMs);

  int width_;
  int height_;
  std::vector<MediaAsset> assets_;
  std::vector<std::unique_ptr<Picture>> pictures_;
  std::vector<BareMediaRow> rows_;
  std::vector<double> tops_;
  double contentHeight_ = 0;
  double top_ = 0;
  BareWallpaper* wallpaper_ = nullptr;
  QString error_;
};

// The bare run: the conversation's rows (oldest first, as `mix` says) at the sizes the list drew
// them (`drawnSizes` by message, the fallback where empty) laid out, the first screen painted at
// the end, then the list's number of frames, each a scroll by `step` towards older rows (none in
// the frames the list was held still) and a paint at the list's clock time of that frame (from its
// first frame). The image is width x height; the
// rows fill as much of it as the list's table showed. Nullopt, with `error`, when a
// picture could not be read.
std::optional<MediaRun> runBareMedia(const std::vector<MediaAsset>& assets, const MediaConversation& conversation,
                                     const MediaMix& mix, const MediaRun& list, int width, int height, double step,
                                     int memoryMark, QString& error);

// The size a row of the asset is drawn at when the list gave none: photos and GIFs within 300
// points on their longer side, stickers at 180.
QSizeF fallbackDrawnSize(const MediaAsset& asset);

}  // namespace bench
