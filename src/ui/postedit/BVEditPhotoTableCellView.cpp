/*
 * Works out the frames of a media row and paints it from a Content value, keeping no state between
 * calls. The close and edit frames are both derived from previewRect, and paint draws at those
 * same public rectangles, so what is drawn and what can be pressed stay aligned. Coordinates are
 * those of the row rectangle passed in.
 */
#include "ui/postedit/BVEditPhotoTableCellView.h"

#include <QPainter>
#include <QPainterPath>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/postedit/PostEditPaint.h"

namespace {
constexpr double kPreviewRadius = 4;
constexpr double kEditRadius = 4;
constexpr int kEditFontPixels = 14;
constexpr int kVideoMarkSide = 48;
}  // namespace

// The sides are inset by 12 but top and bottom by only 6, so two stacked rows leave 12 between
// their previews. A row of 400 by 296 gives a preview of 376 by 284.
QRectF BVEditPhotoTableCellView::previewRect(const QRectF& row) {
  return row.adjusted(kInset, kInset / 2.0, -kInset, -kInset / 2.0);
}

QRectF BVEditPhotoTableCellView::closeButtonRect(const QRectF& row) {
  const QRectF preview = previewRect(row);
  return QRectF(preview.right() - kCloseSide - 8, preview.top() + 8, kCloseSide, kCloseSide);
}

QRectF BVEditPhotoTableCellView::editButtonRect(const QRectF& row) {
  const QRectF preview = previewRect(row);
  return QRectF(preview.left() + 8, preview.bottom() - kEditHeight - 8, kEditWidth, kEditHeight);
}

void BVEditPhotoTableCellView::paint(QPainter& painter, const QRectF& row, const Content& content) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF preview = previewRect(row);
  QPainterPath clip;
  clip.addRoundedRect(preview, kPreviewRadius, kPreviewRadius);
  // The placeholder goes down first, so a null preview still leaves a filled frame.
  painter.fillPath(clip, palette::imagePlaceholder());
  if (!content.preview.isNull()) {
    // This inner save and restore confines the rounded clip to the picture; the marks and buttons
    // below draw unclipped.
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(preview, StyleUtil::cropItemImage(content.preview, preview.size()));
    painter.restore();
  }
  if (content.isVideo) {
    posteditpaint::drawVideoMark(painter, preview, kVideoMarkSide);
  }
  if (content.showClose) {
    posteditpaint::drawCloseButton(painter, closeButtonRect(row));
  }
  if (content.showEdit) {
    const QRectF edit = editButtonRect(row);
    QPainterPath box;
    box.addRoundedRect(edit, kEditRadius, kEditRadius);
    painter.fillPath(box, palette::mainText(0.2));
    QFont font = painter.font();
    font.setPixelSize(kEditFontPixels);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(edit, Qt::AlignCenter, foundation::localized(kEditKey));
  }
  painter.restore();
}
