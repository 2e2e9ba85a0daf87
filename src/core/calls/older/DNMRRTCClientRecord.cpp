// The call-quality record, sent once per engine at the first end of its call.
#include "core/api/calls/CallSignalCalls.h"
#include "core/calls/PhoneRecord.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace calls {

void DNMRRTCClient::savePhoneRecordToServer(qint64 callState) {
  if (recordSaved) return;
  PhoneRecordCounters counters;
  counters.roomID = roomID;
  if (startCallTime.isValid()) counters.startCallTime = startCallTime.toMSecsSinceEpoch() / 1000.0;
  counters.timeDuration = timeDuration;
  counters.switchPeerCount = switchPeerCount;
  counters.audioOouputLevelZeroCount = audioOouputLevelZeroCount;
  counters.socketReconnectcount = socketReconnectcount;
  counters.streaminglostSecCount = streaminglostSecCount;
  counters.currentPeerLostCount = currentPeerLostCount;
  counters.peer1LostCount = peer1LostCount;
  counters.peer2LostCount = peer2LostCount;
  counters.peer1EverOK = peer1Ok;
  counters.peer2EverOK = peer2Ok;
  counters.tempSignalIceServers = tempSignalIceServers;
  // The signed-in account comes from the keychain, which the engine's thread never waits on.
  platform::DispatchQueue::global()->async([main = statsBuilder, counters, callState] {
    const PhoneRecordAccount account = PhoneRecordAccount::signedIn();
    api::CallSignalCalls::instance().call_savePhoneRecord(phoneRecordFields(main, counters, callState, account),
                                                          nullptr);
  });
  recordSaved = true;
}

}  // namespace calls
