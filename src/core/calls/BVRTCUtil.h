#pragma once
// The ICE configuration, constraints, state names and transceiver lookup both call generations
// share. Stateless: every operation builds new values, from any thread.
#include <QList>

#include "core/calls/SignalInviteResponse.h"
#include "core/rtc/PeerConnection.h"

namespace calls {

class BVRTCUtil {
 public:
  // The default STUN entries, then one entry per usable record in input order: a "turn:" or
  // "turns:" URL with both user name and password (kept as given, so a TLS relay stays one), a
  // "stun:" URL without credentials. Records without a URL, or a relay without both
  // credentials, are skipped. Relay-only sets the relay transport policy.
  static rtc::Configuration createConfigutaionWithIceServers(const QList<SignalICEServer>& iceServers, bool relayOnly);
  // The deployment's STUN servers ("defaultStunServers"), one URL per entry, no credentials.
  static QList<rtc::IceServer> getDefaultStunServers();

  static rtc::MediaConstraints defaultOfferConstraints();
  static rtc::MediaConstraints defaultAnswerConstraints();
  static rtc::MediaConstraints defaultMediaAudioConstraints();
  // The optional constraints every peer connection of both generations is made with.
  static rtc::MediaConstraints defaultPeerConnectionConstraints();

  // Names for the log; "" for a value outside the tables.
  static QString getRTCIceConnectionStateString(int state);
  static QString getRTCIceGatheringState(int state);

  // The connection's first transceiver of that kind, in its order; null when it has none.
  static rtc::RtpTransceiverPtr audioTransceiver(const rtc::PeerConnection& peerConnection);
  static rtc::RtpTransceiverPtr videoTransceiver(const rtc::PeerConnection& peerConnection);

  // The fields both builders set on top of the ICE servers (all candidate types).
  static rtc::Configuration configurationWithServers(QList<rtc::IceServer> extraServers);
};

}  // namespace calls
