/*
 * Sets up a call between two connections of one factory inside the process, and measures the media
 * that arrives at each end. The constructor prepares both peers, connect() then carries the offer
 * and answer across, and candidates pass directly from one observer callback to the other
 * connection. Asynchronous results are turned into plain return values by spinning until they
 * arrive. Errors of set-up and negotiation collect in failure, which connect() checks before it
 * starts.
 */
#include "CallPeers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace rtctest {

void CallPeer::onIceCandidate(rtc::PeerConnection*, const rtc::IceCandidate& candidate) {
  localCandidates.append(candidate);
  // The link is made only after both peers are set up, and a connection is null if it could not be
  // created, so both are checked.
  if (other && other->connection) other->connection->addIceCandidate(candidate);
}

// Gives the first transceiver of that kind, or null if there is none. The connection must exist.
rtc::RtpTransceiverPtr CallPeer::transceiver(rtc::MediaKind kind) const {
  for (const auto& t : connection->transceivers())
    if (t->mediaType() == kind) return t;
  return nullptr;
}

rtc::MediaStreamTrackPtr CallPeer::remoteTrack(rtc::MediaKind kind) const {
  auto t = transceiver(kind);
  return t ? t->receiver()->track() : nullptr;
}

// Makes the asynchronous request look synchronous by spinning until the callback has run. The list
// is empty if the wait runs out.
QList<rtc::StatsReport> CallPeer::stats() const {
  bool done = false;
  QList<rtc::StatsReport> result;
  connection->getStats([&](const QList<rtc::StatsReport>& reports) {
    result = reports;
    done = true;
  });
  testsupport::spinUntil([&] { return done; }, 10000);
  return result;
}

// Asks for fresh statistics on each call, so two calls may describe different moments. idPart may
// match anywhere in the id; the first match wins.
std::optional<rtc::StatsReport> CallPeer::report(const QString& type, const QString& idPart) const {
  for (const auto& r : stats())
    if (r.type == type && r.reportId.contains(idPart)) return r;
  return std::nullopt;
}

qint64 CallPeer::receivedBytes(rtc::MediaKind kind) const {
  for (const auto& r : stats()) {
    if (r.type != QLatin1String("ssrc") || !r.reportId.endsWith(QLatin1String("_recv"))) continue;
    // Either sign marks a video stream: a received frame width or the media type. Everything else
    // counts as audio.
    const bool video = r.values.contains(QStringLiteral("googFrameWidthReceived")) ||
                       r.values.value(QStringLiteral("mediaType")) == QLatin1String("video");
    // Matches when both sides agree: for Audio, an audio report gives false == false and its bytes
    // are returned, while a video report gives true == false and is passed over.
    if (video == (kind == rtc::MediaKind::Video)) return r.values.value(QStringLiteral("bytesReceived")).toLongLong();
  }
  return 0;
}

// Returns -1 when no report has a level, which keeps that case apart from silence, reported as 0.
int CallPeer::receivedAudioLevel() const {
  for (const auto& r : stats())
    if (r.type == QLatin1String("ssrc") && r.values.contains(QStringLiteral("audioOutputLevel")))
      return r.values.value(QStringLiteral("audioOutputLevel")).toInt();
  return -1;
}

CallPeers::CallPeers(const rtc::Configuration& configuration) {
  rtc::MediaDevices::setUseTestSourcesForTesting(true);
  factory = rtc::PeerConnectionFactory::create();
  if (!factory) {
    failure = QStringLiteral("no factory");
    return;
  }
  factory->setPreferredVideoCodec(rtc::VideoCodec::VP8);
  setUpPeer(caller, QStringLiteral("caller"), configuration);
  // Runs even if the caller could not be set up; failure then stays set and connect() refuses to
  // start.
  setUpPeer(callee, QStringLiteral("callee"), configuration);
  caller.other = &callee;
  callee.other = &caller;
}

CallPeers::~CallPeers() {
  close();
}

// Also run by the destructor. Pointers are checked because set-up may have stopped early, and they
// are kept afterwards, so the tracks and counters can still be read.
void CallPeers::close() {
  for (CallPeer* peer : {&caller, &callee}) {
    if (peer->capturer) peer->capturer->stopCapture();
    if (peer->connection) peer->connection->close();
  }
}

