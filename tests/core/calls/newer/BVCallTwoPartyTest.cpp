// Two newer engines in one process through the emulator's nine calls, with real webrtcbin peers
// on loopback (test sources): the callee fetches the call, answers, both connect with audio
// flowing both ways; either side's hang-up ends both (the other hears it from its poll); an
// unanswered call ends at the waiting limit; the service ending the room ends a connected call.
#include <gtest/gtest.h>

#include <optional>

#include "BVCallTestSupport.h"
#include "CaptureSources.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "core/calls/SignalingJson.h"
#include "core/rtc/MediaDevices.h"

using calls::BVCallClient;
using calls::BVCallState;

namespace {

class BVCallTwoPartyTest : public bvcalltest::BVCallTest {
 protected:
  void SetUp() override {
    rtc::MediaDevices::setUseTestSourcesForTesting(true);
    bvcalltest::BVCallTest::SetUp();
    if (HasFatalFailure()) return;
    // Polls and checks every 100 ms: the connected poll runs every half second.
    BVCallClient::setTimingsForTesting(shortTimings(100));
  }
  void TearDown() override {
    callee.reset();
    caller.reset();
    bvcalltest::BVCallTest::TearDown();
    rtc::MediaDevices::setUseTestSourcesForTesting(false);
  }
  // alice calls bob; bob's engine is made from the pending call the service hands him, as the
  // call manager makes it. A callee check tick, when given, is the one bob's engine is made with.
  void ring(bool video = false, std::optional<int> calleeCheckMs = std::nullopt) {
    caller = std::make_unique<BVCallClient>(QStringLiteral("alice"), jwt["alice"], QStringLiteral("bob"), video, true,
                                            QList<calls::TurnServerModel>{}, std::nullopt, std::nullopt, std::nullopt);
    callerOut.attach(*caller);
    ASSERT_TRUE(testsupport::spinUntil([&] { return caller->roomId.has_value(); }, 15000));
    const apitest::CallResult pending =
        run([&](auto c) { api::AccountSysAPI::instance().incomingCall("bob", jwt["bob"], c); });
    const calls::IncomingCallResponseModel reply(pending.data.object());
    ASSERT_TRUE(reply.data && reply.data->roomInfo && reply.data->callerSDP);
    ASSERT_EQ(reply.data->roomInfo->roomId, caller->roomId);
    const std::optional<rtc::SessionDescription> offer =
        calls::descriptionFromJSONDictionary(QJsonDocument::fromJson(reply.data->callerSDP->toUtf8()).object());
    ASSERT_TRUE(offer);
    if (calleeCheckMs) {
      BVCallClient::Timings t = shortTimings(100);
      t.checkMs = *calleeCheckMs;  // read once, when the engine starts its check timer
      BVCallClient::setTimingsForTesting(t);
    }
    callee = std::make_unique<BVCallClient>(QStringLiteral("bob"), jwt["bob"], reply.data->remoteAccountName, video,
                                            false, reply.data->turnServerList.value_or(QList<calls::TurnServerModel>{}),
                                            offer, reply.data->roomInfo, reply.data->agoraInfo);
    calleeOut.attach(*callee);
  }
  // Both connected and hearing each other.
  void connect() {
    callee->answerCall();
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return caller->callState() == BVCallState::connected && callee->callState() == BVCallState::connected; },
        30000));
    caller->setMicEnable(true);
    callee->setMicEnable(true);
    const auto hearing = [](BVCallClient& e) {
      return e.peerController && e.peerController->statsBuilder.receiveAudioBitrate() > 0;
    };
    ASSERT_TRUE(testsupport::spinUntil([&] { return hearing(*caller) && hearing(*callee); }, 30000));
    EXPECT_EQ(caller->currentPeer, calls::BVCallPeer::normal);
    EXPECT_EQ(callee->currentPeer, calls::BVCallPeer::normal);
  }
  bool bothEnded() const { return caller->callState() == BVCallState::end && callee->callState() == BVCallState::end; }

  std::unique_ptr<BVCallClient> caller, callee;
  bvcalltest::Outputs callerOut, calleeOut;
};

}  // namespace

