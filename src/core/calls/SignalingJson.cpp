/*
 * Converts session descriptions and ICE candidates between the rtc structs and JSON objects, bytes
 * or text. The writers build on one another, object first, then bytes, then string, so a change to
 * the object form reaches the others. Reading a description can fail on its type, while reading a
 * candidate always yields one, with empty texts for missing keys.
 */
#include "core/calls/SignalingJson.h"

#include <QJsonDocument>

#include "core/api/calls/CallSignalCalls.h"

namespace calls {

namespace {
const QString kType = QStringLiteral("type");
const QString kSdp = QStringLiteral("sdp");
const QString kCandidate = QStringLiteral("candidate");
const QString kSdpMid = QStringLiteral("sdpMid");
const QString kSdpMLineIndex = QStringLiteral("sdpMLineIndex");
}  // namespace

QString sdpTypeName(rtc::SdpType type) {
  switch (type) {
    case rtc::SdpType::Offer:
      return QStringLiteral("offer");
    case rtc::SdpType::PrAnswer:
      return QStringLiteral("pranswer");
    case rtc::SdpType::Answer:
      return QStringLiteral("answer");
  }
  return {};
}

// Compares the text with sdpTypeName() for each type, so reading and writing share one set of
// names. The match is case-sensitive: "offer" is accepted, "Offer" gives none. A missing "sdp"
// still gives a description, with an empty text.
std::optional<rtc::SessionDescription> descriptionFromJSONDictionary(const QJsonObject& json) {
  const QString name = json.value(kType).toString();
  for (rtc::SdpType type : {rtc::SdpType::Offer, rtc::SdpType::PrAnswer, rtc::SdpType::Answer}) {
    if (sdpTypeName(type) == name) return rtc::SessionDescription{type, json.value(kSdp).toString()};
  }
  return std::nullopt;
}

QJsonObject JSONDict(const rtc::SessionDescription& description) {
  return QJsonObject{{kType, sdpTypeName(description.type)}, {kSdp, description.sdp}};
}

QByteArray JSONData(const rtc::SessionDescription& description) {
  return QJsonDocument(JSONDict(description)).toJson(QJsonDocument::Compact);
}

QString JSONString(const rtc::SessionDescription& description) {
  return QString::fromUtf8(JSONData(description));
}

rtc::IceCandidate candidateFromJSONDictionary(const QJsonObject& json) {
  rtc::IceCandidate candidate;
  candidate.candidate = json.value(kCandidate).toString();
  candidate.sdpMid = json.value(kSdpMid).toString();
  // Goes through a QVariant so that the number and text forms of the index take the same
  // conversion.
  candidate.sdpMLineIndex =
      static_cast<int>(api::CallSignalCalls::longLongValue(json.value(kSdpMLineIndex).toVariant()));
  return candidate;
}

QJsonObject JSONDictionary(const rtc::IceCandidate& candidate) {
  return QJsonObject{
      {kSdpMLineIndex, candidate.sdpMLineIndex}, {kSdpMid, candidate.sdpMid}, {kCandidate, candidate.candidate}};
}

QByteArray JSONData(const rtc::IceCandidate& candidate) {
  QJsonObject json = JSONDictionary(candidate);
  // The type is added to this local object only, so JSONDictionary() keeps returning the three
  // candidate keys alone.
  json.insert(kType, kCandidate);
  return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

}  // namespace calls
