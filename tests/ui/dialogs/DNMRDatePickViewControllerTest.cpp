// The date and repeat picker on the real widget: the untouched default and its expiry, the
// validity rule by purpose, the hidden time picker, the repeat menu and its end controls, the
// summary texts, options after loading, the end that never comes before the start and the
// refusal of a repeat without an end, Cancel, the check option and the modal window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>

#include "DatePickTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/calendar/CalendarDateItem.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/calendar/SingleCalendarViewController.h"
#include "ui/calendar/SingleCalendarWindow.h"
#include "ui/dialogs/DatePickWindow.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/shell/CustomTittleWindowController.h"

using datepicktest::at;
using datepicktest::click;
using datepicktest::Language;
using datepicktest::opening;
using datepicktest::Panel;
using datepicktest::seconds;

namespace {

// Dates in most tests are offsets from this day, the one the panel's own clock starts on, so words
// such as Today and Tomorrow do not depend on the day the tests run.
const QDate kDay = opening().date();

class DatePick : public ::testing::Test {
 protected:
  // The in-app language is state shared by the whole process and most expected texts below are
  // English, so it is set again before each test, whatever an earlier one left behind.
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
};

// isVisibleTo asks whether a control would show once the view does, so the answer does not depend
// on the window being on screen. This is not the plain opposite of endControlsHidden: with just
// one or two of the three controls shown, both functions return false, so a half-switched state
// fails either check.
bool endControlsShown(const DNMRDatePickViewController& view) {
  return view.endRepeatLabel()->isVisibleTo(&view) && view.endDatePicker()->isVisibleTo(&view) &&
         view.endCalendarBtn()->isVisibleTo(&view);
}

bool endControlsHidden(const DNMRDatePickViewController& view) {
  return !view.endRepeatLabel()->isVisibleTo(&view) && !view.endDatePicker()->isVisibleTo(&view) &&
         !view.endCalendarBtn()->isVisibleTo(&view);
}

TEST_F(DatePick, UntouchedScheduledMessageIsTenMinutesOnAndExpiresWithItsMinute) {
  Panel panel;
  panel.view.setShowRepeatOption(true);
  panel.show();
  // The button is checked apart from the press, because the press alone would not tell a grey
  // button from a handler that refused.
  EXPECT_TRUE(panel.view.confirmButton()->isEnabled());
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 1u);
  const BVScheduleSetting& setting = *panel.confirmed[0].setting;
  // The start is a whole minute: the picker's minimum is 10:37:25, yet the moment handed over is
  // 10:37:00.
  EXPECT_EQ(setting.selectedStartDate, seconds(at(kDay, 10, 37)));
  EXPECT_EQ(setting.repeatType, 0);
  EXPECT_FALSE(setting.selectedEndDate);
  // The check option was not shown here, and its initial state, on, is still what the receiver
  // gets.
  EXPECT_TRUE(panel.confirmed[0].notifyMembers);

  // Once the opening minute has passed, the default lies only 540 s ahead.
  panel.setNow(at(kDay, 10, 28));
  // From 10:28:00 to 10:37:00 is exactly 540 s, and the rule wants more than that, so the press
  // adds no second record.
  panel.confirm();
  EXPECT_EQ(panel.confirmed.size(), 1u);
  // A later moment can be confirmed again.
  QTest::keyClick(panel.view.timePicker(), Qt::Key_End);
  // End moves to the last section of the time field, the minutes, and Up raises them by one, from
  // 10:37 to 10:38. That is 600 s after the clock's 10:28:00, so the start is valid again.
  QTest::keyClick(panel.view.timePicker(), Qt::Key_Up);
  EXPECT_TRUE(panel.view.confirmButton()->isEnabled());
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 2u);
  EXPECT_EQ(panel.confirmed[1].setting->selectedStartDate, seconds(at(kDay, 10, 38)));
}

