#pragma once
// The peer-connection layer over GStreamer webrtcbin (with libnice): a factory of connections,
// sources and tracks, connections with transceivers, senders and receivers, offer/answer,
// trickled candidates and statistics in the legacy report form.
//
// Threads: a connection belongs to the thread that created it, which must run a Qt event loop.
// Every observer call and every completion runs on that thread (GStreamer's streaming threads
// only post to it), so the owner never sees a media thread. Frames of a remote or local video
// track reach a VideoFrameSink on the sink's own thread.
#include "core/rtc/RtcTypes.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace rtc {

class CaptureDevice;
class VideoFrameSink;
struct CaptureFormat;
class PeerConnection;

// A local or remote track. A disabled local track sends nothing (audio and video stop flowing);
// a disabled remote audio track is not played.
class MediaStreamTrack {
 public:
  virtual ~MediaStreamTrack() = default;
  virtual MediaKind kind() const = 0;
  virtual QString trackId() const = 0;
  virtual bool isEnabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
};
using MediaStreamTrackPtr = std::shared_ptr<MediaStreamTrack>;

class VideoTrack : public MediaStreamTrack {
 public:
  // Adds a sink that receives the track's frames (on the sink's thread, the newest frame only
  // when the sink's thread is behind). A sink that is destroyed is dropped. Called on the
  // sink's thread.
  virtual void addSink(VideoFrameSink* sink) = 0;
  virtual void removeSink(VideoFrameSink* sink) = 0;
};
using VideoTrackPtr = std::shared_ptr<VideoTrack>;

class AudioSource;
class VideoSource;
using AudioSourcePtr = std::shared_ptr<AudioSource>;
using VideoSourcePtr = std::shared_ptr<VideoSource>;

// An audio source opens its microphone in every connection it feeds, unless it is held: a held
// source opens no device and sends nothing until it is opened (an incoming call before it is
// answered). A source is held before it feeds a connection; opening is once and for good.
void holdAudioCapture(const AudioSourcePtr& source);
void openAudioCapture(const AudioSourcePtr& source);
bool isAudioCaptureOpen(const AudioSourcePtr& source);

// The camera capturer that feeds a video source. Starting again while running restarts on the
// device given (the camera switch relies on it).
class CameraVideoCapturer {
 public:
  virtual ~CameraVideoCapturer() = default;
  static QList<CaptureDevice> captureDevices();
  static QList<CaptureFormat> supportedFormats(const CaptureDevice& device);
  // The raw format the capturer hands on without conversion.
  virtual QString preferredOutputPixelFormat() const = 0;
  virtual void startCapture(const CaptureDevice& device, const CaptureFormat& format, int fps) = 0;
  virtual void stopCapture() = 0;
  virtual bool isCapturing() const = 0;
};
using CameraVideoCapturerPtr = std::shared_ptr<CameraVideoCapturer>;

class RtpSender {
 public:
  virtual ~RtpSender() = default;
  virtual MediaStreamTrackPtr track() const = 0;  // null: no track
  virtual RtpParameters parameters() const = 0;
  // Applies the encodings' bit-rate caps on the encoder; false when they cannot be applied.
  virtual bool setParameters(const RtpParameters& parameters) = 0;
};
using RtpSenderPtr = std::shared_ptr<RtpSender>;

class RtpReceiver {
 public:
  virtual ~RtpReceiver() = default;
  virtual MediaStreamTrackPtr track() const = 0;
};
using RtpReceiverPtr = std::shared_ptr<RtpReceiver>;

class RtpTransceiver {
 public:
  virtual ~RtpTransceiver() = default;
  virtual MediaKind mediaType() const = 0;
  virtual QString mid() const = 0;  // empty before negotiation
  virtual RtpSenderPtr sender() const = 0;
  virtual RtpReceiverPtr receiver() const = 0;
};
using RtpTransceiverPtr = std::shared_ptr<RtpTransceiver>;

