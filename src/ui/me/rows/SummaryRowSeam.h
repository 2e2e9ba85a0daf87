#pragma once
// The summary page's inner rows (text, photo and album of a summary record) are its own cells;
// they register their heights and painter here. Until they do, summary rows take no height and
// paint nothing. GUI thread only.
#include <QPainter>
#include <functional>

#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "ui/me/rows/MeRowObject.h"

namespace merows {

struct SummaryRows {
  // The inner row's height at the inner table's width.
  std::function<double(const BVMeDetailMessageUIModel& model, double width)> rowHeight;
  // What the row adds to its room's height (before the room's own margins).
  std::function<double(const BVMeDetailMessageUIModel& model, double width)> roomHeight;
  // Paints the row; `hovered` shows its more control where it has one.
  std::function<void(QPainter* painter, const QRect& rowRect, const BVMeDetailMessageUIModel& model, bool hovered)>
      paint;
  // What a point of the row falls on (None when not given).
  std::function<Hit(const QRect& rowRect, const QPoint& point, const BVMeDetailMessageUIModel& model, bool hovered)>
      hitTest;
};

void setSummaryRows(SummaryRows rows);
const SummaryRows& summaryRows();

}  // namespace merows
