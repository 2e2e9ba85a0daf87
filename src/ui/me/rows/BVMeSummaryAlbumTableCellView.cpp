/*
 * Lays out and paints an album's photos as a grid and finds which tile's control a point hits.
 * Rectangles come from the row and tile index alone, and paint and hitTest agree because both use
 * tileMoreRect and loop up to countOf. cellNeedHight must follow the same grid as tileRect, or the
 * last tiles run past the row.
 */
#include "ui/me/rows/BVMeSummaryAlbumTableCellView.h"

#include <QPainterPath>

#include "ui/cells/DrawnText.h"
#include "ui/foundation/Palette.h"
#include "ui/me/rows/BVMeSummaryTextTableCellView.h"
#include "ui/me/rows/RowPainting.h"

using namespace merows::painting;

namespace {

// Used across and down alike, which works because imageW and imageH are equal.
constexpr int kStep = BVMeSummaryAlbumTableCellView::imageW + BVMeSummaryAlbumTableCellView::imagePanding;
constexpr int kTimeWidth = 48;
constexpr int kInset = 16;
constexpr int kGap = 8;

int countOf(const BVMeDetailMessageUIModel& model) {
  return static_cast<int>(model.medias.size());
}

}  // namespace

double BVMeSummaryAlbumTableCellView::cellNeedHight(const BVMeDetailMessageUIModel& model, double) {
  // Adding one before halving gives an odd last photo its own row: 3 photos make 2 rows, 150 * 2 +
  // 4 = 304.
  const int rows = (countOf(model) + 1) / 2;
  if (rows <= 0) return 0;
  return imageH * rows + imagePanding * (rows - 1);
}

QRect BVMeSummaryAlbumTableCellView::tileRect(const QRect& row, int index) {
  return QRect(row.left() + kInset + (index % 2) * kStep, row.top() + (index / 2) * kStep, imageW, imageH);
}

QRect BVMeSummaryAlbumTableCellView::tileMoreRect(const QRect& row, int index) {
  const QRect tile = tileRect(row, index);
  // QRect::right() is the last pixel inside the tile, so the + 1 leaves exactly 4 pixels beside
  // the control.
  return QRect(tile.right() - 4 - kMoreSide + 1, tile.top() + 4, kMoreSide, kMoreSide);
}

QRect BVMeSummaryAlbumTableCellView::timeRect(const QRect& row) {
  // In line with the other rows' times, left of where their more control sits.
  return QRect(row.right() - kInset - kMoreSide - kGap - kTimeWidth + 1, row.top() + 5, kTimeWidth, kLineHeight + 2);
}

void BVMeSummaryAlbumTableCellView::paint(QPainter* painter, const QRect& row, const BVMeDetailMessageUIModel& model,
                                          bool hovered, const TilePicture& picture) {
  for (int i = 0; i < countOf(model); ++i) {
    const QRect tile = tileRect(row, i);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(tile, 4, 4);
    // Intersecting keeps the clip the caller set; the restore below drops the rounded one before
    // the control is drawn.
    painter->setClipPath(clip, Qt::IntersectClip);
    // An empty TilePicture is allowed and, like a null image, leads to the placeholder fill.
    const QImage image = picture ? picture(i) : QImage();
    if (!image.isNull())
      painter->drawImage(tile, image);
    else
      painter->fillRect(tile, hex(DNMR_HEX_PICTURE_PLACEHOLDER));
    painter->restore();
    {
      // Every tile's control shows; a round light backing keeps it visible on any photo.
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(Qt::NoPen);
      painter->setBrush(QColor(255, 255, 255, 220));
      painter->drawEllipse(tileMoreRect(row, i));
      drawMore(painter, tileMoreRect(row, i));
      painter->restore();
    }
  }
  painter->save();
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  DrawnText::draw(*painter, timeRect(row), Qt::TextSingleLine | Qt::AlignRight | Qt::AlignTop, model.subString,
                  BVMeSummaryTextTableCellView::textFont());
  painter->restore();
}

merows::Hit BVMeSummaryAlbumTableCellView::hitTest(const QRect& row, const QPoint& point,
                                                   const BVMeDetailMessageUIModel& model, bool hovered, int* tile) {
  Q_UNUSED(hovered);  // the tiles' controls always show
  // Cleared first so that a miss reports -1; a point on the photo outside its control is a miss
  // too.
  if (tile) *tile = -1;
  for (int i = 0; i < countOf(model); ++i) {
    if (tileMoreRect(row, i).contains(point)) {
      if (tile) *tile = i;
      return merows::Hit::More;
    }
  }
  return merows::Hit::None;
}
