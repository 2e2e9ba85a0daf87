#pragma once
// Shared pieces of the older engine's in-process tests: a reach into the engine's private
// state, a recorder of every emitted payload, a relay that carries payloads between two engines
// the way the signalling server does, a window that counts what it is told, and a factory that
// records the peers' configurations.
#include "TestSupport.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/rtc/MediaDevices.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace calls {

// The engine's private parts the tests read or drive.
class DNMRRTCClientTestAccess {
 public:
  static void setSdpState(DNMRRTCClient& client, qint64 state) { client.sdpState = state; }
  static void setOfferSerialNumber(DNMRRTCClient& client, int sn) { client.currentOfferSerialNumber = sn; }
  static void setNeedResendAnswer(DNMRRTCClient& client, bool need) { client.needResendAnswer = need; }
  static bool needResendAnswer(const DNMRRTCClient& client) { return client.needResendAnswer; }
  static bool peer1Ok(const DNMRRTCClient& client) { return client.peer1Ok; }
  static bool peer2Ok(const DNMRRTCClient& client) { return client.peer2Ok; }
  static bool isMicOpenForCall(const DNMRRTCClient& client) { return client.callMicOpen_; }
  static void iceStateChanged(DNMRRTCClient& client, rtc::PeerConnection* peer, rtc::IceConnectionState state) {
    client.onIceConnectionStateChanged(peer, state);
  }
  static rtc::PeerConnectionFactoryPtr factory(const DNMRRTCClient& client) { return client.factory; }
};

}  // namespace calls

namespace enginetest {

struct Emitted {
  QPointer<calls::DNMRRTCClient> client;
  QString key;
  QJsonObject payload;
};

// Installs the emit tap for its lifetime: records every payload and hands it to the relay.
class EmitRecorder {
 public:
  EmitRecorder();
  ~EmitRecorder();
  QList<Emitted> all;
  QList<Emitted> of(const calls::DNMRRTCClient* client) const;
  // Payloads of that engine on the event, with the peer-info "type" when given.
  QList<QJsonObject> payloads(const calls::DNMRRTCClient* client, const QString& key, int type = -1) const;
  // Carries payloads between two engines: "sdp" and "candidate" arrive as the other's
  // "remoteRtcData" (addressee and duplicate filter first), "remotePeerInfo" unchanged; later,
  // on the engines' thread, as over a network.
  void pair(calls::DNMRRTCClient* a, calls::DNMRRTCClient* b);

 private:
  void deliver(const Emitted& emitted);
  std::map<const calls::DNMRRTCClient*, QPointer<calls::DNMRRTCClient>> partners_;
};

// Only counts; the engine's calls to it are what the tests look at.
class CountingWindow : public QObject, public calls::DNMRRTCClientDelegate {
 public:
  void appClientDidReceiveLocalVideoTrack(calls::DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidReceiveRemoteVideoTrack(calls::DNMRRTCClient*, const rtc::VideoTrackPtr& track) override {
    remoteVideoTracks.append(track);
  }
  void appClientDidCreateLocalCapturer(calls::DNMRRTCClient*, const rtc::CameraVideoCapturerPtr&) override {
    ++capturersMade;
  }
  void appClientDidReceiveOfferWithUserName(calls::DNMRRTCClient*, const QString&) override {}
  void appClientDidGetStatsString(calls::DNMRRTCClient*, const QString&) override {}
  void appClientDidChangeConnectionState(calls::DNMRRTCClient*, rtc::IceConnectionState) override {}
  void appClientDidStreamRuningCheckState(calls::DNMRRTCClient*, bool) override {}
  void appClientDidClose(calls::DNMRRTCClient*, bool) override { ++closes; }
  void appClientDidCallerJoinRoom(calls::DNMRRTCClient*) override { ++callerJoined; }
  void appClientCallTypeCahngeFromRemote(calls::DNMRRTCClient*) override {}

  QList<rtc::VideoTrackPtr> remoteVideoTracks;
  int capturersMade = 0;
  int closes = 0;
  int callerJoined = 0;
};

// The real factory, recording each connection's configuration; or, without one, a factory that
// only reports its codecs and makes nothing.
class RecordingFactory : public rtc::PeerConnectionFactory {
 public:
  explicit RecordingFactory(rtc::PeerConnectionFactoryPtr real, QList<rtc::VideoCodec> codecs = {})
      : real_(std::move(real)), codecs_(std::move(codecs)) {}
  QList<rtc::VideoCodec> supportedVideoCodecs() const override;
  void setPreferredVideoCodec(rtc::VideoCodec codec) override;
  rtc::PeerConnectionPtr createPeerConnection(const rtc::Configuration& configuration,
                                              const rtc::MediaConstraints& constraints,
                                              rtc::PeerConnectionObserver* observer) override;
  rtc::AudioSourcePtr audioSource(const rtc::MediaConstraints& constraints) override;
  rtc::MediaStreamTrackPtr audioTrack(const rtc::AudioSourcePtr& source, const QString& trackId) override;
  rtc::VideoSourcePtr videoSource() override;
  rtc::VideoTrackPtr videoTrack(const rtc::VideoSourcePtr& source, const QString& trackId) override;
  rtc::CameraVideoCapturerPtr cameraCapturer(const rtc::VideoSourcePtr& source) override;

  QList<rtc::Configuration> configurations;
  QList<rtc::MediaConstraints> constraints;
  QList<rtc::VideoCodec> preferred;

 private:
  rtc::PeerConnectionFactoryPtr real_;
  QList<rtc::VideoCodec> codecs_;
};

// An engine of one side of a test call ("alice" calls "bob"), with the factory given.
std::unique_ptr<calls::DNMRRTCClient> makeEngine(bool caller, const QList<calls::SignalICEServer>& iceServers,
                                                 const QList<calls::SignalICEServer>& iceServers2,
                                                 rtc::PeerConnectionFactoryPtr factory, int callType = 0);
inline const QString kCaller = QStringLiteral("alice");
inline const QString kCallee = QStringLiteral("bob");

// A test whose engines take the test sources as their devices, its queued work drained after.
class TestSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { rtc::MediaDevices::setUseTestSourcesForTesting(true); }
  void TearDown() override {
    rtc::MediaDevices::setUseTestSourcesForTesting(false);
    ASSERT_TRUE(testsupport::drain());
  }
  // One STUN server on loopback, for peers that need no relay.
  static QList<calls::SignalICEServer> stunList() {
    calls::SignalICEServer server;
    server.url = QStringLiteral("stun:127.0.0.1:3478");
    return {server};
  }
};

// The audio sender's track of a peer; null without one.
rtc::MediaStreamTrackPtr audioSenderTrack(const rtc::PeerConnectionPtr& peer);
rtc::MediaStreamTrackPtr videoSenderTrack(const rtc::PeerConnectionPtr& peer);

}  // namespace enginetest