// The untouched default expires while the panel shows: OK goes grey by itself, and the panel
// says at once which moment is the earliest allowed and why, in the danger colour.
TEST_F(DatePick, ExpiredDefaultGreysOkOutWithTheEarliestTimeAndItsReasonShown) {
  Panel panel;
  panel.show();
  // The expected time is written by the locale in effect, as the panel's text is, so the check
  // does not fix a 12 or 24 hour style.
  const QString time = [](int h, int m) {
    return BundleEx::localeInEffect().toString(QTime(h, m), QLocale::ShortFormat);
  }(10, 37);
  EXPECT_TRUE(panel.view.confirmButton()->isEnabled());
  EXPECT_TRUE(panel.view.earliestLabel()->isVisibleTo(&panel.view));
  EXPECT_EQ(panel.view.earliestText(),
            "Earliest time allowed: Today " + time + " (a time must be more than nine minutes ahead).");
  EXPECT_EQ(panel.view.earliestLabel()->palette().color(QPalette::WindowText), palette::secondaryText());

  // No pick changes: the clock alone moves past the opening minute.
  panel.setNow(at(kDay, 10, 28, 1));
  // Setting the clock sends no pick through the panel, so the panel has to notice the expiry
  // itself while the event loop runs. The wait ends as soon as the button greys and fails if the
  // limit passes first.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !panel.view.confirmButton()->isEnabled(); }, 10000))
      << "OK stayed enabled for a start only 539 s ahead";
  // 540 s after 10:28:01 is 10:37:01, so 10:37 has already gone and the next whole minute, 10:38,
  // is the first that qualifies.
  EXPECT_EQ(panel.view.earliestAllowedDate(), at(kDay, 10, 38));
  EXPECT_TRUE(
      panel.view.earliestText().contains(BundleEx::localeInEffect().toString(QTime(10, 38), QLocale::ShortFormat)))
      << panel.view.earliestText().toStdString();
  EXPECT_EQ(panel.view.earliestLabel()->palette().color(QPalette::WindowText), palette::danger());
  panel.confirm();
  EXPECT_TRUE(panel.confirmed.empty());

  // The earliest time named is accepted, and the reason goes back to its quiet colour.
  panel.pick(kDay, QTime(10, 38));
  // The clock still reads 10:28:01, which puts 10:38:00 at 599 s ahead, above the 540 s limit.
  EXPECT_TRUE(panel.view.confirmButton()->isEnabled());
  EXPECT_EQ(panel.view.earliestLabel()->palette().color(QPalette::WindowText), palette::secondaryText());
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 1u);
  EXPECT_EQ(panel.confirmed[0].setting->selectedStartDate, seconds(at(kDay, 10, 38)));
}

// The earliest allowed minute is the first that starts more than 540 s ahead; only purposes with
// that rule show it, in every language.
TEST_F(DatePick, EarliestAllowedMinuteByClockAndPurpose) {
  // The bound is strict and whole minutes count. At 10:00:00 the minute 10:09 is exactly 540 s
  // away and fails, so 10:10 is the answer, and it holds up to 10:00:59. At 10:01:00 it is 10:10
  // that is exactly 540 s away, giving 10:11. At 23:55:30 the limit falls on 00:04:30, so the
  // result is 00:05 of the next day.
  struct Case {
    qint64 purpose;
    QDateTime now;
    // An empty value means that the purpose has no earliest minute, and the label is then expected
    // to be hidden.
    std::optional<QDateTime> earliest;
  } const cases[] = {
      {0, at(kDay, 10, 0, 0), at(kDay, 10, 10)}, {0, at(kDay, 10, 0, 59), at(kDay, 10, 10)},
      {1, at(kDay, 10, 1, 0), at(kDay, 10, 11)}, {0, at(kDay, 23, 55, 30), at(kDay.addDays(1), 0, 5)},
      {2, at(kDay, 10, 0, 0), std::nullopt},     {3, at(kDay, 10, 0, 0), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "purpose " << c.purpose << " at " << c.now.toString().toStdString());
    // Each case gets a fresh panel opened at its own clock time, so the picks of one case cannot
    // carry over to the next.
    Panel panel(c.now);
    panel.view.setDatePickFor(c.purpose);
    panel.show();
    EXPECT_EQ(panel.view.earliestAllowedDate(), c.earliest);
    EXPECT_EQ(panel.view.earliestLabel()->isVisibleTo(&panel.view), c.earliest.has_value());
    if (!c.earliest) continue;
    // The named minute is accepted and the one before it refused.
    panel.pick(c.earliest->date(), c.earliest->time());
    EXPECT_TRUE(panel.view.checkSelectedDateIsValid());
    // One minute earlier is at most 540 s ahead in each case: for the clock at 10:00:00 it is
    // 10:09, exactly on the limit. The clock does not move between the two picks, so the pick
    // alone changes the verdict.
    const QDateTime before = c.earliest->addSecs(-60);
    panel.pick(before.date(), before.time());
    EXPECT_FALSE(panel.view.checkSelectedDateIsValid());
    EXPECT_FALSE(panel.view.confirmButton()->isEnabled());
    EXPECT_FALSE(panel.view.earliestText().isEmpty());
  }
  for (const char* language : {"ja", "my", "th", "vi", "zh-Hans", "zh-Hant"}) {
    // Declared before the panel, so the language is in effect while the panel builds its texts and
    // the panel is destroyed first.
    Language scope(QString::fromUtf8(language));
    Panel panel;
    panel.show();
    SCOPED_TRACE(language);
    // The name of the text must not show up in the label, as it would if a lookup fell back to its
    // key for a language without a translation.
    EXPECT_FALSE(panel.view.earliestText().contains(QStringLiteral("schedule_earliest")));
    EXPECT_TRUE(
        panel.view.earliestText().contains(BundleEx::localeInEffect().toString(QTime(10, 37), QLocale::ShortFormat)))
        << panel.view.earliestText().toStdString();
  }
}

