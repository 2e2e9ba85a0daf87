/*
 * Words the confirmation for a scheduled message: a single sending to a group gets a text naming
 * the group, and the rest goes to scheduletexts::sendTimeText, whose missing answer becomes the
 * empty text.
 */
#include "core/schedule/BVScheduleSetting.h"

#include <QDateTime>

#include "core/foundation/BundleEx.h"
#include "core/schedule/ScheduleTexts.h"
#include "platform/Format.h"

namespace {
constexpr char kSendOnceGroup[] = "set_schedule_message_success_group";

QDateTime localMoment(double seconds) {
  // Keeps milliseconds: 1.5 seconds becomes 1500, read as local time.
  return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
}
}  // namespace

QString BVScheduleSetting::getSendResultString(bool isGroup, const QString& roomName) const {
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime start = localMoment(selectedStartDate);
  if (repeatType == 0 && isGroup) {
    return platform::stringWithFormat(foundation::localized(QString::fromLatin1(kSendOnceGroup)),
                                      scheduletexts::relativeDateTime(start, now), roomName);
  }
  std::optional<QDateTime> end;
  if (selectedEndDate) end = localMoment(*selectedEndDate);
  return scheduletexts::sendTimeText(repeatType, start, end, now).value_or(QString());
}
