/*
 * Writes moments, given in seconds since 1970, as the texts the views show: clock times, day
 * words, weekday names, dates or ages. Dates go through format, which converts to local time and
 * has formatDatePattern walk the pattern, handing each run of one letter to formatField. Day
 * counts and year differences are taken against the network clock, while ages, overdue checks and
 * week numbers use the system clock.
 */
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/LocalTime.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/StringUtil.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kKeyToday = QStringLiteral("date_today");
const QString kKeyYesterday = QStringLiteral("date_yesterday");
const QString kKeyJust = QStringLiteral("Just");
const QString kKeyMinutesAgo = QStringLiteral("%@ minutes ago");
const QString kKeyHoursAgo = QStringLiteral("%@ hours ago");
const QString kKeyDaysAgo = QStringLiteral("%@ days ago");
const QString kKeyWeeksAgo = QStringLiteral("%@ weeks ago");
const QString kKeyOverdue = QStringLiteral("Overdue");
// Post times up to four weeks old read as an age, older ones as a date.
constexpr double kLongestAge = 2419200;

QDateTime localDateTime(double seconds) {
  // Floors rather than truncates, so moments before 1970 also round down to the earlier
  // millisecond.
  return foundation::localDateTime(static_cast<qint64>(std::floor(seconds * 1000.0)));
}

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

double systemNow() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QString format(double seconds, const QString& pattern) {
  return foundation::formatDatePattern(localDateTime(seconds), pattern, QLocale::system());
}

// The relative day word (only asked for today and yesterday).
QString relativeDay(qint64 days) {
  // Any count but 0 reads as yesterday, so callers must test the count first.
  return foundation::localized(days == 0 ? kKeyToday : kKeyYesterday);
}

// The first week starts on the locale's first weekday and holds at least one day of the year,
// which is the Gregorian calendar's default week rule.
int weekOfYear(const QDate& date, Qt::DayOfWeek firstDay) {
  // Steps back to the week's first day: a Wednesday (3) with Sunday (7) first goes back (3 - 7 +
  // 7) % 7 = 3 days.
  auto startOfWeek = [firstDay](const QDate& d) { return d.addDays(-((d.dayOfWeek() - firstDay + 7) % 7)); };
  const QDate weekStart = startOfWeek(date);
  // A week belongs to the year of its last day.
  const int year = weekStart.addDays(6).year();
  // Week 1 is the one holding 1 January and may begin in December: with Monday first, 31 December
  // 2024 falls in the week of 30 December to 5 January, so it is week 1 of 2025.
  const QDate firstWeekStart = startOfWeek(QDate(year, 1, 1));
  return static_cast<int>(firstWeekStart.daysTo(weekStart) / 7) + 1;
}

QString ageText(const QString& key, double count) {
  // The floored count both picks the plural form and fills the text, so the two agree: 119 seconds
  // are 1.98 minutes, written as 1.
  const auto whole = static_cast<qint64>(std::floor(count));
  return platform::stringWithFormat(foundation::localizedPlural(key, whole), whole);
}