// A connected call with audio both ways, then either side hangs up: its hang-up request ends the
// room, and the other side ends on its poll's "call over" without a request of its own.
TEST_F(BVCallTwoPartyTest, ConnectsWithMediaBothWaysAndEitherSideHangsUp) {
  for (const bool callerHangsUp : {true, false}) {
    SCOPED_TRACE(callerHangsUp ? "the caller hangs up" : "the callee hangs up");
    emulator->clearRequests();
    callerOut = {};
    calleeOut = {};
    ring();
    if (HasFatalFailure()) return;
    connect();
    if (HasFatalFailure()) return;
    EXPECT_EQ(callerOut.states, QList<BVCallState>{BVCallState::connected});  // straight from ringing
    EXPECT_EQ(calleeOut.states, (QList<BVCallState>{BVCallState::connecting, BVCallState::connected}));
    // Once audio arrives, the next statistics text says so ("H").
    const auto hearsIt = [](const bvcalltest::Outputs& o) {
      return !o.stats.isEmpty() && o.stats.last().contains(" RTC: H");
    };
    ASSERT_TRUE(testsupport::spinUntil([&] { return hearsIt(callerOut) && hearsIt(calleeOut); }));
    ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/connection/peer", 2));
    const QString roomId = *caller->roomId;

    BVCallClient& first = callerHangsUp ? *caller : *callee;
    BVCallClient& other = callerHangsUp ? *callee : *caller;
    first.selfHangup = true;
    first.setCallState(BVCallState::end);
    ASSERT_TRUE(testsupport::spinUntil([&] { return bothEnded(); }, 15000));
    EXPECT_FALSE(first.skipHangupAPI);
    EXPECT_TRUE(other.skipHangupAPI);
    EXPECT_EQ(callerOut.hangups, 1);
    EXPECT_EQ(calleeOut.hangups, 1);
    const QJsonArray hangups = room(roomId)["hangups"].toArray();
    ASSERT_EQ(hangups.size(), 1);
    EXPECT_EQ(hangups[0]["by"].toString(), callerHangsUp ? "alice" : "bob");
    EXPECT_EQ(room(roomId)["endReason"].toString(), "hangup");
    callee.reset();
    caller.reset();
  }
}

// Nobody answers: the caller ends at the waiting limit and tells the service; the callee's poll
// then hears that the call is over. The callee's own limit is put far off: made a moment after the
// caller, its limit would otherwise race the poll that hears the caller's hang-up.
TEST_F(BVCallTwoPartyTest, UnansweredCallEndsAtTheWaitingLimit) {
  ring(false, 1000);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::spinUntil([&] { return caller->callState() == BVCallState::end; }, 20000));
  EXPECT_EQ(caller->waitingSec, 60);
  EXPECT_FALSE(caller->skipHangupAPI);
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee->callState() == BVCallState::end; }, 15000));
  EXPECT_TRUE(callee->skipHangupAPI);
  EXPECT_EQ(room(*caller->roomId)["hangups"].toArray().size(), 1);
}

// The service ends a connected call (its room rang out or is gone): both polls hear it, both
// engines end and neither sends a hang-up.
TEST_F(BVCallTwoPartyTest, ServiceEndingTheRoomEndsAConnectedCall) {
  ring();
  if (HasFatalFailure()) return;
  connect();
  if (HasFatalFailure()) return;
  emulator->control("bvcall.end", {{"roomId", *caller->roomId}, {"reason", "closed"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return bothEnded(); }, 15000));
  EXPECT_TRUE(caller->skipHangupAPI);
  EXPECT_TRUE(callee->skipHangupAPI);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestCount("/signaling/v4/hangup"), 0);
}

// Answer pressed before the answer exists: the acceptance goes once the answer is made, and the
// call connects (it used to die at the waiting limit).
TEST_F(BVCallTwoPartyTest, AnswerBeforeTheLocalAnswerExistsIsSentWhenItExists) {
  ring();
  if (HasFatalFailure()) return;
  // The answer is made asynchronously: right after construction it does not exist yet.
  ASSERT_FALSE(callee->peerController->localSDP);
  callee->answerCall();
  EXPECT_EQ(requestCount("/signaling/v4/accept"), 0);
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/accept", 1));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return caller->callState() == BVCallState::connected && callee->callState() == BVCallState::connected; },
      30000));
}

