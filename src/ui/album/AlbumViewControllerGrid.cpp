// The album window's grid: rows of four tiles painted by the list, their pictures, clicks,
// the selection and the gallery.
#include <QMenu>
#include <QPainter>

#include "ui/album/AlbumItemCollectionViewCell.h"
#include "ui/album/AlbumViewController.h"
#include "ui/foundation/Palette.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostWindowHooks.h"

namespace {

// shownFiles returns a reference, so the empty case needs a list that outlives the call.
const QList<posts::PostFilePtr> kNoFiles;

bool isMedia(const posts::PostFile& file) {
  return file.isImageFile() || file.isVideoFile();
}

}  // namespace

const QList<posts::PostFilePtr>& AlbumViewController::shownFiles() const {
  // An id of 0 means no filter. The reference returned here is good only until the filter or note
  // changes, so callers use it at once and do not keep it.
  if (filterUserId_ > 0) return filterPostFiles_;
  return note ? note->files : kNoFiles;
}

posts::PostFilePtr AlbumViewController::fileAt(int index) const {
  const QList<posts::PostFilePtr>& files = shownFiles();
  return index >= 0 && index < files.size() ? files.at(index) : nullptr;
}

int AlbumViewController::tileSide() const {
  const int width = collectionView_ ? collectionView_->viewport()->width() : this->width();
  // Two margins and three gaps come off the width before it is shared out: a viewport 600 wide
  // gives (600 - 32 - 24) / 4 = 136. A very narrow one still gives a side of 1 and not zero or
  // less.
  return std::max(1, (width - 2 * kGridMargin - (kColumns - 1) * kTileGap) / kColumns);
}

QRect AlbumViewController::tileRect(const QRect& rowRect, int column) const {
  const int side = tileSide();
  // With a side of 136, column 2 starts at 16 + 2 * 144 = 304 from the row's left edge. Half a gap
  // is left above the tile.
  return QRect(rowRect.left() + kGridMargin + column * (side + kTileGap), rowRect.top() + kTileGap / 2, side, side);
}

// Uses the same tileRect as the painting, so a click hits exactly what is drawn. Margins and gaps
// give -1, and so do empty places in the last row: row 2, column 1 is item 9, which is none when
// there are only 9 items.
int AlbumViewController::itemAt(const QPoint& viewportPoint) const {
  const int row = collectionView_ ? collectionView_->rowAt(viewportPoint) : -1;
  if (row < 0) return -1;
  const QRect rowRect = collectionView_->rowRect(row);
  for (int column = 0; column < kColumns; ++column) {
    if (!tileRect(rowRect, column).contains(viewportPoint)) continue;
    const int index = row * kColumns + column;
    return index < numberOfItems() ? index : -1;
  }
  return -1;
}

AlbumItemCollectionViewCell* AlbumViewController::tileAt(int index) {
  const posts::PostFilePtr file = fileAt(index);
  if (!file || !isMedia(*file)) return nullptr;
  // A reference into the hash, valid only while nothing is inserted or removed, so tiles_ must not
  // change before the return below.
  std::shared_ptr<AlbumItemCollectionViewCell>& tile = tiles_[file.get()];
  if (!tile) {
    tile = std::make_shared<AlbumItemCollectionViewCell>();
    tile->representedObj = file;
  }
  // Set again on every call, so a plain repaint is enough to show a changed tick or mode on tiles
  // that already exist.
  tile->isSelectMode = selectMode_;
  tile->isChecked = selectMode_ && isSelected(file);
  if (tile->presentImage.isNull()) {
    // A late picture lands only while the tile still shows that file.
    QPointer<AlbumViewController> weak(this);
    // The hash owns the tile. Once it is dropped from there, a picture still on its way finds
    // nothing to lock and is ignored.
    std::weak_ptr<AlbumItemCollectionViewCell> weakTile = tile;
    // Either the picture is there at once or the callback brings it later. Until one has landed,
    // each repaint of the tile asks again.
    const QImage held = postfeed::FeedPictures::shared().picture(
        file, QSize(tileSide(), tileSide()), [weak, weakTile, file](const QImage& image) {
          const std::shared_ptr<AlbumItemCollectionViewCell> late = weakTile.lock();
          if (!weak || !late || image.isNull() || late->representedObj != file) return;
          late->presentImage = image;
          if (weak->collectionView_) weak->collectionView_->viewport()->update();
        });
    if (!held.isNull()) tile->presentImage = held;
  }
  return tile.get();
}

