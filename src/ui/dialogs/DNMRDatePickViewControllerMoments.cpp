// The start and end moments read from the pickers, the validity rule and the summary texts.
#include <QDateTimeEdit>
#include <QLabel>
#include <QScrollArea>

#include "core/foundation/BundleEx.h"
#include "core/schedule/ScheduleTexts.h"
#include "platform/Format.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/dialogs/DatePickTexts.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/WidgetColors.h"

QDateTime DNMRDatePickViewController::combineDate(const QDateTime& date, const QDateTime& time) {
  if (!date.isValid() || !time.isValid()) return QDateTime();
  // QDate counts in the Gregorian calendar.
  return QDateTime(date.date(), QTime(time.time().hour(), time.time().minute()));
}

std::optional<QDateTime> DNMRDatePickViewController::selectedDate() const {
  if (!loaded_) return std::nullopt;
  const QDateTime midnight(datePicker_->dateTime().date(), QTime(0, 0));
  if (hideTimePicker_) return midnight;
  const QDateTime start = combineDate(midnight, timePicker_->dateTime());
  if (!start.isValid()) return std::nullopt;
  return start;
}

std::optional<QDateTime> DNMRDatePickViewController::selectedEndDate() const {
  if (!loaded_ || repeatIndex_ <= 0) return std::nullopt;
  const QDateTime end = endDatePicker_->dateTime();
  const std::optional<QDateTime> start = selectedDate();
  // An end before the start is no end: the picker cannot reach one unless no end fits at all.
  if (!end.isValid() || (start && end < *start)) return std::nullopt;
  return end;
}

bool DNMRDatePickViewController::checkSelectedDateIsValid() const {
  const std::optional<QDateTime> start = selectedDate();
  if (!start) return false;
  switch (datePickFor_) {
    case 0:
    case 1:
      return now().msecsTo(*start) > kMinimumLeadSeconds * 1000;
    case 2:
      return true;
    default:
      return false;
  }
}

std::optional<QDateTime> DNMRDatePickViewController::earliestAllowedDate() const {
  if (datePickFor_ != 0 && datePickFor_ != 1) return std::nullopt;
  // Picks are whole minutes: the first minute that starts strictly more than 540 s from now.
  const QDateTime bound = now().addSecs(kMinimumLeadSeconds);
  return QDateTime(bound.date(), QTime(bound.time().hour(), bound.time().minute())).addSecs(60);
}

QString DNMRDatePickViewController::earliestText() const {
  return earliestLabel_ && earliestLabel_->isVisibleTo(this) ? earliestLabel_->text() : QString();
}

void DNMRDatePickViewController::refreshValidity() {
  if (!loaded_) return;
  const bool valid = checkSelectedDateIsValid();
  confirmButton_->setEnabled(valid);
  const std::optional<QDateTime> earliest = earliestAllowedDate();
  earliestLabel_->setVisible(earliest.has_value());
  if (!earliest) return;
  const QString text =
      platform::stringWithFormat(foundation::localized(QString::fromUtf8(datepicktexts::kEarliestAllowed)),
                                 scheduletexts::relativeDateTime(*earliest, now()));
  if (earliestLabel_->text() != text) earliestLabel_->setText(text);
  // A refused pick shows its reason in the danger colour.
  widgetcolors::setTextColor(earliestLabel_, valid ? palette::secondaryText() : palette::danger());
}

void DNMRDatePickViewController::followStartWithEnd() {
  const std::optional<QDateTime> start = selectedDate();
  if (!start) return;
  // Raising the earliest date moves an earlier value up to it. A start past the latest end
  // leaves the bounds as they are: then no end fits and a repeat is refused.
  endDatePicker_->setMinimumDateTime(std::min(*start, endLimit_));
  // With no end to choose, the end controls say so by going off.
  const bool endFits = *start <= endLimit_;
  endDatePicker_->setEnabled(endFits);
  endCalendarBtn_->setEnabled(endFits);
}

QString DNMRDatePickViewController::detailText() const {
  return detailTextView_ ? detailTextView_->text() : QString();
}

void DNMRDatePickViewController::updateDetailText() {
  detailScrollView_->setVisible(datePickFor_ == 0);
  const std::optional<QDateTime> start = selectedDate();
  if (!start) return;
  // Any other index leaves the text as it is.
  const std::optional<QString> detail = scheduletexts::sendTimeText(repeatIndex_, *start, selectedEndDate(), now());
  if (detail) detailTextView_->setText(*detail);
}
