#pragma once
// One peer connection over one GstPipeline with a webrtcbin: local branches feed its sink pads,
// its source pads are decoded into the remote tracks. webrtcbin's signals and promise replies
// arrive on its own threads and are posted to the owner thread before they touch any state.
#include "core/rtc/MediaTracks.h"
#include "core/rtc/PeerConnection.h"

#include <QHash>
#include <QMap>

#include <atomic>
#include <map>

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

namespace rtc {

// What the factory lends its connections.
struct FactorySettings {
  std::atomic<int> preferredVideoCodec{int(VideoCodec::VP8)};
};

// Counters of one local branch, written by its pad probes.
struct SendCounters {
  std::atomic<qint64> frames{0};        // encoded video frames
  std::atomic<qint64> encodedBytes{0};  // bytes out of the encoder
  std::atomic<int> level{-1};           // audio input level 0..32767, -1: not measured yet
};

// What the remote side of a transceiver feeds: its track and the measured output level.
struct ReceiveSlot {
  MediaKind kind = MediaKind::Audio;
  std::shared_ptr<TrackBase> track;  // RemoteAudioTrack or RemoteVideoTrack
  std::shared_ptr<RemoteVideoTrack> video;
  std::atomic<int> level{-1};         // audio output level 0..32767
  std::atomic<qint64> latencyMs{-1};  // the receiving chain's latency
  std::atomic<bool> started{false};
  std::mutex mutex;
  gst::ElementRef outputSink;                 // the audio output element, for the latency query
  bool released = false;                      // the connection closed: link nothing more to the track
  QString codecName;                          // the encoding of the remote RTP stream, once it came
  GstWebRTCRTPTransceiver* native = nullptr;  // compared only, never followed
};
using ReceiveSlotPtr = std::shared_ptr<ReceiveSlot>;

// The slots by webrtcbin transceiver, for the streaming threads that link remote pads.
struct ReceiveSlots {
  std::mutex mutex;
  std::map<GstWebRTCRTPTransceiver*, ReceiveSlotPtr> byTransceiver;
  bool audioToFakeSink = false;
  ReceiveSlotPtr find(GstWebRTCRTPTransceiver* transceiver) {
    std::lock_guard lock(mutex);
    auto it = byTransceiver.find(transceiver);
    return it == byTransceiver.end() ? nullptr : it->second;
  }
  // The slot for a decoded stream: the pad's own when its kind fits, else the first of the kind
  // that has no stream yet (webrtcbin may hand a bundled stream to another transceiver's pad).
  ReceiveSlotPtr forStream(const ReceiveSlotPtr& guess, MediaKind kind) {
    if (guess && guess->kind == kind) return guess;
    std::lock_guard lock(mutex);
    for (const auto& [native, slot] : byTransceiver)
      if (slot->kind == kind && !slot->started.load()) return slot;
    return nullptr;
  }
};
using ReceiveSlotsPtr = std::shared_ptr<ReceiveSlots>;

// Bytes through the ICE transport (libnice's elements inside webrtcbin), written by pad probes.
struct TransportCounters {
  std::atomic<qint64> sent{0};
  std::atomic<qint64> received{0};
  std::atomic<bool> seen{false};
};

class GstRtpSender : public RtpSender {
 public:
  GstRtpSender(MediaStreamTrackPtr track, MediaKind kind) : track_(std::move(track)), kind_(kind) {}
  MediaStreamTrackPtr track() const override { return track_; }
  RtpParameters parameters() const override;
  bool setParameters(const RtpParameters& parameters) override;

  MediaKind kind() const { return kind_; }
  void attachEncoder(GstElement* encoder, VideoCodec codec);
  void detach();
  GstElement* encoder() const { return encoder_.get(); }
  QString codecName() const;
  // The bit rate the encoder aims at now, bit/s; 0 when unknown.
  int targetBitrate() const;
  std::shared_ptr<SendCounters> counters = std::make_shared<SendCounters>();

 private:
  MediaStreamTrackPtr track_;
  MediaKind kind_;
  VideoCodec codec_ = VideoCodec::VP8;
  mutable std::mutex mutex_;
  RtpParameters parameters_{{RtpEncodingParameters{}}};
  gst::ElementRef encoder_;
};

class GstRtpReceiver : public RtpReceiver {
 public:
  explicit GstRtpReceiver(ReceiveSlotPtr slot) : slot_(std::move(slot)) {}
  MediaStreamTrackPtr track() const override;
  const ReceiveSlotPtr& slot() const { return slot_; }

 private:
  ReceiveSlotPtr slot_;
};

class GstRtpTransceiver : public RtpTransceiver {
 public:
  GstRtpTransceiver(MediaKind kind, GstWebRTCRTPTransceiver* transceiver, std::shared_ptr<GstRtpSender> sender,
                    std::shared_ptr<GstRtpReceiver> receiver);
  ~GstRtpTransceiver() override;
  MediaKind mediaType() const override { return kind_; }
  QString mid() const override;
  RtpSenderPtr sender() const override { return sender_; }
  RtpReceiverPtr receiver() const override { return receiver_; }
  int mlineIndex() const;
  GstWebRTCRTPTransceiver* native() const { return transceiver_; }
  const std::shared_ptr<GstRtpSender>& gstSender() const { return sender_; }
  const std::shared_ptr<GstRtpReceiver>& gstReceiver() const { return receiver_; }

