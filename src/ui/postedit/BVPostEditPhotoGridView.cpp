/*
 * Lays a photo list out as a two-line mosaic, paints it and turns mouse releases into signals.
 * setPhotos and each resize lead to reloadData, which rebuilds tiles_ through tilesFor; paintEvent
 * and mouseReleaseEvent then both walk tiles_, so drawing and hit-testing share one layout. The
 * signals carry a tile's section and item, which photoIndexOf maps back to a photo. Pictures are
 * asked for during painting: local ones are cropped and held in scaled_, the others come from the
 * shared feed cache, whose callback triggers another paint.
 */
#include "ui/postedit/BVPostEditPhotoGridView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/postedit/PostEditPaint.h"
#include "ui/posts/BVPostPhotoCollectionView.h"
#include "ui/posts/PostFeedPictures.h"

namespace {
using Cards = BVPostPhotoCollectionView;
constexpr double kTileRadius = 12;
constexpr int kMoreSide = 40;
constexpr int kMoreFontPixels = 12;
constexpr int kVideoMarkSide = 36;
constexpr int kEditAllFontPixels = 14;
constexpr int kEditAllMargin = 8;
}  // namespace

// A section other than 0 or 1, a negative item, or an item past the end of its line gives -1. The
// range is checked here before the feed card's own mapping is called.
int BVPostEditPhotoGridView::photoIndexOf(int section, int item, int photoCount) {
  if (section < 0 || section > 1 || item < 0 || item >= Cards::itemsInSection(photoCount, section)) return -1;
  return Cards::photoIndexOf(photoCount, section, item);
}

// The feed card's mosaic rules (tiles per line, heights, which photo), laid out from the grid's
// top edge with fractional widths.
QList<BVPostEditPhotoGridView::Tile> BVPostEditPhotoGridView::tilesFor(int photoCount, double width) {
  QList<Tile> tiles;
  if (photoCount <= 0) return tiles;
  // Seven photos give "+2". Five or fewer give an empty string, which further down also means that
  // no tile gets a more button.
  const QString more = photoCount > kMaxTiles ? QStringLiteral("+%1").arg(photoCount - kMaxTiles) : QString();
  double y = 0;
  for (int section = 0; section < 2; ++section) {
    const int count = Cards::itemsInSection(photoCount, section);
    if (count == 0) break;
    if (section == 1) y += kSpacing;
    const double height = Cards::tileHeight(photoCount, section);
    // The gaps are taken off before dividing, so the line fills the width exactly: three tiles
    // over 400 are (400 - 16) / 3 = 128 wide and start at 0, 136 and 272.
    const double tileWidth = (width - kSpacing * (count - 1)) / count;
    for (int item = 0; item < count; ++item) {
      Tile tile{section,
                item,
                photoIndexOf(section, item, photoCount),
                QRectF(item * (tileWidth + kSpacing), y, tileWidth, height),
                true,
                false,
                QString()};
      if (section == 1) tile.moreTitle = more;
      // The fifth tile stands for the rest: its more button takes the place of its remove button.
      if (!more.isEmpty() && section == 1 && item == 2) {
        tile.showMore = true;
        tile.showRemove = false;
      }
      tiles << tile;
    }
    y += height;
  }
  return tiles;
}

// The square sits 6 in from the tile's top and right edges. Painting and hit-testing both call
// this, so a change here moves the drawn button and its press area together.
QRectF BVPostEditPhotoGridView::removeRect(const QRectF& tile) {
  return QRectF(tile.right() - kRemoveSide - 6, tile.top() + 6, kRemoveSide, kRemoveSide);
}

QRectF BVPostEditPhotoGridView::moreRect(const QRectF& tile) {
  return QRectF(tile.center().x() - kMoreSide / 2.0, tile.center().y() - kMoreSide / 2.0, kMoreSide, kMoreSide);
}

BVPostEditPhotoGridView::BVPostEditPhotoGridView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  editAllButton_ = new QPushButton(foundation::localized(kEditAllKey), this);
  editAllButton_->setCursor(Qt::PointingHandCursor);
  editAllButton_->setStyleSheet(QStringLiteral("QPushButton { color: #" DNMR_HEX_WHITE
                                               "; background: rgba(3, 7, 26, 51); border: none; border-radius: 4px;"
                                               " padding: 4px 10px; font-size: %1px; }")
                                    .arg(kEditAllFontPixels));
  editAllButton_->adjustSize();
  editAllButton_->hide();
  // The button is a real child widget that takes its own clicks, so they do not go through
  // mouseReleaseEvent; its click is passed on as this view's signal.
  connect(editAllButton_, &QPushButton::clicked, this, &BVPostEditPhotoGridView::onEditPhotoButton);
}

BVPostEditPhotoGridView::~BVPostEditPhotoGridView() = default;

