// Two connections of the peer-connection layer wired to each other in one process, each with the
// layer's test camera and microphone, the received video of each on a frame sink.

#include "BenchCall.h"
#include "core/rtc/MediaDevices.h"
#include "core/rtc/PeerConnection.h"
#include "core/rtc/VideoFrameSink.h"

namespace callbench {
namespace {

// One end of the call: it observes its own connection and hands each candidate straight to the
// other end. The connection, the other peer and the frame counter's lambda hold plain pointers
// into this struct, so a Peer must not move while a call is up; LayerCall keeps both as members.
struct Peer : rtc::PeerConnectionObserver {
  rtc::PeerConnectionPtr connection;
  Peer* other = nullptr;
  rtc::CameraVideoCapturerPtr capturer;
  std::unique_ptr<rtc::VideoFrameSink> sink = std::make_unique<rtc::VideoFrameSink>();
  qint64 frames = 0;

  void onIceCandidate(rtc::PeerConnection*, const rtc::IceCandidate& candidate) override {
    // A candidate raised while the other end has no connection, before its setUp() or after
    // close(), is dropped.
    if (other && other->connection) other->connection->addIceCandidate(candidate);
  }
  bool connected() const {
    // Without a connection the state reads as New, so connected() answers false before start() and
    // after close().
    const rtc::IceConnectionState state = connection ? connection->iceConnectionState() : rtc::IceConnectionState::New;
    return state == rtc::IceConnectionState::Connected || state == rtc::IceConnectionState::Completed;
  }
};

// The bytes of the "ssrc" receive report of audio.
qint64 receivedAudioBytes(const QList<rtc::StatsReport>& reports) {
  // The first matching report decides. With none the answer is 0, which audioBytes() can tell from
  // its -1 for "not answered yet".
  for (const rtc::StatsReport& r : reports) {
    if (r.type == QLatin1String("ssrc") && r.reportId.endsWith(QLatin1String("_recv")) &&
        r.values.value(QStringLiteral("mediaType")) == QLatin1String("audio"))
      return r.values.value(QStringLiteral("bytesReceived")).toLongLong();
  }
  return 0;
}

// Runs both ends from one factory. The steps report back through callbacks that capture `this`,
// and their errors gather in failure_, which the caller polls.
class LayerCall : public BenchCall {
 public:
  // Covers a call dropped without close(), as after a failed start. It also releases the
  // connections before the members go, so the sinks are still there while the connections end.
  ~LayerCall() override { close(); }

  bool start(const Rates& rates, QString* error) override {
    rtc::MediaDevices::setUseTestSourcesForTesting(true);
    factory_ = rtc::PeerConnectionFactory::create();
    if (!factory_) {
      *error = QStringLiteral("no peer-connection factory");
      return false;
    }
    factory_->setPreferredVideoCodec(rtc::VideoCodec::VP8);
    caller_.other = &callee_;
    callee_.other = &caller_;
    // The callee is built only if the caller was, so `error` keeps the reason of the first end
    // that failed.
    return setUp(caller_, QStringLiteral("caller"), rates, error) &&
           setUp(callee_, QStringLiteral("callee"), rates, error);
  }

  // Needs a successful start(). The answer can be made only once the callee has taken the remote
  // offer, so that step is nested in its callback; the two local descriptions are set alongside,
  // and the exchange does not wait for them.
  void offer() override {
    caller_.connection->createOffer({}, [this](const auto& offer, const auto& error) {
      if (!offer) return fail(QStringLiteral("offer: "), error);
      caller_.connection->setLocalDescription(*offer, [this](const auto& e) {
        if (e) fail(QStringLiteral("local offer: "), e);
      });
      callee_.connection->setRemoteDescription(*offer, [this](const auto& error) {
        if (error) return fail(QStringLiteral("remote offer: "), error);
        callee_.connection->createAnswer({}, [this](const auto& answer, const auto& error) {
          if (!answer) return fail(QStringLiteral("answer: "), error);
          callee_.connection->setLocalDescription(*answer, [this](const auto& e) {
            if (e) fail(QStringLiteral("local answer: "), e);
          });
          caller_.connection->setRemoteDescription(*answer, [this](const auto& e) {
            if (e) fail(QStringLiteral("remote answer: "), e);
          });
        });
      });
    });
  }

  bool iceConnected() const override { return caller_.connected() && callee_.connected(); }
  qint64 callerFrames() const override { return caller_.frames; }
  qint64 calleeFrames() const override { return callee_.frames; }

