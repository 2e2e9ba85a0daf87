/*
 * Paints a sticker container from back to front: the bubble unless hidden, the added picture
 * views, then the quote bar and labels. A moving picture takes its frame from the shared clock at
 * paint time, so the views keep no playback position of their own. Rounded pictures go through
 * paintClipped(), which reuses a ready-made copy, and are clipped directly when it declines.
 */
#include "ui/cells/IMMessageStickerItemView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/FrameClock.h"

void IMMessageStickerItemView::PictureView::paint(QPainter& painter, const QPointF& origin) const {
  if (!added) return;
  const QRectF box = frame.translated(origin);
  // Starts from the still image, which stays in use when the animation yields no frame.
  QImage shown = image;
  if (animates && animation) {
    // Vector animations render at the drawn size; pictures keep their own and are fitted.
    const QSize drawSize = animation->isLottie() ? box.size().toSize() : QSize();
    const QImage now = animation->frameAt(foundation::FrameClock::instance().nowMs(), drawSize);
    if (!now.isNull()) shown = now;
  }
  if (shown.isNull()) return;
  // Scaled to fit and centred: a 512 x 256 image in a 180-point square becomes 180 x 90 with 45
  // points free above and below.
  QSizeF fitted = shown.size();
  fitted.scale(box.size(), Qt::KeepAspectRatio);
  const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
  if (cornerRadius > 0 && paintClipped(painter, shown, target)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (cornerRadius > 0) cells::clipRounded(painter, target, cornerRadius);
  painter.drawImage(target, shown);
  painter.restore();
}

// Returns false before drawing anything, so the caller can then paint the picture itself.
bool IMMessageStickerItemView::PictureView::paintClipped(QPainter& painter, const QImage& shown,
                                                         const QRectF& target) const {
  // Only a plain scale and offset onto whole device pixels can take the copy unchanged.
  const QTransform device = painter.deviceTransform();
  const double ratio = device.m11();
  if (device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio) return false;
  // At ratio 1.25 a top edge at y 49 falls on device pixel 61.25, so the copy would be resampled
  // and is refused; at ratio 2 it falls on 98 and is accepted.
  const QRectF onDevice = device.mapRect(target);
  const QRect whole = onDevice.toRect();
  if (QRectF(whole) != onDevice || whole.isEmpty()) return false;
  // Rebuilt when any input differs. The image's cache key stands for its pixels, so a new frame
  // forces a new copy while repaints of the same image reuse the old one.
  if (clipped_.image.isNull() || clipped_.from != shown.cacheKey() || clipped_.pixels != whole.size() ||
      clipped_.ratio != ratio || clipped_.radius != cornerRadius) {
    QImage canvas(whole.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so drawing below is in points: at ratio 2 a 180-point target
    // has a 360-pixel canvas.
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter offscreen(&canvas);
    offscreen.setRenderHint(QPainter::Antialiasing);
    offscreen.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF local(QPointF(0, 0), target.size());
    cells::clipRounded(offscreen, local, cornerRadius);
    offscreen.drawImage(local, shown);
    // The painter has to let go of the canvas before the canvas is moved away.
    offscreen.end();
    clipped_ = {shown.cacheKey(), whole.size(), ratio, cornerRadius, std::move(canvas)};
  }
  painter.drawImage(target.topLeft(), clipped_.image);
  return true;
}

void IMMessageStickerItemView::paint(QPainter& painter, const QRectF& rect) const {
  const QPointF origin = rect.topLeft();
  if (!bubbleHidden) bubbleView.paint(painter, origin);
  stickImageView.paint(painter, origin);
  gifStickImageView.paint(painter, origin);
  lottieImageView.paint(painter, origin);
  if (!quoteView) return;
  painter.save();
  // Bar and label frames are in container coordinates; the picture views above add the origin
  // themselves.
  painter.translate(origin);
  const StickerQuoteBlock::Bar& bar = quoteView->quotePathView;
  if (bar.background.isValid() && bar.background.alpha() > 0) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(bar.frame, bar.cornerRadius, bar.cornerRadius);
    painter.fillPath(path, bar.background);
  }
  // The labels reach past the container's right edge; their text stops at it.
  painter.setClipRect(QRectF(QPointF(0, 0), size_), Qt::IntersectClip);
  // Copies, because the block belongs to the item and its laid-out frames must stay. In a
  // 180-point container a right edge of 188 becomes 176 here.
  cells::CellLabel title = quoteView->quoteTitleLabel;
  cells::CellLabel subtitle = quoteView->quoteSubTitleLabel;
  for (cells::CellLabel* label : {&title, &subtitle})
    label->frame.setRight(std::min(label->frame.right(), size_.width() - 4));
  cells::paintLabel(painter, title);
  cells::paintLabel(painter, subtitle);
  painter.restore();
}

bool IMMessageStickerItemView::isAnimating() const {
  return gifStickImageView.moving() || lottieImageView.moving();
}
