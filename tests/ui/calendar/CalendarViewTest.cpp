// The month calendar: the grid's shape per month and first weekday, the days of adjacent months,
// the limits' day and month rules with the arrows, nil setters, event dots only at exact local
// midnight, single and range picks with the band, the month and year pickers, Today, the hover
// look, and renderings in English, Japanese and Burmese.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>

#include "CalendarTestSupport.h"
#include "TestSupport.h"
#include "ui/calendar/CalendarHeaderItem.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"

using calendartest::click;
using calendartest::dayCell;
using calendartest::Language;
using calendartest::pickerItem;

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min));
}

QStringList labels(const QList<CalendarDateItem*>& items) {
  QStringList texts;
  for (const CalendarDateItem* item : items) texts << item->labelText();
  return texts;
}

class CalendarView : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  std::unique_ptr<DNMRCalendarView> shown() {
    auto view = std::make_unique<DNMRCalendarView>();
    view->show();
    return view;
  }
};

struct Shape {
  const char* language;
  QDate month;
  int cells;
  int leading;
  QDate firstCell;
};

TEST_F(CalendarView, GridShapesFollowTheMonthAndTheLanguagesFirstWeekday) {
  const Shape shapes[] = {
      // A non-leap February starting on Sunday: a whole row of January, then exactly 35 cells.
      {"en", QDate(2026, 2, 1), 35, 7, QDate(2026, 1, 25)},
      // A 31-day month starting on Saturday needs six weeks.
      {"en", QDate(2026, 8, 1), 42, 6, QDate(2026, 7, 26)},
      {"en", QDate(2026, 6, 1), 35, 1, QDate(2026, 5, 31)},
      // Vietnamese weeks start on Monday: June 2026 starts on one and gets a row of May.
      {"vi", QDate(2026, 6, 1), 42, 7, QDate(2026, 5, 25)},
      {"vi", QDate(2026, 2, 1), 35, 6, QDate(2026, 1, 26)},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(shape.language, shape.month.toString()).toStdString());
    Language language(QString::fromLatin1(shape.language));
    auto view = shown();
    view->setCalendarDate(QDateTime(shape.month.addDays(9), QTime(15, 0)));
    const QList<CalendarDateItem*> days = view->dayItems();
    ASSERT_EQ(days.size(), shape.cells);
    EXPECT_EQ(days.first()->date(), QDateTime(shape.firstCell, QTime(0, 0)));
    EXPECT_EQ(days[shape.leading]->date().date(), shape.month);
    EXPECT_EQ(days[shape.leading - 1]->date().date(), shape.month.addDays(-1));
    for (int i = 0; i < days.size(); ++i) {
      const bool inMonth = i >= shape.leading && i < shape.leading + shape.month.daysInMonth();
      EXPECT_EQ(days[i]->disable(), !inMonth) << i;
    }
  }
}

