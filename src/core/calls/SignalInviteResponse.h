#pragma once
// The signalling service's reply to an invitation or to the incoming-call query, and its ICE
// server entries. Plain values: copying carries every field unless said.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace calls {

class SignalICEServer {
 public:
  SignalICEServer() = default;
  // "urls" when present, else "url"; "credential"."username"/"password" (null without one);
  // "value". A value of another JSON type than text reads as absent.
  explicit SignalICEServer(const QJsonObject& dict);

  // The second piece of `url` split at ":" (the host of "turn:host:port"); "" without a ":".
  QString getIP() const;

  // The keyed archive form ("username", "password", "url", "value", "pingMs", "timestemp") and
  // back. In memory only: it holds the TURN password, so it is never written to a file.
  QVariantMap encodeWithCoder() const;
  static SignalICEServer initWithCoder(const QVariantMap& archive);

  QString username;  // null: none
  QString password;  // null: none; never logged
  QString url;       // null: none
  QString value;
  std::optional<double> pingMs;     // milliseconds; never filled from the reply
  std::optional<double> timestemp;  // time of that measurement
};

// Fixed texts and codes of a reply that cannot be used.
inline constexpr const char* kNoReplyText = "Dict is nill response set 404";
inline constexpr const char* kNoIceServersText = "Dict not nill but iceServers is nsnull";
inline constexpr int kNoReplyCode = 500;
inline constexpr int kNoIceServersCode = 1001;
inline constexpr int kReplySuccess = 1;
inline constexpr int kReplyCalleeBusy = 3;

class SignalInviteResponse {
 public:
  SignalInviteResponse() = default;
  // `dict` none (or not a JSON object): no body.
  SignalInviteResponse(const std::optional<QJsonObject>& dict, qint64 httpStatusCode);

  // A copy the way the call manager hands one on: `msg`, `iceServers`, `code` and `callType`.
  SignalInviteResponse copy() const;

  qint64 httpStatusCode = 0;
  qint64 code = 0;
  QString msg;
  QString caller;  // null until a successful reply names the room "caller-callee"
  QString callee;
  QString signalDataKey;  // "<room id>-<start ms>"
  QString callType;       // "video" or "audio"
  QList<SignalICEServer> iceServers;
  std::optional<QList<SignalICEServer>> iceServers2;  // none when absent or empty
  std::optional<double> callTime;                     // seconds since 1970
};

}  // namespace calls
