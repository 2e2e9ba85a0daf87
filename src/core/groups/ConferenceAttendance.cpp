/*
 * Tells a leave from a join by parsing a message's JSON text; both public overloads end in the
 * same payload test, so a record and a bare text get the same answer.
 */
#include "core/groups/ConferenceAttendance.h"

#include <QJsonDocument>
#include <QJsonValue>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/MiscUtil.h"

namespace conferenceattendance {

namespace {

bool payloadIsLeave(const QJsonObject& payload) {
  const QJsonValue value = payload.value(kKey);
  return value.isDouble() && value.toDouble() == kLeft;
}

}  // namespace

bool isLeave(const MessageProtocol& record) {
  const std::optional<QJsonObject> payload = record.txtDict();
  return payload && payloadIsLeave(*payload);
}

bool isLeave(const QString& text) {
  const QJsonDocument document = MiscUtil::receiveJson(text);
  return document.isObject() && payloadIsLeave(document.object());
}

}  // namespace conferenceattendance

namespace conferenceattendance {

// Priority 101 has this string constructed before namespace-scope objects of default priority, so
// their initializers can already use it.
[[gnu::init_priority(101)]] const QString kKey = QStringLiteral("conference_call_attendance");

}  // namespace conferenceattendance
