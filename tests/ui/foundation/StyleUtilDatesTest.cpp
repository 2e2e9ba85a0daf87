// Date and time texts of the views, relative to now in the local zone.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <ctime>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "ui/foundation/StyleUtil.h"

// Readable failure output for texts.

namespace {

// Seconds since the Unix epoch by the network clock. today() builds on it, so the relative-day
// cases count from that clock and not from the system's.
double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}
// Also seconds since the epoch, but by the system clock. Dividing by 1000.0 instead of 1000 keeps
// the milliseconds as a fraction.
double systemNow() {
  return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// The calendar day is taken in the local zone, which fromMSecsSinceEpoch uses when no zone is
// given.
QDate today() {
  return QDateTime::fromMSecsSinceEpoch(qint64(networkNow() * 1000)).date();
}

// Reads the date and time as local wall-clock time. Callers step with addDays on the date instead
// of subtracting 86400 s, so the hour stays right across a daylight saving change.
double at(const QDate& date, int hour, int minute, int second = 0) {
  return QDateTime(date, QTime(hour, minute, second)).toMSecsSinceEpoch() / 1000.0;
}

// Formats with Qt's own pattern letters, independent of the code under test.
QString qtText(double seconds, const QString& qtPattern) {
  // QLocale::system() supplies the day names, so expectations follow the machine's language. The
  // cast drops what lies below a millisecond.
  return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)), qtPattern);
}

// "dddd" is Qt's pattern for the full day name.
QString weekday(double seconds) {
  return qtText(seconds, QStringLiteral("dddd"));
}

// The first day of the week comes from the locale, so the weekday cases move with the machine's
// settings.
QDate startOfThisWeek() {
  const QDate day = QDate::currentDate();
  const int firstDay = QLocale::system().firstDayOfWeek();
  // With Sunday first (7) on a Wednesday (3): (3 - 7 + 7) % 7 = 3 days back, which is Sunday.
  // Adding 7 keeps the left side of % from going negative, which would give a day in the future.
  return day.addDays(-((day.dayOfWeek() - firstDay + 7) % 7));
}

// The range is half open: the first day belongs to the week, the day seven later already to the
// next one.
bool inThisWeek(const QDate& date) {
  return date >= startOfThisWeek() && date < startOfThisWeek().addDays(7);
}

// Looked up by key instead of written out, so the expectations are not tied to one language.
QString todayWord() {
  return foundation::localized(QStringLiteral("date_today"));
}
QString yesterdayWord() {
  return foundation::localized(QStringLiteral("date_yesterday"));
}

// Covers the chat list's choice of form: time for today, a word for yesterday, a weekday name
// earlier in this week, otherwise a date, with the year added for a past year.
TEST(StyleUtilDatesTest, ChatCellDate) {
  const QDate day = today();
  EXPECT_EQ(StyleUtil::chatCellDateString(std::nullopt), QString());
  EXPECT_EQ(StyleUtil::chatCellDateString(at(day, 0, 0, 30)), qtText(at(day, 0, 0, 30), "HH:mm"));
  // Later today is still today.
  EXPECT_EQ(StyleUtil::chatCellDateString(at(day, 23, 59)), qtText(at(day, 23, 59), "HH:mm"));
  EXPECT_EQ(StyleUtil::chatCellDateString(at(day.addDays(-1), 12, 0)), yesterdayWord());
  // The result for two to six days back depends on the day the test runs. On a Wednesday with
  // Monday first, k = 2 is Monday and gives its name, while k = 3 is Sunday of last week and gives
  // month/day.
  for (int k = 2; k <= 6; ++k) {
    const double date = at(day.addDays(-k), 12, 0);
    const QString expected = inThisWeek(day.addDays(-k)) ? weekday(date) : qtText(date, "MM/dd");
    EXPECT_EQ(StyleUtil::chatCellDateString(date), expected) << k;
  }
  // Tomorrow (d = -1) and a week ago take the month/day form within the year.
  const double tomorrow = at(day.addDays(1), 12, 0);
  EXPECT_EQ(StyleUtil::chatCellDateString(tomorrow), qtText(tomorrow, "MM/dd"));
  // The year check matters early in January: on 3 January a week ago is 27 December, which needs
  // the form with the year.
  const double weekAgo = at(day.addDays(-7), 12, 0);
  EXPECT_EQ(StyleUtil::chatCellDateString(weekAgo),
            qtText(weekAgo, day.addDays(-7).year() == day.year() ? "MM/dd" : "yyyy/MM/dd"));
  // 400 days is more than a leap year's 366, so this falls in an earlier year whatever day the
  // test runs.
  const double longAgo = at(day.addDays(-400), 12, 0);
  EXPECT_EQ(StyleUtil::chatCellDateString(longAgo), qtText(longAgo, "yyyy/MM/dd"));
  // A date in a later year is a future date: month/day.
  const double nextYear = at(QDate(day.year() + 1, 3, 1), 12, 0);
  EXPECT_EQ(StyleUtil::chatCellDateString(nextYear), qtText(nextYear, "MM/dd"));
}

