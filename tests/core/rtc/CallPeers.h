#pragma once
// Two peer connections of one process wired to each other: offer/answer and trickled
// candidates go straight across, each side sends test-source audio and video, and the received
// video of each side is counted on a frame sink.
#include "core/rtc/MediaDevices.h"
#include "core/rtc/PeerConnection.h"
#include "core/rtc/VideoFrameSink.h"

#include <memory>

namespace rtctest {

struct CallPeer : rtc::PeerConnectionObserver {
  QString name;
  rtc::PeerConnectionPtr connection;
  CallPeer* other = nullptr;
  rtc::MediaStreamTrackPtr audioTrack;
  rtc::VideoTrackPtr videoTrack;
  rtc::CameraVideoCapturerPtr capturer;
  QList<rtc::IceCandidate> localCandidates;
  QList<rtc::IceConnectionState> iceStates;
  int startedReceiving = 0;
  int negotiationNeeded = 0;
  std::unique_ptr<rtc::VideoFrameSink> remoteSink = std::make_unique<rtc::VideoFrameSink>();
  int remoteFrames = 0;

  void onIceCandidate(rtc::PeerConnection*, const rtc::IceCandidate& candidate) override;
  void onIceConnectionStateChanged(rtc::PeerConnection*, rtc::IceConnectionState state) override {
    iceStates.append(state);
  }
  void onStartReceiving(rtc::PeerConnection*, const rtc::RtpTransceiverPtr&) override { ++startedReceiving; }
  void onNegotiationNeeded(rtc::PeerConnection*) override { ++negotiationNeeded; }

  rtc::RtpTransceiverPtr transceiver(rtc::MediaKind kind) const;
  rtc::MediaStreamTrackPtr remoteTrack(rtc::MediaKind kind) const;
  // The legacy reports, fetched and waited for.
  QList<rtc::StatsReport> stats() const;
  // The first report of the type whose id contains the text.
  std::optional<rtc::StatsReport> report(const QString& type, const QString& idPart) const;
  qint64 receivedBytes(rtc::MediaKind kind) const;
  // The loudness of the audio received (0..32767), -1 before any was measured.
  int receivedAudioLevel() const;
};

class CallPeers {
 public:
  explicit CallPeers(const rtc::Configuration& configuration);
  ~CallPeers();
  rtc::PeerConnectionFactoryPtr factory;
  CallPeer caller;
  CallPeer callee;
  // Offer, answer and candidates; true once both sides' ICE is connected.
  bool connect();
  // True once each side has shown `frames` more remote frames and received more audio bytes.
  bool mediaFlowsBothWays(int frames = 10);
  void close();
  QString failure;
  QStringList descriptions;  // the SDP of the offer and the answer

 private:
  void setUpPeer(CallPeer& peer, const QString& name, const rtc::Configuration& configuration);
};

}  // namespace rtctest
