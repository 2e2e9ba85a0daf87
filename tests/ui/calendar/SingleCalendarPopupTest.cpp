// The one-date popup: Done and Cancel in both modes, setters before and after loading, the
// group-creation settings (today selected but disabled, arrows stopping two years ahead), the
// modal window helper's answers, and renderings in English, Japanese and Burmese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include "CalendarTestSupport.h"
#include "TestSupport.h"
#include "ui/calendar/SingleCalendarViewController.h"
#include "ui/calendar/SingleCalendarWindow.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

using calendartest::click;
using calendartest::dayCell;
using calendartest::Language;

namespace {

// Local time on the hour. With h left out it gives midnight, the form in which the calendar's day
// picks come back below.
QDateTime at(int y, int m, int d, int h = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, 0));
}

class SingleCalendarPopup : public ::testing::Test {
 protected:
  // The language is shared by the whole process, so each test starts from English; the button
  // titles "Cancel" and "OK" are compared as English text.
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
};

TEST_F(SingleCalendarPopup, DoneInOneDateModeGivesTheSelectedDateOrTodaysMidnight) {
  struct Case {
    QDateTime selected;
    QDateTime expected;
  } const cases[] = {
      {at(2027, 4, 9, 15), at(2027, 4, 9, 15)},
      {QDateTime(), calendarrules::midnight(QDate::currentDate())},
  };
  for (const Case& c : cases) {
    SingleCalendarViewController popup;
    popup.setSingleSelection(true);
    // An invalid date stands for "never set": the setter is skipped, and Done must then fall back
    // to today at midnight. The other case shows that a set time survives, 15:00 staying 15:00.
    if (c.selected.isValid()) popup.setSelectedDate(c.selected);
    popup.show();
    QSignalSpy done(&popup, &SingleCalendarViewController::singleCalendarDonePressed);
    // Each mode answers through its own signal, so both are watched and the range signal must stay
    // silent here.
    QSignalSpy multiple(&popup, &SingleCalendarViewController::singleCalendarDonePressedWithMultipleDate);
    click(popup.doneBtn());
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().at(0).value<SingleCalendarViewController*>(), &popup);
    EXPECT_EQ(done.first().at(1).toDateTime(), c.expected);
    EXPECT_EQ(multiple.count(), 0);
  }
}

TEST_F(SingleCalendarPopup, DoneInRangeModeGivesThePicksLaterFirst) {
  SingleCalendarViewController popup;  // range mode until set otherwise
  // Fixes the shown month to June 2027, so that the cells for the 4th and the 22nd exist when they
  // are looked up.
  popup.setCalendarDate(at(2027, 6, 1));
  popup.show();
  ASSERT_FALSE(popup.calendar()->singleSelection());
  // Keeping the optional itself lets the test tell "nothing picked" (no list) from a list that is
  // empty.
  std::vector<std::optional<QList<QDateTime>>> answers;
  QObject::connect(
      &popup, &SingleCalendarViewController::singleCalendarDonePressedWithMultipleDate,
      [&](SingleCalendarViewController*, const std::optional<QList<QDateTime>>& dates) { answers.push_back(dates); });
  QSignalSpy single(&popup, &SingleCalendarViewController::singleCalendarDonePressed);
  // Done is pressed with zero, one and two picks. It does not clear the picks: the third answer
  // still holds the 4th, clicked before the second Done.
  click(popup.doneBtn());
  click(dayCell(*popup.calendar(), QDate(2027, 6, 4)));
  click(popup.doneBtn());
  click(dayCell(*popup.calendar(), QDate(2027, 6, 22)));
  click(popup.doneBtn());
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[0]);
  EXPECT_EQ(answers[1], QList<QDateTime>{at(2027, 6, 4)});
  // The 4th was clicked first, yet the 22nd leads: the order follows the dates and not the clicks.
  EXPECT_EQ(answers[2], (QList<QDateTime>{at(2027, 6, 22), at(2027, 6, 4)}));
  EXPECT_EQ(single.count(), 0);
  // Range mode has no today look on first showing.
  for (CalendarDateItem* item : popup.calendar()->dayItems()) EXPECT_FALSE(item->isToday());
}