 private:
  MediaKind kind_;
  GstWebRTCRTPTransceiver* transceiver_;
  std::shared_ptr<GstRtpSender> sender_;
  std::shared_ptr<GstRtpReceiver> receiver_;
};
using GstRtpTransceiverPtr = std::shared_ptr<GstRtpTransceiver>;

class GstPeerConnection : public PeerConnection, public std::enable_shared_from_this<GstPeerConnection> {
 public:
  static std::shared_ptr<GstPeerConnection> create(const Configuration& configuration,
                                                   const MediaConstraints& constraints,
                                                   PeerConnectionObserver* observer,
                                                   std::shared_ptr<FactorySettings> settings);
  ~GstPeerConnection() override;

  RtpSenderPtr addTrack(const MediaStreamTrackPtr& track, const QStringList& streamIds) override;
  QList<RtpTransceiverPtr> transceivers() const override;
  QList<RtpSenderPtr> senders() const override;
  void createOffer(const MediaConstraints& constraints, DescriptionCompletion done) override;
  void createAnswer(const MediaConstraints& constraints, DescriptionCompletion done) override;
  void setLocalDescription(const SessionDescription& description, ErrorCompletion done) override;
  void setRemoteDescription(const SessionDescription& description, ErrorCompletion done) override;
  void addIceCandidate(const IceCandidate& candidate) override;
  void removeIceCandidates(const QList<IceCandidate>& candidates) override;
  void getStats(StatsCompletion done) override;
  void close() override;
  SignalingState signalingState() const override { return signaling_; }
  IceConnectionState iceConnectionState() const override { return ice_; }
  IceGatheringState iceGatheringState() const override { return gathering_; }
  PeerConnectionState connectionState() const override { return connection_; }
  void setObserver(PeerConnectionObserver* observer) override { observer_ = observer; }

  // Tests: the connection's pipeline (null once closed).
  GstElement* pipelineForTesting() const { return pipeline_; }

  // Owner-thread ends of webrtcbin's events (posted by the handlers).
  void handleIceCandidate(guint mline, const QString& candidate);
  void handleStateNotify(const char* property, int value);
  void handleNegotiationNeeded();
  void handleStartReceiving(GstWebRTCRTPTransceiver* transceiver);
  void finishDescription(quint64 id, const QString& sdp, SdpType type, const QString& error);
  void finishSet(quint64 id, const QString& error);
  void finishStats(quint64 id, GstStructure* stats);

 private:
  GstPeerConnection(std::shared_ptr<FactorySettings> settings, PeerConnectionObserver* observer);
  bool build(const Configuration& configuration);
  void connectSignals();
  void create(bool offer, const MediaConstraints& constraints, DescriptionCompletion done);
  void setDescription(bool local, const SessionDescription& description, ErrorCompletion done);
  GstRtpTransceiverPtr addTransceiver(MediaKind kind, GstPad* sinkPad, std::shared_ptr<GstRtpSender> sender,
                                      GstWebRTCRTPTransceiverDirection direction);
  GstRtpTransceiverPtr wrapUnknownTransceiver(GstWebRTCRTPTransceiver* transceiver);
  // Links a branch's last element to a new send transceiver and counts what its encoder sends.
  bool sendFrom(GstElement* last, GstElement* encoder, MediaKind kind, VideoCodec codec,
                const std::shared_ptr<GstRtpSender>& sender);
  RtpSenderPtr addAudioBranch(const std::shared_ptr<LocalAudioTrack>& track);
  RtpSenderPtr addVideoBranch(const std::shared_ptr<LocalVideoTrack>& track);
  void addReceiveOnly(MediaKind kind);
  void failLater(std::function<void()> work);

  std::shared_ptr<FactorySettings> settings_;
  PeerConnectionObserver* observer_;
  std::unique_ptr<QObject> context_;
  gst::OwnerBridgePtr bridge_;
  ReceiveSlotsPtr slots_ = std::make_shared<ReceiveSlots>();
  GstElement* pipeline_ = nullptr;
  GstElement* webrtc_ = nullptr;
  bool closed_ = false;
  QList<GstRtpTransceiverPtr> transceivers_;
  std::vector<std::unique_ptr<CaptureTarget>> captureBranches_;
  std::vector<std::unique_ptr<AudioCaptureTarget>> microphoneBranches_;
  // Switch elements this connection lent to local tracks, taken back at close.
  std::vector<std::pair<std::shared_ptr<TrackBase>, GstElement*>> lentSwitches_;
  SignalingState signaling_ = SignalingState::Stable;
  IceConnectionState ice_ = IceConnectionState::New;
  IceGatheringState gathering_ = IceGatheringState::New;
  PeerConnectionState connection_ = PeerConnectionState::New;
  quint64 nextId_ = 1;
  std::map<quint64, DescriptionCompletion> descriptionDone_;
  std::map<quint64, ErrorCompletion> setDone_;
  std::map<quint64, StatsCompletion> statsDone_;
  // Previous readings for the rates the statistics give.
  struct RateSample {
    qint64 count = 0;
    qint64 atMs = 0;
  };
  QHash<QString, std::pair<RateSample, RateSample>> rateSamples_;  // base, latest
  qint64 createdMs_ = 0;
  QStringList localCandidateAddresses_;
  std::shared_ptr<TransportCounters> transport_ = std::make_shared<TransportCounters>();
  double rateOf(const QString& key, qint64 count);
  friend class StatsCollector;
};

}  // namespace rtc
