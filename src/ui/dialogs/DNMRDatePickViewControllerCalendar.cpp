// The calendar popup of the start and end pickers.
#include <QDateTimeEdit>

#include "ui/calendar/SingleCalendarWindow.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

void DNMRDatePickViewController::openCalendar(bool endCalendar) {
  if (!loaded_) return;
  singlecalendarwindow::Settings settings;
  settings.singleSelection = true;
  QDateTimeEdit* picker = endCalendar ? endDatePicker_ : datePicker_;
  // Each popup offers the days its own picker takes: the end's start at the start moment.
  settings.minDate = picker->minimumDateTime();
  settings.maxDate = picker->maximumDateTime();
  settings.selectedDate = picker->dateTime();
  settings.calendarDate = picker->dateTime();
  QPointer<DNMRDatePickViewController> self(this);
  singlecalendarwindow::Handlers handlers;
  handlers.done = [self, endCalendar](const QDateTime& date) {
    if (self) self->singleCalendarDonePressed(endCalendar, date);
  };
  // Cancel only closes the popup, which the window does itself.
  handlers.cancelled = [] {};
  if (calendarWindowController_) calendarWindowController_->closeWindow();
  calendarWindowController_ = singlecalendarwindow::open(this, settings, std::move(handlers));
}

void DNMRDatePickViewController::singleCalendarDonePressed(bool endCalendar, const QDateTime& date) {
  if (!loaded_) return;
  // The picker's own change refreshes the summary and Confirm.
  (endCalendar ? endDatePicker_ : datePicker_)->setDateTime(date);
}
