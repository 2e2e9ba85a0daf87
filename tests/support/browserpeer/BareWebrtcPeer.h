#pragma once
// A plain webrtcbin pipeline with the test sources, encoders, caps and bit rates of a call: the
// yardstick the call tests and the call benchmark hold the peer-connection layer against, and a
// peer that proves the browser harness on its own. Owned by a thread with a Qt event loop; every
// signal arrives there (GStreamer's threads only post to it).
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;

namespace browserpeer {

// What both sides of a comparison send: one camera-sized test picture and one test tone.
struct MediaSettings {
  int width = 640;
  int height = 480;
  int fps = 30;
  int videoBitrate = 1000000;  // bit/s, the VP8 encoder's target
  int audioBitrate = 32000;    // bit/s, Opus
};

// Totals of what arrived, counted where webrtcbin hands the RTP on and after decoding.
struct ReceivedTotals {
  qint64 audioBytes = 0;
  qint64 videoBytes = 0;
  qint64 audioBuffers = 0;  // decoded
  qint64 videoFrames = 0;   // decoded
};

class BareWebrtcPeer : public QObject {
  Q_OBJECT
 public:
  explicit BareWebrtcPeer(const MediaSettings& settings = {}, QObject* parent = nullptr);
  ~BareWebrtcPeer() override;

  // Builds the pipeline and sets it playing; false (with the reason) when an element is missing.
  bool start(QString* error);
  void stop();

  // Makes an offer and sets it locally; localDescription follows.
  void createOffer();
  // "offer" or "answer"; an offer is answered at once (localDescription follows).
  void setRemoteDescription(const QString& type, const QString& sdp);
  void addIceCandidate(int sdpMLineIndex, const QString& candidate);

  ReceivedTotals received() const;
  // The webrtcbin ICE connection state (GstWebRTCICEConnectionState: 2 connected, 3 completed).
  int iceConnectionState() const { return ice_.load(); }

 Q_SIGNALS:
  void localDescription(const QString& type, const QString& sdp);
  void iceCandidate(int sdpMLineIndex, const QString& candidate);
  void iceConnected();
  void firstVideoFrame();
  void failed(const QString& reason);

 private:
  struct Shared;
  void onRemotePad(void* pad);
  void onDecodedPad(void* pad);
  // Creates an offer (or answer), sets it locally and hands it on.
  void describe(bool offer);

  MediaSettings settings_;
  GstElement* pipeline_ = nullptr;
  GstElement* webrtc_ = nullptr;
  std::shared_ptr<Shared> shared_;
  std::atomic<int> ice_{0};
};

}  // namespace browserpeer