  void audioBytes(std::function<void(qint64, qint64)> done) override {
    // Shared, because the stats callbacks may run after this method has returned. Both counts
    // begin at -1, so the first answer finds the other still negative and does nothing: with 4000
    // in for the caller and -1 for the callee, only the callee's answer calls `done`.
    auto callerBytes = std::make_shared<qint64>(-1);
    auto calleeBytes = std::make_shared<qint64>(-1);
    auto both = [=] {
      if (*callerBytes >= 0 && *calleeBytes >= 0) done(*callerBytes, *calleeBytes);
    };
    caller_.connection->getStats([=](const QList<rtc::StatsReport>& r) {
      *callerBytes = receivedAudioBytes(r);
      both();
    });
    callee_.connection->getStats([=](const QList<rtc::StatsReport>& r) {
      *calleeBytes = receivedAudioBytes(r);
      both();
    });
  }

  QString failure() const override { return failure_; }

  void close() override {
    for (Peer* peer : {&caller_, &callee_}) {
      // Capture stops before its connection closes, and the factory goes last, after all that it
      // made. The checks make a second close() harmless; the frame counts and failure_ stay
      // readable.
      if (peer->capturer) peer->capturer->stopCapture();
      if (peer->connection) peer->connection->close();
      peer->capturer.reset();
      peer->connection.reset();
    }
    factory_.reset();
  }

 private:
  void fail(const QString& step, const std::optional<rtc::RtcError>& error) {
    // Keeps the first failure, since later ones may only follow from it. The text is never empty,
    // even without an error object ("offer: failed"), because an empty failure() means that all is
    // well.
    if (failure_.isEmpty()) failure_ = step + (error ? error->localizedDescription : QStringLiteral("failed"));
  }

  bool setUp(Peer& peer, const QString& name, const Rates& rates, QString* error) {
    // One bundled transport, as the engines' configuration and the bare side have it.
    rtc::Configuration configuration;
    configuration.bundlePolicy = rtc::BundlePolicy::MaxBundle;
    // The peer is passed as the observer, so its candidates reach onIceCandidate().
    peer.connection = factory_->createPeerConnection(configuration, {}, &peer);
    if (!peer.connection) {
      *error = name + QStringLiteral(": no connection");
      return false;
    }
    const rtc::MediaStreamTrackPtr audio =
        factory_->audioTrack(factory_->audioSource({}), name + QStringLiteral("-a0"));
    const rtc::VideoSourcePtr source = factory_->videoSource();
    const rtc::VideoTrackPtr video = factory_->videoTrack(source, name + QStringLiteral("-v0"));
    peer.capturer = factory_->cameraCapturer(source);
    const QList<rtc::CaptureDevice> cameras = rtc::CameraVideoCapturer::captureDevices();
    if (!peer.capturer || cameras.isEmpty()) {
      *error = name + QStringLiteral(": no test camera");
      return false;
    }
    // The 640x480 format, as the plain pipeline sends.
    rtc::CaptureFormat format = cameras.first().formats.value(0);
    // The first listed format is the fallback, or a default one if the list is empty. The loop
    // does not stop at a match, so the last 640x480 entry wins.
    for (const rtc::CaptureFormat& f : cameras.first().formats)
      if (f.dimensions == QSize(640, 480)) format = f;
    peer.capturer->startCapture(cameras.first(), format, 30);
    const rtc::RtpSenderPtr audioSender = peer.connection->addTrack(audio, {QStringLiteral("ARDAMS")});
    const rtc::RtpSenderPtr videoSender = peer.connection->addTrack(video, {QStringLiteral("ARDAMS")});
    if (!audioSender || !videoSender) {
      *error = name + QStringLiteral(": a track was not added");
      return false;
    }
    // The rates belong to the senders, so they can be set only after addTrack() has returned them.
    rtc::RtpParameters audioRate{{rtc::RtpEncodingParameters{rates.audioBitrate, std::nullopt}}};
    rtc::RtpParameters videoRate{{rtc::RtpEncodingParameters{rates.videoBitrate, std::nullopt}}};
    if (!audioSender->setParameters(audioRate) || !videoSender->setParameters(videoRate)) {
      *error = name + QStringLiteral(": the bit rates were not applied");
      return false;
    }
    // Runs after addTrack(), so that the video transceiver is there to be found, and before any
    // offer, so the sink is attached before the first picture can arrive.
    for (const rtc::RtpTransceiverPtr& t : peer.connection->transceivers()) {
      if (t->mediaType() != rtc::MediaKind::Video) continue;
      if (auto remote = std::dynamic_pointer_cast<rtc::VideoTrack>(t->receiver()->track()))
        remote->addSink(peer.sink.get());
    }
    // The sink is its own context object, so Qt runs the count on the sink's thread even if a
    // frame is signalled from another. Null images are not counted as received.
    QObject::connect(peer.sink.get(), &rtc::VideoFrameSink::videoFrameChanged, peer.sink.get(),
                     [p = &peer](const QImage& frame) {
                       if (!frame.isNull()) ++p->frames;
                     });
    return true;
  }

  rtc::PeerConnectionFactoryPtr factory_;
  Peer caller_;
  Peer callee_;
  QString failure_;
};

}  // namespace

std::unique_ptr<BenchCall> makeLayerCall() {
  return std::make_unique<LayerCall>();
}

}  // namespace callbench
