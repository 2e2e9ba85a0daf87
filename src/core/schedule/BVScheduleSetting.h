#pragma once
// When a scheduled message is sent: once, or repeated every day, week or month up to an end
// date. The date and repeat picker makes one; the chat views hold it and the schedule model reads
// it (the kanban card's due date reads only the start).
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class BVScheduleSetting {
 public:
  using Ptr = std::shared_ptr<BVScheduleSetting>;

  // 0 once, 1 every day, 2 every week, 3 every month. Other values are kept as they are.
  qint64 repeatType = 0;
  // Seconds since 1970: the first sending (for type 0 the only one).
  double selectedStartDate = 0;
  // Seconds since 1970: the last day of a repetition; none when not given. Ignored for type 0.
  std::optional<double> selectedEndDate;

  // The confirmation shown once the service took the message: when it goes out, and for a
  // one-off message to a group, to which group. The empty text for an unknown repeat type.
  QString getSendResultString(bool isGroup, const QString& roomName) const;
};
