#pragma once
// The photo grid of a post card: at most five tiles in at most two sections (one or two photos
// side by side; the first one or two above the next two or three), "+n" on the last tile for the
// photos beyond five, the clicked tile's photo index, and a report when the grid's size changes.
// A plain object the painted card lays out, paints and hit-tests through (no widget per tile).
// GUI thread only.
#include <QList>
#include <QRect>
#include <QSize>
#include <functional>

#include "core/posts/PostFile.h"

class QPainter;

class PostPhotoCollectionDelegate {
 public:
  virtual ~PostPhotoCollectionDelegate() = default;
  virtual void openPhotosFromArrayIndex(int index) { (void)index; }
  virtual void photoCollectionViewSizeChanged() {}
};

class BVPostPhotoCollectionView {
 public:
  static constexpr int kGridHeight = 288;  // the owner gives the grid this height
  static constexpr int kSpacing = 8;       // between tiles and rows; section 1's top inset
  static constexpr int kShownPhotos = 5;
  static constexpr int kCornerRadius = 8;

  // One tile: its section and item, where it lies (the grid's top edge is y 0), the photo it
  // shows and opens, and the photos beyond five carried by the last tile (0 for none).
  struct Tile {
    int section = 0;
    int item = 0;
    QRect rect;
    int photoIndex = 0;
    int moreCount = 0;
  };

  // Tiles of n photos in a grid of the width, by the grid's rules alone.
  static QList<Tile> tilesFor(int n, int width);
  // Tiles in a section for n photos, and the height of that section's tiles.
  static int itemsInSection(int n, int section);
  static int tileHeight(int n, int section);
  // The photo a tile opens: its item in section 0, after section 0's tiles in section 1.
  static int photoIndexOf(int n, int section, int item);

  QList<posts::PostFilePtr> photoFilesArray;
  // Held weakly: the owner clears it (or outlives the grid).
  PostPhotoCollectionDelegate* photoCollectionDelegate = nullptr;
  // The width the owner intends for the grid, and a file count; stored for the owner.
  double collectionViewWidth = 0;
  int fileCount = 0;
  QSize tempSize() const { return tempSize_; }

  // The grid is laid out at this size: a size other than the last one (width or height) is kept
  // and reported to the delegate; the same size reports nothing, so the owner's relayout ends.
  void layout(const QSize& size);
  QList<Tile> tiles() const;
  // The photo index of the tile under a point of the grid (grid coordinates), or -1.
  int photoIndexAt(const QPoint& point) const;
  // A click on the tile of section and item: tells the delegate which photo to open.
  void openPhotosFromCell(int section, int item);

  // Paints the tiles with the grid's top-left at `origin`. `photoFor` gives a tile's picture (null
  // while it is fetched: the placeholder shows); `isVideo` marks videos.
  void paint(QPainter* painter, const QPoint& origin, const std::function<QImage(int index, const QSize&)>& photoFor,
             const std::function<bool(int index)>& isVideo) const;

 private:
  QSize tempSize_;
};
