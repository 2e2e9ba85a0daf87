/*
 * Checks how picked dates become wall-clock values and how those values select chat messages by
 * their time text. Messages are built from plain strings and the selected ones are turned back
 * into strings, so each case reads as picked days in and time texts out. The cases run with the
 * process zone set to Berlin, where a daylight saving change would expose any arithmetic done on
 * real instants.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <ctime>

#include "core/export/ExportChatUtility.h"

namespace {

// Runs the block with the process in the given time zone, restoring the zone after.
template <typename Block>
void inTimeZone(const char* zone, Block block) {
  const QByteArray previous = qgetenv("TZ");
  // An unset variable and an empty one both read back as an empty array, so this flag is what lets
  // the end choose between setting and unsetting.
  const bool had = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", zone);
  // The C library keeps the zone it has already parsed, so it must be told to read the variable
  // again, here and after the restore.
  tzset();
  block();
  if (had)
    qputenv("TZ", previous);
  else
    qunsetenv("TZ");
  tzset();
}

ChatHistoryList history(const QStringList& times) {
  ChatHistoryList list;
  for (const QString& time : times) {
    auto entry = std::make_shared<ChatHistoryDataModel>();
    entry->chatTime = time;
    entry->chatMessage = time;
    list.append(entry);
  }
  return list;
}

QStringList times(const ChatHistoryList& list) {
  QStringList result;
  for (const auto& entry : list) result.append(entry->chatTime);
  return result;
}

QDateTime localMidnight(int y, int m, int d) {
  return QDateTime(QDate(y, m, d), QTime(0, 0));
}

TEST(ExportChatUtilityTest, PeriodFilterCases) {
  const ChatHistoryList all = history({
      QStringLiteral("2026/03/09 23:59"),
      QStringLiteral("2026/03/10 00:00"),
      QStringLiteral("2026/03/12 12:00"),
      QStringLiteral("2026/03/15 23:59"),
      QStringLiteral("2026/03/16 00:00"),
      QStringLiteral("not a time"),
      // Daylight saving starts in Berlin on 29 March 2026.
      QStringLiteral("2026/03/29 01:30"),
      QStringLiteral("2026/03/29 03:30"),
      QStringLiteral("2026/03/30 00:10"),
      // New Year: 28 December 2026 is in the first week of 2027 (a week-based year).
      QStringLiteral("2026/12/28 10:00"),
      QStringLiteral("2026/12/31 23:59"),
      QStringLiteral("2027/01/01 00:00"),
  });
  // The table has to be built inside this block: localMidnight makes local times, which must
  // belong to Berlin and not to the machine's own zone.
  inTimeZone("Europe/Berlin", [&] {
    struct Case {
      QList<QDateTime> range;
      QStringList expected;
    };
    const Case cases[] = {
        {{localMidnight(2026, 3, 10)}, {QStringLiteral("2026/03/10 00:00")}},
        {{localMidnight(2026, 3, 10), localMidnight(2026, 3, 15)},
         {QStringLiteral("2026/03/10 00:00"), QStringLiteral("2026/03/12 12:00"), QStringLiteral("2026/03/15 23:59")}},
        // Ends in either order.
        {{localMidnight(2026, 3, 15), localMidnight(2026, 3, 10)},
         {QStringLiteral("2026/03/10 00:00"), QStringLiteral("2026/03/12 12:00"), QStringLiteral("2026/03/15 23:59")}},
        // The day of the change keeps its whole wall-clock day.
        {{localMidnight(2026, 3, 29)}, {QStringLiteral("2026/03/29 01:30"), QStringLiteral("2026/03/29 03:30")}},
        {{localMidnight(2026, 12, 31)}, {QStringLiteral("2026/12/31 23:59")}},
        {{localMidnight(2027, 1, 1)}, {QStringLiteral("2027/01/01 00:00")}},
        {{localMidnight(2026, 12, 28)}, {QStringLiteral("2026/12/28 10:00")}},
        {{localMidnight(2026, 12, 28), localMidnight(2027, 1, 1)},
         {QStringLiteral("2026/12/28 10:00"), QStringLiteral("2026/12/31 23:59"), QStringLiteral("2027/01/01 00:00")}},
        {{localMidnight(2025, 1, 1)}, {}},
    };
    for (const Case& c : cases) {
      const QList<QDateTime> range = ExportChatUtility::normalizeSelectedDates(c.range);
      // The lists are compared in order, so matches must come out in history order even when the
      // range was given backwards. The entry that is not a time is in no expected list.
      EXPECT_EQ(times(ExportChatUtility::filterHistory(range, all)), c.expected)
          << c.range.first().toString().toStdString();
    }
  });
  // No range, an empty range and no history each select nothing; an empty range does not mean
  // everything.
  EXPECT_TRUE(ExportChatUtility::filterHistory(std::nullopt, all).isEmpty());
  EXPECT_TRUE(ExportChatUtility::filterHistory(QList<QDateTime>{}, all).isEmpty());
  EXPECT_TRUE(ExportChatUtility::filterHistory(QList<QDateTime>{QDateTime::currentDateTime()}, std::nullopt).isEmpty());
}

TEST(ExportChatUtilityTest, WallClockValuesIgnoreTheTimeZone) {
  inTimeZone("Europe/Berlin", [] {
    // Summer and winter local times both read as their own wall-clock numbers in UTC.
    const QList<QDateTime> normalized = ExportChatUtility::normalizeSelectedDates(
        {QDateTime(QDate(2026, 7, 1), QTime(8, 15, 42)), QDateTime(QDate(2026, 12, 29), QTime(23, 5))});
    // A failed assertion here leaves only the lambda, so inTimeZone still restores the zone.
    ASSERT_EQ(normalized.size(), 2);
    // The seconds are dropped and no offset is applied: 08:15:42 in Berlin summer time becomes
    // 08:15 UTC, not 06:15.
    EXPECT_EQ(normalized[0], QDateTime(QDate(2026, 7, 1), QTime(8, 15), QTimeZone::utc()));
    EXPECT_EQ(normalized[1], QDateTime(QDate(2026, 12, 29), QTime(23, 5), QTimeZone::utc()));
  });
  EXPECT_EQ(ExportChatUtility::wallClockValue(QStringLiteral("2026/12/29 23:05")),
            QDateTime(QDate(2026, 12, 29), QTime(23, 5), QTimeZone::utc()));
  // Month 13 must give an invalid value and not roll over into the next year.
  EXPECT_FALSE(ExportChatUtility::wallClockValue(QStringLiteral("2026/13/29 23:05")).isValid());
}

}  // namespace
