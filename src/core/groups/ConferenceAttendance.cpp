#include "core/groups/ConferenceAttendance.h"

#include <QJsonValue>

#include "core/database/records/MessageProtocol.h"

namespace conferenceattendance {

bool isLeave(const MessageProtocol& record) {
  const std::optional<QJsonObject> payload = record.txtDict();
  if (!payload) return false;
  const QJsonValue value = payload->value(kKey);
  return value.isDouble() && value.toDouble() == kLeft;
}

}  // namespace conferenceattendance