// Differs from the chat cell in two places: today gives the word and not the time, and an earlier
// year is written with two digits.
TEST(StyleUtilDatesTest, GeneralDate) {
  const QDate day = today();
  EXPECT_EQ(StyleUtil::normalrizeDateString(std::nullopt), QString());
  EXPECT_EQ(StyleUtil::normalrizeDateString(at(day, 8, 0)), todayWord());
  // One minute before midnight can be less than an hour ago, yet it is yesterday: calendar days
  // decide, not 24 elapsed hours.
  EXPECT_EQ(StyleUtil::normalrizeDateString(at(day.addDays(-1), 23, 59)), yesterdayWord());
  for (int k = 2; k <= 6; ++k) {
    const double date = at(day.addDays(-k), 12, 0);
    const QString expected = inThisWeek(day.addDays(-k)) ? weekday(date) : qtText(date, "MM/dd");
    EXPECT_EQ(StyleUtil::normalrizeDateString(date), expected) << k;
  }
  const double longAgo = at(day.addDays(-400), 12, 0);
  EXPECT_EQ(StyleUtil::normalrizeDateString(longAgo), qtText(longAgo, "yy/MM/dd"));
  const double tomorrow = at(day.addDays(1), 12, 0);
  EXPECT_EQ(StyleUtil::normalrizeDateString(tomorrow), qtText(tomorrow, "MM/dd"));
}

// Pinned messages join a day part and the time with a space; announcements show the time alone.
TEST(StyleUtilDatesTest, PinnedAndAnnouncementDates) {
  const QDate day = today();
  EXPECT_EQ(StyleUtil::pinDateString(std::nullopt), QString());
  EXPECT_EQ(StyleUtil::pinDateString(at(day.addDays(-1), 9, 5)),
            yesterdayWord() + QStringLiteral(" ") + qtText(at(day.addDays(-1), 9, 5), "HH:mm"));
  // A literal ending checks the zero padding of hour and minute without going through qtText.
  EXPECT_TRUE(StyleUtil::pinDateString(at(day.addDays(-1), 9, 5)).endsWith(QStringLiteral(" 09:05")));
  EXPECT_EQ(StyleUtil::pinDateString(at(day, 9, 5)),
            todayWord() + QStringLiteral(" ") + qtText(at(day, 9, 5), "HH:mm"));
  for (int k = 2; k <= 6; ++k) {
    // 18:30 also tells the 24-hour clock from a 12-hour one.
    const double date = at(day.addDays(-k), 18, 30);
    const QString expected =
        inThisWeek(day.addDays(-k)) ? weekday(date) + " " + qtText(date, "HH:mm") : qtText(date, "MM/dd HH:mm");
    EXPECT_EQ(StyleUtil::pinDateString(date), expected) << k;
  }
  const double tomorrow = at(day.addDays(1), 7, 0);
  EXPECT_EQ(StyleUtil::pinDateString(tomorrow), qtText(tomorrow, "MM/dd HH:mm"));
  const double longAgo = at(day.addDays(-400), 7, 0);
  EXPECT_EQ(StyleUtil::pinDateString(longAgo), qtText(longAgo, "yy/MM/dd HH:mm"));

  // Announcements: never relative.
  EXPECT_EQ(StyleUtil::announceDateString(std::nullopt), QString());
  EXPECT_EQ(StyleUtil::announceDateString(at(day, 7, 8)), qtText(at(day, 7, 8), "HH:mm"));
  // Even 400 days back no date is added to the time.
  EXPECT_EQ(StyleUtil::announceDateString(longAgo), qtText(longAgo, "HH:mm"));
}