// The cases sit on both sides of the limit. With the clock at 10:00:00 the start is exactly 540 s
// ahead and refused for purposes 0 and 1; at 9:59:59 it is 541 s ahead and accepted. Purpose 2
// accepts even a start 51 minutes past, while 3 and 4 refuse one that is 69 minutes ahead.
TEST_F(DatePick, ValidityDependsOnThePurpose) {
  // The start is 10:09 of the opening day; the clock decides how far ahead that is.
  struct Case {
    qint64 purpose;
    QDateTime now;
    bool valid;
  } const cases[] = {
      {0, at(kDay, 10, 0, 0), false}, {0, at(kDay, 9, 59, 59), true}, {1, at(kDay, 10, 0, 0), false},
      {1, at(kDay, 9, 59, 59), true}, {2, at(kDay, 10, 0, 0), true},  {2, at(kDay, 11, 0, 0), true},
      {0, at(kDay, 11, 0, 0), false}, {3, at(kDay, 9, 0, 0), false},  {4, at(kDay, 9, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "purpose " << c.purpose << " at " << c.now.toString().toStdString());
    Panel panel(at(kDay, 9, 50));
    panel.view.setDatePickFor(c.purpose);
    panel.show();
    // The clock is set before the pick, so the pick is judged, and the button updated, against the
    // time of the case and not the 9:50 the panel was opened at.
    panel.setNow(c.now);
    panel.pick(kDay, QTime(10, 9));
    EXPECT_EQ(panel.view.checkSelectedDateIsValid(), c.valid);
    EXPECT_EQ(panel.view.confirmButton()->isEnabled(), c.valid);
    // A disabled button swallows clicks. Calling the handler directly shows that it applies the
    // rule itself and does not rely on the button being grey.
    panel.view.onConfirmButton();  // as a press that reached the button
    ASSERT_EQ(panel.confirmed.size(), c.valid ? 1u : 0u);
    if (c.valid) {
      EXPECT_EQ(panel.confirmed[0].setting->selectedStartDate, seconds(at(kDay, 10, 9)));
    }
  }
}

// Purpose 2 has no lead time, so the midnight that replaces the picked time is not put to the
// nine-minute rule.
TEST_F(DatePick, HiddenTimePickerGivesTheDaysMidnight) {
  Panel panel;
  panel.view.setHideTimePicker(true);
  panel.view.setDatePickFor(2);
  panel.show();
  EXPECT_FALSE(panel.view.timePicker()->isVisibleTo(&panel.view));
  panel.view.datePicker()->setDate(kDay.addDays(1));
  EXPECT_EQ(panel.view.selectedDate(), at(kDay.addDays(1), 0, 0));
  EXPECT_EQ(panel.view.detailText(), "The message will be sent at Tomorrow " +
                                         BundleEx::localeInEffect().toString(QTime(0, 0), QLocale::ShortFormat) + ".");
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 1u);
  EXPECT_EQ(panel.confirmed[0].setting->selectedStartDate, seconds(at(kDay.addDays(1), 0, 0)));
  // Shown again after loading, the time of day counts once more.
  panel.view.setHideTimePicker(false);
  EXPECT_TRUE(panel.view.timePicker()->isVisibleTo(&panel.view));
  // Hiding only swaps the time of day for midnight in the result. The time picker keeps its own
  // 10:37, which returns as soon as it is shown.
  EXPECT_EQ(panel.view.selectedDate(), at(kDay.addDays(1), 10, 37));
}

