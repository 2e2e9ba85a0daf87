#pragma once
// The TURN list the newer signalling hands out ("data.turnServerList" of its reply, or the
// incoming-call record's "turnServerList"), and the configuration built from it.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

#include "core/rtc/RtcTypes.h"

namespace calls {

class TurnServerModel {
 public:
  TurnServerModel() = default;
  // A key that is missing, or holds another JSON type, leaves its field absent.
  explicit TurnServerModel(const QJsonObject& json);

  std::optional<QString> url;             // "turn:", "turns:" or "stun:" URL, used unchanged
  std::optional<QJsonObject> credential;  // "username" and "password"; never logged
};

// The TURN models of a JSON array, one per object element in order; none when `value` is not
// an array of objects.
std::optional<QList<TurnServerModel>> turnServerListFrom(const QJsonValue& value);

class ResponseDataModel {
 public:
  ResponseDataModel() = default;
  explicit ResponseDataModel(const QJsonObject& json);
  // A JSON text; text that is no JSON object gives an empty model.
  static ResponseDataModel fromJSONString(const QString& json);

  std::optional<QList<TurnServerModel>> turnServerList;  // "data.turnServerList"
};

// The default STUN entries, then one entry per TURN record that has a URL and a text user name
// and password, in input order; all candidate types.
rtc::Configuration createRTCConfigurationWithTurnServers(const QList<TurnServerModel>& turnServers);

}  // namespace calls