TEST_F(CalendarView, WeekdayTitlesAndMonthNamesAreInTheInAppLanguage) {
  struct Case {
    const char* language;
    QString first, last, february;
  } const cases[] = {
      {"en", "Sun", "Sat", "February"},
      {"vi", "Th 2", "CN", QLocale(QStringLiteral("vi")).standaloneMonthName(2)},
      {"ja", QStringLiteral("日"), QStringLiteral("土"), QStringLiteral("2月")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Language language(QString::fromLatin1(c.language));
    auto view = shown();
    view->setCalendarDate(at(2026, 2, 10));
    ASSERT_EQ(view->headerItems().size(), 7);
    EXPECT_EQ(view->headerItems().first()->str(), c.first);
    EXPECT_EQ(view->headerItems().last()->str(), c.last);
    EXPECT_EQ(view->monthLabel()->text(), c.february);
    EXPECT_EQ(view->yearLabel()->text(), "2026");
    EXPECT_EQ(view->monthArray().size(), 12);
    EXPECT_EQ(view->monthArray()[1], c.february);
  }
  // Some Burmese short names do not fit a cell: all seven take the narrow form, each fitting.
  Language burmese(QStringLiteral("my"));
  auto view = shown();
  const QLocale locale(QStringLiteral("my"));
  for (int i = 0; i < 7; ++i) {
    CalendarHeaderItem* item = view->headerItems()[i];
    EXPECT_EQ(item->str(), locale.standaloneDayName(i == 0 ? 7 : i, QLocale::NarrowFormat)) << i;
    EXPECT_LE(QFontMetrics(item->font()).horizontalAdvance(item->str()), item->width());
  }
}

TEST_F(CalendarView, TrailingCellsCountOnIntoTheNextMonthAndNeverTakeASelection) {
  auto view = shown();
  // March 2026 starts on a Sunday (a whole row of February) and ends on a Tuesday; the
  // selection is on its first day.
  view->setCalendarDate(at(2026, 3, 15));
  view->setSelectedDate(at(2026, 3, 1, 9));
  const QList<CalendarDateItem*> days = view->dayItems();
  ASSERT_EQ(days.size(), 42);  // 7 leading + 31 + 4 trailing
  const QList<CalendarDateItem*> trailing = days.mid(7 + 31);
  EXPECT_EQ(labels(trailing), (QStringList{"1", "2", "3", "4"}));
  for (CalendarDateItem* item : trailing) {
    EXPECT_TRUE(item->disable());
    EXPECT_FALSE(item->currentSelected());
    EXPECT_FALSE(item->isToday());
    EXPECT_EQ(item->labelColor(), palette::secondaryText());
  }
  CalendarDateItem* first = dayCell(*view, QDate(2026, 3, 1));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->currentSelected());
  EXPECT_EQ(first->labelColor(), palette::white());
  EXPECT_EQ(first->circleColor(), palette::calendarMark());
  // A click on a day of the next month changes nothing.
  QSignalSpy selected(view.get(), &DNMRCalendarView::selectedDateDidChanged);
  click(trailing.first());
  EXPECT_EQ(selected.count(), 0);
  EXPECT_EQ(view->getSelectedDate(), at(2026, 3, 1, 9));
  EXPECT_EQ(view->getCalendarDate().date().month(), 3);
}

TEST_F(CalendarView, LimitsDisableDaysAndPickTheNearerMonthWhenBothAreSet) {
  auto view = shown();
  view->setMinDate(at(2026, 5, 10, 14));
  view->setMaxDate(at(2027, 5, 10, 14));
  // Two years before the minimum: the minimum's month is shown.
  view->setCalendarDate(at(2024, 5, 10));
  EXPECT_EQ(view->getCalendarDate(), at(2026, 5, 10, 14));
  EXPECT_FALSE(view->leftBtn()->isEnabled());
  EXPECT_TRUE(view->rightBtn()->isEnabled());
  EXPECT_TRUE(dayCell(*view, QDate(2026, 5, 9))->disable());
  EXPECT_FALSE(dayCell(*view, QDate(2026, 5, 10))->disable());  // time of day does not count
  // After the maximum: the maximum's month, the right arrow stops there.
  view->setCalendarDate(at(2029, 1, 1));
  EXPECT_EQ(view->getCalendarDate(), at(2027, 5, 10, 14));
  EXPECT_TRUE(view->leftBtn()->isEnabled());
  EXPECT_FALSE(view->rightBtn()->isEnabled());
  EXPECT_FALSE(dayCell(*view, QDate(2027, 5, 10))->disable());
  EXPECT_TRUE(dayCell(*view, QDate(2027, 5, 11))->disable());
  // A disabled day takes no click.
  QSignalSpy selected(view.get(), &DNMRCalendarView::selectedDateDidChanged);
  click(dayCell(*view, QDate(2027, 5, 11)));
  EXPECT_EQ(selected.count(), 0);

  // With only a minimum the earlier month is shown as asked, every day disabled.
  auto only = shown();
  only->setMinDate(at(2026, 5, 10));
  only->setCalendarDate(at(2024, 5, 10));
  EXPECT_EQ(only->getCalendarDate(), at(2024, 5, 10));
  for (CalendarDateItem* item : only->dayItems()) EXPECT_TRUE(item->disable());
  EXPECT_FALSE(only->leftBtn()->isEnabled());
  EXPECT_FALSE(only->rightBtn()->isEnabled());
}

