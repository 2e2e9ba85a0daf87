#include "core/api/calls/CallSignalCalls.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"

namespace api {

namespace {

void sendCall(int method, const QString& path, const QString& token, const QVariantMap& params,
              DataCompletion completion) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.headers = AccountSysAPI::tokenHeaders(token);
  request.params = params;
  AccountSysAPI::send(request, std::move(completion));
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
  const QVariantMap params{{QStringLiteral("roomId"), roomID},
                           {QStringLiteral("userId"), userId},
                           {QStringLiteral("character"), character}};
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

void CallSignalCalls::call_savePhoneRecord(
    const QString& userId, const QString& token, const QString& /*userName*/, const QVariant& roomString,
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
    DataCompletion /*completion*/) {
  QVariantMap record{{QStringLiteral("userId"), userId}};
  const auto put = [&record](const char* key, const QVariant& value) {
    if (value.isValid() && !value.isNull()) record.insert(QString::fromLatin1(key), value);
  };
  const auto counter = [&record](const char* key, const QVariant& value) {
    record.insert(QString::fromLatin1(key), value.isValid() && !value.isNull() ? longLongValue(value) : qint64(0));
  };
  put("room", roomString);
  put("turnDomain", turnDomain);
  if (callingDuration.isValid() && !callingDuration.isNull())
    record.insert(QStringLiteral("callingDuration"), longLongValue(callingDuration) * 1000);
  put("localNetworkType", localNetworkType);
  put("remoteNetworkType", remoteNetworkType);
  put("localIp", localIP);
  put("remoteIp", remoteIP);
  counter("sendPackage", sendPackets);
  counter("receivePackage", receivePackets);
  counter("sendPackageLost", sendPacketsLost);
  counter("receivePackageLost", receivePacketsLost);
  put("misc", misc);
  put("delayMax", delayMax);
  put("delayMin", delayMin);
  put("sendJitter", sendJitter);
  put("receivedJitter", receivedJitter);
  put("remoteAudioCodec", remoteAudioCodec);
  put("localAudioCodec", localAudioCodec);
  put("audioOutputLevel", audioOutputLevel);
  put("socketIoReconnect", socketIoReconnect);
  put("networkType", networkType);
  put("timezone", timezone);
  put("isp", isp);
  put("device", device);
  put("deviceModel", deviceModel);
  put("wifiSsid", wifiSsid);
  put("delayAvg", delayAvg);
  put("createOfferTimes", createOfferTimes);
  put("totalCount", totalCount);
  put("overDelayCount", overDelayCount);
  put("stdDelay", stdDelay);
  put("apiResponseTime", apiResponseTime);
  put("turnSpeedTestRecord", turnSpeedTestRecord);
  put("turnSpeedTestRecord2", turnSpeedTestRecord2);
  put("userRating", userRating);
  put("callState", callState);
  put("isAgora", isAgora);
  put("lowBitrateCount", lowBitrateCount);
  put("lowBitrateCount1", lowBitrateCount1);
  put("lowBitrateCount2", lowBitrateCount2);
  put("callRating", callRating);
  // Fire-and-forget: nobody waits for the reply.
  sendCall(kHttpPost, QStringLiteral("/brisvane/record/phone/quality"), token, record, {});
}

}  // namespace api
