#pragma once
// The call-quality record of a finished older-generation call: the main peer's figures and the
// engine's counters, as the arguments of the service client's record call.
#include <QList>
#include <optional>

#include "core/api/calls/CallSignalCalls.h"
#include "core/calls/ARDStatsBuilder.h"
#include "core/calls/SignalInviteResponse.h"

namespace calls {

// What the engine counted over the call.
struct PhoneRecordCounters {
  QString roomID;
  std::optional<double> startCallTime;   // seconds since 1970; none: the call never started
  qint64 timeDuration = 0;               // seconds of streaming
  qint64 switchPeerCount = 0;            // successful switches between main and sub peer
  qint64 audioOouputLevelZeroCount = 0;  // status ticks with a received output level of 0
  qint64 socketReconnectcount = 0;       // signalling connect events, the first included
  qint64 streaminglostSecCount = 0;
  qint64 currentPeerLostCount = 0;
  qint64 peer1LostCount = 0;
  qint64 peer2LostCount = 0;
  bool peer1EverOK = false;                     // the main peer
  bool peer2EverOK = false;                     // the sub peer
  QList<SignalICEServer> tempSignalIceServers;  // servers with speed-test results
};

// The signed-in account the record is sent for, and this machine's zone offset from GMT.
struct PhoneRecordAccount {
  qint64 userId = -1;
  QString userName;
  QString token;  // for the authorization only; never logged
  int secondsFromGMT = 0;

  // The signed-in account (LoginManager) and this machine's current offset. Reads the keychain.
  static PhoneRecordAccount signedIn();
};

// The record's arguments: figures of `main` (never the sub peer's builder), `callState` the
// state at the moment the end began.
api::CallSignalCalls::PhoneRecordFields phoneRecordFields(const ARDStatsBuilder& main,
                                                          const PhoneRecordCounters& counters, qint64 callState,
                                                          const PhoneRecordAccount& account);

// The speed-test text: compact JSON of {"url", "delayTime", "testTime"} per server; null for
// an empty list.
QString turnSpeedTestRecord(const QList<SignalICEServer>& servers);

// "%d" of the offset in hours, rounded half away from zero.
QString timezoneText(int secondsFromGMT);
// This machine's current offset from GMT.
int systemSecondsFromGMT();

}  // namespace calls
