/*
 * Shows one suggested sticker and grows and brightens its picture when active. showSticker starts
 * the shared still load, whose answer lands in image and asks for a redraw. Hover and the owner's
 * chosen mark both go through setActive, so the latest call decides the look. paint reads only the
 * image, side and opacity left by these calls.
 */
#include "ui/stickers/StickerRecommendItem.h"

#include <QPainter>
#include <QPainterPath>

#include "core/stickers/Sticker.h"
#include "ui/stickers/StickerContentItem.h"
#include "ui/stickers/StickerPictures.h"

StickerRecommendItem::StickerRecommendItem(QObject* parent) : StickerCollectionItem(parent) {}

StickerRecommendItem::~StickerRecommendItem() = default;

void StickerRecommendItem::setDelegate(StickerRecommendItemDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->stickerRecommendItemDelegateObject() : nullptr;
}

StickerRecommendItemDelegate* StickerRecommendItem::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

void StickerRecommendItem::showSticker(const std::shared_ptr<Sticker>& shown, QObject* owner) {
  sticker = shown;
  image = QImage();
  reloadKey.reset();
  if (!shown) return;
  const QString key = stickerpictures::stillKey(*shown);
  // Set before the load starts, since a later answer is compared with it. loadStill builds its key
  // from the same address, so the two match until the cell shows another sticker or is reused.
  reloadKey = key;
  // The load is bound to owner, which may outlive this cell, so the callbacks check the cell as
  // well.
  QPointer<StickerRecommendItem> weak(this);
  stickerpictures::loadStill(
      shown, owner, [weak](const QString& wanted) { return weak && weak->reloadKey == wanted; },
      [weak](const QImage& loaded) {
        if (!weak) return;
        weak->image = loaded;
        weak->setNeedsDisplay();
      });
}

void StickerRecommendItem::setConstant(int side) {
  imageSide_ = side;
  setNeedsDisplay();
}

void StickerRecommendItem::setActive(bool active) {
  // Opacity is set first because setConstant then requests the redraw for both values.
  imageOpacity_ = active ? kActiveOpacity : kRestOpacity;
  setConstant(active ? kActiveSide : kRestSide);
}

void StickerRecommendItem::setIsSelected(bool selected) {
  isSelected_ = selected;
  setActive(selected);
}

void StickerRecommendItem::prepareForReuse() {
  StickerCollectionItem::prepareForReuse();
  image = QImage();
  // With no key here, the comparison with a pending load's key fails and its picture is refused.
  reloadKey.reset();
  sticker.reset();
  isSelected_ = false;
  setActive(false);
}

void StickerRecommendItem::paint(QPainter& painter, const QRect& rect, qint64 /*clockMs*/) {
  // The strip's own background shows through; only the picture is drawn, centred.
  const QRectF box(QPointF(rect.center()) + QPointF(0.5, 0.5) - QPointF(imageSide_ / 2.0, imageSide_ / 2.0),
                   QSizeF(imageSide_, imageSide_));
  // Saved and restored so that the clip and the opacity do not carry over to what is painted next.
  painter.save();
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect), kCornerRadius, kCornerRadius);
  // The clip rounds the picture at full size only: in an 84 cell, a picture 64 wide stays about 10
  // away from the edges.
  painter.setClipPath(clip);
  painter.setOpacity(imageOpacity_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  paintFitted(painter, image, box);
  painter.restore();
}

std::optional<QCursor> StickerRecommendItem::cursor() const {
  return QCursor(Qt::PointingHandCursor);
}

void StickerRecommendItem::mouseEntered(const QPoint& /*pos*/) {
  setActive(true);
}

void StickerRecommendItem::mouseExited(const QPoint& /*pos*/) {
  setActive(false);
}

void StickerRecommendItem::mouseUp(const QPoint& /*pos*/) {
  // A cell without a sticker, as after prepareForReuse, ignores the release.
  if (!sticker) return;
  if (StickerRecommendItemDelegate* owner = delegate()) owner->selectSticker(sticker);
}