TEST_F(DatePick, BackFromEveryWeekToNoneHidesTheEndAndRepeatsNothing) {
  Panel panel;
  panel.view.setShowRepeatOption(true);
  panel.show();
  QComboBox* menu = panel.view.repeatPopupBtn();
  EXPECT_EQ(panel.view.repeatArr(), QStringList({"None", "Every Day", "Every Week", "Every Month"}));
  EXPECT_TRUE(endControlsHidden(panel.view));
  EXPECT_EQ(menu->width(), DNMRDatePickViewController::kRepeatMenuWideWidth);

  // Each Down on the closed menu moves the choice by one entry, from None through Every Day to
  // Every Week, and the panel has to react as it would to a choice made with the mouse.
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  EXPECT_EQ(panel.view.repeatIndex(), 2);
  EXPECT_TRUE(endControlsShown(panel.view));
  EXPECT_EQ(menu->width(), DNMRDatePickViewController::kRepeatMenuNarrowWidth);
  panel.view.endDatePicker()->setDate(kDay.addDays(21));
  // An end must really exist at this point, or its absence after the return to None would prove
  // nothing.
  ASSERT_TRUE(panel.view.selectedEndDate());

  QTest::keyClick(menu, Qt::Key_Home);
  EXPECT_EQ(panel.view.repeatIndex(), 0);
  EXPECT_TRUE(endControlsHidden(panel.view));
  EXPECT_EQ(menu->width(), DNMRDatePickViewController::kRepeatMenuWideWidth);
  // The end picker was set three weeks ahead, but without a repeat that day no longer counts as an
  // end.
  EXPECT_FALSE(panel.view.selectedEndDate());
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 1u);
  EXPECT_EQ(panel.confirmed[0].setting->repeatType, 0);
  EXPECT_FALSE(panel.confirmed[0].setting->selectedEndDate);
}