// Events of a connection, on its owner's thread. Defaults do nothing.
class PeerConnectionObserver {
 public:
  virtual ~PeerConnectionObserver() = default;
  virtual void onNegotiationNeeded(PeerConnection*) {}
  virtual void onIceCandidate(PeerConnection*, const IceCandidate&) {}
  // webrtcbin withdraws no candidates: never called today, kept for the engines' contract.
  virtual void onIceCandidatesRemoved(PeerConnection*, const QList<IceCandidate>&) {}
  virtual void onSignalingStateChanged(PeerConnection*, SignalingState) {}
  virtual void onIceGatheringStateChanged(PeerConnection*, IceGatheringState) {}
  virtual void onIceConnectionStateChanged(PeerConnection*, IceConnectionState) {}
  virtual void onConnectionStateChanged(PeerConnection*, PeerConnectionState) {}
  virtual void onStartReceiving(PeerConnection*, const RtpTransceiverPtr&) {}
};

using DescriptionCompletion =
    std::function<void(const std::optional<SessionDescription>&, const std::optional<RtcError>&)>;
using ErrorCompletion = std::function<void(const std::optional<RtcError>&)>;
using StatsCompletion = std::function<void(const QList<StatsReport>&)>;

class PeerConnection {
 public:
  virtual ~PeerConnection() = default;

  // Adds a local track under the stream ids (one transceiver per track, send and receive).
  virtual RtpSenderPtr addTrack(const MediaStreamTrackPtr& track, const QStringList& streamIds) = 0;
  virtual QList<RtpTransceiverPtr> transceivers() const = 0;
  virtual QList<RtpSenderPtr> senders() const = 0;

  virtual void createOffer(const MediaConstraints& constraints, DescriptionCompletion done) = 0;
  virtual void createAnswer(const MediaConstraints& constraints, DescriptionCompletion done) = 0;
  virtual void setLocalDescription(const SessionDescription& description, ErrorCompletion done) = 0;
  virtual void setRemoteDescription(const SessionDescription& description, ErrorCompletion done) = 0;
  virtual void addIceCandidate(const IceCandidate& candidate) = 0;
  // Not offered by webrtcbin: logged and ignored.
  virtual void removeIceCandidates(const QList<IceCandidate>& candidates) = 0;

  // The statistics in the legacy report form: "ssrc" reports with ids "ssrc_<n>_send" /
  // "ssrc_<n>_recv", a "VideoBwe" report and one "googCandidatePair" report per pair, the
  // selected one with "googActiveConnection" "true".
  virtual void getStats(StatsCompletion done) = 0;

  // Ends the connection and releases every element of its pipeline; no event follows.
  virtual void close() = 0;

  virtual SignalingState signalingState() const = 0;
  virtual IceConnectionState iceConnectionState() const = 0;
  virtual IceGatheringState iceGatheringState() const = 0;
  virtual PeerConnectionState connectionState() const = 0;
  virtual void setObserver(PeerConnectionObserver* observer) = 0;
};
using PeerConnectionPtr = std::shared_ptr<PeerConnection>;

enum class VideoCodec { VP8, VP9 };

class PeerConnectionFactory {
 public:
  virtual ~PeerConnectionFactory() = default;
  // The default factory; null when GStreamer or webrtcbin cannot be loaded (logged once).
  static std::shared_ptr<PeerConnectionFactory> create();

  // The video codecs the encoders offer, in the layer's order, and the one offers prefer.
  virtual QList<VideoCodec> supportedVideoCodecs() const = 0;
  virtual void setPreferredVideoCodec(VideoCodec codec) = 0;

  // Null when the connection cannot be made (logged).
  virtual PeerConnectionPtr createPeerConnection(const Configuration& configuration,
                                                 const MediaConstraints& constraints,
                                                 PeerConnectionObserver* observer) = 0;
  virtual AudioSourcePtr audioSource(const MediaConstraints& constraints) = 0;
  virtual MediaStreamTrackPtr audioTrack(const AudioSourcePtr& source, const QString& trackId) = 0;
  virtual VideoSourcePtr videoSource() = 0;
  virtual VideoTrackPtr videoTrack(const VideoSourcePtr& source, const QString& trackId) = 0;
  // A capturer that feeds the source; null when the source is not this factory's.
  virtual CameraVideoCapturerPtr cameraCapturer(const VideoSourcePtr& source) = 0;
};
using PeerConnectionFactoryPtr = std::shared_ptr<PeerConnectionFactory>;

// Names for the log.
QString toString(IceConnectionState state);
QString toString(PeerConnectionState state);
// The SDP text with its "a=ice-pwd:" lines removed, for log lines.
QString sdpForLog(const QString& sdp);

}  // namespace rtc
