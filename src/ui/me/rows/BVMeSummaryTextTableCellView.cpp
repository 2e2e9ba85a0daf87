#include "ui/me/rows/BVMeSummaryTextTableCellView.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/me/rows/RowPainting.h"

using namespace merows::painting;

namespace {

constexpr int kTop = 7;
// The rows keep the inner table's hairline inset on both sides.
constexpr int kInset = 16;
constexpr int kTimeWidth = 48;
constexpr int kGap = 8;
constexpr int kColumn = 295;
// Wide enough for the text column, the time and the more control side by side.
constexpr int kFullWidth = kInset + kColumn + kGap + kTimeWidth + kGap + kMoreSide + kInset;
constexpr int kNarrowTimeWidth = 44;

bool narrow(const QRect& row) {
  return row.width() < kFullWidth;
}

// A narrow row (the single-chat window) keeps the whole text column: the insets give way, and
// the more control takes the time's place while hovered.
int narrowInset(const QRect& row) {
  return std::clamp((row.width() - kColumn - kGap / 2 - kNarrowTimeWidth) / 2, 0, kInset);
}

}  // namespace

QFont BVMeSummaryTextTableCellView::textFont() {
  return DefaultStyle::systemFont(static_cast<int>(kFontSize));
}

double BVMeSummaryTextTableCellView::cellNeedHight(const QString& text, double) {
  if (text.isEmpty()) return 0;
  const QRectF bounds = QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, kTextWidth, 1e7), Qt::TextWordWrap, text);
  return std::ceil(bounds.height()) + kFontSize;
}

QRect BVMeSummaryTextTableCellView::textRect(const QRect& row) {
  const int inset = narrow(row) ? narrowInset(row) : kInset;
  return QRect(row.left() + inset, row.top() + kTop, kColumn, std::max(0, row.height() - static_cast<int>(kFontSize)));
}

QRect BVMeSummaryTextTableCellView::moreButtonRect(const QRect& row) {
  const int inset = narrow(row) ? narrowInset(row) : kInset;
  return QRect(row.right() - inset - kMoreSide + 1, row.top() + kTop - 2, kMoreSide, kMoreSide);
}

QRect BVMeSummaryTextTableCellView::timeRect(const QRect& row) {
  if (narrow(row)) {
    return QRect(row.right() - narrowInset(row) - kNarrowTimeWidth + 1, row.top() + kTop, kNarrowTimeWidth,
                 kLineHeight + 2);
  }
  const QRect more = moreButtonRect(row);
  return QRect(more.left() - kGap - kTimeWidth, row.top() + kTop, kTimeWidth, kLineHeight + 2);
}

void BVMeSummaryTextTableCellView::paint(QPainter* painter, const QRect& row, const BVMeDetailMessageUIModel& model,
                                         bool hovered) {
  if (model.topString.isEmpty()) return;
  painter->save();
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  // The text keeps its measured column; a narrow card clips it rather than re-wrapping.
  const QRect text = textRect(row).intersected(
      QRect(row.left(), row.top(), timeRect(row).left() - kGap / 2 - row.left(), row.height()));
  painter->setClipRect(text, Qt::IntersectClip);
  DrawnText::draw(*painter, textRect(row), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, model.topString,
                  textFont());
  painter->setClipping(false);
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  if (!(hovered && narrow(row))) {
    DrawnText::draw(*painter, timeRect(row), Qt::TextSingleLine | Qt::AlignRight | Qt::AlignTop, model.subString,
                    textFont());
  }
  if (hovered) drawMore(painter, moreButtonRect(row));
  painter->restore();
}

merows::Hit BVMeSummaryTextTableCellView::hitTest(const QRect& row, const QPoint& point, bool hovered) {
  if (hovered && moreButtonRect(row).contains(point)) return merows::Hit::More;
  return merows::Hit::None;
}
