#pragma once
// The month calendar's day arithmetic: which days fill a month's grid, and which days and months
// lie inside optional limits. Days are compared by year, month and day; times of day are ignored.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <optional>

namespace calendarrules {

// The locale of the language chosen inside the program (not the system's): it names the months
// and weekdays and says which weekday starts a week.
QLocale inAppLocale();
// The in-app language's first weekday (Qt::Monday 1 .. Qt::Sunday 7).
int firstWeekday();

// Cells before the month's first day: its distance from the first weekday, except that a month
// starting on the first weekday gets a whole row of the previous month (7, never 0).
int leadingCells(const QDate& inMonth, int firstWeekday);
// Whole weeks holding the leading cells and the month's days: 35 or 42.
int cellCount(const QDate& inMonth, int firstWeekday);
// The day shown by cell `index`: the previous month's last days, the month's days, then the
// following month's first days.
QDate cellDay(const QDate& inMonth, int index, int firstWeekday);

// Local midnight of the day.
QDateTime midnight(const QDate& day);

// A day is available unless it is before `minDate`'s day or after `maxDate`'s day.
bool dayAvailable(const QDate& day, const std::optional<QDateTime>& minDate, const std::optional<QDateTime>& maxDate);
// The same by year and month.
bool monthAvailable(const QDate& inMonth, const std::optional<QDateTime>& minDate,
                    const std::optional<QDateTime>& maxDate);

// The date with its month (or year) replaced; a day the new month lacks becomes its last day.
QDate withMonth(const QDate& date, int month);
QDate withYear(const QDate& date, int year);

}  // namespace calendarrules
