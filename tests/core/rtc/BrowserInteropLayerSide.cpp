// Our end of the browser call through the peer-connection layer: the test camera and microphone,
// one connection, the remote video on a frame sink, the received bytes from the legacy "ssrc"
// receive reports, asked for every quarter second.
#include <QTimer>

#include "BrowserInteropSides.h"
#include "core/rtc/MediaDevices.h"
#include "core/rtc/PeerConnection.h"
#include "core/rtc/VideoFrameSink.h"

namespace browserinterop {
namespace {

// Both the LocalSide the test drives and the observer the connection reports to. Descriptions go
// out from setLocal(), candidates from onIceCandidate(), and errors from any asynchronous step
// through fail().
class LayerSide : public LocalSide, public rtc::PeerConnectionObserver {
 public:
  // Stops the camera before closing the connection it feeds. Either pointer is null when start()
  // gave up early. The sink, timer and counters are still alive here, because members go only
  // after this body.
  ~LayerSide() override {
    if (capturer_) capturer_->stopCapture();
    if (connection_) connection_->close();
  }

  bool start(QString* error) override {
    // Comes before the factory is made and the cameras are listed, so that the list below holds
    // the test camera.
    rtc::MediaDevices::setUseTestSourcesForTesting(true);
    factory_ = rtc::PeerConnectionFactory::create();
    if (!factory_) {
      *error = QStringLiteral("no peer-connection factory");
      return false;
    }
    factory_->setPreferredVideoCodec(rtc::VideoCodec::VP8);
    rtc::Configuration configuration;
    configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
    connection_ = factory_->createPeerConnection(configuration, {}, this);
    if (!connection_) {
      *error = QStringLiteral("no connection");
      return false;
    }
    // One source joins both ends of the picture path: the capturer writes into it and track "v0"
    // reads from it.
    const rtc::VideoSourcePtr source = factory_->videoSource();
    capturer_ = factory_->cameraCapturer(source);
    const QList<rtc::CaptureDevice> cameras = rtc::CameraVideoCapturer::captureDevices();
    if (!capturer_ || cameras.isEmpty()) {
      *error = QStringLiteral("no test camera");
      return false;
    }
    // value(0) gives a default format instead of asserting when the camera lists none.
    capturer_->startCapture(cameras.first(), cameras.first().formats.value(0), 30);
    const QStringList streams{QStringLiteral("ARDAMS")};
    if (!connection_->addTrack(factory_->audioTrack(factory_->audioSource({}), QStringLiteral("a0")), streams) ||
        !connection_->addTrack(factory_->videoTrack(source, QStringLiteral("v0")), streams)) {
      *error = QStringLiteral("a track was not added");
      return false;
    }
    // Adding the tracks has already made the transceivers, and each has a receiver with its remote
    // track. Hooking the sink up now, before any description is exchanged, means the first decoded
    // frame is counted.
    for (const rtc::RtpTransceiverPtr& t : connection_->transceivers()) {
      if (t->mediaType() != rtc::MediaKind::Video) continue;
      if (auto remote = std::dynamic_pointer_cast<rtc::VideoTrack>(t->receiver()->track())) remote->addSink(&sink_);
    }
    connect(&sink_, &rtc::VideoFrameSink::videoFrameChanged, this, [this](const QImage& frame) {
      // A null image is a change of the sink's frame but not a picture, so it does not count.
      if (!frame.isNull()) ++received_.videoFrames;
    });
    // Frames are counted as they arrive, but byte totals move only when a report comes in, so
    // received() can pair a fresh frame count with older bytes.
    connect(&poll_, &QTimer::timeout, this, [this] { askStats(); });
    poll_.start(250);
    return true;
  }

  void createOffer() override {
    connection_->createOffer({}, [this](const auto& offer, const auto& error) {
      if (!offer) return fail(QStringLiteral("offer: "), error);
      setLocal(*offer);
    });
  }

