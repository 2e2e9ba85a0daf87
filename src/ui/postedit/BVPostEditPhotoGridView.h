#pragma once
// The editor's photo area: a fixed mosaic of at most five painted tiles over the photo list (one
// or two large tiles, or one or two above up to three), the last tile titled "+n" for the photos
// beyond five, each tile with a remove button, and the "Edit All" button over the mosaic. Tiles
// are painted and hit-tested (no widget per tile); the view reports presses, its owner keeps the
// list. Server pictures come through the feed's picture cache, decoded off the GUI thread; picked
// pictures are scaled once per picture and kept while the photo is listed. GUI thread only.
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

#include "core/posts/PostFile.h"

class QPushButton;

class BVPostEditPhotoGridView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAreaHeight = 288;
  static constexpr int kSpacing = 8;
  static constexpr int kMaxTiles = 5;
  static constexpr int kRemoveSide = 20;
  static inline const QString kEditAllKey = QStringLiteral("Edit All");

  // One tile of the mosaic.
  struct Tile {
    int section = 0;
    int item = 0;
    int photoIndex = 0;
    QRectF frame;
    bool showRemove = true;
    bool showMore = false;
    QString moreTitle;  // "+n" on every tile of the second line when there are more than five
  };
  // The mosaic of n photos over a grid `width` wide.
  static QList<Tile> tilesFor(int photoCount, double width);
  // The photo a tile shows (-1 for a position no tile has).
  static int photoIndexOf(int section, int item, int photoCount);
  static QRectF removeRect(const QRectF& tile);
  static QRectF moreRect(const QRectF& tile);

  explicit BVPostEditPhotoGridView(QWidget* parent = nullptr);
  ~BVPostEditPhotoGridView() override;

  void setPhotos(const QList<posts::PostFilePtr>& photos);
  const QList<posts::PostFilePtr>& photos() const { return photos_; }
  const QList<Tile>& tiles() const { return tiles_; }
  QPushButton* editAllButton() const { return editAllButton_; }
  // Shows or hides the "Edit All" overlay.
  void showEditAllButton(bool show);
  // Lays the tiles out for the current width and repaints.
  void reloadData();

 Q_SIGNALS:
  // PhotoCollectionCellDelegate, by tile (section and item).
  void openPhotosFromCell(int section, int item);
  void removePhotoFromCell(int section, int item);
  void tapMoreButtonFromCell(int section, int item);
  void onEditPhotoButton();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage pictureFor(const posts::PostFilePtr& photo, const QSize& size);

  QList<posts::PostFilePtr> photos_;
  QList<Tile> tiles_;
  QPushButton* editAllButton_ = nullptr;
  // Picked pictures scaled for their tile, by photo and picture.
  QHash<const posts::PostFile*, QPair<qint64, QImage>> scaled_;
};
