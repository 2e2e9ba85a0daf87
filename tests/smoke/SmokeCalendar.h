#pragma once
// Places in the single-date calendar popup (340 points wide), from its top left corner: the right
// arrow, the first day cell's centre (cells are 40 points apart) and Done.
#include <QDate>
#include <QPoint>

namespace smoke::calendar {

inline const QPoint kRightArrow(298, 52);
inline const QPoint kFirstDay(50, 136);
inline constexpr int kDayPitch = 40;
inline const QPoint kDone(238, 396);

// The grid cell of a day of its month, weeks starting on Sunday: a month starting on Sunday has a
// whole row of the previous month before it.
inline QPoint dayCell(const QDate& day) {
  const int weekday = QDate(day.year(), day.month(), 1).dayOfWeek() % 7;
  const int index = (weekday == 0 ? 7 : weekday) + day.day() - 1;
  return kFirstDay + QPoint(index % 7 * kDayPitch, index / 7 * kDayPitch);
}

}  // namespace smoke::calendar
