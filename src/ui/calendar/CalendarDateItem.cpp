/*
 * Draws one cell of a calendar, with a label, a circle behind it, a band for a selected range and
 * an event dot, and reports clicks on it. The setters store state and colours and ask for a
 * repaint; paintEvent only reads them. Several setters write the same label colour, so the last
 * call wins. A reused cell goes through prepareForReuse first, then gets its selection, and only
 * then its today or disabled state.
 */
#include "ui/calendar/CalendarDateItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/calendar/CalendarLooks.h"
#include "ui/foundation/Palette.h"

namespace {
// The circle leaves 4 px of the cell on each side; the dot sits under the number inside it.
constexpr int kCircleInset = 4;
constexpr int kDotSide = 4;
constexpr int kDotBottomInset = 5;
constexpr int kSmallestFontSize = 9;
constexpr double kBandAlpha = 0.25;
}  // namespace

CalendarDateItem::CalendarDateItem(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  prepareForReuse();
}

CalendarDateItem::~CalendarDateItem() = default;

// The constructor uses this too, so a new cell and a reused one start from the same look. An
// invalid circle colour means that no circle is drawn.
void CalendarDateItem::prepareForReuse() {
  labelColor_ = palette::mainText();
  labelFont_ = QFont(font());
  labelFont_.setPixelSize(calendarlooks::kLabelFontSize);
  circleColor_ = QColor();
  dotColor_ = palette::calendarMark();
  dotHidden_ = true;
  bandHidden_ = true;
  bandStarts_ = bandEnds_ = false;
  isToday_ = disable_ = currentSelected_ = haveEvent_ = false;
  date_ = QDateTime();
  representValue_ = 0;
  labelText_.clear();
  update();
}

void CalendarDateItem::setDate(const QDateTime& date) {
  date_ = date;
  // The day goes in without a leading zero, so the 5th shows as "5". A text set afterwards
  // replaces it.
  setLabelText(QString::number(date.date().day()));
}

void CalendarDateItem::setLabelText(const QString& text) {
  labelText_ = text;
  update();
}

void CalendarDateItem::setLabelFont(const QFont& font) {
  labelFont_ = font;
  update();
}

void CalendarDateItem::setIsToday(bool today) {
  isToday_ = today;
  // Only true changes the colour; false leaves the label as it was.
  if (today) labelColor_ = palette::calendarMark();
  update();
}

void CalendarDateItem::setDisable(bool disable) {
  disable_ = disable;
  if (disable) labelColor_ = palette::secondaryText();
  update();
}

// Sets label, circle and dot colours for both values, so even false overwrites the colour from
// setIsToday or setDisable. Call it before those two.
void CalendarDateItem::setCurrentSelected(bool selected) {
  currentSelected_ = selected;
  labelColor_ = selected ? palette::white() : palette::mainText();
  circleColor_ = selected ? palette::calendarMark() : QColor();
  dotColor_ = selected ? palette::white() : palette::calendarMark();
  update();
}

void CalendarDateItem::setHaveEvent(bool haveEvent) {
  haveEvent_ = haveEvent;
  dotHidden_ = !haveEvent;
  update();
}

void CalendarDateItem::setSelectedBGViewHidden(bool hidden) {
  bandHidden_ = hidden;
  update();
}

// On its first and last day the band covers half the cell; with both flags set it has no width.
void CalendarDateItem::setSelectedBGViewEnds(bool startsHere, bool endsHere) {
  bandStarts_ = startsHere;
  bandEnds_ = endsHere;
  update();
}

void CalendarDateItem::onSelectBtn() {
  Q_EMIT didItemClicked(this);
}

QSize CalendarDateItem::sizeHint() const {
  return {calendarlooks::kDaySide, calendarlooks::kDaySide};
}

void CalendarDateItem::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // A selected cell keeps its filled circle, and a disabled one shows no hover.
  if (currentSelected_ || disable_) return;
  circleColor_ = palette::black(0.2);
  dotColor_ = palette::calendarMark();
  update();
}

void CalendarDateItem::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Colours are worked out again from the selection, which may have changed while the pointer was
  // inside.
  circleColor_ = currentSelected_ ? palette::calendarMark() : QColor();
  dotColor_ = currentSelected_ ? palette::white() : palette::calendarMark();
  update();
}

void CalendarDateItem::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void CalendarDateItem::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press and a left release inside the cell; dragging out before release
  // cancels it.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  // Emitted last, after the press state is cleared, so a slot finds the cell already settled.
  if (click) onSelectBtn();
}

void CalendarDateItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // In a 40 by 40 cell the side is 32 and the circle spans 4 to 36. Tiny cells give 0, never a
  // negative size.
  const int side = std::max(0, std::min(width(), height()) - 2 * kCircleInset);
  const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  if (!bandHidden_) {
    const qreal left = bandStarts_ ? width() / 2.0 : 0;
    const qreal right = bandEnds_ ? width() / 2.0 : width();
    painter.fillRect(QRectF(left, circle.top(), right - left, side), palette::calendarMark(kBandAlpha));
  }
  if (circleColor_.isValid() && circleColor_.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(circleColor_);
    painter.drawEllipse(circle);
  }
  // Long month names shrink to the cell rather than being cut.
  QFont shown = labelFont_;
  const int room = width() - 4;
  // A font sized in points reports a pixel size of -1, so it skips this loop and is only elided.
  while (shown.pixelSize() > kSmallestFontSize && QFontMetrics(shown).horizontalAdvance(labelText_) > room)
    shown.setPixelSize(shown.pixelSize() - 1);
  painter.setFont(shown);
  painter.setPen(labelColor_);
  painter.drawText(rect(), Qt::AlignCenter,
                   QFontMetrics(shown).elidedText(labelText_, Qt::ElideRight, std::max(0, room)));
  if (!dotHidden_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor_);
    // In that 40 by 40 cell the dot covers 18 to 22 across and 27 to 31 down.
    painter.drawEllipse(
        QRectF(width() / 2.0 - kDotSide / 2.0, circle.bottom() - kDotBottomInset - kDotSide, kDotSide, kDotSide));
  }
}
