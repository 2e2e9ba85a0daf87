#pragma once
// The export's period: which messages lie in the chosen days. Times are compared as wall-clock
// values (the instant whose UTC reading equals the local reading), so time zones and
// daylight-saving changes play no part. Stateless; any thread.
#include <QDateTime>
#include <QList>
#include <optional>

#include "core/export/ChatHistoryDataModel.h"

class ExportChatUtility {
 public:
  // The entries whose wall-clock time lies on the range's day (one date) or from the start of the
  // earlier end's day to the end of the later end's day (two or more dates; ends in either
  // order), in their order. Empty without a range or a history.
  static ChatHistoryList filterHistory(const std::optional<QList<QDateTime>>& selectedRange,
                                       const std::optional<ChatHistoryList>& history);
  // Each date as its wall-clock value, to the minute.
  static QList<QDateTime> normalizeSelectedDates(const QList<QDateTime>& dates);

  // A time text read back as a wall-clock value; invalid when it does not read.
  static QDateTime wallClockValue(const QString& chatTime);
  // One date's wall-clock value, to the minute.
  static QDateTime wallClockValue(const QDateTime& date);
};
