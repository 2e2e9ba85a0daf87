/*
 * Computes the grid from the photo count and the last laid-out size, and uses that one computation
 * for both painting and hit-testing, so a click lands on the tile that was drawn. layout stores
 * the size and reports a change; tiles() then derives the rectangles afresh on each call. Nothing
 * is cached besides the size, so a change to photoFilesArray takes effect at the next paint or
 * hit-test.
 */
#include "ui/posts/BVPostPhotoCollectionView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostFeedTexts.h"

namespace {
constexpr int kVideoMarkSide = 40;

QFont boldPixelFont(int size) {
  QFont font;
  font.setPixelSize(size);
  font.setBold(true);
  return font;
}
}  // namespace

// Tiles per section: 1 photo gives 1+0, 2 give 2+0, 3 give 1+2, 4 give 1+3, and 5 or more give
// 2+3.
int BVPostPhotoCollectionView::itemsInSection(int n, int section) {
  if (n < 1) return 0;
  if (section == 0) return n <= 2 ? n : (n <= 4 ? 1 : 2);
  if (section == 1) return n <= 2 ? 0 : (n <= 4 ? n - 1 : 3);
  return 0;
}

int BVPostPhotoCollectionView::tileHeight(int n, int section) {
  if (n <= 2) return section == 0 ? 280 : 0;
  return section == 0 ? 136 : 144;
}

// With four photos section 0 holds one tile, so item 0 of section 1 is photo 1.
int BVPostPhotoCollectionView::photoIndexOf(int n, int section, int item) {
  return section == 0 ? item : item + itemsInSection(n, 0);
}

QList<BVPostPhotoCollectionView::Tile> BVPostPhotoCollectionView::tilesFor(int n, int width) {
  QList<Tile> tiles;
  if (n < 1 || width < 1) return tiles;
  // One row sits 8 below the grid's top; two rows (136 + 8 + 144) fill its 288 points exactly,
  // so they start at its top rather than run 8 points into what follows.
  int y = n <= 2 ? kSpacing : 0;
  for (int section = 0; section < 2; ++section) {
    const int count = itemsInSection(n, section);
    if (count == 0) break;
    if (section == 1) y += kSpacing;
    const int height = tileHeight(n, section);
    // Whole pixels: at width 400 with five photos the upper tiles are (400 - 8) / 2 = 196 wide and
    // the lower ones (400 - 16) / 3 = 128. Any remainder stays free at the right edge.
    const int tileWidth = (width - kSpacing * (count - 1)) / count;
    for (int item = 0; item < count; ++item)
      tiles.append({section, item, QRect(item * (tileWidth + kSpacing), y, tileWidth, height),
                    photoIndexOf(n, section, item), 0});
    y += height;
  }
  // Eight photos put 3 on the fifth tile, which still shows and opens photo 4.
  if (n > kShownPhotos) tiles.last().moreCount = n - kShownPhotos;
  return tiles;
}

void BVPostPhotoCollectionView::layout(const QSize& size) {
  if (size == tempSize_) return;
  // Stored before the delegate is told, so a delegate that lays the grid out again at this size
  // returns at once instead of recursing.
  tempSize_ = size;
  if (photoCollectionDelegate) photoCollectionDelegate->photoCollectionViewSizeChanged();
}

QList<BVPostPhotoCollectionView::Tile> BVPostPhotoCollectionView::tiles() const {
  // Before the first layout the default QSize has width -1, which yields no tiles.
  return tilesFor(static_cast<int>(photoFilesArray.size()), tempSize_.width());
}

int BVPostPhotoCollectionView::photoIndexAt(const QPoint& point) const {
  for (const Tile& tile : tiles())
    if (tile.rect.contains(point)) return tile.photoIndex;
  // Points in the gaps between tiles belong to no photo.
  return -1;
}

void BVPostPhotoCollectionView::openPhotosFromCell(int section, int item) {
  const int n = static_cast<int>(photoFilesArray.size());
  // A section other than 0 or 1 has no items, so it is rejected here too.
  if (item < 0 || item >= itemsInSection(n, section)) return;
  if (photoCollectionDelegate) photoCollectionDelegate->openPhotosFromArrayIndex(photoIndexOf(n, section, item));
}

void BVPostPhotoCollectionView::paint(QPainter* painter, const QPoint& origin,
                                      const std::function<QImage(int, const QSize&)>& photoFor,
                                      const std::function<bool(int)>& isVideo) const {
  for (const Tile& tile : tiles()) {
    const QRect r = tile.rect.translated(origin);
    QPainterPath rounded;
    rounded.addRoundedRect(r, kCornerRadius, kCornerRadius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(rounded);
    painter->fillRect(r, palette::imagePlaceholder());
    if (const QImage image = photoFor ? photoFor(tile.photoIndex, r.size()) : QImage(); !image.isNull()) {
      // The picture covers the tile and the clip cuts the overflow: 400x300 in a 196x136 tile
      // scales to 196x147, losing 11 points of height.
      const QSizeF scaled = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
      // QRect::center() is a whole pixel at or before the true middle; the 0.5 makes up for that
      // rounding.
      const QRectF target(r.center().x() - scaled.width() / 2 + 0.5, r.center().y() - scaled.height() / 2 + 0.5,
                          scaled.width(), scaled.height());
      painter->drawImage(target, image);
    }
    // Drawn while the clip is still set, so the veil gets the rounded corners; the video mark and
    // the count come after the restore and stay undimmed.
    if (tile.moreCount > 0) painter->fillRect(r, QColor(0, 0, 0, 110));
    painter->restore();
    if (isVideo && isVideo(tile.photoIndex))
      if (const QPixmap mark = StyleUtil::getPixmapByName(QLatin1String(postfeed::texts::kVideoMark), kVideoMarkSide);
          !mark.isNull())
        painter->drawPixmap(
            QRect(r.center() - QPoint(kVideoMarkSide / 2, kVideoMarkSide / 2), QSize(kVideoMarkSide, kVideoMarkSide)),
            mark);
    if (tile.moreCount > 0) {
      painter->save();
      painter->setPen(palette::white());
      painter->setFont(boldPixelFont(12));
      painter->drawText(r, Qt::AlignCenter,
                        foundation::shownFormat("+%lu", static_cast<unsigned long>(tile.moreCount)));
      painter->restore();
    }
  }
}
