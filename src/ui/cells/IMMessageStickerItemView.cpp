#include "ui/cells/IMMessageStickerItemView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/FrameClock.h"

void IMMessageStickerItemView::PictureView::paint(QPainter& painter, const QPointF& origin) const {
  if (!added) return;
  const QRectF box = frame.translated(origin);
  QImage shown = image;
  if (animates && animation) {
    // Vector animations render at the drawn size; pictures keep their own and are fitted.
    const QSize drawSize = animation->isLottie() ? box.size().toSize() : QSize();
    const QImage now = animation->frameAt(foundation::FrameClock::instance().nowMs(), drawSize);
    if (!now.isNull()) shown = now;
  }
  if (shown.isNull()) return;
  QSizeF fitted = shown.size();
  fitted.scale(box.size(), Qt::KeepAspectRatio);
  const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (cornerRadius > 0) cells::clipRounded(painter, target, cornerRadius);
  painter.drawImage(target, shown);
  painter.restore();
}

void IMMessageStickerItemView::paint(QPainter& painter, const QRectF& rect) const {
  const QPointF origin = rect.topLeft();
  if (!bubbleHidden) bubbleView.paint(painter, origin);
  stickImageView.paint(painter, origin);
  gifStickImageView.paint(painter, origin);
  lottieImageView.paint(painter, origin);
  if (!quoteView) return;
  painter.save();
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
