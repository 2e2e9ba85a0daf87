/*
 * Binds one record, measures its text for the row width, and paints or hit-tests the row from that
 * measure. The measured height fixes where everything below the text goes, so a set call must come
 * before painting. The width given to it should be that of the painted row, as both sides subtract
 * the same insets.
 */
#include "ui/me/rows/ReminderTextTableCellView.h"

#include <QFontMetricsF>
#include <cmath>

#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/me/rows/ReminderTimeText.h"
#include "ui/me/rows/RowPainting.h"

namespace {

constexpr int kTextTop = 20;
constexpr int kLinesGap = 14;

}  // namespace

using namespace merows::painting;

QFont ReminderTextTableCellView::textFont() {
  return DefaultStyle::systemFont(15);
}

// Lays the text out in a box of practically endless height and caps the result. The cap of 150
// lies above the 148 limit on purpose of the expand test: a text 400 tall reports 150, which still
// exceeds 148 and shows the control. The width is kept at 1 or more for very narrow rows.
double ReminderTextTableCellView::getMessageLabelHeight(const QString& text, const QFont& font, double maxWidth) {
  if (text.isEmpty()) return 0;
  const double width = std::max(1.0, maxWidth - kTextInset - kTextInset);
  const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text);
  return std::min(kMeasureCap, bounds.height());
}

void ReminderTextTableCellView::setData(const QVariantMap& record, double rowWidth) {
  text_ = record.value(QStringLiteral("Text")).toString();
  measured_ = getMessageLabelHeight(text_, textFont(), rowWidth);
  expandVisible_ = needsExpand(measured_);
  timeText_ = merows::reminderTimeText(record);
  // A width of 0 is what tells paint to leave out the clock.
  clockWidth_ = 0;
  repeatShown_ = false;
  repeatText_ = QString();
}

void ReminderTextTableCellView::setDataByDetailMessageUIModel(const BVMeDetailMessageUIModel& model, double rowWidth) {
  text_ = model.topString;
  timeText_ = model.subString;
  measured_ = getMessageLabelHeight(text_, textFont(), rowWidth);
  expandVisible_ = needsExpand(measured_);
  clockWidth_ = 16;
  repeatShown_ = model.isRepeat;
  // drawLines skips the repeat line only for a null text, so a repeating record without a text
  // gets a non-null string and keeps its line and icon.
  repeatText_ = model.isRepeat ? (model.repeatString.isNull() ? QStringLiteral("") : model.repeatString) : QString();
}

// The set calls leave moreShown_ alone, so this reset is what keeps the hover controls from
// passing to the next row bound to the cell.
void ReminderTextTableCellView::prepareForReuse() {
  text_.clear();
  timeText_.clear();
  repeatText_ = QString();
  measured_ = 0;
  expandVisible_ = false;
  repeatShown_ = false;
  clockWidth_ = 16;
  moreShown_ = false;
}

QRect ReminderTextTableCellView::moreButtonRect(const QRect& row) const {
  // Must match linesTop in paint, or the control leaves the time line. With the row at 0 and a
  // measured height of 36.5, this is 20 + 37 + 14 = 71, and the button starts at 68.
  const int top = row.top() + kTextTop + static_cast<int>(std::ceil(textAreaHeight(measured_))) + kLinesGap;
  return QRect(row.right() - static_cast<int>(kTextInset) - kMoreSide, top - 3, kMoreSide, kMoreSide);
}

QRect ReminderTextTableCellView::expandButtonRect(const QRect& row) const {
  return moreButtonRect(row).translated(-(kMoreSide + 8), 0);
}

void ReminderTextTableCellView::paint(QPainter* painter, const QRect& row) const {
  painter->save();
  const int inset = static_cast<int>(kTextInset);
  const int areaHeight = static_cast<int>(std::ceil(textAreaHeight(measured_)));
  const QRect area(row.left() + inset, row.top() + kTextTop, row.width() - 2 * inset, areaHeight);
  // The text box below is taller than the visible area, 190 against 148 for a measured 150, so
  // this clip is what cuts a long text off.
  painter->setClipRect(area.intersected(row));
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  DrawnText::draw(*painter, QRectF(area.left(), area.top(), area.width(), std::max<double>(areaHeight, measured_) + 40),
                  Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_, textFont());
  // The time and repeat lines lie below the text area and would be clipped away otherwise.
  painter->setClipping(false);
  const int linesTop = area.bottom() + 1 + kLinesGap;
  // Keeps the lines clear of the controls: one button and its gap of 8, or two when the expand
  // control shows as well.
  const int reserved = moreShown_ ? (kMoreSide + 8) * (expandVisible_ ? 2 : 1) : 0;
  drawLines(painter, area.left(), linesTop, area.width() - reserved, clockWidth_ > 0, timeText_,
            repeatShown_ ? repeatText_ : QString(), hex(DNMR_HEX_SECONDARY_TEXT));
  if (moreShown_) {
    drawMore(painter, moreButtonRect(row));
    if (expandVisible_) drawIcon(painter, expandButtonRect(row), "icon_basis_expand", hex(DNMR_HEX_SECONDARY_TEXT));
  }
  painter->restore();
}

merows::Hit ReminderTextTableCellView::hitTest(const QRect& row, const QPoint& point) const {
  if (!moreShown_) return merows::Hit::None;
  if (moreButtonRect(row).contains(point)) return merows::Hit::More;
  if (expandVisible_ && expandButtonRect(row).contains(point)) return merows::Hit::Expand;
  return merows::Hit::None;
}
