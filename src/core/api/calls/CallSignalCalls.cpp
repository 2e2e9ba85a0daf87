#include "core/api/calls/CallSignalCalls.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

void sendCall(int method, const QString& path, const QString& token, const QVariantMap& params,
              DataCompletion completion) {
  AccountSysAPI::send(calls::tokenCall(method, path, token, params), std::move(completion));
}

QVariantMap signallingBody(const QString& uuidString, std::optional<int> isAgora) {
  QVariantMap params{{QStringLiteral("uuid"), uuidString}, {QStringLiteral("turnRank"), QVariantList{}}};
  if (isAgora) params.insert(QStringLiteral("isAgora"), *isAgora);
  return params;
}

}  // namespace

void CallSignalCalls::call_sendCallInviteWithCaller(const QString& caller, const QString& receiver,
                                                    const QString& callType, const QString& uuidString,
                                                    const QString& token, std::optional<int> isAgora,
                                                    DataCompletion completion) {
  QVariantMap params = signallingBody(uuidString, isAgora);
  params.insert(QStringLiteral("callee"), receiver);
  params.insert(QStringLiteral("callType"), callType);
  sendCall(kHttpPost, QStringLiteral("/signaling/Call/V3/invite/") + url::pathSegment(caller), token, params,
           std::move(completion));
}

void CallSignalCalls::call_getIncomingCallWithUserName(const QString& userName, const QString& token,
                                                       const QString& uuidString, std::optional<int> isAgora,
                                                       DataCompletion completion) {
  sendCall(kHttpPut, QStringLiteral("/signaling/Call/V3/incomingCallQuery/") + url::pathSegment(userName), token,
           signallingBody(uuidString, isAgora), std::move(completion));
}

void CallSignalCalls::call_callHangupAPIWithUserId(const QString& userId, const QString& token, const QString& roomID,
                                                   int character, DataCompletion completion) {
  // A DELETE: the parameters travel in the query string, written by the core's query builder.
  const QVariantMap params{
      {QStringLiteral("roomId"), roomID}, {QStringLiteral("userId"), userId}, {QStringLiteral("character"), character}};
  sendCall(kHttpDelete, QStringLiteral("/signaling/hangup"), token, params, std::move(completion));
}

qint64 CallSignalCalls::longLongValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      if (!std::isfinite(number)) return 0;
      if (number >= 9.2e18) return std::numeric_limits<qint64>::max();
      if (number <= -9.2e18) return std::numeric_limits<qint64>::min();
      return static_cast<qint64>(std::trunc(number));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      // Leading blanks, an optional sign, then as many digits as there are.
      const QString text = value.toString().trimmed();
      qsizetype end = 0;
      if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+'))) ++end;
      const qsizetype digits = end;
      while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) ++end;
      if (end == digits) return 0;
      bool ok = false;
      const qint64 number = text.left(end).toLongLong(&ok);
      if (ok) return number;
      return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                               : std::numeric_limits<qint64>::max();
    }
    default:
      return value.canConvert<qint64>() ? value.toLongLong() : 0;
  }
}