TEST_F(CalendarView, NilDatesChangeNothingAndSendNothing) {
  auto view = shown();
  view->setCalendarDate(at(2026, 3, 3));
  view->setSelectedDate(at(2026, 3, 4));
  QSignalSpy shownSpy(view.get(), &DNMRCalendarView::calendarDateDidChanged);
  QSignalSpy selectedSpy(view.get(), &DNMRCalendarView::selectedDateDidChanged);
  view->setCalendarDate(QDateTime());
  view->setSelectedDate(QDateTime());
  EXPECT_EQ(shownSpy.count(), 0);
  EXPECT_EQ(selectedSpy.count(), 0);
  EXPECT_EQ(view->getCalendarDate(), at(2026, 3, 3));
  EXPECT_EQ(view->getSelectedDate(), at(2026, 3, 4));
  // Setting the shown month does not move the selection, and the other way round.
  view->setCalendarDate(at(2026, 7, 1));
  EXPECT_EQ(view->getSelectedDate(), at(2026, 3, 4));
  EXPECT_EQ(shownSpy.count(), 1);
  EXPECT_EQ(selectedSpy.count(), 0);
}

TEST_F(CalendarView, AnEventDotNeedsTheDaysExactLocalMidnight) {
  auto view = shown();
  view->setCalendarDate(at(2026, 3, 1));
  view->setSelectedDate(at(2026, 3, 20));
  view->setMonthOverView(QList<QDateTime>{at(2026, 3, 10), at(2026, 3, 11, 0, 1), at(2026, 3, 20), at(2026, 4, 1)});
  EXPECT_TRUE(dayCell(*view, QDate(2026, 3, 10))->haveEvent());
  EXPECT_FALSE(dayCell(*view, QDate(2026, 3, 10))->eventDotHidden());
  EXPECT_EQ(dayCell(*view, QDate(2026, 3, 10))->eventDotColor(), palette::calendarMark());
  EXPECT_TRUE(dayCell(*view, QDate(2026, 3, 11))->eventDotHidden());
  // On the selected day the dot turns white on the green circle.
  EXPECT_EQ(dayCell(*view, QDate(2026, 3, 20))->eventDotColor(), palette::white());
  // A day of the next month never shows one.
  ASSERT_EQ(view->dayItems().last()->date(), at(2026, 4, 4));
  EXPECT_TRUE(view->dayItems()[7 + 31]->eventDotHidden());
  // No list keeps the dots as drawn.
  view->setMonthOverView(std::nullopt);
  EXPECT_FALSE(dayCell(*view, QDate(2026, 3, 10))->eventDotHidden());
  view->setMonthOverView(QList<QDateTime>{});
  EXPECT_TRUE(dayCell(*view, QDate(2026, 3, 10))->eventDotHidden());
}

TEST_F(CalendarView, RangePicksAreHeldLaterFirstWithABandBetweenThem) {
  auto view = shown();
  view->setSingleSelection(false);
  view->setCalendarDate(at(2026, 2, 1));
  EXPECT_FALSE(view->selectedMultipleDate());
  QSignalSpy selected(view.get(), &DNMRCalendarView::selectedDateDidChanged);
  click(dayCell(*view, QDate(2026, 2, 10)));
  click(dayCell(*view, QDate(2026, 2, 3)));
  ASSERT_TRUE(view->selectedMultipleDate());
  EXPECT_EQ(*view->selectedMultipleDate(), (QList<QDateTime>{at(2026, 2, 10), at(2026, 2, 3)}));
  EXPECT_EQ(view->getSelectedDate(), at(2026, 2, 3));
  EXPECT_EQ(selected.count(), 2);
  for (CalendarDateItem* item : view->dayItems()) {
    const QDate day = item->date().date();
    EXPECT_EQ(item->selectedBGViewHidden(), day < QDate(2026, 2, 3) || day > QDate(2026, 2, 10))
        << qPrintable(day.toString());
    EXPECT_EQ(item->currentSelected(), day == QDate(2026, 2, 3) || day == QDate(2026, 2, 10))
        << qPrintable(day.toString());
    EXPECT_FALSE(item->isToday());
  }
  // The band runs from the first day's centre to the last day's.
  EXPECT_TRUE(dayCell(*view, QDate(2026, 2, 3))->selectedBGViewStarts());
  EXPECT_TRUE(dayCell(*view, QDate(2026, 2, 10))->selectedBGViewEnds());
  EXPECT_FALSE(dayCell(*view, QDate(2026, 2, 5))->selectedBGViewStarts());
  // A third pick starts a new range.
  click(dayCell(*view, QDate(2026, 2, 20)));
  EXPECT_EQ(*view->selectedMultipleDate(), QList<QDateTime>{at(2026, 2, 20)});
  for (CalendarDateItem* item : view->dayItems()) EXPECT_TRUE(item->selectedBGViewHidden());
  // The held day again keeps one date; a later one comes first, across months too.
  click(dayCell(*view, QDate(2026, 2, 20)));
  EXPECT_EQ(*view->selectedMultipleDate(), QList<QDateTime>{at(2026, 2, 20)});
  view->onRightBtn();
  click(dayCell(*view, QDate(2026, 3, 2)));
  EXPECT_EQ(*view->selectedMultipleDate(), (QList<QDateTime>{at(2026, 3, 2), at(2026, 2, 20)}));
  // The band covers the leading February cells of March's grid.
  EXPECT_FALSE(view->dayItems().first()->selectedBGViewHidden());
}

