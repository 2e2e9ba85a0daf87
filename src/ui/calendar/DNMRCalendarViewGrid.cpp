// DNMRCalendarView: the day grid, its looks and its clicks.
#include <QDateTime>

#include "ui/calendar/CalendarDateItem.h"
#include "ui/calendar/CalendarRules.h"
#include "ui/calendar/DNMRCalendarView.h"

void DNMRCalendarView::reloadData() {
  if (!calendarDate_.isValid()) return;
  const QDate shown = calendarDate_.date();
  shownDays_ = calendarrules::cellCount(shown, firstWeekday_);
  const QDate today = QDate::currentDate();
  const bool band = selectedMultipleDate_ && selectedMultipleDate_->size() == 2;
  qint64 bandFrom = 0;
  qint64 bandTo = 0;
  if (band) {
    bandFrom =
        std::min(selectedMultipleDate_->at(0).toMSecsSinceEpoch(), selectedMultipleDate_->at(1).toMSecsSinceEpoch());
    bandTo =
        std::max(selectedMultipleDate_->at(0).toMSecsSinceEpoch(), selectedMultipleDate_->at(1).toMSecsSinceEpoch());
  }
  for (int i = 0; i < dayItems_.size(); ++i) {
    CalendarDateItem* item = dayItems_[i];
    // Clears what the cell showed last time, so the branches below need only set flags, not take
    // them back.
    item->prepareForReuse();
    if (i >= shownDays_) {
      item->hide();
      continue;
    }
    const QDate day = calendarrules::cellDay(shown, i, firstWeekday_);
    const QDateTime date = calendarrules::midnight(day);
    item->setDate(date);
    // In one-date mode the selection wins over today: when today is selected, its cell gets no
    // today mark.
    if (singleSelection_) {
      if (selectedDate_.isValid() && day == selectedDate_.date()) {
        item->setCurrentSelected(true);
      } else if (day == today) {
        item->setIsToday(true);
      }
    } else if (selectedMultipleDate_ && selectedMultipleDate_->contains(date)) {
      item->setCurrentSelected(true);
    }
    const bool inMonth = day.year() == shown.year() && day.month() == shown.month();
    if (inMonth && checkDateAvailable(day)) {
      // contains compares whole date-times, so an event day matches only as this cell's local
      // midnight.
      item->setHaveEvent(monthOverView_ && monthOverView_->contains(date));
    } else {
      item->setDisable(true);
    }
    const qint64 at = date.toMSecsSinceEpoch();
    // For picks on the 3rd and the 7th, the band starts at the 3rd, ends at the 7th and is hidden
    // on the 2nd and the 8th.
    item->setSelectedBGViewHidden(!band || at < bandFrom || at > bandTo);
    if (band) item->setSelectedBGViewEnds(at == bandFrom, at == bandTo);
    item->show();
  }
}

// Day and picker cells both report here; a click counts only if the cell belongs to the view
// nowSelecting_ stands for.
void DNMRCalendarView::didItemClicked(CalendarDateItem* item) {
  if (nowSelecting_ == 0) {
    if (dayItems_.contains(item)) didDayClicked(item);
  } else if (pickerItems_.contains(item)) {
    didPickerItemClicked(item);
  }
}

void DNMRCalendarView::didDayClicked(CalendarDateItem* item) {
  const QDate day = item->date().date();
  const QDate shown = calendarDate_.date();
  const bool inMonth = day.year() == shown.year() && day.month() == shown.month();
  if (!inMonth || !checkDateAvailable(day)) return;
  // Copied first, because setSelectedDate redraws the grid and so resets the date of this very
  // cell.
  const QDateTime date = item->date();
  setSelectedDate(date);
  if (!singleSelection_) {
    if (!selectedMultipleDate_) {
      selectedMultipleDate_ = QList<QDateTime>();
      selectedMultipleDate_->reserve(2);
    }
    // Clicks on the 5th, 9th and 7th leave the 5th, then the 9th and 5th, then the 7th alone;
    // clicking a lone pick again changes nothing.
    QList<QDateTime>& picked = *selectedMultipleDate_;
    if (picked.isEmpty()) {
      picked.append(date);
    } else if (picked.size() == 1) {
      // Held later first.
      if (date > picked.first()) {
        picked.prepend(date);
      } else if (date < picked.first()) {
        picked.append(date);
      }
    } else {
      picked = {date};
    }
  }
  // setSelectedDate drew the grid before the picks changed, so the band needs this second redraw.
  reloadData();
}
