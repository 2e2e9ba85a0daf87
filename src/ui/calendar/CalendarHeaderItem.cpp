/*
 * Draws one text centred in a day-sized square; setStr stores the text and requests the repaint in
 * which paintEvent draws it.
 */
#include "ui/calendar/CalendarHeaderItem.h"

#include <QPainter>

#include "ui/calendar/CalendarLooks.h"
#include "ui/foundation/Palette.h"

CalendarHeaderItem::CalendarHeaderItem(QWidget* parent) : QWidget(parent) {
  // Set on the widget because a QPainter opened on it starts with the widget's font.
  QFont titleFont = font();
  titleFont.setPixelSize(calendarlooks::kLabelFontSize);
  setFont(titleFont);
}

CalendarHeaderItem::~CalendarHeaderItem() = default;

void CalendarHeaderItem::setStr(const QString& str) {
  str_ = str;
  update();
}

QSize CalendarHeaderItem::sizeHint() const {
  return {calendarlooks::kDaySide, calendarlooks::kDaySide};
}

void CalendarHeaderItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette::secondaryText());
  painter.drawText(rect(), Qt::AlignCenter, str_);
}