TEST_F(CalendarView, TheMonthPickerKeepsThePickedMonthOnTheThirtyFirst) {
  auto view = shown();
  view->setCalendarDate(at(2026, 3, 31, 8));
  click(view->monthBtn());
  EXPECT_EQ(view->nowSelecting(), 1);
  EXPECT_TRUE(view->selectMonthYearView()->isVisible());
  ASSERT_EQ(view->pickerItems().size(), 12);
  QSignalSpy shownSpy(view.get(), &DNMRCalendarView::calendarDateDidChanged);
  // While the picker is open the grid behind takes no click.
  CalendarDateItem* april = pickerItem(*view, QStringLiteral("April"));
  ASSERT_TRUE(april);
  EXPECT_EQ(april->representValue(), 4);
  EXPECT_FALSE(april->disable());
  click(april);
  EXPECT_EQ(view->nowSelecting(), 0);
  EXPECT_FALSE(view->selectMonthYearView()->isVisible());
  EXPECT_EQ(view->getCalendarDate(), at(2026, 4, 30, 8));
  EXPECT_EQ(view->monthLabel()->text(), "April");
  EXPECT_EQ(shownSpy.count(), 1);
}

TEST_F(CalendarView, TheYearPickerShowsSixteenYearsEarlierOnesDisabledButPickable) {
  auto view = shown();
  const int year = QDate::currentDate().year();
  QStringList expected;
  for (int y = year - 8; y < year + 8; ++y) expected << QString::number(y);
  EXPECT_EQ(view->yearArray(), expected);
  view->setCalendarDate(at(2028, 2, 29));
  click(view->yearBtn());
  EXPECT_EQ(view->nowSelecting(), 2);
  ASSERT_EQ(view->pickerItems().size(), 16);
  for (CalendarDateItem* item : view->pickerItems()) {
    EXPECT_EQ(item->disable(), item->representValue() < year) << item->representValue();
    EXPECT_FALSE(item->currentSelected());
    EXPECT_TRUE(item->eventDotHidden());
  }
  CalendarDateItem* earlier = pickerItem(*view, QString::number(year - 3));
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->labelColor(), palette::secondaryText());
  click(earlier);
  // February 29 becomes the 28th of a year without one (or stays in a leap year).
  const QDate expectedDay(year - 3, 2, QDate::isLeapYear(year - 3) ? 29 : 28);
  EXPECT_EQ(view->getCalendarDate().date(), expectedDay);
  EXPECT_EQ(view->nowSelecting(), 0);
}