// A video call: each side gets its own and the other's video track, and the room says "video".
TEST_F(BVCallTwoPartyTest, VideoCallCarriesVideoBothWays) {
  ring(true);
  if (HasFatalFailure()) return;
  EXPECT_EQ(room(*caller->roomId)["callType"].toString(), "video");
  connect();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::spinUntil([&] { return callerOut.remoteVideoTracks > 0 && calleeOut.remoteVideoTracks > 0; },
                                     15000));
  EXPECT_GT(callerOut.localVideoTracks, 0);
  EXPECT_GT(calleeOut.localVideoTracks, 0);
}

// The caller mutes for twice the no-audio limit: the callee keeps receiving (silence), so neither
// side hangs up, and once unmuted the callee hears the caller's tone again.
TEST_F(BVCallTwoPartyTest, MutedCallerKeepsTheCallAndIsHeardAgainAfterUnmute) {
  ring();
  if (HasFatalFailure()) return;
  connect();
  if (HasFatalFailure()) return;
  const auto heardLevel = [&] {
    return callee->peerController ? callee->peerController->statsBuilder.audioOutputLevel.value_or(-1) : -1;
  };
  constexpr qint64 kHeard = 3000;  // the test tone is at 0.3 of full scale
  constexpr qint64 kSilent = 100;
  ASSERT_TRUE(testsupport::spinUntil([&] { return heardLevel() > kHeard; }, 20000)) << heardLevel();

  caller->setMicEnable(false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return heardLevel() < kSilent; }, 20000)) << heardLevel();
  // Each connected check tick gives one statistics text: wait for twice the limit of ticks.
  const BVCallClient::Timings t = BVCallClient::timings();
  const qsizetype callerTicks = callerOut.stats.size();
  const qsizetype calleeTicks = calleeOut.stats.size();
  const auto mutedLongEnough = [&] {
    return callerOut.stats.size() > callerTicks + 2 * t.streamingLostLimitTicks &&
           calleeOut.stats.size() > calleeTicks + 2 * t.streamingLostLimitTicks;
  };
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return mutedLongEnough() || caller->callState() == BVCallState::end || callee->callState() == BVCallState::end;
      },
      30000));
  ASSERT_EQ(caller->callState(), BVCallState::connected);
  ASSERT_EQ(callee->callState(), BVCallState::connected);
  EXPECT_LT(heardLevel(), kSilent);
  EXPECT_EQ(callerOut.hangups, 0);
  EXPECT_EQ(calleeOut.hangups, 0);

  caller->setMicEnable(true);
  EXPECT_TRUE(testsupport::spinUntil([&] { return heardLevel() > kHeard; }, 20000)) << heardLevel();
  EXPECT_EQ(callee->callState(), BVCallState::connected);
}

// An incoming video call opens neither microphone nor camera while it rings, also once its answer
// and tracks exist and the window asked for the camera; the caller's run from the start. Answer
// opens both.
TEST_F(BVCallTwoPartyTest, IncomingCallOpensMicrophoneAndCameraOnlyWhenAnswered) {
  ring(true);
  if (HasFatalFailure()) return;
  const auto running = [](BVCallClient& e) {
    return e.peerController ? testsupport::runningCaptureSources(e.peerController->peerConnection) : QStringList();
  };
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return calleeOut.localVideoTracks > 0 && callee->peerController->localSDP.has_value(); }, 15000));
  callee->setIsVideoMode(true);  // the window's camera switch while it rings
  EXPECT_EQ(running(*callee), QStringList());
  EXPECT_FALSE(callee->peerController->videoCapturer->isCapturing());
  EXPECT_EQ(callee->callState(), BVCallState::ringing);
  EXPECT_TRUE(testsupport::spinUntil([&] { return running(*caller).size() == 2; }))
      << running(*caller).join(' ').toStdString();

  connect();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testsupport::spinUntil([&] { return running(*callee).size() == 2; }))
      << running(*callee).join(' ').toStdString();
  EXPECT_TRUE(callee->peerController->videoCapturer->isCapturing());
}
