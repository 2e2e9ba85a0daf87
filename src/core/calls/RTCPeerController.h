#pragma once
// The one peer connection of a newer-generation call: negotiation, trickled candidates, the
// connection's events, statistics and close, plus the call's local media (audio and video
// tracks on one stream, the camera capturer, the audio switches and the senders' bit-rate caps).
// It holds no call logic: it reports upward only through its callbacks and a few read-only
// properties.
//
// Threads: the controller lives on the main thread. The layer delivers every event and
// completion on its owner's thread, so the callbacks run there too. Deferred work (the 2.0 s
// track callbacks, the candidate hops) holds the controller weakly and does nothing once it is
// gone.
#include "core/calls/ARDStatsBuilder.h"
#include "core/calls/TurnServerModel.h"
#include "core/rtc/MediaDevices.h"
#include "core/rtc/PeerConnection.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace calls {

class RTCPeerController : public QObject, private rtc::PeerConnectionObserver {
 public:
  RTCPeerController(const QList<TurnServerModel>& turnServers, bool isVideoEnable);
  // The factory to use in place of the default one (tests; null: a machine without it). With
  // `holdLocalMedia`, neither microphone nor camera starts until `openLocalMedia` (an incoming
  // call until its answer).
  RTCPeerController(const QList<TurnServerModel>& turnServers, bool isVideoEnable,
                    rtc::PeerConnectionFactoryPtr factory, bool holdLocalMedia = false);
  ~RTCPeerController() override;

  // Callbacks; empty ones are not called.
  std::function<void(const rtc::IceCandidate&)> didCandidateGenerated;
  std::function<void(const QList<rtc::IceCandidate>&)> didCandidateRemoved;
  std::function<void(rtc::IceConnectionState)> didIceConnectionStateChanged;
  std::function<void(const rtc::RtpTransceiverPtr&)> didStartReceivingOn;
  std::function<void(const rtc::SessionDescription&)> createOfferSuccess;
  std::function<void()> createOfferFailed;
  std::function<void(const rtc::SessionDescription&)> createAnswerSuccess;
  std::function<void(const rtc::CameraVideoCapturerPtr&)> createLocalCapturerSuccess;
  std::function<void(const rtc::VideoTrackPtr&)> receiveLocalVideoTrack;
  std::function<void(const rtc::VideoTrackPtr&)> receiveRemoteVideoTrack;

  static constexpr const char* kARDAudioTrackId = "ARDAMSa0";
  static constexpr const char* kARDVideoTrackId = "ARDAMSv0";
  static constexpr const char* kARDMediaStreamId = "ARDAMS";

  rtc::PeerConnectionPtr peerConnection;  // null before construction ends, without a factory, after close
  rtc::PeerConnectionFactoryPtr factory;
  QList<TurnServerModel> turnServers;
  ARDStatsBuilder statsBuilder;
  std::optional<rtc::SessionDescription> remoteSDP;
  std::optional<rtc::SessionDescription> localSDP;
  rtc::CameraVideoCapturerPtr videoCapturer;
  bool usingFrontCamera = true;
  bool isVideoEnable = false;
  bool isVideoCapturing = false;
  rtc::VideoTrackPtr localVideoTrack;
  rtc::AudioSourcePtr audioSource;
  bool localMediaHeld = false;  // while true a start of the camera only records the wish

  // Connected (2) only: completed (3) does not count.
  bool peerReady() const;
  bool peerOK() const;
  rtc::SignalingState signalingState() const;          // Closed without a connection
  rtc::IceConnectionState iceConnectionState() const;  // Closed without a connection

  void createOffer();
  void createAnswer();
  void setLocalSDPtoPeerConnection();
  void setRemoteSDPtoPeerConnection();
  void addIceCandidate(const rtc::IceCandidate& candidate);
  void removeIceCandidates(const QList<rtc::IceCandidate>& candidates);
  void checkStats();
  void close();

  // Local media (RTCPeerControllerMedia.cpp).
  void createMediaSenders();
  rtc::VideoTrackPtr createLocalVideoTrack();
  void startCapture();
  void stopCapture();
  // Starts the held microphone, and the camera when video is wanted.
  void openLocalMedia();
  void switchCamera();
  void setPeerAudioSenderEnable(bool enable);
  void setPeerAudioReceiverEnable(bool enable);
  // Kilobits per second; none: 128.
  void setMaxBitrateForPeerConnectionAudioSender(std::optional<int> kbps);
  rtc::VideoTrackPtr remoteVideoTrack() const;
  rtc::MediaStreamTrackPtr localAudioTrack() const;
  rtc::MediaStreamTrackPtr remoteAudioTrack() const;

  // The first device at the position, else the first device; none for no device.
  static std::optional<rtc::CaptureDevice> findDeviceFor(rtc::CameraPosition position);
  // The format nearest 1280 x 720; of equally near ones a later one only in the capturer's
  // preferred pixel format.
  static std::optional<rtc::CaptureFormat> selectFormatFor(const rtc::CaptureDevice& device,
                                                           const rtc::CameraVideoCapturerPtr& capturer);
  // The same choice over a given list of formats and preferred pixel format.
  static std::optional<rtc::CaptureFormat> selectFormatFor(const QList<rtc::CaptureFormat>& formats,
                                                           const QString& preferredPixelFormat);
  // The largest maximum frame rate, truncated; 0 without ranges.
  static int selectFpsFor(const rtc::CaptureFormat& format);

  static constexpr int kDelayedCallbackMs = 2000;
  static constexpr int kVideoSenderMaxBps = 2000 * 1024;
  static constexpr int kAudioSenderDefaultKbps = 128;
  static constexpr int kSenderMinBps = 12288;

 private:
  void setMaxBitrateForPeerConnectionVideoSender();
  void setMaxBitrateForSenders(rtc::MediaKind kind, int maxBps);
  // Sets the track's enabled flag and logs it; logs `missing` without a track.
  static void switchTrack(const QString& item, const rtc::MediaStreamTrackPtr& track, const QString& missing,
                          bool enable);
  // "RTCPeerController " then each item followed by a blank, at debug level.
  static void printLog(std::initializer_list<QString> items);

  // Events of the connection.
  void onNegotiationNeeded(rtc::PeerConnection*) override;
  void onIceCandidate(rtc::PeerConnection* connection, const rtc::IceCandidate& candidate) override;
  void onIceCandidatesRemoved(rtc::PeerConnection*, const QList<rtc::IceCandidate>& candidates) override;
  void onSignalingStateChanged(rtc::PeerConnection*, rtc::SignalingState state) override;
  void onIceGatheringStateChanged(rtc::PeerConnection*, rtc::IceGatheringState state) override;
  void onIceConnectionStateChanged(rtc::PeerConnection*, rtc::IceConnectionState state) override;
  void onConnectionStateChanged(rtc::PeerConnection*, rtc::PeerConnectionState state) override;
  void onStartReceiving(rtc::PeerConnection*, const rtc::RtpTransceiverPtr& transceiver) override;
};

}  // namespace calls
