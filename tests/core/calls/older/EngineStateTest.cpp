// The older engine's object: its peers at construction, the preferred codec, the call-state
// setters, the ICE-state step and the senders' bit-rate caps.
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "core/calls/BVRTCUtil.h"

#include <gtest/gtest.h>

using calls::DNMRRTCClient;
using calls::DNMRRTCClientTestAccess;
using namespace enginetest;

namespace {

// The base class switches the test sources on before each test and off after it. Engines are
// locals of the test body, so they are gone before TearDown drains the queued work.
class OlderEngineState : public TestSourcesTest {
 protected:
  // Wraps a real factory, so peers and tracks really exist while their configurations are noted.
  // Every call makes a new recorder, so one engine's counts never mix with another's.
  static std::shared_ptr<RecordingFactory> recording() {
    return std::make_shared<RecordingFactory>(rtc::PeerConnectionFactory::create());
  }
};

// Keeps what was last written, so parameters() reads back the engine's own change, and counts the
// writes, so an untouched sender differs from one rewritten with equal values.
class FakeSender : public rtc::RtpSender {
 public:
  explicit FakeSender(int encodings) { parameters_.encodings.resize(encodings); }
  rtc::MediaStreamTrackPtr track() const override { return nullptr; }
  rtc::RtpParameters parameters() const override { return parameters_; }
  bool setParameters(const rtc::RtpParameters& parameters) override {
    ++sets;
    parameters_ = parameters;
    return true;
  }
  rtc::RtpParameters parameters_;
  int sets = 0;
};

}  // namespace

TEST_F(OlderEngineState, TheCalleeBuildsAMainAndARelayOnlyAudioSubPeerTheCallerNone) {
  auto factory = recording();
  auto callee = makeEngine(false, stunList(), stunList(), factory, 1);
  ASSERT_TRUE(callee->mainPeer());
  ASSERT_TRUE(callee->subPeer());
  // Fatal, because the next lines index both entries. The order matters too: the main peer is made
  // first and the sub peer second.
  ASSERT_EQ(factory->configurations.size(), 2);
  EXPECT_EQ(factory->configurations[0].iceTransportPolicy, rtc::IceTransportPolicy::All);
  EXPECT_EQ(factory->configurations[1].iceTransportPolicy, rtc::IceTransportPolicy::Relay);
  EXPECT_EQ(factory->constraints[0].optional.value(QStringLiteral("DtlsSrtpKeyAgreement")), QStringLiteral("true"));
  EXPECT_TRUE(calls::BVRTCUtil::videoTransceiver(*callee->mainPeer()));
  EXPECT_TRUE(calls::BVRTCUtil::audioTransceiver(*callee->subPeer()));
  EXPECT_FALSE(calls::BVRTCUtil::videoTransceiver(*callee->subPeer()));
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateIncoming);
  EXPECT_TRUE(callee->videoEnable());
  EXPECT_TRUE(callee->micEnable());
  // Peers are numbered from 1: 1 is the main peer and 2 the sub peer.
  EXPECT_EQ(callee->currentPeer(), 1);
  // Both peers' received audio waits for the peer switch.
  for (const auto& peer : {callee->mainPeer(), callee->subPeer()}) {
    const auto receiver = calls::BVRTCUtil::audioTransceiver(*peer)->receiver();
    ASSERT_TRUE(receiver && receiver->track());
    EXPECT_FALSE(receiver->track()->isEnabled());
  }

  // An empty second server list is what leaves out the sub peer.
  auto noSub = makeEngine(false, stunList(), {}, recording());
  EXPECT_TRUE(noSub->mainPeer());
  EXPECT_FALSE(noSub->subPeer());

  auto callerFactory = recording();
  // The caller gets both server lists, so its lack of peers comes from its role and not from
  // missing servers.
  auto caller = makeEngine(true, stunList(), stunList(), callerFactory);
  EXPECT_FALSE(caller->mainPeer());
  EXPECT_FALSE(caller->subPeer());
  EXPECT_TRUE(callerFactory->configurations.isEmpty());
  EXPECT_EQ(caller->callState, calls::DNMRRTCClientStateOutgoing);
  EXPECT_FALSE(caller->videoEnable());
}

