/*
 * Turns JSON of call-signalling replies into typed records. The object constructors pull their
 * fields through the small typed readers, which write only when the JSON type fits, so the
 * defaults from the header survive a mismatch. Nested records are built by calling their own
 * constructors, and JSON carried inside a text field is parsed in a second pass. The text
 * factories parse first and then go through the same constructors.
 */
#include "core/calls/BVCallModels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

#include "core/calls/SignalingJson.h"

namespace calls {

namespace {

QJsonValue field(const QJsonObject& json, const char* key) {
  return json.value(QLatin1String(key));
}

// An empty JSON string still counts as a string, so it gives a present value, unlike an absent key
// or a JSON null.
void readText(const QJsonObject& json, const char* key, std::optional<QString>& out) {
  const QJsonValue value = field(json, key);
  if (value.isString()) out = value.toString();
}

void readFlag(const QJsonObject& json, const char* key, bool& out) {
  const QJsonValue value = field(json, key);
  if (value.isBool()) out = value.toBool();
}

// A JSON number as a whole number (a fraction cut off); none for anything else or out of range.
std::optional<qint64> integerOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // The bounds stay just inside the qint64 range, because casting a double outside it is undefined
  // behaviour.
  if (!std::isfinite(number) || number >= 9.2e18 || number <= -9.2e18) return std::nullopt;
  // toInteger keeps large whole numbers exact where a double would round them. The truncated value
  // is only its fallback for fractions: 12.7 gives 12 and -12.7 gives -12.
  return value.toInteger(static_cast<qint64>(std::trunc(number)));
}

void readInteger(const QJsonObject& json, const char* key, qint64& out) {
  if (const auto number = integerOf(field(json, key))) out = *number;
}

// Record must be constructible from a QJsonObject. An empty object gives a present record with
// default fields; a non-object leaves the optional as it was.
template <typename Record>
void readRecord(const QJsonObject& json, const char* key, std::optional<Record>& out) {
  const QJsonValue value = field(json, key);
  if (value.isObject()) out = Record(value.toObject());
}

// A JSON text that holds an object; none when it is empty, no JSON or no object.
std::optional<QJsonObject> objectInText(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

// Text that is no JSON object becomes an empty object, so the factories below return a record of
// defaults.
QJsonObject objectOf(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

}  // namespace

BVCallAgoraInfo::BVCallAgoraInfo(const QJsonObject& json) {
  readText(json, "appID", appID);
  readText(json, "channelId", channelId);
  readText(json, "token", token);
}

BVCallRoomInfo::BVCallRoomInfo(const QJsonObject& json) {
  readText(json, "roomId", roomId);
  readText(json, "callType", callType);
  readInteger(json, "callerStartTime", callerStartTime);
  readFlag(json, "isCalleeAcceptCall", isCalleeAcceptCall);
  readInteger(json, "calleeAcceptedTime", calleeAcceptedTime);
  readText(json, "calleeDeviceUuid", calleeDeviceUuid);
  readFlag(json, "callerHasAgora", callerHasAgora);
  readFlag(json, "callerHasLiveKit", callerHasLiveKit);
  readFlag(json, "calleeHasAgora", calleeHasAgora);
  readFlag(json, "calleeHasLiveKit", calleeHasLiveKit);
}

BVCallCandidateModel::BVCallCandidateModel(const QJsonObject& json) {
  readText(json, "candidateData", candidateDataString);
  readInteger(json, "candidateId", id);
  // The raw text stays in candidateDataString even when it does not parse and no candidate is
  // built.
  if (candidateDataString) {
    if (const auto object = objectInText(*candidateDataString)) candidate = candidateFromJSONDictionary(*object);
  }
}

GetConnectionInfoDataModel::GetConnectionInfoDataModel(const QJsonObject& json) {
  readRecord(json, "roomInfo", roomInfo);
  readText(json, "calleeSDP", calleeSDPString);
  const QJsonValue list = field(json, "candidates");
  if (list.isArray()) {
    // Created before the loop so that an empty array gives a present, empty list, distinct from a
    // reply without the key.
    candidates.emplace();
    for (const QJsonValue& entry : list.toArray()) {
      if (entry.isObject()) candidates->append(BVCallCandidateModel(entry.toObject()));
    }
  }
  if (calleeSDPString) {
    if (const auto object = objectInText(*calleeSDPString)) calleeSDP = descriptionFromJSONDictionary(*object);
  }
}

InviteCallDataModel::InviteCallDataModel(const QJsonObject& json) {
  readText(json, "roomId", roomId);
  readRecord(json, "agoraInfo", agoraInfo);
  // Assigned directly rather than through readInteger, so a missing time stays none instead of
  // becoming 0.
  serverStartTime = integerOf(field(json, "serverStartTime"));
}

IncomingCallDataModel::IncomingCallDataModel(const QJsonObject& json) {
  readRecord(json, "roomInfo", roomInfo);
  readText(json, "callerSDP", callerSDP);
  turnServerList = turnServerListFrom(field(json, "turnServerList"));
  readRecord(json, "agoraInfo", agoraInfo);
  // A room id "a1-b2-77" gives "a1"; one without "-" is taken whole.
  if (roomInfo && roomInfo->roomId) remoteAccountName = roomInfo->roomId->section(QLatin1Char('-'), 0, 0);
}

template <typename Data>
BVCallResponse<Data>::BVCallResponse(const QJsonObject& json) {
  status = integerOf(field(json, "status"));
  readText(json, "message", message);
  readRecord(json, "data", data);
}

#define DNMR_FROM_JSON_STRING(Type)                \
  Type Type::fromJSONString(const QString& json) { \
    return Type(objectOf(json));                   \
  }
DNMR_FROM_JSON_STRING(BVCallAgoraInfo)
DNMR_FROM_JSON_STRING(BVCallRoomInfo)
DNMR_FROM_JSON_STRING(BVCallCandidateModel)
DNMR_FROM_JSON_STRING(GetConnectionInfoDataModel)
DNMR_FROM_JSON_STRING(InviteCallDataModel)
DNMR_FROM_JSON_STRING(IncomingCallDataModel)
#undef DNMR_FROM_JSON_STRING

template <typename Data>
BVCallResponse<Data> BVCallResponse<Data>::fromJSONString(const QString& json) {
  return BVCallResponse(objectOf(json));
}

// The template's members are defined in this file, so each data type needs its instantiation here,
// matching the extern declaration in the header; otherwise other files fail to link.
template class BVCallResponse<GetConnectionInfoDataModel>;
template class BVCallResponse<InviteCallDataModel>;
template class BVCallResponse<IncomingCallDataModel>;

}  // namespace calls
