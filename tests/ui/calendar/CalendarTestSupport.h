#pragma once
// Finding and clicking the month calendar's cells in tests, and switching the in-app language
// for the length of a test.
#include <QDate>
#include <QTest>

#include "core/foundation/BundleEx.h"
#include "ui/calendar/CalendarDateItem.h"
#include "ui/calendar/CalendarRules.h"
#include "ui/calendar/DNMRCalendarView.h"

namespace calendartest {

// The grid's cell of the day inside the shown month (null when it is not shown).
inline CalendarDateItem* dayCell(const DNMRCalendarView& view, const QDate& day) {
  const QDate shown = view.getCalendarDate().date();
  for (CalendarDateItem* item : view.dayItems()) {
    const QDate at = item->date().date();
    if (at == day && at.month() == shown.month()) return item;
  }
  return nullptr;
}

inline void click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The picker's item showing the text.
inline CalendarDateItem* pickerItem(const DNMRCalendarView& view, const QString& text) {
  for (CalendarDateItem* item : view.pickerItems())
    if (item->labelText() == text) return item;
  return nullptr;
}

// The in-app language for one scope; English again afterwards.
struct Language {
  explicit Language(const QString& code) { BundleEx::setLanguage(code); }
  ~Language() { BundleEx::setLanguage(QStringLiteral("en")); }
};

}  // namespace calendartest