  void setRemoteDescription(const QString& type, const QString& sdp) override {
    // Any type other than "offer" is taken as an answer.
    const bool offer = type == QLatin1String("offer");
    const rtc::SessionDescription description{offer ? rtc::SdpType::Offer : rtc::SdpType::Answer, sdp};
    connection_->setRemoteDescription(description, [this, offer](const auto& error) {
      if (error) return fail(QStringLiteral("remote description: "), error);
      // Candidates held back by addIceCandidate() go in now that a remote description exists to
      // place them. The exchange empties the list first, so none is added twice. After a failed
      // description this is not reached and they stay queued.
      for (const rtc::IceCandidate& c : std::exchange(early_, {})) connection_->addIceCandidate(c);
      remoteSet_ = true;
      // An answer ends the exchange; only an offer needs one made in return.
      if (!offer) return;
      connection_->createAnswer({}, [this](const auto& answer, const auto& error) {
        if (!answer) return fail(QStringLiteral("answer: "), error);
        setLocal(*answer);
      });
    });
  }

  void addIceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex) override {
    const rtc::IceCandidate c{candidate, sdpMid, sdpMLineIndex, QString()};
    // A connection refuses candidates until it has a remote description, and signalling may
    // deliver them sooner, so early ones wait in arrival order.
    if (remoteSet_) {
      connection_->addIceCandidate(c);
    } else {
      early_.append(c);
    }
  }

  Received received() const override { return received_; }

  void onIceCandidate(rtc::PeerConnection*, const rtc::IceCandidate& c) override {
    Q_EMIT iceCandidate(c.candidate, c.sdpMid, c.sdpMLineIndex);
  }
  void onIceConnectionStateChanged(rtc::PeerConnection*, rtc::IceConnectionState state) override {
    // Only the final state is reported. A disconnected link can still recover, so it is left
    // alone.
    if (state == rtc::IceConnectionState::Failed) Q_EMIT failed(QStringLiteral("ICE failed"));
  }

 private:
  void setLocal(const rtc::SessionDescription& description) {
    // The description is copied into the callback, which may run after the caller's object is
    // gone. It is sent only once it has been applied here, so the browser never gets one that this
    // end rejected.
    connection_->setLocalDescription(description, [this, description](const auto& error) {
      if (error) return fail(QStringLiteral("local description: "), error);
      Q_EMIT localDescription(
          description.type == rtc::SdpType::Offer ? QStringLiteral("offer") : QStringLiteral("answer"),
          description.sdp);
    });
  }

  void askStats() {
    connection_->getStats([this](const QList<rtc::StatsReport>& reports) {
      for (const rtc::StatsReport& r : reports) {
        // Keeps just the inbound streams: a report of type "ssrc" whose id ends in "_send" is
        // passed over.
        if (r.type != QLatin1String("ssrc") || !r.reportId.endsWith(QLatin1String("_recv"))) continue;
        const qint64 bytes = r.values.value(QStringLiteral("bytesReceived")).toLongLong();
        const QString kind = r.values.value(QStringLiteral("mediaType"));
        // The report carries a running total, so it replaces the old value instead of being added
        // to it.
        if (kind == QLatin1String("audio")) received_.audioBytes = bytes;
        if (kind == QLatin1String("video")) received_.videoBytes = bytes;
      }
    });
  }

  // With no error object the text still ends sensibly: step "offer: " gives "offer: failed".
  void fail(const QString& step, const std::optional<rtc::RtcError>& error) {
    Q_EMIT failed(step + (error ? error->localizedDescription : QStringLiteral("failed")));
  }

  rtc::PeerConnectionFactoryPtr factory_;
  rtc::PeerConnectionPtr connection_;
  rtc::CameraVideoCapturerPtr capturer_;
  rtc::VideoFrameSink sink_;
  QTimer poll_;
  Received received_;
  QList<rtc::IceCandidate> early_;
  bool remoteSet_ = false;
};

}  // namespace

std::unique_ptr<LocalSide> makeLayerSide() {
  return std::make_unique<LayerSide>();
}

}  // namespace browserinterop