// The peer's address is given to the connection as observer and to the frame handler below, so the
// peer must not move while they are in use.
void CallPeers::setUpPeer(CallPeer& peer, const QString& name, const rtc::Configuration& configuration) {
  peer.name = name;
  peer.connection = factory->createPeerConnection(configuration, {}, &peer);
  if (!peer.connection) {
    failure = QStringLiteral("no connection");
    return;
  }
  // The peer's name keeps track ids apart, as in "caller-a0" and "callee-a0".
  peer.audioTrack = factory->audioTrack(factory->audioSource({}), name + QStringLiteral("-a0"));
  auto source = factory->videoSource();
  peer.videoTrack = factory->videoTrack(source, name + QStringLiteral("-v0"));
  peer.capturer = factory->cameraCapturer(source);
  const auto camera = rtc::CameraVideoCapturer::captureDevices().value(0);
  peer.capturer->startCapture(camera, camera.formats.value(0), 30);
  peer.connection->addTrack(peer.audioTrack, {QStringLiteral("ARDAMS")});
  peer.connection->addTrack(peer.videoTrack, {QStringLiteral("ARDAMS")});
  // Must follow addTrack(), which creates the transceiver this lookup goes through. The sink is
  // then in place before negotiation starts.
  auto remoteVideo = std::dynamic_pointer_cast<rtc::VideoTrack>(peer.remoteTrack(rtc::MediaKind::Video));
  if (remoteVideo) remoteVideo->addSink(peer.remoteSink.get());
  QObject::connect(peer.remoteSink.get(), &rtc::VideoFrameSink::videoFrameChanged, [p = &peer](const QImage& frame) {
    if (!frame.isNull()) ++p->remoteFrames;
  });
}

bool CallPeers::connect() {
  if (!failure.isEmpty()) return false;
  bool answered = false;
  // Each step starts inside the callback of the one before, because it needs that result: offer,
  // remote offer, answer, remote answer. The descriptions list ends up with the offer first and
  // the answer second.
  caller.connection->createOffer({}, [&](const auto& offer, const auto& error) {
    if (!offer) {
      failure = QStringLiteral("offer: ") + (error ? error->localizedDescription : QString());
      return;
    }
    descriptions.append(offer->sdp);
    caller.connection->setLocalDescription(*offer, [](const auto&) {});
    callee.connection->setRemoteDescription(*offer, [&](const auto& error) {
      if (error) {
        failure = QStringLiteral("remote offer: ") + error->localizedDescription;
        return;
      }
      callee.connection->createAnswer({}, [&](const auto& answer, const auto& error) {
        if (!answer) {
          failure = QStringLiteral("answer: ") + (error ? error->localizedDescription : QString());
          return;
        }
        descriptions.append(answer->sdp);
        callee.connection->setLocalDescription(*answer, [](const auto&) {});
        caller.connection->setRemoteDescription(*answer, [&](const auto& error) {
          if (error) failure = QStringLiteral("remote answer: ") + error->localizedDescription;
          // Set on an error too, but failure is then filled in already and decides the outcome.
          answered = true;
        });
      });
    });
  });
  const bool ok = testsupport::spinUntil(
      [&] {
        // An applied answer is not enough: both ends must also have found a working path.
        return !failure.isEmpty() ||
               (answered && caller.connection->iceConnectionState() == rtc::IceConnectionState::Connected &&
                callee.connection->iceConnectionState() == rtc::IceConnectionState::Connected);
      },
      30000);
  // The wait also ends well on a failure, so ok alone does not mean connected.
  return ok && failure.isEmpty();
}

// Counts from the totals at the time of the call, so it can be used again later in the same call:
// starting at 40 frames with frames = 30, a peer must reach 70.
bool CallPeers::mediaFlowsBothWays(int frames) {
  const int callerStart = caller.remoteFrames;
  const int calleeStart = callee.remoteFrames;
  const qint64 callerAudio = caller.receivedBytes(rtc::MediaKind::Audio);
  const qint64 calleeAudio = callee.receivedBytes(rtc::MediaKind::Audio);
  return testsupport::spinUntil(
      [&] {
        // The frame counters come first because they are cheap; each receivedBytes() spins for a
        // new report, and && puts that off until both pictures have advanced far enough.
        return caller.remoteFrames >= callerStart + frames && callee.remoteFrames >= calleeStart + frames &&
               caller.receivedBytes(rtc::MediaKind::Audio) > callerAudio &&
               callee.receivedBytes(rtc::MediaKind::Audio) > calleeAudio;
      },
      30000);
}

}  // namespace rtctest
