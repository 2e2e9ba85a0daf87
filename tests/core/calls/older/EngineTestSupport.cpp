/*
 * Takes the place of the signalling server and the media factory around an engine, so that two
 * engines can hold a call in one process. Payloads come in through one static tap, are recorded,
 * and are then queued to the sender's partner if it has one. Pair the engines before they emit:
 * earlier payloads are recorded but not carried over. The factory notes what an engine asks for
 * and forwards it to a real factory if it has one.
 */
#include "EngineTestSupport.h"

#include "core/calls/BVRTCUtil.h"

#include <QJsonArray>

namespace enginetest {

EmitRecorder::EmitRecorder() {
  // The tap captures this recorder, so it must not outlive it; the destructor removes it.
  calls::DNMRRTCClient::setEmitTapForTesting(
      [this](calls::DNMRRTCClient* client, const QString& key, const QJsonObject& payload) {
        const Emitted emitted{client, key, payload};
        all.append(emitted);
        deliver(emitted);
      });
}

EmitRecorder::~EmitRecorder() {
  // Clears the one shared tap, whoever set it, so the lifetimes of two recorders must not overlap.
  calls::DNMRRTCClient::setEmitTapForTesting({});
}

QList<Emitted> EmitRecorder::of(const calls::DNMRRTCClient* client) const {
  QList<Emitted> found;
  for (const Emitted& emitted : all) {
    // The stored QPointer turns null when its engine is deleted, so read an engine's payloads
    // while it is alive.
    if (emitted.client == client) found.append(emitted);
  }
  return found;
}

QList<QJsonObject> EmitRecorder::payloads(const calls::DNMRRTCClient* client, const QString& key, int type) const {
  QList<QJsonObject> found;
  for (const Emitted& emitted : of(client)) {
    if (emitted.key != key) continue;
    // A negative type turns the filter off. A payload without a numeric "type" reads as -1, so
    // asking for type 0 does not match it, as a default of 0 would.
    if (type >= 0 && emitted.payload.value(QStringLiteral("type")).toInt(-1) != type) continue;
    found.append(emitted.payload);
  }
  return found;
}

void EmitRecorder::pair(calls::DNMRRTCClient* a, calls::DNMRRTCClient* b) {
  partners_[a] = b;
  partners_[b] = a;
}

void EmitRecorder::deliver(const Emitted& emitted) {
  const auto it = partners_.find(emitted.client.data());
  // Unpaired senders and deleted partners end here; the payload stays recorded.
  if (it == partners_.end() || !it->second) return;
  // Copies for the queued call, which runs after the emitted reference may have gone.
  QPointer<calls::DNMRRTCClient> target = it->second;
  const QString key = emitted.key;
  const QJsonObject payload = emitted.payload;
  // The server relays later, never inside the sender's emit.
  QMetaObject::invokeMethod(
      target.data(),
      [target, key, payload] {
        if (!target) return;
        if (key == QLatin1String("sdp") || key == QLatin1String("candidate")) {
          // The addressee is checked first, so a payload meant for another name never reaches the
          // duplicate filter.
          if (payload.value(QStringLiteral("to")).toString() != target->callerName) return;
          if (target->emit_checkExitAndStoreEmitIsProcess(payload)) return;
          target->handleRTCData(payload);
        } else if (key == QLatin1String("remotePeerInfo")) {
          // The handler takes an array, so the single payload is wrapped. Events with other keys
          // are recorded but not relayed.
          target->handleRemotePeerInfo(QJsonArray{payload});
        }
      },
      Qt::QueuedConnection);
}

QList<rtc::VideoCodec> RecordingFactory::supportedVideoCodecs() const {
  // The codecs given at construction count only without a real factory.
  return real_ ? real_->supportedVideoCodecs() : codecs_;
}

void RecordingFactory::setPreferredVideoCodec(rtc::VideoCodec codec) {
  preferred.append(codec);
  if (real_) real_->setPreferredVideoCodec(codec);
}

rtc::PeerConnectionPtr RecordingFactory::createPeerConnection(const rtc::Configuration& configuration,
                                                              const rtc::MediaConstraints& madeWith,
                                                              rtc::PeerConnectionObserver* observer) {
  // Noted before the peer is made, so a null result is recorded too. Both lists grow together, so
  // one index describes the same peer in each.
  configurations.append(configuration);
  constraints.append(madeWith);
  return real_ ? real_->createPeerConnection(configuration, madeWith, observer) : nullptr;
}

rtc::AudioSourcePtr RecordingFactory::audioSource(const rtc::MediaConstraints& madeWith) {
  return real_ ? real_->audioSource(madeWith) : nullptr;
}

rtc::MediaStreamTrackPtr RecordingFactory::audioTrack(const rtc::AudioSourcePtr& source, const QString& trackId) {
  return real_ ? real_->audioTrack(source, trackId) : nullptr;
}

rtc::VideoSourcePtr RecordingFactory::videoSource() {
  return real_ ? real_->videoSource() : nullptr;
}

rtc::VideoTrackPtr RecordingFactory::videoTrack(const rtc::VideoSourcePtr& source, const QString& trackId) {
  return real_ ? real_->videoTrack(source, trackId) : nullptr;
}

rtc::CameraVideoCapturerPtr RecordingFactory::cameraCapturer(const rtc::VideoSourcePtr& source) {
  return real_ ? real_->cameraCapturer(source) : nullptr;
}

// Both sides share one room and swap the two names. The direction is 1 for the caller and 0 for
// the callee.
std::unique_ptr<calls::DNMRRTCClient> makeEngine(bool caller, const QList<calls::SignalICEServer>& iceServers,
                                                 const QList<calls::SignalICEServer>& iceServers2,
                                                 rtc::PeerConnectionFactoryPtr factory, int callType) {
  // The socket is made but never connected: payloads leave through the tap.
  return std::make_unique<calls::DNMRRTCClient>(QStringLiteral("https://127.0.0.1:9/"), iceServers,
                                                QStringLiteral("alice-bob"), caller ? kCaller : kCallee,
                                                QStringLiteral("test-token"), caller ? kCallee : kCaller, callType,
                                                caller ? 1 : 0, iceServers2, std::move(factory));
}

namespace {

rtc::MediaStreamTrackPtr senderTrackOf(const rtc::RtpTransceiverPtr& transceiver) {
  // Null if the transceiver, its sender or the track is missing, so tests can assert on the result
  // directly.
  return transceiver && transceiver->sender() ? transceiver->sender()->track() : nullptr;
}

}  // namespace

rtc::MediaStreamTrackPtr audioSenderTrack(const rtc::PeerConnectionPtr& peer) {
  return peer ? senderTrackOf(calls::BVRTCUtil::audioTransceiver(*peer)) : nullptr;
}

rtc::MediaStreamTrackPtr videoSenderTrack(const rtc::PeerConnectionPtr& peer) {
  return peer ? senderTrackOf(calls::BVRTCUtil::videoTransceiver(*peer)) : nullptr;
}

}  // namespace enginetest
