// The pictures of the picker page's grid items and tabs: stills as the sticker views share them,
// vector animations over the still in the grid, custom stickers as endlessly looping GIFs, and
// the sets' tab icons.
#include "core/stickers/StickerKeys.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/stickers/StickerBottomBarItem.h"
#include "ui/stickers/StickerPictures.h"
#include "ui/stickers/StickerSetPageTexts.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace {

// A finished load is applied only while the cell still waits for that key.
stickerpictures::Wanted stillWaitingFor(StickerContentItem* item) {
  QPointer<StickerContentItem> weak(item);
  return [weak](const QString& key) { return weak && weak->reloadKey == key; };
}

}  // namespace

void StickerSetPageViewController::fillGridItem(StickerContentItem* item, const StickerPtr& sticker) {
  if (!sticker) return;
  item->imageView.clear();
  const QString key = stickerpictures::stillKey(*sticker);
  item->reloadKey = key;
  const bool lottie = sticker->stickerType() == stickers::kStickerTypeLottie;
  QPointer<StickerContentItem> weak(item);
  stickerpictures::loadStill(sticker, this, stillWaitingFor(item), [weak, lottie](const QImage& image) {
    // A vector animation takes the still's place once it plays.
    if (!weak || (lottie && weak->animateView)) return;
    weak->imageView.image = image;
    weak->setNeedsDisplay();
  });
  if (!lottie) return;
  stickerpictures::loadMoving(stickerpictures::movingURL(*sticker), true, this, {},
                              [weak, sticker](const foundation::AnimatedPicturePtr& picture) {
                                if (!weak || weak->sticker != sticker) return;
                                weak->animateView = picture;
                                weak->imageView.image = QImage();
                                weak->setNeedsDisplay();
                              });
}

void StickerSetPageViewController::fillCustomItem(StickerContentItem* item, const StickerPtr& sticker) {
  if (!sticker) return;
  item->imageView.clear();
  const QUrl url = stickerpictures::movingURL(*sticker);
  // A custom sticker that is no GIF shows its still.
  if (url.isEmpty()) {
    fillGridItem(item, sticker);
    return;
  }
  item->reloadKey = url.toString();
  QPointer<StickerContentItem> weak(item);
  stickerpictures::loadMoving(url, false, this, stillWaitingFor(item),
                              [weak](const foundation::AnimatedPicturePtr& picture) {
                                if (!weak) return;
                                weak->imageView.animation = picture;
                                weak->setNeedsDisplay();
                              });
}

void StickerSetPageViewController::fillTab(StickerBottomBarItem* item, int index) {
  const QColor tint = StyleUtil::colorWithHex(QString::fromLatin1(stickerpage::kIconTint));
  item->setToolTip(QString());
  if (enableCustomStickerMode_) {
    item->image = StyleUtil::getImageByName(QString::fromLatin1(stickerpage::kCustomSegmentImage), tint);
    return;
  }
  const StickerSetPtr set = stickerSets_.value(index);
  if (!set) return;
  if (set->type == stickers::kHistoryType) {
    item->image = StyleUtil::getImageByName(QString::fromLatin1(stickerpage::kHistoryTabImage), tint);
    return;
  }
  item->image = QImage();
  if (!set->tab) return;
  const QString key = stickerpictures::stillKey(*set->tab);
  item->reloadKey = key;
  QPointer<StickerBottomBarItem> weak(item);
  stickerpictures::loadStill(
      set->tab, this, [weak](const QString& wanted) { return weak && weak->reloadKey == wanted; },
      [weak](const QImage& image) {
        if (!weak) return;
        weak->image = image;
        weak->setNeedsDisplay();
      });
}
