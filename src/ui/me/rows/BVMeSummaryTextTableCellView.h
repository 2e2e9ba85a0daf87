#pragma once
// A text row of a summary card, painted: the message's text (15-point system font, a fixed
// column 294.5 wide) with its time and, while hovered, the more control. GUI thread only.
#include <QFont>
#include <QPainter>

#include "core/schedule/BVMeDetailMessageUIModel.h"
#include "ui/me/rows/MeRowObject.h"

class BVMeSummaryTextTableCellView {
 public:
  static constexpr double kTextWidth = 294.5;
  static constexpr double kFontSize = 15;

  static QFont textFont();
  // 0 for an empty text; else the text's height in the fixed column, up to the next whole
  // point, plus 15. The width does not change it.
  static double cellNeedHight(const QString& text, double maxWidth);

  static QRect textRect(const QRect& row);
  static QRect timeRect(const QRect& row);
  static QRect moreButtonRect(const QRect& row);

  static void paint(QPainter* painter, const QRect& row, const BVMeDetailMessageUIModel& model, bool hovered);
  static merows::Hit hitTest(const QRect& row, const QPoint& point, bool hovered);
};
