/*
 * Turns the figures of a finished call into the flat argument set of the service's record call.
 * phoneRecordFields does the mapping from three inputs: the main peer's statistics, the engine's
 * counters and the account with its zone offset. The small helpers decide how a missing value is
 * sent, and turnSpeedTestRecord packs the server measurements into one JSON text. Apart from
 * signedIn() and systemSecondsFromGMT(), which read the session and the clock, the results depend
 * on the arguments alone.
 */
#include "core/calls/PhoneRecord.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace calls {

namespace {

// The test is for null, not for empty: a text that was never set becomes an invalid QVariant,
// while an empty but set text is still sent as a value.
QVariant textOrAbsent(const QString& text) {
  return text.isNull() ? QVariant() : QVariant(text);
}

// A measured 0 stays a value; only a missing number becomes an invalid QVariant.
QVariant numberOrAbsent(const std::optional<qint64>& value) {
  return value ? QVariant(*value) : QVariant();
}

// Milliseconds as the default text of a floating-point number: no fraction when integral.
QString millisecondsText(double milliseconds) {
  // The 'f' format keeps an exponent out of the text, and the shortest precision writes just the
  // digits needed to read the same double back: 1500.0 gives "1500", 1500.25 gives "1500.25".
  return QString::number(milliseconds, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

QString timezoneText(int secondsFromGMT) {
  // Half-hour zones lose their fraction: 19800 seconds is 5.5 hours and gives "6", -12600 is -3.5
  // and gives "-4".
  return platform::stringWithFormat("%d", std::lround(static_cast<double>(secondsFromGMT) / 3600.0));
}

int systemSecondsFromGMT() {
  return QDateTime::currentDateTime().offsetFromUtc();
}

PhoneRecordAccount PhoneRecordAccount::signedIn() {
  const LoginManager& login = LoginManager::instance();
  return PhoneRecordAccount{login.user_id(), login.loginAccountName(), login.token(), systemSecondsFromGMT()};
}

QString turnSpeedTestRecord(const QList<SignalICEServer>& servers) {
  // The null text matters: textOrAbsent then leaves the field absent instead of sending an empty
  // list.
  if (servers.isEmpty()) return {};
  QJsonArray list;
  for (const SignalICEServer& server : servers) {
    QJsonObject entry{{QStringLiteral("url"), server.getIP()}};
    // The JSON type differs by case: a measured value is a string, such as "12.50" for 12.5, and a
    // missing one is the number 0.
    entry.insert(QStringLiteral("delayTime"),
                 server.pingMs ? QJsonValue(platform::stringWithFormat("%.2f", *server.pingMs)) : QJsonValue(0));
    entry.insert(QStringLiteral("testTime"),
                 server.timestemp ? QJsonValue(platform::stringWithFormat("%.0f", *server.timestemp)) : QJsonValue(0));
    list.append(entry);
  }
  return MiscUtil::ObjToString(list);
}

api::CallSignalCalls::PhoneRecordFields phoneRecordFields(const ARDStatsBuilder& main,
                                                          const PhoneRecordCounters& counters, qint64 callState,
                                                          const PhoneRecordAccount& account) {
  api::CallSignalCalls::PhoneRecordFields f;
  f.userId = QString::number(account.userId);
  f.userName = account.userName;
  f.token = account.token;
  // Seconds become milliseconds for the room text. A start at 1.5 in room "r" gives "r_1500"; a
  // call that never started gives "r_0".
  const double startMs = counters.startCallTime ? *counters.startCallTime * 1000.0 : 0.0;
  f.roomString = platform::stringWithFormat("%@_%@", counters.roomID, millisecondsText(startMs));
  f.turnDomain = QStringLiteral("");
  f.callingDuration = counters.timeDuration;  // the client sends it in milliseconds
  f.localIP = textOrAbsent(main.localAddress);
  f.remoteIP = textOrAbsent(main.remoteAddress);
  f.localNetworkType = textOrAbsent(main.localCandidateType());
  f.remoteNetworkType = textOrAbsent(main.remoteCandidateType());
  f.receivePackets = textOrAbsent(main.receivePackets);
  f.receivePacketsLost = textOrAbsent(main.receivePacketsLost);
  f.sendPackets = textOrAbsent(main.sendPackets);
  f.sendPacketsLost = textOrAbsent(main.sendPacketsLost);
  f.misc = QStringLiteral("");
  f.delayMax = main.maxDelay();
  f.delayMin = main.minDelay();
  f.delayAvg = main.avgDelay();
  f.totalCount = static_cast<qint64>(main.delaySecArray.size());
  f.createOfferTimes = counters.switchPeerCount;
  f.sendJitter = numberOrAbsent(main.sendJitter);
  f.receivedJitter = numberOrAbsent(main.receiveJitter);
  f.remoteAudioCodec = textOrAbsent(main.remoteAudioCodec());
  f.localAudioCodec = textOrAbsent(main.localAudioCodec());
  f.audioOutputLevel = counters.audioOouputLevelZeroCount;
  f.socketIoReconnect = counters.socketReconnectcount;
  f.networkType = QStringLiteral("WIFI");
  f.timezone = timezoneText(account.secondsFromGMT);
  f.isp = QStringLiteral("");
  f.device = QStringLiteral("mac");
  f.deviceModel = QStringLiteral("");
  f.wifiSsid = QStringLiteral("");
  f.overDelayCount = main.overDelayCount();
  f.stdDelay = main.stdDelay();
  f.apiResponseTime = 0;
  f.turnSpeedTestRecord = textOrAbsent(turnSpeedTestRecord(counters.tempSignalIceServers));
  f.turnSpeedTestRecord2 = QStringLiteral("");
  f.callState = callState;
  // -1 marks a peer that never worked, as distinct from 0 losses on one that did. With only the
  // main peer ever OK and its counter at 3, the second field is 3 and the third -1; with neither
  // peer OK all three are -1, whatever the counters hold.
  if (counters.peer1EverOK || counters.peer2EverOK) {
    f.lowBitrateCount = counters.currentPeerLostCount;
    f.lowBitrateCount1 = counters.peer1EverOK ? counters.peer1LostCount : qint64(-1);
    f.lowBitrateCount2 = counters.peer2EverOK ? counters.peer2LostCount : qint64(-1);
  } else {
    f.lowBitrateCount = qint64(-1);
    f.lowBitrateCount1 = qint64(-1);
    f.lowBitrateCount2 = qint64(-1);
  }
  f.callRating = platform::stringWithFormat("%d", counters.streaminglostSecCount);
  return f;
}

}  // namespace calls
