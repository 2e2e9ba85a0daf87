#pragma once
// An image row of a summary card, painted: the message's thumbnail (150 x 150, radius 4, filled
// on both axes), its time and, while hovered, the more control. The picture comes from the
// page's row pictures by the record's thumbnail key and global id. GUI thread only.
#include <QPainter>

#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "ui/me/rows/MeRowObject.h"

class BVMeSummaryPhotoTableCellView {
 public:
  static constexpr int kSide = 150;

  static double cellNeedHight() { return 154; }

  static QRect thumbRect(const QRect& row);
  static QRect timeRect(const QRect& row);
  static QRect moreButtonRect(const QRect& row);

  static void paint(QPainter* painter, const QRect& row, const BVMeDetailMessageUIModel& model, bool hovered,
                    const QImage& picture);
  static merows::Hit hitTest(const QRect& row, const QPoint& point, bool hovered);
};