TEST_F(SingleCalendarPopup, CancelTellsTheDelegateOnly) {
  SingleCalendarViewController popup;
  popup.show();
  QSignalSpy cancel(&popup, &SingleCalendarViewController::singleCalendarCancelPressed);
  QSignalSpy done(&popup, &SingleCalendarViewController::singleCalendarDonePressed);
  click(popup.cancelBtn());
  EXPECT_EQ(cancel.count(), 1);
  EXPECT_EQ(done.count(), 0);
  EXPECT_EQ(popup.cancelBtn()->attributedTitle()->text, "Cancel");
  EXPECT_EQ(popup.doneBtn()->attributedTitle()->text, "OK");
}

TEST_F(SingleCalendarPopup, DatesPassAtOnceLimitsAndModeOnlyWhenLoaded) {
  SingleCalendarViewController popup;
  popup.setMinDate(at(2027, 3, 5));
  popup.setMaxDate(at(2027, 8, 5));
  popup.setSingleSelection(true);
  popup.setSelectedDate(at(2027, 4, 2));
  // A different day from the selected one, which shows that moving the calendar to 20 April leaves
  // the selection on 2 April.
  popup.setCalendarDate(at(2027, 4, 20));
  EXPECT_FALSE(popup.isViewLoaded());
  EXPECT_EQ(popup.calendar()->getSelectedDate(), at(2027, 4, 2));
  EXPECT_EQ(popup.calendar()->getCalendarDate(), at(2027, 4, 20));
  // The calendar exists before the view is loaded, but the popup holds the limits back until
  // show(); both limits and the mode are checked on the calendar after that.
  EXPECT_FALSE(popup.calendar()->minDate());
  popup.show();
  EXPECT_TRUE(popup.isViewLoaded());
  EXPECT_EQ(popup.calendar()->minDate(), at(2027, 3, 5));
  EXPECT_EQ(popup.calendar()->maxDate(), at(2027, 8, 5));
  EXPECT_TRUE(popup.calendar()->singleSelection());
  EXPECT_TRUE(popup.calendar()->isVisible());
  // After loading the dates still pass at once.
  popup.setCalendarDate(at(2027, 7, 1));
  // The month was moved to July first, so the 9th has a cell in which the selection can be seen.
  popup.setSelectedDate(at(2027, 7, 9));
  EXPECT_EQ(popup.calendar()->getCalendarDate(), at(2027, 7, 1));
  EXPECT_TRUE(dayCell(*popup.calendar(), QDate(2027, 7, 9))->currentSelected());
}

// The create-group window's settings: single mode, from a day ahead up to two calendar years.
singlecalendarwindow::Settings groupCreation() {
  const QDateTime now = QDateTime::currentDateTime();
  singlecalendarwindow::Settings settings;
  settings.singleSelection = true;
  // A full 24 hours ahead, so today always falls before the first allowed day while the calendar
  // still opens on today's month.
  settings.minDate = now.addSecs(86400);
  settings.maxDate = now.addYears(2);
  settings.calendarDate = now;
  return settings;
}

