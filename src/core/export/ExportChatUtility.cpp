/*
 * Turns times into wall-clock values and picks the history entries that fall in the chosen days.
 * Message texts and selected dates both pass through the text form of wallClockValue(), so
 * filterHistory() compares like with like, to the minute.
 */
#include "core/export/ExportChatUtility.h"

#include <QTimeZone>

namespace {

// 00:00 UTC of the day of a wall-clock value.
QDateTime dayStart(const QDateTime& wallClock) {
  return QDateTime(wallClock.toUTC().date(), QTime(0, 0), QTimeZone::utc());
}

}  // namespace

QDateTime ExportChatUtility::wallClockValue(const QString& chatTime) {
  // Read with the pattern that wrote it; parsed in parts so that no local zone is applied.
  const QString day = exporting::dayText(chatTime);
  const QString clock = exporting::clockText(chatTime);
  const QDate date = QDate::fromString(day, QString::fromLatin1(exporting::kDayPattern));
  const QTime time = QTime::fromString(clock, QStringLiteral("HH:mm"));
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time, QTimeZone::utc());
}

QDateTime ExportChatUtility::wallClockValue(const QDateTime& date) {
  return wallClockValue(date.toLocalTime().toString(QString::fromLatin1(exporting::kTimePattern)));
}

QList<QDateTime> ExportChatUtility::normalizeSelectedDates(const QList<QDateTime>& dates) {
  QList<QDateTime> result;
  result.reserve(dates.size());
  for (const QDateTime& date : dates) result.append(wallClockValue(date));
  return result;
}

// The range must already hold wall-clock values, as normalizeSelectedDates() gives, because
// dayStart() reads the UTC date. A raw local midnight of 5 March at UTC+2 is 22:00 UTC on 4 March
// and would select the wrong day.
ChatHistoryList ExportChatUtility::filterHistory(const std::optional<QList<QDateTime>>& selectedRange,
                                                 const std::optional<ChatHistoryList>& history) {
  if (!selectedRange || selectedRange->isEmpty() || !history || history->isEmpty()) return {};
  QDateTime first = selectedRange->first();
  QDateTime last = selectedRange->last();
  if (!first.isValid() || !last.isValid()) return {};
  if (last < first) std::swap(first, last);
  const QDateTime from = dayStart(first);
  // The end is exclusive: for 3 to 5 March, until is 6 March 00:00, so 23:59 on the 5th is kept
  // and 00:00 on the 6th is not.
  const QDateTime until = dayStart(last).addDays(1);
  ChatHistoryList kept;
  for (const ChatHistoryDataModelPtr& entry : *history) {
    if (!entry) continue;
    const QDateTime when = wallClockValue(entry->chatTime);
    if (when.isValid() && when >= from && when < until) kept.append(entry);
  }
  return kept;
}
