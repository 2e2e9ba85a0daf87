#pragma once
// An album row of a summary card, painted: its photos as tiles of 150 x 150 (radius 4) in two
// columns 154 apart, each tile with its own more control (always shown), and the album's time. Tiles whose
// picture cannot be had stay blank. GUI thread only.
#include <QPainter>
#include <functional>

#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "ui/me/rows/MeRowObject.h"

class BVMeSummaryAlbumTableCellView {
 public:
  static constexpr int imageH = 150;
  static constexpr int imageW = 150;
  static constexpr int imagePanding = 4;

  // 150 x rows + 4 x (rows - 1), rows = (photos + 1) / 2; 0 without photos. The width is not used.
  static double cellNeedHight(const BVMeDetailMessageUIModel& model, double maxWidth);
  // Tile i of the row: x = (i mod 2) x 154, y = (i div 2) x 154.
  static QRect tileRect(const QRect& row, int index);
  static QRect tileMoreRect(const QRect& row, int index);
  static QRect timeRect(const QRect& row);

  using TilePicture = std::function<QImage(int index)>;
  static void paint(QPainter* painter, const QRect& row, const BVMeDetailMessageUIModel& model, bool hovered,
                    const TilePicture& picture);
  // A tile's more control gives Hit::More with the tile's index; -1 elsewhere.
  static merows::Hit hitTest(const QRect& row, const QPoint& point, const BVMeDetailMessageUIModel& model, bool hovered,
                             int* tile);
};