void CallSignalCalls::call_savePhoneRecord(const PhoneRecordFields& fields, DataCompletion /*completion*/) {
  QVariantMap record{{QStringLiteral("userId"), fields.userId}};
  const auto put = [&record](const char* key, const QVariant& value) {
    if (calls::given(value)) record.insert(QString::fromLatin1(key), value);
  };
  const auto counter = [&record](const char* key, const QVariant& value) {
    record.insert(QString::fromLatin1(key), calls::given(value) ? longLongValue(value) : qint64(0));
  };
  put("room", fields.roomString);
  put("turnDomain", fields.turnDomain);
  if (calls::given(fields.callingDuration))
    record.insert(QStringLiteral("callingDuration"), longLongValue(fields.callingDuration) * 1000);
  put("localNetworkType", fields.localNetworkType);
  put("remoteNetworkType", fields.remoteNetworkType);
  put("localIp", fields.localIP);
  put("remoteIp", fields.remoteIP);
  counter("sendPackage", fields.sendPackets);
  counter("receivePackage", fields.receivePackets);
  counter("sendPackageLost", fields.sendPacketsLost);
  counter("receivePackageLost", fields.receivePacketsLost);
  put("misc", fields.misc);
  put("delayMax", fields.delayMax);
  put("delayMin", fields.delayMin);
  put("sendJitter", fields.sendJitter);
  put("receivedJitter", fields.receivedJitter);
  put("remoteAudioCodec", fields.remoteAudioCodec);
  put("localAudioCodec", fields.localAudioCodec);
  put("audioOutputLevel", fields.audioOutputLevel);
  put("socketIoReconnect", fields.socketIoReconnect);
  put("networkType", fields.networkType);
  put("timezone", fields.timezone);
  put("isp", fields.isp);
  put("device", fields.device);
  put("deviceModel", fields.deviceModel);
  put("wifiSsid", fields.wifiSsid);
  put("delayAvg", fields.delayAvg);
  put("createOfferTimes", fields.createOfferTimes);
  put("totalCount", fields.totalCount);
  put("overDelayCount", fields.overDelayCount);
  put("stdDelay", fields.stdDelay);
  put("apiResponseTime", fields.apiResponseTime);
  put("turnSpeedTestRecord", fields.turnSpeedTestRecord);
  put("turnSpeedTestRecord2", fields.turnSpeedTestRecord2);
  put("userRating", fields.userRating);
  put("callState", fields.callState);
  put("isAgora", fields.isAgora);
  put("lowBitrateCount", fields.lowBitrateCount);
  put("lowBitrateCount1", fields.lowBitrateCount1);
  put("lowBitrateCount2", fields.lowBitrateCount2);
  put("callRating", fields.callRating);
  // Fire-and-forget: nobody waits for the reply.
  sendCall(kHttpPost, QStringLiteral("/brisvane/record/phone/quality"), fields.token, record, {});
}

void CallSignalCalls::call_savePhoneRecord(
    const QString& userId, const QString& token, const QString& userName, const QVariant& roomString,
    const QVariant& turnDomain, const QVariant& callingDuration, const QVariant& localNetworkType,
    const QVariant& remoteNetworkType, const QVariant& localIP, const QVariant& remoteIP, const QVariant& sendPackets,
    const QVariant& receivePackets, const QVariant& sendPacketsLost, const QVariant& receivePacketsLost,
    const QVariant& misc, const QVariant& delayMax, const QVariant& delayMin, const QVariant& sendJitter,
    const QVariant& receivedJitter, const QVariant& remoteAudioCodec, const QVariant& localAudioCodec,
    const QVariant& audioOutputLevel, const QVariant& socketIoReconnect, const QVariant& networkType,
    const QVariant& timezone, const QVariant& isp, const QVariant& device, const QVariant& deviceModel,
    const QVariant& wifiSsid, const QVariant& delayAvg, const QVariant& createOfferTimes, const QVariant& totalCount,
    const QVariant& overDelayCount, const QVariant& stdDelay, const QVariant& apiResponseTime,
    const QVariant& turnSpeedTestRecord, const QVariant& turnSpeedTestRecord2, const QVariant& userRating,
    const QVariant& callState, const QVariant& isAgora, const QVariant& lowBitrateCount,
    const QVariant& lowBitrateCount1, const QVariant& lowBitrateCount2, const QVariant& callRating,
    DataCompletion completion) {
  call_savePhoneRecord({userId,
                        token,
                        userName,
                        roomString,
                        turnDomain,
                        callingDuration,
                        localNetworkType,
                        remoteNetworkType,
                        localIP,
                        remoteIP,
                        sendPackets,
                        receivePackets,
                        sendPacketsLost,
                        receivePacketsLost,
                        misc,
                        delayMax,
                        delayMin,
                        sendJitter,
                        receivedJitter,
                        remoteAudioCodec,
                        localAudioCodec,
                        audioOutputLevel,
                        socketIoReconnect,
                        networkType,
                        timezone,
                        isp,
                        device,
                        deviceModel,
                        wifiSsid,
                        delayAvg,
                        createOfferTimes,
                        totalCount,
                        overDelayCount,
                        stdDelay,
                        apiResponseTime,
                        turnSpeedTestRecord,
                        turnSpeedTestRecord2,
                        userRating,
                        callState,
                        isAgora,
                        lowBitrateCount,
                        lowBitrateCount1,
                        lowBitrateCount2,
                        callRating},
                       std::move(completion));
}

}  // namespace api