TEST_F(DatePick, RepeatSummariesNameTimeDayAndEnd) {
  // Time and day are written the in-app language's way: "{t}" and "{d}" stand for them.
  const QString time = QStringLiteral("{t}");
  const QString endDay = QStringLiteral("{d}");
  struct Case {
    const char* language;
    qint64 repeatIndex;
    // These are fixed dates because the weekday and the day of the month appear in the text. They
    // and the end, 30 June 2027, have to lie between the pickers' minimum and their limit 360 days
    // later; outside that range a picker would move them and the text would differ.
    QDate start;
    QString text;
  } const cases[] = {
      // The day of the month goes in as a plain number before the text's own ending.
      {"en", 3, QDate(2027, 4, 1),
       "The message will be sent at " + time + " on day 1 of every month until " + endDay + "."},
      {"en", 3, QDate(2027, 4, 2),
       "The message will be sent at " + time + " on day 2 of every month until " + endDay + "."},
      {"en", 3, QDate(2027, 4, 3),
       "The message will be sent at " + time + " on day 3 of every month until " + endDay + "."},
      {"en", 3, QDate(2027, 4, 22),
       "The message will be sent at " + time + " on day 22 of every month until " + endDay + "."},
      // 17 March 2027 is a Wednesday.
      {"en", 2, QDate(2027, 3, 17),
       "The message will be sent at " + time + " on every Wednesday until " + endDay + "."},
      {"ja", 2, QDate(2027, 3, 17), "メッセージは" + endDay + "まで毎週水曜日の" + time + "に送信されます。"},
      {"en", 1, QDate(2027, 3, 17), "The message will be sent at " + time + " every day until " + endDay + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The language has to be in effect before the locale is read, since the placeholders are
    // filled in that locale's format and the panel writes its summary the same way.
    Language language(QString::fromLatin1(c.language));
    const QLocale locale = BundleEx::localeInEffect();
    QString expected = c.text;
    expected.replace(time, locale.toString(QTime(10, 37), QLocale::ShortFormat))
        .replace(endDay, locale.toString(QDate(2027, 6, 30), QLocale::ShortFormat));
    Panel panel;
    panel.view.setShowRepeatOption(true);
    panel.show();
    // Chosen after the panel is shown, because loading sets the repeat back to None.
    panel.view.setRepeatIndex(c.repeatIndex);
    panel.pick(c.start, QTime(10, 37));
    panel.view.endDatePicker()->setDate(QDate(2027, 6, 30));
    EXPECT_EQ(panel.view.detailText(), expected);
  }
}

TEST_F(DatePick, OnceSummaryUsesTheDayWordsOfTheInAppLanguage) {
  const QString time = BundleEx::localeInEffect().toString(QTime(10, 37), QLocale::ShortFormat);
  Panel panel;
  panel.show();
  EXPECT_EQ(panel.view.detailText(), "The message will be sent at Today " + time + ".");
  panel.view.datePicker()->setDate(kDay.addDays(1));
  EXPECT_EQ(panel.view.detailText(), "The message will be sent at Tomorrow " + time + ".");
  panel.view.datePicker()->setDate(kDay.addDays(2));
  EXPECT_EQ(panel.view.detailText(), "The message will be sent at " +
                                         BundleEx::localeInEffect().toString(kDay.addDays(2), QLocale::ShortFormat) +
                                         " " + time + ".");
  {
    // The language changes under a panel that was loaded in English. The day then goes from two
    // days on back to tomorrow, and the summary must follow the language now in effect.
    Language japanese(QStringLiteral("ja"));
    panel.view.datePicker()->setDate(kDay.addDays(1));
    const QString japaneseTime = BundleEx::localeInEffect().toString(QTime(10, 37), QLocale::ShortFormat);
    // The literal pins the 24 hour form down once, so the summary check below does not merely
    // compare the locale with itself.
    EXPECT_EQ(japaneseTime, QStringLiteral("10:37"));
    EXPECT_EQ(panel.view.detailText(), "メッセージは明日 " + japaneseTime + "に送信されます。");
  }
  // The summary shows only for scheduled messages.
  EXPECT_TRUE(panel.view.detailScrollView()->isVisibleTo(&panel.view));
  panel.view.setDatePickFor(1);
  EXPECT_FALSE(panel.view.detailScrollView()->isVisibleTo(&panel.view));
}

// Options set before loading fall into two groups. Whether the check option shows is kept, while
// its state and the repeat choice are reset to on and None, so a caller has to set those two after
// the panel has loaded.
TEST_F(DatePick, OptionsWaitForLoadingAndActAtOnceAfterwards) {
  Panel panel;
  // The pickers' limits keep the seconds, 25 here, although the selected moment is cut to the
  // whole minute.
  const QDateTime base = at(kDay, 10, 37, 25);
  const QDateTime limit = base.addSecs(DNMRDatePickViewController::kLimitSeconds);
  panel.view.setShowNotifyMembers(true);
  panel.view.setNotifyMembers(false);  // loading sets it back
  panel.view.setRepeatIndex(2);        // and this one
  EXPECT_FALSE(panel.view.isViewLoaded());
  // Before loading there is no selected moment at all, so a caller must be ready for an empty
  // value.
  EXPECT_FALSE(panel.view.selectedDate());
  panel.show();
  EXPECT_TRUE(panel.view.notifyMemberView()->isVisibleTo(&panel.view));
  EXPECT_TRUE(panel.view.notifyMembers());
  EXPECT_EQ(panel.view.notifyMemberCheckImageName(), "button_control_checkbox_on");
  EXPECT_EQ(panel.view.repeatIndex(), 0);
  EXPECT_FALSE(panel.view.repeatContentView()->isVisibleTo(&panel.view));
  EXPECT_EQ(panel.view.datePicker()->minimumDateTime(), base);
  EXPECT_EQ(panel.view.datePicker()->maximumDateTime(), limit);
  EXPECT_EQ(panel.view.endDatePicker()->maximumDateTime(), limit);

  // A later earliest day moves the start picker only; the end's latest day stays.
  const QDateTime later = at(kDay.addDays(3), 8, 0);
  panel.view.setMinDate(later);
  panel.view.setMaxDate(at(kDay.addDays(40), 8, 0));
  EXPECT_EQ(panel.view.datePicker()->minimumDateTime(), later);
  EXPECT_EQ(panel.view.datePicker()->maximumDateTime(), at(kDay.addDays(40), 8, 0));
  // The day shown was the opening day. Raising the minimum to three days later pushes it along, so
  // the picker does not stay below its own range.
  EXPECT_EQ(panel.view.datePicker()->date(), kDay.addDays(3));
  EXPECT_EQ(panel.view.endDatePicker()->maximumDateTime(), limit);

  panel.view.setShowNotifyMembers(false);
  EXPECT_FALSE(panel.view.notifyMemberView()->isVisibleTo(&panel.view));
  panel.view.setShowRepeatOption(true);
  EXPECT_TRUE(panel.view.repeatContentView()->isVisibleTo(&panel.view));
}

TEST_F(DatePick, EndOfARepeatNeverComesBeforeItsStart) {
  Panel panel;
  panel.view.setShowRepeatOption(true);
  panel.show();
  panel.view.setRepeatIndex(1);
  // The end starts at the start.
  EXPECT_EQ(panel.view.selectedEndDate(), panel.view.selectedDate());

  // The end still equals the old start here, so moving the start has to raise both the end's
  // minimum and the end itself.
  panel.pick(kDay.addDays(5), QTime(18, 15));
  EXPECT_EQ(panel.view.endDatePicker()->minimumDateTime(), at(kDay.addDays(5), 18, 15));
  EXPECT_GE(*panel.view.selectedEndDate(), at(kDay.addDays(5), 18, 15));
  // An earlier end day cannot be set, by keys or by value.
  panel.view.endDatePicker()->setDate(kDay.addDays(2));
  EXPECT_EQ(panel.view.endDatePicker()->date(), kDay.addDays(5));
  panel.view.endDatePicker()->setFocus();
  // The keys try to step the last section of the end date down. The end already stands on its
  // minimum, so the step has no effect.
  QTest::keyClick(panel.view.endDatePicker(), Qt::Key_End);
  QTest::keyClick(panel.view.endDatePicker(), Qt::Key_Down);
  EXPECT_EQ(panel.view.endDatePicker()->date(), kDay.addDays(5));

  // A later end stays when the start moves up to it, and is pushed along past it.
  panel.view.endDatePicker()->setDate(kDay.addDays(9));
  panel.pick(kDay.addDays(8), QTime(9, 0));
  EXPECT_EQ(panel.view.endDatePicker()->date(), kDay.addDays(9));
  panel.pick(kDay.addDays(12), QTime(9, 0));
  // The start jumps from day 8 to day 12, past the end on day 9. The end is raised just to its new
  // minimum, which brings the start's time of day, 9:00, with it.
  EXPECT_EQ(panel.view.endDatePicker()->dateTime(), at(kDay.addDays(12), 9, 0));

  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 1u);
  const BVScheduleSetting& setting = *panel.confirmed[0].setting;
  EXPECT_EQ(setting.repeatType, 1);
  EXPECT_EQ(setting.selectedStartDate, seconds(at(kDay.addDays(12), 9, 0)));
  // Checked with an assertion that stops the test, because the next line dereferences the end.
  ASSERT_TRUE(setting.selectedEndDate);
  EXPECT_GE(*setting.selectedEndDate, setting.selectedStartDate);
}

