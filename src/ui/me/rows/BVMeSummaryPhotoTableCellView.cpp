/*
 * Places and paints a single photo with its time, and tests a point against the more control. The
 * rectangles derive from the row, with timeRect built on moreButtonRect, so moving the control
 * moves the time too. paint and hitTest need the same hovered flag from the caller, since the
 * control neither shows nor reacts without it.
 */
#include "ui/me/rows/BVMeSummaryPhotoTableCellView.h"

#include <QPainterPath>

#include "ui/cells/DrawnText.h"
#include "ui/foundation/Palette.h"
#include "ui/me/rows/BVMeSummaryTextTableCellView.h"
#include "ui/me/rows/RowPainting.h"

using namespace merows::painting;

namespace {

constexpr int kTop = 2;
constexpr int kInset = 16;
constexpr int kTimeWidth = 48;
constexpr int kGap = 8;

}  // namespace

// Starting 2 below the top leaves 2 under the thumbnail in the 154-high row: 2 + 150 + 2.
QRect BVMeSummaryPhotoTableCellView::thumbRect(const QRect& row) {
  return QRect(row.left() + kInset, row.top() + kTop, kSide, kSide);
}

QRect BVMeSummaryPhotoTableCellView::moreButtonRect(const QRect& row) {
  return QRect(row.right() - kInset - kMoreSide + 1, row.top() + kTop + 3, kMoreSide, kMoreSide);
}

QRect BVMeSummaryPhotoTableCellView::timeRect(const QRect& row) {
  // The control's place is kept free even while it is hidden, so hovering does not shift the time.
  const QRect more = moreButtonRect(row);
  return QRect(more.left() - kGap - kTimeWidth, row.top() + kTop + 5, kTimeWidth, kLineHeight + 2);
}

void BVMeSummaryPhotoTableCellView::paint(QPainter* painter, const QRect& row, const BVMeDetailMessageUIModel& model,
                                          bool hovered, const QImage& picture) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect thumb = thumbRect(row);
  QPainterPath clip;
  clip.addRoundedRect(thumb, 4, 4);
  painter->setClipPath(clip, Qt::IntersectClip);
  if (!picture.isNull())
    painter->drawImage(thumb, picture);
  else
    painter->fillRect(thumb, hex(DNMR_HEX_PICTURE_PLACEHOLDER));
  painter->restore();
  // The thumbnail's clip is gone by now; under it the time would be cut off.
  painter->save();
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  DrawnText::draw(*painter, timeRect(row), Qt::TextSingleLine | Qt::AlignRight | Qt::AlignTop, model.subString,
                  BVMeSummaryTextTableCellView::textFont());
  if (hovered) drawMore(painter, moreButtonRect(row));
  painter->restore();
}

merows::Hit BVMeSummaryPhotoTableCellView::hitTest(const QRect& row, const QPoint& point, bool hovered) {
  if (hovered && moreButtonRect(row).contains(point)) return merows::Hit::More;
  return merows::Hit::None;
}