QString twoDigits(int value) {
  return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString offsetText(int offsetSeconds, bool withColon) {
  const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
  // The sign is taken off first, or both the hours and the minutes would come out negative: -12600
  // splits into 3 hours and 1800 seconds, "-03:30".
  const int total = std::abs(offsetSeconds);
  return sign + twoDigits(total / 3600) + (withColon ? QStringLiteral(":") : QString()) + twoDigits(total % 3600 / 60);
}

// One pattern field in Qt's own format letters, written in the locale.
QString formatField(const QDateTime& dt, QChar letter, int count, const QLocale& locale) {
  const QDate date = dt.date();
  const QTime time = dt.time();
  QLocale plainLocale = locale;
  // Without this, a locale's grouping could put a separator into a four-digit year.
  plainLocale.setNumberOptions(QLocale::OmitGroupSeparator);
  auto number = [&plainLocale](int value, int width) {
    QString text = plainLocale.toString(value);
    const QString zero = plainLocale.zeroDigit();
    while (text.size() < width) text.prepend(zero);
    return text;
  };
  switch (letter.unicode()) {
    case 'y':
    case 'u':
    case 'Y':
      // Two letters keep the last two digits, zero-padded: 2005 gives "05".
      if (count == 2) return number(date.year() % 100, 2);
      return number(date.year(), count);
    case 'M':
    case 'L':
      if (count >= 4) return locale.monthName(date.month(), QLocale::LongFormat);
      if (count == 3) return locale.monthName(date.month(), QLocale::ShortFormat);
      return number(date.month(), count);
    case 'd':
      return number(date.day(), count);
    case 'D':
      return number(date.dayOfYear(), count);
    case 'E':
    case 'c':
    case 'e':
      if (count >= 4) return locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
      // One or two letters still give the short name for E, but a number for c and e, with Monday
      // as 1.
      if (count == 3 || letter == QLatin1Char('E')) return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      return number(date.dayOfWeek(), count);
    case 'H':
      return number(time.hour(), count);
    case 'k':
      // The hour letters differ at the ends of their ranges: midnight is 0 for H, 24 for k, 12 for
      // h and 0 for K.
      return number(time.hour() == 0 ? 24 : time.hour(), count);
    case 'h': {
      const int hour = time.hour() % 12;
      return number(hour == 0 ? 12 : hour, count);
    }
    case 'K':
      return number(time.hour() % 12, count);
    case 'm':
      return number(time.minute(), count);
    case 's':
      return number(time.second(), count);
    case 'S': {
      // Padded to three digits before cutting, so the digits keep their decimal places: 45 ms is
      // "045", and SS gives "04". Longer runs are filled with zeros, since the time holds
      // milliseconds at most.
      QString ms = number(time.msec(), 3);
      return count <= 3 ? ms.left(count) : ms + QString(count - 3, QLatin1Char('0'));
    }
    case 'a':
      return time.hour() < 12 ? locale.amText() : locale.pmText();
    case 'Z':
      // For an offset of eight hours, four letters give "GMT+08:00", five "+08:00" and other
      // counts "+0800".
      if (count == 4) return QStringLiteral("GMT") + offsetText(dt.offsetFromUtc(), true);
      if (count == 5) return offsetText(dt.offsetFromUtc(), true);
      return offsetText(dt.offsetFromUtc(), false);
    case 'z':
      return dt.timeZoneAbbreviation();
    default:
      // A letter with no meaning here is written back as it stood, the whole run of it.
      return QString(count, letter);
  }
}

}  // namespace

