/*
 * Draws one sticker cell and passes pointer events on to its owner. paint picks a single source:
 * animateView if set, else the image view's animation, else its still image. Moving sources go
 * through currentFrame for the frame at the clock's time, and the result is drawn by paintFitted.
 * The pointer handlers reach the owner through delegate(), so they do nothing once the owner's
 * object is gone.
 */
#include "ui/stickers/StickerContentItem.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

void paintFitted(QPainter& painter, const QImage& image, const QRectF& box) {
  if (image.isNull() || box.isEmpty()) return;
  const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
  // The smaller ratio keeps the whole picture inside the box: 200 x 100 in 80 x 80 gives min(0.4,
  // 0.8) = 0.4, drawn 80 x 40. Small pictures are enlarged the same way.
  const qreal scale = qMin(box.width() / size.width(), box.height() / size.height());
  const QSizeF shown = size * scale;
  painter.drawImage(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image);
}

QImage currentFrame(foundation::AnimatedPicture& picture, const QRect& box, qint64 clockMs) {
  if (!picture.isLottie()) return picture.frameAt(clockMs);
  // Lottie renders at the drawn size, so its frames stay sharp and small.
  const QSize natural = picture.size();
  QSize draw = box.size();
  if (!natural.isEmpty()) draw = natural.scaled(box.size(), Qt::KeepAspectRatio);
  return picture.frameAt(clockMs, draw);
}

StickerContentItem::StickerContentItem(QObject* parent) : StickerCollectionItem(parent) {}

StickerContentItem::~StickerContentItem() = default;

void StickerContentItem::setDelegate(StickerContentItemDelegate* delegate) {
  delegate_ = delegate;
  // The QPointer turns null when the owner's object is destroyed, while delegate_ would dangle;
  // read the owner through delegate().
  delegateObject_ = delegate ? delegate->stickerContentItemDelegateObject() : nullptr;
}

StickerContentItemDelegate* StickerContentItem::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

void StickerContentItem::prepareForReuse() {
  StickerCollectionItem::prepareForReuse();
  imageView.clear();
  sticker.reset();
  animateView.reset();
}

bool StickerContentItem::wantsFrames() const {
  return animateView || (imageView.animation && imageView.animation->isAnimated());
}

void StickerContentItem::paint(QPainter& painter, const QRect& cellRect, qint64 clockMs) {
  // Filled before the clip is set, so the margin and the rounded corners get the background too.
  painter.fillRect(cellRect, palette::windowBackground());
  // Neighbouring stickers keep a little air between them.
  const QRect rect = cellRect.adjusted(kImageInset, kImageInset, -kImageInset, -kImageInset);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect), kCornerRadius, kCornerRadius);
  painter.setClipPath(clip);
  if (animateView) {
    paintFitted(painter, currentFrame(*animateView, rect, clockMs), rect);
    return;
  }
  if (imageView.animation)
    paintFitted(painter, currentFrame(*imageView.animation, rect, clockMs), rect);
  else
    paintFitted(painter, imageView.image, rect);
}

std::optional<QCursor> StickerContentItem::cursor() const {
  return QCursor(Qt::PointingHandCursor);
}

void StickerContentItem::mouseEntered(const QPoint& pos) {
  if (StickerContentItemDelegate* owner = delegate()) owner->showPreviewViewByDelegate(this, pos);
}

void StickerContentItem::mouseExited(const QPoint& pos) {
  if (StickerContentItemDelegate* owner = delegate()) owner->hidePreviewViewByDelegate();
}

void StickerContentItem::mouseUp(const QPoint& pos) {
  if (StickerContentItemDelegate* owner = delegate()) owner->showPreviewViewByDelegate(this, pos);
}
