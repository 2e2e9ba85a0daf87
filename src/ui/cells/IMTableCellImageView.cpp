/*
 * Draws message pictures with their placeholder and expired mask, and turns presses into delegate
 * calls. Both mouseDown methods sort the event through pressMeaning and then call at most one
 * delegate method, so the two views agree on what a click is. Painting changes no view state: it
 * skips hidden or empty views and restores the painter afterwards. Frames have to be set by the
 * owner beforehand, since nothing here computes them.
 */
#include "ui/cells/IMTableCellImageView.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {

// The right press is tested first, so its click count has no bearing. A third quick press has
// count 3 and gives None, which keeps a triple click from reporting a second double click.
PressMeaning pressMeaning(const CellMouseEvent& event) {
  if (event.type == CellMouseEvent::Type::RightPress) return PressMeaning::RightClick;
  if (event.type != CellMouseEvent::Type::Press) return PressMeaning::None;
  if (event.clickCount == 1) return PressMeaning::Click;
  if (event.clickCount == 2) return PressMeaning::DoubleClick;
  return PressMeaning::None;
}

}  // namespace cells

bool IMTableCellImageView::mouseDown(const CellMouseEvent& event) {
  const cells::PressMeaning meaning = cells::pressMeaning(event);
  if (delegate) {
    switch (meaning) {
      case cells::PressMeaning::Click:
        delegate->userClickImage();
        break;
      case cells::PressMeaning::DoubleClick:
        delegate->userDoubleClickImage();
        break;
      case cells::PressMeaning::RightClick:
        delegate->userRightClickImage();
        break;
      case cells::PressMeaning::None:
        break;
    }
  }
  return true;
}

void IMTableCellImageView::paint(QPainter& painter) const {
  if (hidden || frame.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (cornerRadius > 0) cells::clipRounded(painter, frame, cornerRadius);
  QImage shown = image;
  // The still image stays as the fallback, so a null frame from the animation does not blank the
  // view.
  if (animates && animation) {
    const QImage now = animation->frameAt(foundation::FrameClock::instance().nowMs(), frame.size().toSize());
    if (!now.isNull()) shown = now;
  }
  if (!shown.isNull()) {
    painter.drawImage(frame, shown);
  } else if (!placeholderImage.isNull()) {
    // The placeholder keeps its own size, centred on a light ground.
    painter.fillRect(frame, palette::imagePlaceholder());
    QSizeF size = placeholderImage.size();
    // Shrinks to fit but never enlarges, then leaves a margin. A 100 by 50 placeholder in a 200 by
    // 200 frame has fit 1 and is drawn 60 by 30; one of 400 by 400 has fit 0.5 and is drawn 120 by
    // 120. The inner max avoids dividing by zero.
    const double fit =
        std::min({1.0, frame.width() / std::max(1.0, size.width()), frame.height() / std::max(1.0, size.height())});
    size *= fit * 0.6;
    const QRectF target(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.drawImage(target, placeholderImage);
  }
  painter.restore();
}

bool IMTableCellCutomView::mouseDown(const CellMouseEvent& event) {
  const cells::PressMeaning meaning = cells::pressMeaning(event);
  if (delegate) {
    switch (meaning) {
      case cells::PressMeaning::Click:
        delegate->userClickCustomView();
        break;
      case cells::PressMeaning::DoubleClick:
        delegate->userDoubleClickCustomView();
        break;
      case cells::PressMeaning::RightClick:
        delegate->userRightClickCustomView();
        break;
      case cells::PressMeaning::None:
        break;
    }
  }
  return true;
}

ImageMessageMaskView::ImageMessageMaskView() : ImageMessageMaskView(QRectF()) {}

ImageMessageMaskView::ImageMessageMaskView(const QRectF& f)
    : frame(f),
      expiredImage(StyleUtil::getImageByName(QStringLiteral("img_expired"))),
      expiredTextColor(palette::white()) {}

void ImageMessageMaskView::paint(QPainter& painter) const {
  if (hidden || !hasView || frame.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (viewBackground.isValid()) painter.fillRect(frame, viewBackground);
  QFont font;
  font.setPixelSize(12);
  painter.setFont(font);
  const double textHeight = expiredText.isEmpty() ? 0 : 18;
  const QSizeF imageSize = expiredImage.isNull() ? QSizeF() : QSizeF(expiredImage.size());
  // Image and label are centred as one block. With a 40 high image and a text the block is 40 + 4
  // + 18 = 62, so the image starts 31 above the centre and the label 13 below it.
  const double block = imageSize.height() + (textHeight > 0 ? 4 + textHeight : 0);
  double y = frame.center().y() - block / 2;
  if (!expiredImage.isNull()) {
    painter.drawImage(QRectF(QPointF(frame.center().x() - imageSize.width() / 2, y), imageSize), expiredImage);
    y += imageSize.height() + 4;
  }
  if (textHeight > 0) {
    painter.setPen(expiredTextColor);
    painter.drawText(QRectF(frame.left() + 4, y, frame.width() - 8, textHeight), Qt::AlignCenter, expiredText);
  }
  painter.restore();
}
