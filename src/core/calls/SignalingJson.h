#pragma once
// The JSON forms of session descriptions {"type", "sdp"} and ICE candidates {"candidate",
// "sdpMid", "sdpMLineIndex"} that both call generations send and read on the wire.
#include <QByteArray>
#include <QJsonObject>
#include <optional>

#include "core/rtc/RtcTypes.h"

namespace calls {

// "offer", "pranswer", "answer".
QString sdpTypeName(rtc::SdpType type);

// None when "type" names no type a description can have here ("rollback" included: it carries
// no description to set).
std::optional<rtc::SessionDescription> descriptionFromJSONDictionary(const QJsonObject& json);
QJsonObject JSONDict(const rtc::SessionDescription& description);
QByteArray JSONData(const rtc::SessionDescription& description);  // compact
QString JSONString(const rtc::SessionDescription& description);

// "sdpMLineIndex" may come as a whole or a floating-point number (1 and 1.0 alike) or a text.
rtc::IceCandidate candidateFromJSONDictionary(const QJsonObject& json);
QJsonObject JSONDictionary(const rtc::IceCandidate& candidate);
// The same object with "type": "candidate", pretty-printed.
QByteArray JSONData(const rtc::IceCandidate& candidate);

}  // namespace calls