// The result is a week number relative to now: 0 for the earlier weeks tried here, 1 for the
// current week, 2 for the next. The day comes from the system clock, as in startOfThisWeek().
TEST(StyleUtilDatesTest, WeekTest) {
  const QDate day = QDate::currentDate();
  EXPECT_EQ(StyleUtil::thisW(at(day, 12, 0)), 1);
  // This case and the next sit at the two edges of the week, one second after its start and in its
  // last minute. The one after them is a minute before the start and must already give 0.
  EXPECT_EQ(StyleUtil::thisW(at(startOfThisWeek(), 0, 0, 1)), 1);
  EXPECT_EQ(StyleUtil::thisW(at(startOfThisWeek().addDays(6), 23, 59)), 1);
  EXPECT_EQ(StyleUtil::thisW(at(startOfThisWeek().addDays(-1), 23, 59)), 0);
  EXPECT_EQ(StyleUtil::thisW(at(day.addDays(-14), 12, 0)), 0);
  if (day.month() != 12) {  // the week after the last one of a year is week 1
    EXPECT_EQ(StyleUtil::thisW(at(day.addDays(7), 12, 0)), 2);
  }
}

// Posts and cards share one table of ages. The unit changes at 60 s, 3600 s, 86400 s and 604800 s,
// and from 28 days on a date replaces the age.
TEST(StyleUtilDatesTest, PostAndCardAges) {
  auto key = [](const char* k) { return foundation::localized(QString::fromUtf8(k)); };
  // Picks the plural form for n first, then puts n in place of "%@".
  auto age = [](const char* k, qint64 n) {
    return platform::stringWithFormat(foundation::localizedPlural(QString::fromUtf8(k), n), n);
  };
  // Read once for the whole table. The calls happen slightly later, so cases meant to stay below a
  // limit keep a distance from it.
  const double now = systemNow();
  // Ages are cut, not rounded: 3599 s is 59 minutes, 86399 s is 23 hours, and 2419199 s, one
  // second short of 28 days, is 3 weeks.
  const struct {
    double secondsAgo;
    QString expected;
  } cases[] = {
      {-100, key("Just")},  // the future
      {0, key("Just")},
      {59.5, key("Just")},  // at the 60 s limit, with time for the call
      {61, age("%@ minutes ago", 1)},
      {3599, age("%@ minutes ago", 59)},
      {3601, age("%@ hours ago", 1)},
      {86399, age("%@ hours ago", 23)},
      {86401, age("%@ days ago", 1)},
      {604799, age("%@ days ago", 6)},
      {604801, age("%@ weeks ago", 1)},
      {2419199, age("%@ weeks ago", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleUtil::getPostTimeStringByDate(now - c.secondsAgo), c.expected) << c.secondsAgo;
    EXPECT_EQ(StyleUtil::getCardTimeStringByDate(now - c.secondsAgo), c.expected) << c.secondsAgo;
  }
  // Checks the helper itself: the count must appear as a whole number, or the table would compare
  // against a wrong text.
  EXPECT_TRUE(age("%@ minutes ago", 1).contains(QLatin1Char('1')));
  EXPECT_FALSE(age("%@ minutes ago", 1).contains(QStringLiteral("1.0")));
  // In English one of a unit is said as one.
  if (BundleEx::languageInEffect() == QLatin1String("en")) {
    // age() takes its wording from the plural lookup, so a wrong singular there would also be in
    // the expectation. Literal texts pin it down.
    EXPECT_EQ(StyleUtil::getPostTimeStringByDate(now - 61), QStringLiteral("1 minute ago"));
    EXPECT_EQ(StyleUtil::getPostTimeStringByDate(now - 3601), QStringLiteral("1 hour ago"));
    EXPECT_EQ(StyleUtil::getPostTimeStringByDate(now - 7201), QStringLiteral("2 hours ago"));
    EXPECT_EQ(StyleUtil::getCardTimeStringByDate(now - 86401), QStringLiteral("1 day ago"));
    EXPECT_EQ(StyleUtil::getCardTimeStringByDate(now - 604801), QStringLiteral("1 week ago"));
  }

  // 29 days is past the 28-day limit, so an absolute date is expected.
  const double month = now - 29 * 86400.0;
  // On 10 January, 29 days ago is 12 December, and the year must then be shown.
  const bool sameYear = QDateTime::fromSecsSinceEpoch(qint64(month)).date().year() == today().year();
  const QString date = qtText(month, sameYear ? "MM/dd HH:mm" : "yyyy/MM/dd HH:mm");
  EXPECT_EQ(StyleUtil::getPostTimeStringByDate(month), date);
  EXPECT_EQ(StyleUtil::getCardTimeStringByDate(month), date);
  const double longAgo = now - 400 * 86400.0;
  EXPECT_EQ(StyleUtil::getPostTimeStringByDate(longAgo), qtText(longAgo, "yyyy/MM/dd HH:mm"));
  EXPECT_EQ(StyleUtil::getPostTimeStringByDate(std::nullopt), QString());
}

// Due dates are given in milliseconds. Less than one whole second counts as no due date: 999 /
// 1000 is 0.
TEST(StyleUtilDatesTest, CardDueDate) {
  for (qint64 ms : {999LL, 0LL, -5000LL}) {
    const QString text = StyleUtil::getCardExpireDateStringFromNumber(ms);
    // QString tells null from empty. isEmpty() is true for both, so the second check is what
    // requires a non-null text.
    EXPECT_TRUE(text.isEmpty() && !text.isNull()) << ms;
  }
  const QString overdue = foundation::localized(QStringLiteral("Overdue"));
  // 1000 ms is the smallest value that counts as a date: one second after the epoch, long past, so
  // the overdue word comes first.
  EXPECT_EQ(StyleUtil::getCardExpireDateStringFromNumber(1000), overdue + " " + qtText(1, "yyyy/MM/dd HH:mm"));
  // Milliseconds are cut to whole seconds.
  const qint64 past = qint64(systemNow() - 3600) * 1000 + 999;
  EXPECT_EQ(StyleUtil::getCardExpireDateStringFromNumber(past),
            overdue + " " + qtText(double(past / 1000), "yyyy/MM/dd HH:mm"));
  // A day ahead gives the date without the overdue word.
  const qint64 future = qint64(systemNow() + 86400) * 1000;
  EXPECT_EQ(StyleUtil::getCardExpireDateStringFromNumber(future), qtText(double(future / 1000), "yyyy/MM/dd HH:mm"));
}

// Negative lengths show as zero, and hours appear from 3600 s on. Hours are not wrapped into days:
// 360000 s is 100:00:00. 36061 s is 10 h, 1 min and 1 s.
TEST(StyleUtilDatesTest, Durations) {
  const struct {
    qint64 seconds;
    const char* text;
  } cases[] = {{-5, "00:00"},   {0, "00:00"},       {5, "00:05"},        {59, "00:59"},        {60, "01:00"},
               {3599, "59:59"}, {3600, "01:00:00"}, {36061, "10:01:01"}, {360000, "100:00:00"}};
  for (const auto& c : cases)
    EXPECT_EQ(StyleUtil::getTimeStringByDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(StyleUtilDatesTest, TimeZoneOffsets) {
  // Fixed instants keep the result independent of the day the test runs. January and July lie on
  // either side of New York's change to daylight saving time.
  const QDateTime january(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
  const QDateTime july(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC);
  // The sign belongs to hours and minutes together: -12600 s is -03:30, not -04:30. Chatham is in
  // its summer time in January, hence +13:45.
  const struct {
    const char* zone;
    QDateTime at;
    const char* text;
  } cases[] = {
      {"UTC", january, "+00:00"},
      {"Asia/Taipei", january, "+08:00"},
      {"Asia/Kolkata", january, "+05:30"},  // half hours stay exact
      {"Asia/Yangon", january, "+06:30"},
      {"Asia/Kathmandu", january, "+05:45"},
      {"America/St_Johns", january, "-03:30"},
      {"America/New_York", january, "-05:00"},
      {"America/New_York", july, "-04:00"},  // daylight saving time
      {"Pacific/Chatham", january, "+13:45"},
  };
  for (const auto& c : cases) {
    const QTimeZone zone(QByteArray(c.zone));
    // Stops here if the system's zone data lacks the name, since an invalid zone has no offset to
    // compare.
    ASSERT_TRUE(zone.isValid()) << c.zone;
    EXPECT_EQ(foundation::timeZoneOffsetText(zone, c.at), QString::fromLatin1(c.text)) << c.zone;
  }
  // A zone made from a bare offset has no region name, yet must give the same text: 3 * 3600 + 30
  // * 60 = 12600.
  EXPECT_EQ(foundation::timeZoneOffsetText(QTimeZone(-12600), january), QStringLiteral("-03:30"));
}

// Runs a check with the process's zone set to another one, then puts it back.
void withSystemZone(const char* tz, const std::function<void()>& check) {
  const QByteArray saved = qgetenv("TZ");
  // An unset variable and one set to nothing both read as empty, so this flag is needed to restore
  // the right one of the two.
  const bool had = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", tz);
  // Changing the variable alone is not enough: tzset() makes the C library read it again.
  tzset();
  check();
  if (had)
    qputenv("TZ", saved);
  else
    qunsetenv("TZ");
  // Must follow the restore, or later tests would go on in the temporary zone.
  tzset();
}

TEST(StyleUtilDatesTest, SystemTimeZoneAndFixedFormats) {
  withSystemZone("Asia/Kolkata", [] {
    EXPECT_EQ(StyleUtil::getSystemTimeZone(), QStringLiteral("+05:30"));
    // The double overload takes seconds. Instant zero is 05:30 on the clock in this zone, and the
    // default pattern ends with the offset without a colon.
    EXPECT_EQ(StyleUtil::getDateFromUnixFormat(0.0), QStringLiteral("1970-01-01 05:30 GMT+0530"));
  });
  withSystemZone("America/St_Johns", [] {
    // -9000 s is -02:30, the summer offset there. The expectation asks Qt which one applies today.
    const QString expected = QDateTime::currentDateTime().offsetFromUtc() == -9000 ? "-02:30" : "-03:30";
    EXPECT_EQ(StyleUtil::getSystemTimeZone(), expected);
  });
  withSystemZone("UTC", [] {
    EXPECT_EQ(StyleUtil::getSystemTimeZone(), QStringLiteral("+00:00"));
    // The argument type chooses the unit: a double is seconds, a qint64 is milliseconds. 1970 had
    // 365 days, so this lands on the first of January 1971.
    EXPECT_EQ(StyleUtil::getDateFromUnixFormat(86400.0 * 365), QStringLiteral("1971-01-01 00:00 GMT+0000"));
    // Milliseconds are cut to whole seconds.
    EXPECT_EQ(StyleUtil::getDateFromUnixFormat(qint64(1999), QStringLiteral("yyyy/MM/dd HH:mm:ss")),
              QStringLiteral("1970/01/01 00:00:01"));
    const QLocale locale = QLocale::system();
    // 2024-03-05 13:07:09 UTC, a Tuesday.
    const qint64 ms = 1709644029000LL;
    // Single letters are not padded, and "h" is the 12-hour clock: 13:07 becomes 1:07 with the
    // locale's pm text.
    EXPECT_EQ(StyleUtil::getDateFromUnixFormat(ms, QStringLiteral("yy-M-d h:mm a")), "24-3-5 1:07 " + locale.pmText());
    // Text in single quotes is copied as it stands, and two quotes in a row give one quote, so
    // ''ss'' becomes '09'. Day 2 is Tuesday and month 3 is March in QLocale's numbering.
    EXPECT_EQ(
        StyleUtil::getDateFromUnixFormat(ms, QStringLiteral("EEEE, MMMM d 'at' HH:mm ''ss''")),
        locale.dayName(2, QLocale::LongFormat) + ", " + locale.monthName(3, QLocale::LongFormat) + " 5 at 13:07 '09'");
    // A doubled quote inside quoted text also gives one quote. ZZZZZ is the offset with a colon.
    EXPECT_EQ(StyleUtil::getDateFromUnixFormat(ms, QStringLiteral("'It''s' ZZZZZ")), QStringLiteral("It's +00:00"));
  });
  // Runs after the zone was put back, so it compares against the machine's own zone.
  EXPECT_EQ(StyleUtil::getSystemTimeZone(),
            foundation::timeZoneOffsetText(QTimeZone::systemTimeZone(), QDateTime::currentDateTime()));
}

TEST(StyleUtilDatesTest, WordsInEveryLanguage) {
  // A word equal to its key would mean that the lookup gave no wording.
  EXPECT_NE(todayWord(), QStringLiteral("date_today"));
  EXPECT_NE(yesterdayWord(), QStringLiteral("date_yesterday"));
  QStringList englishKeys;
  for (const char* code : {"en", "zh-Hant", "zh-Hans", "vi", "th", "ja", "my"}) {
    QFile file(QStringLiteral(":/i18n/%1/style.json").arg(QLatin1String(code)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << code;
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    // The first table, English, sets the list of keys. QJsonObject returns keys sorted, so the
    // order within a table does not matter for the comparison.
    if (englishKeys.isEmpty()) englishKeys = table.keys();
    EXPECT_EQ(table.keys(), englishKeys) << code;
    for (const QString& key : table.keys()) {
      // Texts are checked one by one, so a single bad form in an entry fails too. "%@ minutes ago"
      // needs its placeholder in the translations, and "Just" must not gain one.
      for (const QString& text : testsupport::tableForms(table.value(key))) {
        EXPECT_FALSE(text.isEmpty()) << code << " " << key.toStdString();
        // The count goes where the placeholder is.
        EXPECT_EQ(key.contains(QStringLiteral("%@")), text.contains(QStringLiteral("%@")))
            << code << " " << key.toStdString();
      }
    }
  }
}

}  // namespace