TEST_F(DatePick, RepeatWithoutAnEndIsRefusedWithAText) {
  // The latest end is 360 days after the default start, 10:37:25; a start later that day
  // leaves no end a repeat could take.
  const QDate lastDay = kDay.addDays(360);
  Panel panel;
  panel.view.setShowRepeatOption(true);
  panel.show();
  QTest::keyClick(panel.view.repeatPopupBtn(), Qt::Key_Down);  // Every Day
  ASSERT_EQ(panel.view.repeatIndex(), 1);
  panel.pick(lastDay, QTime(23, 0));
  // 23:00 is later than the latest end, 10:37:25 of the same day. The end becomes empty instead of
  // being moved to a moment before the start, and its controls go off.
  EXPECT_FALSE(panel.view.selectedEndDate());
  EXPECT_FALSE(panel.view.endDatePicker()->isEnabled());
  EXPECT_FALSE(panel.view.endCalendarBtn()->isEnabled());
  // The refusal text appears only after an attempt to confirm, not as soon as the end is lost.
  EXPECT_TRUE(panel.view.refusalText().isEmpty());
  panel.confirm();
  EXPECT_TRUE(panel.confirmed.empty());
  EXPECT_EQ(panel.view.refusalText(), "A repeating message needs an end date on or after its first sending.");
  EXPECT_TRUE(panel.view.refusalLabel()->isVisibleTo(&panel.view));

  // A start the end can follow clears the refusal, and the repeat goes through.
  panel.pick(lastDay, QTime(10, 0));
  ASSERT_TRUE(panel.view.selectedEndDate());
  EXPECT_TRUE(panel.view.endDatePicker()->isEnabled());
  EXPECT_TRUE(panel.view.refusalText().isEmpty());
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 1u);
  EXPECT_EQ(panel.confirmed[0].setting->repeatType, 1);
  EXPECT_TRUE(panel.confirmed[0].setting->selectedEndDate);

  // Going back to a one-off needs no end.
  panel.pick(lastDay, QTime(23, 0));
  panel.confirm();
  EXPECT_EQ(panel.confirmed.size(), 1u);
  QTest::keyClick(panel.view.repeatPopupBtn(), Qt::Key_Home);
  EXPECT_TRUE(panel.view.refusalText().isEmpty());
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 2u);
  EXPECT_EQ(panel.confirmed[1].setting->repeatType, 0);
}