namespace foundation {

QString timeZoneOffsetText(const QTimeZone& zone, const QDateTime& at) {
  return offsetText(zone.offsetFromUtc(at), true);
}

QString formatDatePattern(const QDateTime& dateTime, const QString& pattern, const QLocale& locale) {
  QString out;
  const qsizetype n = pattern.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('\'')) {
      // '' is a quote; 'text' is literal text.
      if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('\'')) {
        out += QLatin1Char('\'');
        i += 2;
        continue;
      }
      // Past the opening quote, letters are copied instead of read as fields. A literal left
      // unclosed runs to the end of the pattern.
      ++i;
      while (i < n) {
        if (pattern.at(i) == QLatin1Char('\'')) {
          // A doubled quote inside a literal stands for one quote and does not end it: 'o''clock'
          // gives o'clock.
          if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('\'')) {
            out += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += pattern.at(i++);
      }
      continue;
    }
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
      // The length of the run is the field's letter count, so "yyyy" is one field of 4.
      qsizetype j = i;
      while (j < n && pattern.at(j) == c) ++j;
      out += formatField(dateTime, c, static_cast<int>(j - i), locale);
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace foundation

QString StyleUtil::chatCellDateString(std::optional<double> date) {
  if (!date) return QString();
  const double now = networkNow();
  const qint64 days = MiscUtil::daysBetweenDate(*date, now);
  if (days == 0) return format(*date, QStringLiteral("HH:mm"));
  if (days == 1) return relativeDay(days);
  // Two to six days back, the weekday name is used only within the current week. On a Wednesday,
  // with weeks starting on Monday, the Monday before shows its name and the Saturday before shows
  // its date.
  if (days >= 2 && days <= 6) {
    return format(*date, thisW(*date) == 1 ? QStringLiteral("EEEE") : QStringLiteral("MM/dd"));
  }
  // Negative day counts end up here too, along with those above 6.
  return format(*date,
                MiscUtil::yearBetweenDate(*date, now) <= 0 ? QStringLiteral("MM/dd") : QStringLiteral("yyyy/MM/dd"));
}

QString StyleUtil::normalrizeDateString(std::optional<double> date) {
  if (!date) return QString();
  const double now = networkNow();
  const qint64 days = MiscUtil::daysBetweenDate(*date, now);
  // Today gives the day word here, where chatCellDateString gives the time.
  if (days == 0 || days == 1) return relativeDay(days);
  if (days >= 2 && days <= 6) {
    return format(*date, thisW(*date) == 1 ? QStringLiteral("EEEE") : QStringLiteral("MM/dd"));
  }
  return format(*date,
                MiscUtil::yearBetweenDate(*date, now) <= 0 ? QStringLiteral("MM/dd") : QStringLiteral("yy/MM/dd"));
}

QString StyleUtil::pinDateString(std::optional<double> date) {
  if (!date) return QString();
  const double now = networkNow();
  const qint64 days = MiscUtil::daysBetweenDate(*date, now);
  if (days == 0 || days == 1) {
    return platform::stringWithFormat("%@ %@", relativeDay(days), format(*date, QStringLiteral("HH:mm")));
  }
  if (days >= 2 && days <= 6) {
    return format(*date, thisW(*date) == 1 ? QStringLiteral("EEEE HH:mm") : QStringLiteral("MM/dd HH:mm"));
  }
  return format(*date, MiscUtil::yearBetweenDate(*date, now) < 1 ? QStringLiteral("MM/dd HH:mm")
                                                                 : QStringLiteral("yy/MM/dd HH:mm"));
}

QString StyleUtil::announceDateString(std::optional<double> date) {
  if (!date) return QString();
  return format(*date, QStringLiteral("HH:mm"));
}

QString StyleUtil::getPostTimeStringByDate(std::optional<double> date) {
  if (!date) return QString();
  const double elapsed = systemNow() - *date;
  // A date ahead of the system clock has a negative age and reads as just now. Each limit belongs
  // to the smaller unit: 3600 seconds are 60 minutes, 3601 are 1 hour.
  if (elapsed <= 60) return foundation::localized(kKeyJust);
  if (elapsed <= 3600) return ageText(kKeyMinutesAgo, elapsed / 60);
  if (elapsed <= 86400) return ageText(kKeyHoursAgo, elapsed / 3600);
  if (elapsed <= 604800) return ageText(kKeyDaysAgo, elapsed / 86400);
  if (elapsed <= kLongestAge) return ageText(kKeyWeeksAgo, elapsed / 604800);
  return format(*date, MiscUtil::yearBetweenDate(*date, networkNow()) <= 0 ? QStringLiteral("MM/dd HH:mm")
                                                                           : QStringLiteral("yyyy/MM/dd HH:mm"));
}

bool StyleUtil::postTimeIsAge(std::optional<double> date) {
  // Must keep the clock and the limit of getPostTimeStringByDate, or the two would disagree on
  // what is an age. A missing date is no age.
  return date && systemNow() - *date <= kLongestAge;
}

QString StyleUtil::getCardTimeStringByDate(std::optional<double> date) {
  return getPostTimeStringByDate(date);
}

QString StyleUtil::getCardExpireDateStringFromNumber(qint64 milliseconds) {
  if (milliseconds < 1000) return QString(QLatin1String(""));
  const qint64 seconds = milliseconds / 1000;
  const QString text = format(static_cast<double>(seconds), QStringLiteral("yyyy/MM/dd HH:mm"));
  // Compares the whole seconds that the text was made from, not the milliseconds passed in.
  if (static_cast<double>(seconds) < systemNow()) {
    return platform::stringWithFormat("%@ %@", foundation::localized(kKeyOverdue), text);
  }
  return text;
}

QString StyleUtil::getTimeStringByDuration(qint64 seconds) {
  return foundation::durationClockText(seconds);
}

QString StyleUtil::getSystemTimeZone() {
  // Taken at the present moment, so the answer changes with daylight saving time.
  return foundation::timeZoneOffsetText(QTimeZone::systemTimeZone(), QDateTime::currentDateTime());
}

QString StyleUtil::getDateFromUnixFormat(double seconds) {
  // The quotes keep G, M and T from being read as pattern letters; the Z after them adds the local
  // offset, as in "GMT+0800".
  return format(seconds, QStringLiteral("yyyy-MM-dd HH:mm 'GMT'Z"));
}

QString StyleUtil::getDateFromUnixFormat(qint64 milliseconds, const QString& pattern) {
  // The integer division drops the milliseconds before the conversion: 1999 becomes 1 second.
  return format(static_cast<double>(milliseconds / 1000), pattern);
}

int StyleUtil::thisW(double date) {
  // Both dates are numbered from the same first weekday, which decides where a Sunday belongs:
  // with the Monday after it if weeks start on Sunday, with the Saturday before it if they start
  // on Monday.
  const Qt::DayOfWeek firstDay = QLocale::system().firstDayOfWeek();
  const int nowWeek = weekOfYear(localDateTime(systemNow()).date(), firstDay);
  const int dateWeek = weekOfYear(localDateTime(date).date(), firstDay);
  if (dateWeek == nowWeek) return 1;
  if (dateWeek == nowWeek + 1) return 2;
  return 0;
}
