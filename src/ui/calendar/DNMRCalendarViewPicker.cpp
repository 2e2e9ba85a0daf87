// DNMRCalendarView: the month and year pickers laid over the day grid.
#include <QFontMetrics>
#include <algorithm>

#include "ui/calendar/CalendarDateItem.h"
#include "ui/calendar/CalendarLooks.h"
#include "ui/calendar/CalendarRules.h"
#include "ui/calendar/DNMRCalendarView.h"

namespace {
constexpr int kPickerTop = 16;
constexpr int kSlotInset = 4;
constexpr int kSmallestPickerFont = 11;
}  // namespace

void DNMRCalendarView::onMonthBtn() {
  showPicker(1);
}

void DNMRCalendarView::onYearBtn() {
  showPicker(2);
}

void DNMRCalendarView::showPicker(int selecting) {
  nowSelecting_ = selecting;
  reloadPicker();
  selectMonthYearView_->show();
  selectMonthYearView_->raise();
}

void DNMRCalendarView::reloadPicker() {
  const bool months = nowSelecting_ == 1;
  const QStringList& texts = months ? monthArray_ : yearArray_;
  shownPickerItems_ = static_cast<int>(std::min<qsizetype>(texts.size(), pickerItems_.size()));
  const int currentYear = QDate::currentDate().year();
  QFont bold = font();
  bold.setPixelSize(calendarlooks::kPickerFontSize);
  bold.setBold(true);
  layoutPicker();
  // One size for every name: the largest that lets the longest fit its slot.
  const int room = pickerItems_.first()->width() - kSlotInset;
  for (const QString& text : texts) {
    while (bold.pixelSize() > kSmallestPickerFont && QFontMetrics(bold).horizontalAdvance(text) > room)
      bold.setPixelSize(bold.pixelSize() - 1);
  }
  for (int i = 0; i < pickerItems_.size(); ++i) {
    CalendarDateItem* item = pickerItems_[i];
    item->prepareForReuse();
    if (i >= shownPickerItems_) {
      item->hide();
      continue;
    }
    item->setLabelFont(bold);
    item->setLabelText(texts[i]);
    if (months) {
      item->setRepresentValue(i + 1);
    } else {
      item->setRepresentValue(texts[i].toInt());
      // Earlier years look disabled but can still be picked.
      if (item->representValue() < currentYear) item->setDisable(true);
    }
    item->show();
  }
}

void DNMRCalendarView::layoutPicker() {
  // Items of 48 x 48 with at least 32 between them, centred; each item's slot reaches half-way
  // into the spacing on both sides so that long month names have room.
  const int side = calendarlooks::kPickerSide;
  const int pitch = side + calendarlooks::kPickerItemSpacing;
  const int area = selectMonthYearView_->width();
  const int columns = std::max(1, (area - 16 + calendarlooks::kPickerItemSpacing) / pitch);
  const int used = columns * side + (columns - 1) * calendarlooks::kPickerItemSpacing;
  const int left = (area - used) / 2;
  const int slot = pitch - kSlotInset;
  monthYearCollectionView_->setGeometry(selectMonthYearView_->rect());
  for (int i = 0; i < pickerItems_.size(); ++i) {
    const int centre = left + (i % columns) * pitch + side / 2;
    const int top = kPickerTop + (i / columns) * (side + calendarlooks::kPickerLineSpacing);
    pickerItems_[i]->setGeometry(centre - slot / 2, top, slot, side);
  }
}

void DNMRCalendarView::didPickerItemClicked(CalendarDateItem* item) {
  const bool months = nowSelecting_ == 1;
  selectMonthYearView_->hide();
  nowSelecting_ = 0;
  const QDate from = calendarDate_.date();
  const QDate picked = months ? calendarrules::withMonth(from, item->representValue())
                              : calendarrules::withYear(from, item->representValue());
  setCalendarDate(QDateTime(picked, calendarDate_.time()));
}
