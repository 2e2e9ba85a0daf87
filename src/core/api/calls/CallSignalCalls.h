#pragma once
// Call-signalling and call-quality calls of the older one-to-one call engine. Operations of
// AccountSysAPI (which inherits this class).
//
// Every call carries the bearer login token, goes over HTTPS (never through the web socket) and
// delivers (data, response, error) on a background queue. An absent value is an invalid QVariant
// or an empty optional. None of the calls checks its arguments.
#include <QString>
#include <QVariant>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class CallSignalCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static CallSignalCalls& instance();

  // POST "/signaling/Call/V3/invite/<caller>" {"callee", "callType", "uuid", "turnRank": [],
  // "isAgora" when given}. `uuidString` is the account's login UUID.
  void call_sendCallInviteWithCaller(const QString& caller, const QString& receiver, const QString& callType,
                                     const QString& uuidString, const QString& token, std::optional<int> isAgora,
                                     DataCompletion completion);
  // PUT "/signaling/Call/V3/incomingCallQuery/<account>" {"uuid", "turnRank": [], "isAgora" when
  // given}: the call waiting for this device.
  void call_getIncomingCallWithUserName(const QString& userName, const QString& token, const QString& uuidString,
                                        std::optional<int> isAgora, DataCompletion completion);
  // DELETE "/signaling/hangup" ?roomId=&userId=&character=. `userId` is the call's caller name,
  // `character` the role (0 or 1 by the direction of the call).
  void call_callHangupAPIWithUserId(const QString& userId, const QString& token, const QString& roomID, int character,
                                    DataCompletion completion);

  // The arguments of a quality record by name; a value left out is absent.
  struct PhoneRecordFields {
    QString userId;
    QString token;
    QString userName;
    QVariant roomString, turnDomain, callingDuration, localNetworkType, remoteNetworkType, localIP, remoteIP,
        sendPackets, receivePackets, sendPacketsLost, receivePacketsLost, misc, delayMax, delayMin, sendJitter,
        receivedJitter, remoteAudioCodec, localAudioCodec, audioOutputLevel, socketIoReconnect, networkType, timezone,
        isp, device, deviceModel, wifiSsid, delayAvg, createOfferTimes, totalCount, overDelayCount, stdDelay,
        apiResponseTime, turnSpeedTestRecord, turnSpeedTestRecord2, userRating, callState, isAgora, lowBitrateCount,
        lowBitrateCount1, lowBitrateCount2, callRating;
  };
  // POST "/brisvane/record/phone/quality": the quality record of a finished call. `userId` is the
  // account's user id (always sent), `userName` the account name. Every other argument goes into
  // the record under its key only when present, as given, except: "callingDuration" is the
  // argument's whole value (seconds) times 1000, and the four packet counters (numbers or
  // decimal texts) are sent as whole numbers, 0 when absent. The upload is fire-and-forget: it is
  // sent without a completion (`completion` is never called) and a failure is not repeated.
  void call_savePhoneRecord(const QString& userId, const QString& token, const QString& userName,
                            const QVariant& roomString, const QVariant& turnDomain, const QVariant& callingDuration,
                            const QVariant& localNetworkType, const QVariant& remoteNetworkType,
                            const QVariant& localIP, const QVariant& remoteIP, const QVariant& sendPackets,
                            const QVariant& receivePackets, const QVariant& sendPacketsLost,
                            const QVariant& receivePacketsLost, const QVariant& misc, const QVariant& delayMax,
                            const QVariant& delayMin, const QVariant& sendJitter, const QVariant& receivedJitter,
                            const QVariant& remoteAudioCodec, const QVariant& localAudioCodec,
                            const QVariant& audioOutputLevel, const QVariant& socketIoReconnect,
                            const QVariant& networkType, const QVariant& timezone, const QVariant& isp,
                            const QVariant& device, const QVariant& deviceModel, const QVariant& wifiSsid,
                            const QVariant& delayAvg, const QVariant& createOfferTimes, const QVariant& totalCount,
                            const QVariant& overDelayCount, const QVariant& stdDelay, const QVariant& apiResponseTime,
                            const QVariant& turnSpeedTestRecord, const QVariant& turnSpeedTestRecord2,
                            const QVariant& userRating, const QVariant& callState, const QVariant& isAgora,
                            const QVariant& lowBitrateCount, const QVariant& lowBitrateCount1,
                            const QVariant& lowBitrateCount2, const QVariant& callRating, DataCompletion completion);
  void call_savePhoneRecord(const PhoneRecordFields& fields, DataCompletion completion);

  // A counter or duration as a 64-bit integer the way the record reads it: numbers truncated
  // toward zero, texts by their leading decimal digits (optional sign), anything else 0.
  static qint64 longLongValue(const QVariant& value);
};

}  // namespace api