TEST_F(CalendarView, ArrowsAndTodayMoveTheMonthAndTellTheDelegate) {
  auto view = shown();
  view->setCalendarDate(at(2026, 1, 31));
  QList<QString> calls;
  QObject::connect(view.get(), &DNMRCalendarView::selectedDateDidChanged, [&] { calls << "selected"; });
  QObject::connect(view.get(), &DNMRCalendarView::calendarDateDidChanged, [&] { calls << "calendar"; });
  click(view->rightBtn());
  EXPECT_EQ(view->getCalendarDate().date(), QDate(2026, 2, 28));
  click(view->leftBtn());
  EXPECT_EQ(view->getCalendarDate().date(), QDate(2026, 1, 28));
  EXPECT_EQ(calls, (QList<QString>{"calendar", "calendar"}));
  EXPECT_TRUE(view->canBackToToday());
  calls.clear();
  click(view->todayButton());
  EXPECT_EQ(calls, (QList<QString>{"selected", "calendar"}));
  EXPECT_EQ(view->getSelectedDate().date(), QDate::currentDate());
  EXPECT_EQ(view->getCalendarDate().date(), QDate::currentDate());
  EXPECT_FALSE(view->canBackToToday());
  // A click on another day of this month selects it and today keeps its own look.
  const QDate today = QDate::currentDate();
  const QDate other = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
  click(dayCell(*view, other));
  EXPECT_TRUE(dayCell(*view, other)->currentSelected());
  EXPECT_TRUE(dayCell(*view, today)->isToday());
  EXPECT_EQ(dayCell(*view, today)->labelColor(), palette::calendarMark());
  EXPECT_TRUE(view->canBackToToday());
}

TEST_F(CalendarView, ThePointerShadesOnlyCellsThatAreNeitherSelectedNorDisabled) {
  auto view = shown();
  view->setCalendarDate(at(2026, 2, 1));
  view->setSelectedDate(at(2026, 2, 5));
  view->setMonthOverView(QList<QDateTime>{at(2026, 2, 6)});
  auto hover = [](CalendarDateItem* item, QEvent::Type type) {
    if (type == QEvent::Enter) {
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(item, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(item, &leave);
    }
  };
  CalendarDateItem* plain = dayCell(*view, QDate(2026, 2, 6));
  hover(plain, QEvent::Enter);
  EXPECT_EQ(plain->circleColor(), palette::black(0.2));
  EXPECT_EQ(plain->eventDotColor(), palette::calendarMark());
  hover(plain, QEvent::Leave);
  EXPECT_FALSE(plain->circleColor().isValid());
  CalendarDateItem* selected = dayCell(*view, QDate(2026, 2, 5));
  hover(selected, QEvent::Enter);
  EXPECT_EQ(selected->circleColor(), palette::calendarMark());
  hover(selected, QEvent::Leave);
  EXPECT_EQ(selected->circleColor(), palette::calendarMark());
  EXPECT_EQ(selected->eventDotColor(), palette::white());
  CalendarDateItem* adjacent = view->dayItems().first();
  hover(adjacent, QEvent::Enter);
  EXPECT_FALSE(adjacent->circleColor().isValid());
}

TEST_F(CalendarView, Renderings) {
  for (const char* code : {"en", "ja", "my"}) {
    Language language(QString::fromLatin1(code));
    const QString suffix = QString::fromLatin1(code);
    const QDate today = QDate::currentDate();
    auto single = shown();
    single->setCalendarDate(calendarrules::midnight(today));
    const QDate picked = today.day() > 20 ? today.addDays(-9) : today.addDays(6);
    single->setSelectedDate(calendarrules::midnight(picked));
    single->setMonthOverView(QList<QDateTime>{calendarrules::midnight(today.addDays(today.day() > 20 ? -3 : 2)),
                                              calendarrules::midnight(picked)});
    EXPECT_FALSE(testsupport::saveSnapshot(single.get(), "calendar_single_" + suffix).isNull());

    auto range = shown();
    range->setSingleSelection(false);
    range->setCalendarDate(at(2027, 9, 1));
    click(dayCell(*range, QDate(2027, 9, 8)));
    click(dayCell(*range, QDate(2027, 9, 17)));
    EXPECT_FALSE(testsupport::saveSnapshot(range.get(), "calendar_range_" + suffix).isNull());

    click(range->monthBtn());
    EXPECT_FALSE(testsupport::saveSnapshot(range.get(), "calendar_months_" + suffix).isNull());
    click(range->pickerItems().first());
    click(range->yearBtn());
    EXPECT_FALSE(testsupport::saveSnapshot(range.get(), "calendar_years_" + suffix).isNull());
    // Every month name fits its picker slot at the shared size.
    click(range->pickerItems().first());
    click(range->monthBtn());
    for (CalendarDateItem* item : range->pickerItems())
      EXPECT_LE(QFontMetrics(item->labelFont()).horizontalAdvance(item->labelText()), item->width()) << code;
  }
}

}  // namespace