TEST_F(OlderEngineState, ALaterMainPeerGetsTheSameVideoTrackAndCapturer) {
  auto callee = makeEngine(false, stunList(), {}, recording(), 1);
  CountingWindow window;
  callee->setDelegate(&window, &window);
  const rtc::VideoTrackPtr track = callee->getLocalVideoTrack();
  const rtc::CameraVideoCapturerPtr capturer = callee->getCameraVideoCapture();
  ASSERT_TRUE(track);
  ASSERT_TRUE(capturer);
  // Held so that the new peer can be compared with it, and so that it can still be closed once the
  // engine has moved on.
  const rtc::PeerConnectionPtr first = callee->mainPeer();
  callee->createPeerConnectionWithICEServer(stunList(), false);
  ASSERT_NE(callee->mainPeer(), first);
  EXPECT_EQ(callee->getLocalVideoTrack(), track);
  EXPECT_EQ(callee->getCameraVideoCapture(), capturer);
  EXPECT_EQ(videoSenderTrack(callee->mainPeer()), track);
  // The window was set after construction had made the capturer, so a count above zero would mean
  // that the second peer made another.
  EXPECT_EQ(window.capturersMade, 0);
  // The window hears of the new peer's receiving video track.
  ASSERT_EQ(window.remoteVideoTracks.size(), 1);
  EXPECT_EQ(window.remoteVideoTracks[0], callee->getRemoteVideoTrack());
  first->close();
}

TEST_F(OlderEngineState, TheLastOfVp8AndVp9InTheEncodersListIsPreferred) {
  struct Case {
    const char* name;
    QList<rtc::VideoCodec> codecs;
    std::optional<rtc::VideoCodec> last;
  };
  const QList<Case> cases = {
      {"VP9 then VP8", {rtc::VideoCodec::VP9, rtc::VideoCodec::VP8}, rtc::VideoCodec::VP8},
      {"VP8 then VP9", {rtc::VideoCodec::VP8, rtc::VideoCodec::VP9}, rtc::VideoCodec::VP9},
      {"none", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a real factory the recorder reports just the case's codecs and notes each
    // preference, so the result does not depend on the codecs of the machine.
    auto factory = std::make_shared<RecordingFactory>(nullptr, c.codecs);
    auto engine = makeEngine(true, {}, {}, factory);
    // Just the final preference counts, so the engine may set one per codec on its way: VP9 then
    // VP8 must end at VP8. An empty list must set none, and last() may not be called on an empty
    // QList.
    EXPECT_EQ(factory->preferred.isEmpty() ? std::nullopt : std::optional(factory->preferred.last()), c.last);
  }
}

TEST_F(OlderEngineState, TheCallStateOnlyRises) {
  auto caller = makeEngine(true, {}, {}, nullptr);
  QList<qint64> seen;
  caller->callStateUpdate = [&](qint64 state) { seen.append(state); };
  // A caller starts as outgoing, and neither 1 nor 2 lies above that, so the callback stays
  // silent. 4 is higher and is reported although 3 was skipped; the 3 that follows is dropped,
  // which leaves one entry.
  caller->setCallState(1);
  caller->setCallState(2);
  EXPECT_TRUE(seen.isEmpty());
  caller->setCallState(4);
  caller->setCallState(3);
  EXPECT_EQ(seen, (QList<qint64>{4}));
  EXPECT_EQ(caller->callState, 4);
}

TEST_F(OlderEngineState, JoinFlagsOnlyEverBecomeSet) {
  auto caller = makeEngine(true, {}, {}, nullptr);
  caller->setIsCalleeJoinRoom(true);
  EXPECT_EQ(caller->callState, calls::DNMRRTCClientStateRemoteRinging);
  // Clearing is ignored: the flag stays true after false is passed.
  caller->setIsCalleeJoinRoom(false);
  EXPECT_TRUE(caller->isCalleeJoinRoom);

  // The callee's own join does not ring.
  auto callee = makeEngine(false, {}, {}, nullptr);
  callee->setIsCalleeJoinRoom(true);
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateIncoming);
}

