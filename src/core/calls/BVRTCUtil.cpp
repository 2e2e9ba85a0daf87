/*
 * Builds the WebRTC settings for calls: ICE servers, peer connection configuration and media
 * constraints, plus state names for numbers and a transceiver lookup. Signalled server records are
 * filtered and converted, then appended to the deployment's STUN servers in a shared base
 * configuration, on which the transport policy is set last. The functions keep no state between
 * calls.
 */
#include "core/calls/BVRTCUtil.h"

#include "platform/Deployment.h"

namespace calls {

namespace {

const QString kStunServersKey = QStringLiteral("defaultStunServers");

// The same TLS policy is set for "turn:" and "turns:" URLs; the caller has already checked that
// both credentials are present.
rtc::IceServer relayWithCredentials(const QString& url, const QString& username, const QString& password) {
  rtc::IceServer server;
  server.urls = {url};
  server.username = username;
  server.credential = password;
  server.secureTlsPolicy = true;
  return server;
}

// Takes the first match in the connection's own order and skips null entries. The result is null
// when no transceiver has this kind, so callers must check it.
rtc::RtpTransceiverPtr firstTransceiver(const rtc::PeerConnection& peerConnection, rtc::MediaKind kind) {
  for (const rtc::RtpTransceiverPtr& transceiver : peerConnection.transceivers()) {
    if (transceiver && transceiver->mediaType() == kind) return transceiver;
  }
  return nullptr;
}

}  // namespace

QList<rtc::IceServer> BVRTCUtil::getDefaultStunServers() {
  QList<rtc::IceServer> servers;
  // Each URL gets its own server entry without credentials, in the configured order; an empty list
  // simply gives no servers.
  for (const QString& url : platform::Deployment::objectForKey(kStunServersKey).toStringList()) {
    rtc::IceServer server;
    server.urls = {url};
    servers.append(server);
  }
  return servers;
}

rtc::Configuration BVRTCUtil::configurationWithServers(QList<rtc::IceServer> extraServers) {
  rtc::Configuration configuration;
  // The deployment's servers come first and the extras follow; duplicates are not removed.
  configuration.iceServers = getDefaultStunServers() + extraServers;
  // This is the default for direct callers; createConfigutaionWithIceServers overwrites it
  // afterwards.
  configuration.iceTransportPolicy = rtc::IceTransportPolicy::All;
  configuration.unifiedPlan = true;
  configuration.allNetworks = true;
  configuration.gatherContinually = true;
  configuration.tcpCandidates = false;
  configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
  return configuration;
}

// Converts the usable records in order and silently drops the rest, so one bad record does not
// spoil the others. A record with a null URL is skipped, and so is one whose scheme is neither
// "turn:", "turns:" nor "stun:".
rtc::Configuration BVRTCUtil::createConfigutaionWithIceServers(const QList<SignalICEServer>& iceServers,
                                                               bool relayOnly) {
  QList<rtc::IceServer> entries;
  for (const SignalICEServer& record : iceServers) {
    if (record.url.isNull()) continue;
    // Tests for null, not for emptiness: a username that is empty but not null counts as present.
    // A relay record lacking either value also fails the "stun:" test below and is left out.
    const bool credentials = !record.username.isNull() && !record.password.isNull();
    // "turns:" stays "turns:": rewriting it to "turn:" would hand a TLS relay's credentials to
    // its plain port in the clear.
    if ((record.url.startsWith(QLatin1String("turns:")) || record.url.startsWith(QLatin1String("turn:"))) &&
        credentials) {
      entries.append(relayWithCredentials(record.url, record.username, record.password));
    } else if (record.url.startsWith(QLatin1String("stun:"))) {
      rtc::IceServer server;
      server.urls = {record.url};
      entries.append(server);
    }
  }
  rtc::Configuration configuration = configurationWithServers(entries);
  // Must follow configurationWithServers, which sets All. With relayOnly the STUN entries stay in
  // the list, but only relay candidates are used, so at least one TURN record must have survived
  // the loop for a connection to be possible.
  configuration.iceTransportPolicy = relayOnly ? rtc::IceTransportPolicy::Relay : rtc::IceTransportPolicy::All;
  return configuration;
}

rtc::MediaConstraints BVRTCUtil::defaultOfferConstraints() {
  rtc::MediaConstraints constraints;
  constraints.mandatory.insert(QString::fromLatin1(rtc::kOfferToReceiveAudio), QStringLiteral("true"));
  constraints.mandatory.insert(QString::fromLatin1(rtc::kOfferToReceiveVideo), QStringLiteral("true"));
  return constraints;
}

// Answers share the offer's constraints, so a change to defaultOfferConstraints alters both.
rtc::MediaConstraints BVRTCUtil::defaultAnswerConstraints() {
  return defaultOfferConstraints();
}

rtc::MediaConstraints BVRTCUtil::defaultPeerConnectionConstraints() {
  rtc::MediaConstraints constraints;
  // The values are texts, numbers and flags alike, because constraints are passed as string pairs.
  constraints.optional = {
      {QStringLiteral("DtlsSrtpKeyAgreement"), QStringLiteral("true")},
      {QStringLiteral("googHighStartBitrate"), QStringLiteral("0")},
      {QStringLiteral("googPayloadPadding"), QStringLiteral("true")},
      {QStringLiteral("googScreencastMinBitrate"), QStringLiteral("100")},
      {QStringLiteral("googCpuOveruseDetection"), QStringLiteral("true")},
      {QStringLiteral("googCpuOveruseEncodeUsage"), QStringLiteral("true")},
      {QStringLiteral("googCpuUnderuseThreshold"), QStringLiteral("55")},
      {QStringLiteral("googCpuOveruseThreshold"), QStringLiteral("85")},
  };
  return constraints;
}

rtc::MediaConstraints BVRTCUtil::defaultMediaAudioConstraints() {
  rtc::MediaConstraints constraints;
  for (const char* key : {"googAutoGainControl", "googEchoCancellation", "googHighpassFilter", "googNoiseSuppression",
                          "googTypingNoiseDetection", "levelControl"}) {
    constraints.mandatory.insert(QString::fromLatin1(key), QStringLiteral("true"));
  }
  return constraints;
}

// The number is used directly as the table index, so the order of the names must match the
// numbering of the states passed in: 0 is New, 2 is Connected, 6 is Closed.
QString BVRTCUtil::getRTCIceConnectionStateString(int state) {
  static const char* const kNames[] = {"RTCIceConnectionStateNew",       "RTCIceConnectionStateChecking",
                                       "RTCIceConnectionStateConnected", "RTCIceConnectionStateCompleted",
                                       "RTCIceConnectionStateFailed",    "RTCIceConnectionStateDisconnected",
                                       "RTCIceConnectionStateClosed",    "RTCIceConnectionStateCount"};
  // Guards the table access: -1 or 8 returns here instead of reading outside the eight names. The
  // limit follows the table's size when a name is added.
  if (state < 0 || state >= static_cast<int>(std::size(kNames))) return QStringLiteral("");
  return QString::fromLatin1(kNames[state]);
}

QString BVRTCUtil::getRTCIceGatheringState(int state) {
  // Also indexed by position, with 0 to 2 valid: 1 gives "RTCIceGatheringStateGathering", while 3
  // is stopped by the check below.
  static const char* const kNames[] = {"RTCIceGatheringStateNew", "RTCIceGatheringStateGathering",
                                       "RTCIceGatheringStateComplete"};
  if (state < 0 || state >= static_cast<int>(std::size(kNames))) return QStringLiteral("");
  return QString::fromLatin1(kNames[state]);
}

rtc::RtpTransceiverPtr BVRTCUtil::audioTransceiver(const rtc::PeerConnection& peerConnection) {
  return firstTransceiver(peerConnection, rtc::MediaKind::Audio);
}

rtc::RtpTransceiverPtr BVRTCUtil::videoTransceiver(const rtc::PeerConnection& peerConnection) {
  return firstTransceiver(peerConnection, rtc::MediaKind::Video);
}

}  // namespace calls
