/*
 * Turns a month and a first weekday into grid positions, and tests dates against optional limits.
 * cellCount and cellDay both build on leadingCells, so they agree on where day 1 sits.
 */
#include "ui/calendar/CalendarRules.h"

#include <algorithm>

#include "core/foundation/BundleEx.h"

namespace calendarrules {

QLocale inAppLocale() {
  return BundleEx::localeInEffect();
}

int firstWeekday() {
  return static_cast<int>(inAppLocale().firstDayOfWeek());
}

int leadingCells(const QDate& inMonth, int firstWeekday) {
  const QDate first(inMonth.year(), inMonth.month(), 1);
  // Adding 7 keeps the operand of % from going negative: a month starting on Wednesday (3) with
  // Sunday (7) first gives (3 - 7 + 7) % 7 = 3.
  const int offset = (first.dayOfWeek() - firstWeekday + 7) % 7;
  return offset == 0 ? 7 : offset;
}

int cellCount(const QDate& inMonth, int firstWeekday) {
  const int cells = leadingCells(inMonth, firstWeekday) + inMonth.daysInMonth();
  return (cells + 6) / 7 * 7;
}

QDate cellDay(const QDate& inMonth, int index, int firstWeekday) {
  const QDate first(inMonth.year(), inMonth.month(), 1);
  return first.addDays(index - leadingCells(inMonth, firstWeekday));
}

QDateTime midnight(const QDate& day) {
  return QDateTime(day, QTime(0, 0));
}

namespace {
// Numbers months without gaps across years: December 2023 is 24287 and January 2024 is 24288.
int monthKey(const QDate& date) {
  return date.year() * 12 + date.month() - 1;
}
}  // namespace

bool dayAvailable(const QDate& day, const std::optional<QDateTime>& minDate, const std::optional<QDateTime>& maxDate) {
  if (minDate && day < minDate->date()) return false;
  if (maxDate && day > maxDate->date()) return false;
  return true;
}

bool monthAvailable(const QDate& inMonth, const std::optional<QDateTime>& minDate,
                    const std::optional<QDateTime>& maxDate) {
  if (minDate && monthKey(inMonth) < monthKey(minDate->date())) return false;
  if (maxDate && monthKey(inMonth) > monthKey(maxDate->date())) return false;
  return true;
}

QDate withMonth(const QDate& date, int month) {
  // Day 1 exists in each month, so it can give the length: 31 January moved to April becomes 30
  // April.
  const QDate first(date.year(), month, 1);
  return QDate(date.year(), month, std::min(date.day(), first.daysInMonth()));
}

QDate withYear(const QDate& date, int year) {
  const QDate first(year, date.month(), 1);
  return QDate(year, date.month(), std::min(date.day(), first.daysInMonth()));
}

}  // namespace calendarrules
