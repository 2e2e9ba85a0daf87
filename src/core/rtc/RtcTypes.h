#pragma once
// Plain values of the peer-connection layer: descriptions, candidates, ICE servers, the
// connection's configuration, constraints, statistics reports and sender parameters. The
// numbering of the states is the W3C one, as the call engines read it.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace rtc {

enum class SdpType { Offer, PrAnswer, Answer };

// A session description: its type and SDP text (lines separated by "\r\n"). Immutable by use:
// every edit makes a new one.
struct SessionDescription {
  SdpType type = SdpType::Offer;
  QString sdp;
};

// One ICE candidate as signalled. `serverUrl` is the STUN or TURN server that produced a local
// candidate when the layer knows it (empty otherwise; never sent).
struct IceCandidate {
  QString candidate;  // "candidate:..." line without "a="
  QString sdpMid;
  int sdpMLineIndex = 0;
  QString serverUrl;
};

// One ICE server entry with exactly the URLs given ("stun:", "turn:" or "turns:" forms).
// `secureTlsPolicy` asks a TLS relay's certificate to be checked.
struct IceServer {
  QStringList urls;
  QString username;    // empty: no credentials
  QString credential;  // never logged
  bool secureTlsPolicy = false;
};

enum class IceTransportPolicy { All, Relay };
enum class BundlePolicy { Balanced, MaxBundle, MaxCompat };
enum class RtcpMuxPolicy { Negotiate, Require };

struct Configuration {
  QList<IceServer> iceServers;
  IceTransportPolicy iceTransportPolicy = IceTransportPolicy::All;
  BundlePolicy bundlePolicy = BundlePolicy::Balanced;
  RtcpMuxPolicy rtcpMuxPolicy = RtcpMuxPolicy::Require;
  bool unifiedPlan = true;         // SDP semantics
  bool allNetworks = true;         // candidate network policy
  bool gatherContinually = false;  // continual gathering
  bool tcpCandidates = true;       // false: UDP candidates only
};

// Mandatory and optional constraint sets (text keys and values), passed as given.
struct MediaConstraints {
  QMap<QString, QString> mandatory;
  QMap<QString, QString> optional;
};

// The constraint keys the layer honours; every other key is accepted and ignored.
inline constexpr const char* kOfferToReceiveAudio = "OfferToReceiveAudio";
inline constexpr const char* kOfferToReceiveVideo = "OfferToReceiveVideo";
inline constexpr const char* kIceRestart = "IceRestart";

enum class IceConnectionState {
  New = 0,
  Checking = 1,
  Connected = 2,
  Completed = 3,
  Failed = 4,
  Disconnected = 5,
  Closed = 6
};
enum class SignalingState {
  Stable = 0,
  HaveLocalOffer = 1,
  HaveLocalPrAnswer = 2,
  HaveRemoteOffer = 3,
  HaveRemotePrAnswer = 4,
  Closed = 5
};
enum class IceGatheringState { New = 0, Gathering = 1, Complete = 2 };
enum class PeerConnectionState { New = 0, Connecting = 1, Connected = 2, Disconnected = 3, Failed = 4, Closed = 5 };

enum class MediaKind { Audio, Video };

// A statistics report in the legacy form the call engines read: id, type ("ssrc", "VideoBwe",
// "googCandidatePair", ...) and text values. The layer maps the standard statistics onto it.
struct StatsReport {
  QString reportId;
  QString type;
  QMap<QString, QString> values;
};

// One encoding of an RTP sender; bit rates in bit/s, absent: the encoder's default.
struct RtpEncodingParameters {
  std::optional<int> maxBitrateBps;
  std::optional<int> minBitrateBps;
};
struct RtpParameters {
  QList<RtpEncodingParameters> encodings;
};

// An error of an operation: only its text is shown.
struct RtcError {
  QString localizedDescription;
};

}  // namespace rtc