TEST_F(OlderEngineState, TheCallerJoiningTellsTheWindowAndSendsTheOwedAnswer) {
  // Without a window nobody is told and the answer stays owed.
  auto alone = makeEngine(false, {}, {}, nullptr);
  // Set directly, since no offer was exchanged that could have left an answer owed.
  DNMRRTCClientTestAccess::setNeedResendAnswer(*alone, true);
  alone->setIsCallerJoinRoom(true);
  EXPECT_TRUE(alone->isCallerJoinRoom);
  EXPECT_TRUE(DNMRRTCClientTestAccess::needResendAnswer(*alone));
  EXPECT_EQ(alone->callState, calls::DNMRRTCClientStateIncoming);

  auto callee = makeEngine(false, {}, {}, nullptr);
  CountingWindow window;
  callee->setDelegate(&window, &window);
  DNMRRTCClientTestAccess::setNeedResendAnswer(*callee, true);
  // With a window set, the same call reports the join, clears the owed answer and moves the state
  // from incoming to connecting.
  callee->setIsCallerJoinRoom(true);
  EXPECT_EQ(window.callerJoined, 1);
  EXPECT_FALSE(DNMRRTCClientTestAccess::needResendAnswer(*callee));
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateConnecting);  // answered
  // The flag is already set, so repeating the call must not report the join a second time.
  callee->setIsCallerJoinRoom(true);
  EXPECT_EQ(window.callerJoined, 1);
}

TEST_F(OlderEngineState, TheAcceptanceMovesTheCallerByTheMediaState) {
  auto waiting = makeEngine(true, {}, {}, nullptr);
  waiting->setIsCalleeAcceptCall(true);
  EXPECT_EQ(waiting->callState, calls::DNMRRTCClientStateConnecting);
  // Two separate switches: the call's own microphone gate stays shut until media is connected,
  // while micEnable keeps the user's choice.
  EXPECT_FALSE(DNMRRTCClientTestAccess::isMicOpenForCall(*waiting));
  EXPECT_TRUE(waiting->micEnable());  // the user did not mute

  // Connected already: in call on the main peer, whichever peer connected.
  auto connected = makeEngine(true, {}, {}, nullptr);
  // Stands for connected media without needing a real peer; the engine has no factory here.
  DNMRRTCClientTestAccess::setSdpState(*connected, 1);
  // Moves off the main peer first, so that the 1 expected below proves a switch back and not
  // merely the starting value.
  connected->switchPeer(2);
  connected->setIsCalleeAcceptCall(true);
  EXPECT_EQ(connected->callState, calls::DNMRRTCClientStateInCall);
  EXPECT_EQ(connected->currentPeer(), 1);
  EXPECT_TRUE(DNMRRTCClientTestAccess::isMicOpenForCall(*connected));

  // The callee ignores it.
  auto callee = makeEngine(false, {}, {}, nullptr);
  callee->setIsCalleeAcceptCall(true);
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateIncoming);
}

TEST_F(OlderEngineState, AnotherUuidEndsTheCall) {
  auto callee = makeEngine(false, {}, {}, nullptr);
  callee->uuid = QStringLiteral("mine");
  EXPECT_TRUE(callee->isSameUUID(QStringLiteral("mine")));
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateIncoming);
  // Not a plain query: a mismatch ends the call as a side effect, so callers must not use it just
  // to compare.
  EXPECT_FALSE(callee->isSameUUID(QStringLiteral("theirs")));
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateEnded);
}