void BVPostEditPhotoGridView::setPhotos(const QList<posts::PostFilePtr>& photos) {
  photos_ = photos;
  // Scaled copies of photos no longer listed go.
  QHash<const posts::PostFile*, QPair<qint64, QImage>> kept;
  // scaled_ is keyed by raw pointers that keep no photo alive. Dropping the entries of photos that
  // left the list frees their images and leaves no key pointing at a deleted file.
  for (const posts::PostFilePtr& photo : photos_)
    if (scaled_.contains(photo.get())) kept.insert(photo.get(), scaled_.value(photo.get()));
  scaled_ = kept;
  reloadData();
}

void BVPostEditPhotoGridView::showEditAllButton(bool show) {
  editAllButton_->setVisible(show);
  editAllButton_->raise();
}

// Needed after a change of photos_ or of the size, since tiles_ holds finished frames for one
// width. The Edit All button is placed 34 (8 + 20 + 6) from the right edge and 8 from the bottom,
// so a button 80 wide in a view 400 wide starts at 286.
void BVPostEditPhotoGridView::reloadData() {
  tiles_ = tilesFor(static_cast<int>(photos_.size()), width());
  editAllButton_->adjustSize();
  editAllButton_->move(width() - editAllButton_->width() - kEditAllMargin - kRemoveSide - 6,
                       height() - editAllButton_->height() - kEditAllMargin);
  update();
}

void BVPostEditPhotoGridView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  reloadData();
}

// Returns a null image when there is nothing to draw yet, and the caller then leaves the
// placeholder visible. Local files use the thumbnail for a video and the picked image otherwise.
QImage BVPostEditPhotoGridView::pictureFor(const posts::PostFilePtr& photo, const QSize& size) {
  if (photo->isLocalFile()) {
    const QImage& source = photo->isVideoFile() ? photo->localThumbImage : photo->localImage;
    if (source.isNull()) return {};
    const auto held = scaled_.constFind(photo.get());
    // A held copy is reused only for the same source image and the same tile size. QImage's
    // cacheKey changes when the image is modified or replaced, so an edited picture or a resized
    // tile is cropped again and overwrites the photo's single entry.
    if (held != scaled_.constEnd() && held->first == source.cacheKey() && held->second.size() == size)
      return held->second;
    const QImage cropped = StyleUtil::cropItemImage(source, size);
    scaled_.insert(photo.get(), qMakePair(source.cacheKey(), cropped));
    return cropped;
  }
  // The picture may arrive after this view is gone, so the callback holds a QPointer and not this.
  // It ignores the image it is given and repaints, and that paint asks the cache again.
  QPointer<BVPostEditPhotoGridView> self(this);
  return postfeed::FeedPictures::shared().picture(photo, size, [self](const QImage&) {
    if (self) self->update();
  });
}

void BVPostEditPhotoGridView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const Tile& tile : tiles_) {
    // The tiles carry indexes and not photos, so an index outside the list, including -1, is
    // skipped.
    if (tile.photoIndex < 0 || tile.photoIndex >= photos_.size()) continue;
    const posts::PostFilePtr& photo = photos_.at(tile.photoIndex);
    QPainterPath clip;
    clip.addRoundedRect(tile.frame, kTileRadius, kTileRadius);
    painter.fillPath(clip, palette::imagePlaceholder());
    const QImage picture = pictureFor(photo, tile.frame.size().toSize());
    if (!picture.isNull()) {
      painter.save();
      // The clip rounds the picture's corners; restoring before the video mark and buttons keeps
      // them from being cut by it.
      painter.setClipPath(clip);
      painter.drawImage(tile.frame, picture);
      painter.restore();
    }
    if (photo->isVideoFile()) posteditpaint::drawVideoMark(painter, tile.frame, kVideoMarkSide);
    if (tile.showMore) {
      const QRectF more = moreRect(tile.frame);
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette::black(0.4));
      painter.drawEllipse(more);
      QFont font = painter.font();
      font.setPixelSize(kMoreFontPixels);
      font.setBold(true);
      painter.setFont(font);
      painter.setPen(palette::white());
      painter.drawText(more, Qt::AlignCenter, tile.moreTitle);
    }
    if (tile.showRemove) posteditpaint::drawCloseButton(painter, removeRect(tile.frame));
  }
}

// The small buttons are tested before the tile as a whole, because they lie inside it; otherwise a
// press on remove would open the photo. A release in the gap between tiles matches no frame and
// sends nothing.
void BVPostEditPhotoGridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  for (const Tile& tile : tiles_) {
    if (!tile.frame.contains(at)) continue;
    if (tile.showRemove && removeRect(tile.frame).contains(at)) {
      Q_EMIT removePhotoFromCell(tile.section, tile.item);
    } else if (tile.showMore && moreRect(tile.frame).contains(at)) {
      Q_EMIT tapMoreButtonFromCell(tile.section, tile.item);
    } else {
      Q_EMIT openPhotosFromCell(tile.section, tile.item);
    }
    // Leaving right after the signal matters: a slot may call setPhotos, which replaces tiles_
    // while this loop is walking it.
    return;
  }
}