TEST_F(DatePick, CheckOptionAndCancel) {
  Panel panel;
  // With purpose 2 there is no lead time, so the presses on OK below depend on nothing but the
  // check option.
  panel.view.setDatePickFor(2);
  panel.view.setShowNotifyMembers(true);
  panel.show();
  EXPECT_EQ(panel.view.notifyMemberLabel()->text(), "Notify members");
  click(panel.view.notifyMemberFullBtn());
  EXPECT_FALSE(panel.view.notifyMembers());
  EXPECT_EQ(panel.view.notifyMemberCheckImageName(), "button_control_checkbox_off");
  panel.confirm();
  ASSERT_EQ(panel.confirmed.size(), 1u);
  EXPECT_FALSE(panel.confirmed[0].notifyMembers);
  click(panel.view.notifyMemberFullBtn());
  EXPECT_EQ(panel.view.notifyMemberCheckImageName(), "button_control_checkbox_on");

  click(panel.view.cancelButton());
  ASSERT_EQ(panel.cancelledBy.size(), 1u);
  // The record holds which button asked for the cancel, and the confirm count below shows that
  // cancelling hands over no setting.
  EXPECT_EQ(panel.cancelledBy[0], panel.view.cancelButton());
  EXPECT_EQ(panel.confirmed.size(), 1u);
}

TEST_F(DatePick, ModalWindowClosesOnConfirmAndCancel) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "confirm" : "cancel");
    // The view is created without a parent and passed to the window, and it is expected to be
    // destroyed along with it, so nothing here deletes it.
    auto* view = new DNMRDatePickViewController;
    int answers = 0;
    // The view is also the context object, so the connection ends with it. That matters because
    // the lambda refers to a counter that lives for one pass of the loop only.
    QObject::connect(view, &DNMRDatePickViewController::datePickViewControllerOnConfirmButton, view,
                     [&answers] { ++answers; });
    QObject::connect(view, &DNMRDatePickViewController::datePickViewControllerOnCancelButton, view,
                     [&answers] { ++answers; });
    QPointer<CustomTittleWindowController> window = datepickwindow::open(nullptr, view);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->contentViewController(), view);
    EXPECT_EQ(window->titleStr(), QString());
    // This guarded pointer turns null when the view is destroyed, which the raw pointer would not
    // show. The raw one must not be used once the wait below has run.
    QPointer<DNMRDatePickViewController> panel(view);
    click(confirm ? view->confirmButton() : view->cancelButton());
    // Both signals raise the same counter, so one means that exactly one of them was sent, and
    // sent once.
    EXPECT_EQ(answers, 1);
    // The window and the view may be destroyed only after the click has returned, so the event
    // loop runs until both guarded pointers are null.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window && !panel; }));
  }
}

}  // namespace

