// The store's detail panel: opening and closing it, its button, the sticker grid and the preview.
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include "ui/stickers/StickerInfoView.h"
#include "ui/stickers/StickerStorePictures.h"
#include "ui/stickers/StickerStorePreview.h"
#include "ui/stickers/StickerStoreTableView.h"
#include "ui/stickers/StickerStoreViewController.h"

void StickerStoreViewController::showStickerInfoViewBySetID(std::optional<qint64> setId) {
  if (!setId) return;
  for (const StickerSetPtr& set : stickerArray()) {
    if (set && set->stickerSetID == *setId) {
      showStickerInfoViewBySet(set);
      return;
    }
  }
}

// The order matters: the panel must hold the set before applyDetailFetch() and before showing,
// because the reload in showStickerInfoView() asks numberOfItemsInCollectionView(), which reads
// the panel's current set.
void StickerStoreViewController::showStickerInfoViewBySet(const StickerSetPtr& set) {
  if (!set) return;
  stickerInfoView_->setCurrentStickerSet(set, localeLanguage());
  stickerInfoView_->setIsDownloaded(isDownloaded(set));
  applyDetailFetch();
  showStickerInfoView(true);
}

// The mask is raised before the panel so that the panel ends on top of it. The grid is reloaded
// and scrolled back to the top on closing as well as on opening.
void StickerStoreViewController::showStickerInfoView(bool show) {
  maskViewButton_->setVisible(show);
  stickerInfoView_->setVisible(show);
  if (show) {
    maskViewButton_->raise();
    stickerInfoView_->raise();
  } else {
    hidePreview();
  }
  StickerCollectionView* grid = stickerInfoView_->stickerCollectionView();
  grid->reloadData();
  grid->verticalScrollBar()->setValue(0);
  // With at least one sticker the first is selected; an empty grid takes -1, no selection.
  grid->selectItem(grid->numberOfItems() > 0 ? 0 : -1);
}

void StickerStoreViewController::onStickerInfoDownloadButton() {
  const StickerSetPtr set = stickerInfoView_->currentStickerSet();
  const DNMRStickerServicer::Ptr& servicer = stickerServicer();
  if (!set || !servicer) return;
  // The retry comes first because a set whose fetch failed still counts as downloaded: without
  // this return the click would go on to delete it.
  if (retryFailedFetch(set)) return;
  if (stickerInfoView_->isDownloaded()) {
    // The panel's flag turns over at once, ahead of the servicer's queued work, so the next click
    // already takes the other branch.
    stickerInfoView_->setIsDownloaded(false);
    servicer->deleteSticker(set->stickerSetID);
  } else {
    stickerInfoView_->setIsDownloaded(true);
    servicer->downloadSticker(set->stickerSetID);
    clearNewMark(set);
  }
  allTableView_->viewport()->update();
}

void StickerStoreViewController::onStickerInfoCloseButton() {
  hidePreview();
  showStickerInfoView(false);
}

void StickerStoreViewController::onMaskView() {
  hidePreview();
  showStickerInfoView(false);
}

void StickerStoreViewController::hidePreview() {
  previewStickerButton_->hide();
  previewStickerButton_->setAnimation(nullptr);
}

int StickerStoreViewController::numberOfItemsInCollectionView(StickerCollectionView*) {
  const StickerSetPtr& set = stickerInfoView_->currentStickerSet();
  return set ? static_cast<int>(set->stickers.size()) : 0;
}

// Both loads may answer after the cell has moved on to another sticker. Each callback therefore
// compares the key it captured with the cell's present one and drops a late answer; the weak
// pointers cover a cell or grid deleted meanwhile.
void StickerStoreViewController::configureItem(StickerCollectionView* view, StickerCollectionItem* cell, int index) {
  auto* item = qobject_cast<StickerContentItem*>(cell);
  const StickerSetPtr& set = stickerInfoView_->currentStickerSet();
  if (!item || !set || index < 0 || index >= set->stickers.size()) return;
  const StickerPtr sticker = set->stickers.at(index);
  item->setToolTip(QString());
  item->setDelegate(this);
  item->sticker = sticker;
  const QString key = stickerstore::reloadKeyOf(sticker);
  item->reloadKey = key;
  item->imageView.image = stickerstore::cachedPicture(sticker);
  QPointer<StickerContentItem> weak(item);
  QPointer<StickerCollectionView> grid(view);
  if (item->imageView.image.isNull()) {
    stickerstore::loadPicture(sticker, [weak, key](const QImage& picture) {
      // The two loads may finish in either order. A still picture that comes after the animation
      // is dropped; one that comes before it shows until the animation replaces it.
      if (!weak || weak->reloadKey != key || picture.isNull() || weak->animateView) return;
      weak->imageView.image = picture;
      weak->setNeedsDisplay();
    });
  }
  if (sticker && sticker->stickerType() == 2) {
    stickerstore::loadAnimation(sticker, [weak, grid, key](const foundation::AnimatedPicturePtr& animation) {
      if (!weak || weak->reloadKey != key || !animation) return;
      animation->setLoopsForever(true);
      weak->animateView = animation;
      weak->imageView.clear();
      weak->setNeedsDisplay();
      if (grid) grid->refreshAnimating();
    });
  }
}

void StickerStoreViewController::showPreviewViewByDelegate(StickerContentItem* item, const QPoint& pos) {
  const StickerSetPtr& set = stickerInfoView_->currentStickerSet();
  if (!item || !item->sticker || !set || !stickerInfoView_->isVisible()) return;
  // The item's tool tip: the sticker's keywords, one space apart.
  QString keywords;
  if (const DNMRStickerServicer::Ptr& servicer = stickerServicer()) {
    for (const QString& keyword :
         servicer->findKeywordsByProductId(item->sticker->stickerSetID(), item->sticker->stickerID())) {
      // The two-argument arg() fills both places in one pass, so a "%1" inside a keyword stays as
      // typed.
      keywords = keywords.isEmpty() ? keyword : QStringLiteral("%1 %2").arg(keywords, keyword);
    }
  }
  item->setToolTip(keywords);
  StickerStorePreview* preview = previewStickerButton_;
  // Stays -1 when the set no longer holds the item's sticker; of equal stickers the first index
  // counts.
  int tag = -1;
  for (int i = 0; i < set->stickers.size(); ++i) {
    if (Sticker::isEqual(set->stickers.at(i), item->sticker)) {
      tag = i;
      break;
    }
  }
  preview->setTag(tag);
  preview->setPicture(item->imageView.image);
  preview->setAnimation(item->animateView);

  // Centred on the pointer, kept inside the grid.
  const QRect grid = stickerInfoView_->stickerCollectionView()->geometry();
  const int w = preview->width();
  const int h = preview->height();
  // Example for a grid at x 10, 400 wide, and a preview 100 wide: pointer x 20 gives 10 + 20 - 50
  // = -20, moved to 10; pointer x 390 gives 350, whose right edge 450 passes 410, so x becomes
  // 310. The height works the same way.
  int x = grid.x() + pos.x() - w / 2;
  int y = grid.y() + pos.y() - h / 2;
  if (x < grid.x()) {
    x = grid.x();
  } else if (x + w > grid.x() + grid.width()) {
    x = grid.x() + grid.width() - w;
  }
  if (y < grid.y()) {
    y = grid.y();
  } else if (y + h > grid.y() + grid.height()) {
    y = grid.y() + grid.height() - h;
  }
  preview->move(x, y);
  preview->show();
  preview->raise();
}
