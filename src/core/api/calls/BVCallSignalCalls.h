#pragma once
// Call-signalling calls of the newer one-to-one call engine, under "/signaling/v4". Operations of
// AccountSysAPI (which inherits this class).
//
// Every call is signed for the account (a fresh nonce, the deployment's signing key), carries
// "Authorization" = "Bearer " and the JWT as given and "device_uuid" = the account's login UUID,
// and delivers (data, response, error) on a background queue; an HTTP status of 400 or more is
// an error that still carries the JSON body. Nothing is retried here; the callers do. The
// connection poll logs only what is not a success, so the engine's one-second polls stay out of
// the log. The calls do not check their arguments.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class BVCallSignalCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone.
  static BVCallSignalCalls& instance();

  // The signed headers of every call below.
  static HeaderMap signalingHeaders(const QString& accountName, const QString& token);

  // POST "/signaling/v4/connection" {"roomId", "isCallerNeedSDP", "candidateId", "character",
  // "deviceUuid"}: the room's state, the callee's answer and the other side's candidates newer
  // than `candidateId`.
  void getConnectionInfo(const QString& accountName, const QString& token, const QString& roomId, bool isCallerNeedSDP,
                         qint64 candidateId, int character, const QString& deviceUuid, DataCompletion completion);
  // GET "/signaling/v4/turn-server-list": "data.turnServerList".
  void getTurnServerList(const QString& accountName, const QString& token, DataCompletion completion);
  // POST "/signaling/v4/incoming-call": the call ringing for this account.
  void incomingCall(const QString& accountName, const QString& token, DataCompletion completion);
  // POST "/signaling/v4/candidate" {"roomId", "candidateData" (the candidates' JSON texts),
  // "character", "deviceUuid"}.
  void uploadCandidate(const QString& accountName, const QString& token, const QString& roomId,
                       const QStringList& candidates, int character, const QString& deviceUuid,
                       DataCompletion completion);
  // POST "/signaling/v4/invite-call" {"SDP", "callee", "uuid", "callType", "hasAgora",
  // "hasLiveKit"}. Without an offer "SDP" is the text "test".
  void inviteCall(const QString& accountName, const QString& token, const QString& callee,
                  const std::optional<QString>& SDP, const QString& uuid, const QString& callType, bool hasAgora,
                  bool hasLiveKit, DataCompletion completion);
  // POST "/signaling/v4/accept" {"roomId", "SDP", "deviceUuid", "hasAgora", "hasLiveKit"}.
  void acceptCall(const QString& accountName, const QString& token, const QString& roomId, const QString& SDP,
                  const QString& deviceUuid, bool hasAgora, bool hasLiveKit, DataCompletion completion);
  // POST "/signaling/v4/hangup" {"roomId", "character"}.
  void hangUpCall(const QString& accountName, const QString& token, const QString& roomId, int character,
                  DataCompletion completion);
  // PUT "/signaling/v4/callType" {"roomId", "character"}: this side turned the call into video.
  void changeToVideoCall(const QString& accountName, const QString& token, const QString& roomId, int character,
                         DataCompletion completion);
  // POST "/signaling/v4/connection/peer" {"roomId", "time"}: whole seconds since the connection
  // came up.
  void recordPhoneStartTime(const QString& accountName, const QString& token, const QString& roomId, qint64 time,
                            DataCompletion completion);
};

}  // namespace api