namespace {

// The calendar's cell of a day of the shown month (null when it is not shown).
CalendarDateItem* dayCell(DNMRCalendarView& view, const QDate& day) {
  // The grid can also hold days of the neighbouring months, and those are passed over. The tests
  // do not turn the page, so a day they look for has to lie in the month the calendar opens on;
  // otherwise the result is null and the assertion after the call stops the test.
  for (CalendarDateItem* item : view.dayItems())
    if (item->date().date() == day && day.month() == view.getCalendarDate().date().month()) return item;
  return nullptr;
}

TEST_F(DatePick, DayPickedInTheCalendarShowsAtOnce) {
  Panel panel;
  panel.view.setShowRepeatOption(true);
  panel.show();
  // Only a few minutes ahead: Confirm goes off.
  panel.pick(kDay, QTime(10, 30));
  ASSERT_FALSE(panel.view.confirmButton()->isEnabled());

  click(panel.view.startCalendarBtn());
  // Held in a guarded pointer because Done may destroy the window, and it is looked at once more
  // after that.
  QPointer<CustomTittleWindowController> window = panel.view.calendarWindowController();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  SingleCalendarViewController* popup = singlecalendarwindow::popupOf(window);
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->singleSelection());
  EXPECT_EQ(popup->minDate(), panel.view.datePicker()->minimumDateTime());
  EXPECT_EQ(popup->maxDate(), panel.view.datePicker()->maximumDateTime());
  CalendarDateItem* cell = dayCell(*popup->calendar(), kDay.addDays(2));
  ASSERT_TRUE(cell);
  click(cell);
  click(popup->doneBtn());
  // Either outcome counts as closed: destroyed already, or merely hidden. The popup and cell
  // pointers are not used again until they have been fetched anew.
  EXPECT_TRUE(!window || !window->isVisible());
  EXPECT_EQ(panel.view.datePicker()->date(), kDay.addDays(2));
  // The calendar changes the day only. The time stays at 10:30, which was too close on the opening
  // day but is valid two days later, so OK comes back on without another pick.
  EXPECT_EQ(panel.view.selectedDate(), at(kDay.addDays(2), 10, 30));
  EXPECT_TRUE(
      panel.view.detailText().contains(BundleEx::localeInEffect().toString(kDay.addDays(2), QLocale::ShortFormat)));
  EXPECT_TRUE(panel.view.confirmButton()->isEnabled());

  // The end's calendar starts at the start moment; a later day becomes the end.
  panel.view.setRepeatIndex(1);
  click(panel.view.endCalendarBtn());
  // The panel hands out the calendar window currently open, so it is asked again after each
  // opening.
  window = panel.view.calendarWindowController();
  ASSERT_TRUE(window);
  popup = singlecalendarwindow::popupOf(window);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->minDate(), at(kDay.addDays(2), 10, 30));
  cell = dayCell(*popup->calendar(), kDay.addDays(9));
  ASSERT_TRUE(cell);
  click(cell);
  click(popup->doneBtn());
  EXPECT_EQ(panel.view.endDatePicker()->date(), kDay.addDays(9));
  EXPECT_TRUE(panel.view.detailText().endsWith(
      BundleEx::localeInEffect().toString(kDay.addDays(9), QLocale::ShortFormat) + QStringLiteral(".")));

  // Cancel changes nothing.
  click(panel.view.startCalendarBtn());
  popup = singlecalendarwindow::popupOf(panel.view.calendarWindowController());
  ASSERT_TRUE(popup);
  click(popup->cancelBtn());
  // The start's calendar was opened once more and left through its Cancel button, so the day taken
  // over earlier has to remain.
  EXPECT_EQ(panel.view.datePicker()->date(), kDay.addDays(2));
}

}  // namespace