TEST_F(SingleCalendarPopup, GroupCreationShowsTodaySelectedButDisabledAndStopsTwoYearsAhead) {
  QWidget owner;
  owner.resize(600, 500);
  owner.show();
  std::vector<QDateTime> done;
  int cancelled = 0;
  // The handlers are, in order, for a one-date Done, for a range Done (left empty, as this window
  // is in single mode) and for cancelling.
  CustomTittleWindowController* window = singlecalendarwindow::open(
      &owner, groupCreation(), {[&](const QDateTime& date) { done.push_back(date); }, {}, [&] { ++cancelled; }});
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(window->titleStr().isEmpty());
  SingleCalendarViewController* popup = singlecalendarwindow::popupOf(window);
  ASSERT_TRUE(popup);
  DNMRCalendarView* calendar = popup->calendar();
  const QDate today = QDate::currentDate();
  CalendarDateItem* todayCell = dayCell(*calendar, today);
  ASSERT_TRUE(todayCell);
  // The settings name no selected date, so this is single mode's own fallback to today. It is
  // marked even though the lower limit disables the same cell.
  EXPECT_TRUE(todayCell->currentSelected());
  EXPECT_TRUE(todayCell->disable());
  EXPECT_FALSE(calendar->leftBtn()->isEnabled());
  // Two years are 24 month steps. The right arrow must be enabled before each of them and disabled
  // only after the last; a failure prints the step reached.
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(calendar->rightBtn()->isEnabled()) << i;
    click(calendar->rightBtn());
  }
  EXPECT_FALSE(calendar->rightBtn()->isEnabled());
  const QDate last = today.addYears(2);
  EXPECT_EQ(calendar->getCalendarDate().date().month(), last.month());
  EXPECT_EQ(calendar->getCalendarDate().date().year(), last.year());
  // The limit carries the present time of day, but the day it falls on can still be picked as a
  // whole.
  EXPECT_FALSE(dayCell(*calendar, last)->disable());
  // The day after the limit is checked only when it lies in the shown month. From 29 February
  // 2028, addYears gives 28 February 2030, the last of its month, and the check is skipped.
  if (last.day() < last.daysInMonth()) {
    EXPECT_TRUE(dayCell(*calendar, last.addDays(1))->disable());
  }
  // Back to the next month's 15th: Done hands it over and closes the window.
  for (int i = 0; i < 23; ++i) click(calendar->leftBtn());
  // 24 steps right and 23 left leave the calendar one month ahead. The 15th there is at least 15
  // days away, even from the 31st, so it is inside the limits whatever day the test runs.
  const QDate fifteenth(today.addMonths(1).year(), today.addMonths(1).month(), 15);
  click(dayCell(*calendar, fifteenth));
  click(popup->doneBtn());
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done.front(), calendarrules::midnight(fifteenth));
  // Closing the window by itself counts as cancelling, as the next test shows, so a close that
  // follows Done must not report a cancel too.
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(SingleCalendarPopup, CancelOrClosingTheWindowAnswersNone) {
  for (const bool byCloseButton : {false, true}) {
    int done = 0;
    int cancelled = 0;
    // The window deletes itself some time after closing; the QPointer turns null then, which the
    // wait at the end of the loop relies on.
    QPointer<CustomTittleWindowController> window = singlecalendarwindow::open(
        nullptr, groupCreation(), {[&](const QDateTime&) { ++done; }, {}, [&] { ++cancelled; }});
    if (byCloseButton) {
      window->closeWindow();
    } else {
      click(singlecalendarwindow::popupOf(window)->cancelBtn());
    }
    // Exactly one: the Cancel button also closes the window, and that close must not report a
    // second time.
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(done, 0);
    // The window goes away once closed.
    EXPECT_TRUE(testsupport::spinUntil([&] { return window.isNull(); }));
  }
}

TEST_F(SingleCalendarPopup, DoneWithoutAHandlerForTheModeLeavesTheWindowOpen) {
  singlecalendarwindow::Settings range;
  range.singleSelection = false;
  int done = 0;
  // Only the one-date handler is given while the window is in range mode, so Done has nobody to
  // answer to.
  CustomTittleWindowController* window =
      singlecalendarwindow::open(nullptr, range, {[&](const QDateTime&) { ++done; }, {}, {}});
  click(singlecalendarwindow::popupOf(window)->doneBtn());
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(window->isVisible());
  // Done left the window open, so the test closes it itself rather than leave it up for the tests
  // that follow.
  window->closeWindow();
}

TEST_F(SingleCalendarPopup, Renderings) {
  for (const char* code : {"en", "ja", "my"}) {
    // Set before the window is opened, so that the window is built in this language.
    Language language(QString::fromLatin1(code));
    CustomTittleWindowController* window = singlecalendarwindow::open(nullptr, groupCreation(), {});
    SingleCalendarViewController* popup = singlecalendarwindow::popupOf(window);
    // A day a few days on, inside the shown month.
    const QDate today = QDate::currentDate();
    // Near the month's end it takes a day in the next month instead: on 30 January, 30 + 3 passes
    // 31, so 27 January plus one month gives 27 February. Either way the day is past the lower
    // limit.
    const QDate picked = today.day() + 3 <= today.daysInMonth() ? today.addDays(3) : today.addDays(-3).addMonths(1);
    if (picked.month() != today.month()) click(popup->calendar()->rightBtn());
    click(dayCell(*popup->calendar(), picked));
    EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("calendar_popup_") + code).isNull());
    // The calendar and both buttons lie whole inside the window.
    const QRect content = window->rect();
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* part : {static_cast<QWidget*>(popup->calendar()), static_cast<QWidget*>(popup->cancelBtn()),
                          static_cast<QWidget*>(popup->doneBtn())}) {
      // The parts may be nested at different depths, so their corners are first mapped to the
      // window's coordinates.
      const QRect inWindow(part->mapTo(window, QPoint(0, 0)), part->size());
      EXPECT_TRUE(content.contains(inWindow)) << code;
    }
    window->closeWindow();
  }
}

}  // namespace
