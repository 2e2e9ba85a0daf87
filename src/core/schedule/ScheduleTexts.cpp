/*
 * Builds the send-time sentence by repeat type: the text looked up for the type is a format whose
 * places take the start's time of day, its weekday or day of the month, and the end's relative
 * date. Fixed words come from the localization lookup, times and other dates from the locale's
 * short formats.
 */
#include "core/schedule/ScheduleTexts.h"

#include <QLocale>

#include "core/foundation/BundleEx.h"
#include "platform/Format.h"

namespace scheduletexts {

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QString shortTime(const QDateTime& moment) {
  return BundleEx::localeInEffect().toString(moment.time(), QLocale::ShortFormat);
}

}  // namespace

QString relativeDate(const QDateTime& moment, const QDateTime& now) {
  // Calendar dates are compared, not elapsed hours: 23:50 to 00:10 the next day counts as 1, so
  // tomorrow.
  const qint64 days = now.date().daysTo(moment.date());
  if (days == -1) return text(kYesterday);
  if (days == 0) return text(kToday);
  if (days == 1) return text(kTomorrow);
  return BundleEx::localeInEffect().toString(moment.date(), QLocale::ShortFormat);
}

QString relativeDateTime(const QDateTime& moment, const QDateTime& now) {
  return relativeDate(moment, now) + QLatin1Char(' ') + shortTime(moment);
}

QString weekdayName(const QDateTime& moment) {
  // Qt counts Monday 1 to Sunday 7; the names start on Sunday.
  const int weekday = moment.date().dayOfWeek();
  // An invalid date has weekday 0, which the modulo below would turn into Sunday.
  if (weekday < 1 || weekday > 7) return QString();
  return text(kWeekdays[weekday % 7]);
}

std::optional<QString> sendTimeText(qint64 repeatType, const QDateTime& start, const std::optional<QDateTime>& end,
                                    const QDateTime& now) {
  // A missing end leaves an empty place, not the formatter's "(null)".
  const QString endText = end ? relativeDate(*end, now) : QStringLiteral("");
  switch (repeatType) {
    case 0:
      // A one-off ignores `end`; only here does the start show its date too.
      return platform::stringWithFormat(text(kSendOnce), relativeDateTime(start, now));
    case 1:
      return platform::stringWithFormat(text(kSendDaily), shortTime(start), endText);
    case 2:
      return platform::stringWithFormat(text(kSendWeekly), shortTime(start), weekdayName(start), endText);
    case 3:
      return platform::stringWithFormat(text(kSendMonthly), shortTime(start), QString::number(start.date().day()),
                                        endText);
    default:
      return std::nullopt;
  }
}

}  // namespace scheduletexts