void AlbumViewController::paintGridRow(QPainter* painter, const QRect& rect, int row) {
  for (int column = 0; column < kColumns; ++column) {
    const int index = row * kColumns + column;
    // The last row may be short: with 10 items, row 2 paints items 8 and 9 and stops.
    if (index >= numberOfItems()) break;
    const QRect tile = tileRect(rect, column);
    if (AlbumItemCollectionViewCell* view = tileAt(index)) {
      view->paint(painter, tile);
    } else {
      // A file that is neither a picture nor a video keeps its place, empty.
      painter->fillRect(tile, palette::softFill());
    }
  }
}

void AlbumViewController::reloadGrid() {
  if (collectionView_) collectionView_->reloadData();
}

void AlbumViewController::gridPressed(int row, const QPoint& viewportPoint, bool right, const QPoint& globalPosition) {
  if (row < 0) return;
  const int index = itemAt(viewportPoint);
  if (index < 0) return;
  // Handled before select mode, so the tile menu opens in both modes and a right click never ticks
  // an item.
  if (right) {
    if (QMenu* menu = tileMenu(fileAt(index))) {
      // popup returns at once, so the menu has to delete itself when it closes.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(globalPosition);
    }
    return;
  }
  if (selectMode_) {
    toggleItem(index);
    return;
  }
  didSelectItem(index);
}

void AlbumViewController::didSelectItem(int index) {
  if (selectMode_ || index < 0 || index >= numberOfItems()) return;
  openGallery(index);
}

bool AlbumViewController::isSelected(const posts::PostFilePtr& file) const {
  if (!file) return false;
  // Compared by object id and not by pointer, so a tick still holds for another object of the same
  // file.
  for (const posts::PostFilePtr& chosen : currentSelectArr_)
    if (chosen && chosen->objectID == file->objectID) return true;
  return false;
}

void AlbumViewController::toggleItem(int index) {
  const posts::PostFilePtr file = fileAt(index);
  if (!selectMode_ || !file) return;
  if (isSelected(file)) {
    currentSelectArr_.removeIf(
        [&file](const posts::PostFilePtr& chosen) { return chosen && chosen->objectID == file->objectID; });
  } else {
    currentSelectArr_ << file;
  }
  // The number of items is unchanged, so a repaint is enough; tileAt works out the ticks anew.
  if (collectionView_) collectionView_->viewport()->update();
}

void AlbumViewController::onSelectAllButton() {
  // Every file of the album, also those an uploader filter hides.
  currentSelectArr_ = note ? note->files : QList<posts::PostFilePtr>();
  reloadGrid();
}

void AlbumViewController::openGallery(int index) {
  // The index counts within shownFiles, so with a filter set it is checked against the filtered
  // list.
  if (!viewModel() || !note || index < 0 || index >= numberOfItems()) return;
  // The gallery gets the very list the grid shows, so the index names the same item.
  openPhotosVCFromArray(shownFiles(), static_cast<quint32>(index));
  showGalleryCover();
}

// Called when the gallery opens and again from coverAccepted, so an open gallery follows a new
// cover. Without a gallery, an album or the hook it does nothing.
void AlbumViewController::showGalleryCover() {
  const auto& show = postwindows::hooks().showAlbumCover;
  if (!show || !galleryContent() || !note) return;
  QPointer<AlbumViewController> weak(this);
  show(galleryContent(), note->coverObject, [weak](std::optional<qint64> noteId, const QString& objectId) {
    // The gallery's choice comes back through onSetNoteCover, and is dropped if the album window
    // is gone by then.
    if (weak) weak->onSetNoteCover(noteId, objectId);
  });
}