// The first peer to be connected decides the peer switched to; completed alone counts for
// nothing.
TEST_F(OlderEngineState, TheFirstConnectedPeerStartsTheCall) {
  auto callee = makeEngine(false, stunList(), stunList(), recording());
  // The state must already be connecting, or a connected peer would not start the call; the early
  // engine below shows that case.
  callee->setCallState(calls::DNMRRTCClientStateConnecting);
  // Calls the engine's handler directly, so no network is involved. The peer pointer passed in
  // decides whether peer1Ok or peer2Ok is set.
  DNMRRTCClientTestAccess::iceStateChanged(*callee, callee->mainPeer().get(), rtc::IceConnectionState::Completed);
  EXPECT_FALSE(DNMRRTCClientTestAccess::peer1Ok(*callee));
  EXPECT_EQ(callee->mediaState(), 0);
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateConnecting);

  // The media state goes from 0 to 1 here, and that first change picks the peer: the sub peer
  // connected, so the current peer becomes 2.
  DNMRRTCClientTestAccess::iceStateChanged(*callee, callee->subPeer().get(), rtc::IceConnectionState::Connected);
  EXPECT_TRUE(DNMRRTCClientTestAccess::peer2Ok(*callee));
  EXPECT_EQ(callee->mediaState(), 1);
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateInCall);
  EXPECT_EQ(callee->currentPeer(), 2);
  const auto subReceiver = calls::BVRTCUtil::audioTransceiver(*callee->subPeer())->receiver()->track();
  const auto mainReceiver = calls::BVRTCUtil::audioTransceiver(*callee->mainPeer())->receiver()->track();
  // The switch enables received audio on the chosen peer alone; with both enabled the other side
  // could be heard twice.
  EXPECT_TRUE(subReceiver->isEnabled());
  EXPECT_FALSE(mainReceiver->isEnabled());

  DNMRRTCClientTestAccess::iceStateChanged(*callee, callee->mainPeer().get(), rtc::IceConnectionState::Connected);
  EXPECT_TRUE(DNMRRTCClientTestAccess::peer1Ok(*callee));
  EXPECT_EQ(callee->currentPeer(), 2);  // the media state was already set

  // Not yet accepted: connected shuts microphone and video.
  auto early = makeEngine(false, stunList(), {}, recording(), 1);
  DNMRRTCClientTestAccess::iceStateChanged(*early, early->mainPeer().get(), rtc::IceConnectionState::Connected);
  EXPECT_EQ(early->mediaState(), 1);
  EXPECT_EQ(early->callState, calls::DNMRRTCClientStateIncoming);
  EXPECT_FALSE(DNMRRTCClientTestAccess::isMicOpenForCall(*early));
  EXPECT_FALSE(early->videoEnable());
  // The shut microphone must reach the sender's track as well, not just the engine's flag, or
  // sound would go out before the call is accepted.
  EXPECT_FALSE(audioSenderTrack(early->mainPeer())->isEnabled());
}

TEST_F(OlderEngineState, BitRateCapsOfASender) {
  auto engine = makeEngine(true, {}, {}, nullptr);
  // Zero and negative caps must cause no write at all, so the sender keeps the limits it had.
  for (const int kbps : {0, -3}) {
    auto sender = std::make_shared<FakeSender>(2);
    engine->setMaxBitrate(kbps, sender);
    EXPECT_EQ(sender->sets, 0) << kbps;
  }
  // Two encodings, so that a cap applied to the first alone would fail.
  auto sender = std::make_shared<FakeSender>(2);
  engine->setMaxBitrate(16, sender);
  // One write carries the change for both encodings.
  ASSERT_EQ(sender->sets, 1);
  for (const rtc::RtpEncodingParameters& encoding : sender->parameters_.encodings) {
    // A kilobit counts as 1024 bits here: 16 * 1024 = 16384. The minimum is three quarters of the
    // cap, 12 * 1024 = 12288.
    EXPECT_EQ(encoding.maxBitrateBps, 16384);
    EXPECT_EQ(encoding.minBitrateBps, 12288);
  }
}
