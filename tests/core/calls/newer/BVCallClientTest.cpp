// The newer engine's rules against the emulator with short timings and controllers without a
// connection: the forward-only state, the waiting limit, the invitation's and acceptance's
// retries, the poll's cadence and replies, the switches, the statistics text, the ring tone and
// the start-time report.
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

#include "BVCallTestSupport.h"
#include "LogCapture.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"

using calls::BVCallClient;
using calls::BVCallState;

namespace {

class BVCallClientTest : public bvcalltest::BVCallTest {
 protected:
  void SetUp() override {
    bvcalltest::BVCallTest::SetUp();
    // Controllers without a connection: no offer, no answer, only the engine's own rules.
    BVCallClient::setPeerFactoryForTesting(rtc::PeerConnectionFactoryPtr());
    alertToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, {}, {},
        [this](const platform::Notification& n) { alerts.append(n.userInfo.value("msg").toString()); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(alertToken_);
    bvcalltest::BVCallTest::TearDown();
  }
  // bob's engine for a room (incoming), or alice's outgoing engine to bob.
  std::unique_ptr<BVCallClient> incoming(const QString& roomId, bool withOffer = false) {
    calls::BVCallRoomInfo info;
    info.roomId = roomId;
    info.callType = QStringLiteral("audio");
    std::optional<rtc::SessionDescription> offer;
    if (withOffer) offer = rtc::SessionDescription{rtc::SdpType::Offer, QStringLiteral("v=0")};
    auto engine = std::make_unique<BVCallClient>(QStringLiteral("bob"), jwt["bob"], QStringLiteral("alice"), false,
                                                 false, QList<calls::TurnServerModel>{}, offer, info, std::nullopt);
    out.attach(*engine);
    return engine;
  }
  std::unique_ptr<BVCallClient> outgoing(bool video = false) {
    auto engine =
        std::make_unique<BVCallClient>(QStringLiteral("alice"), jwt["alice"], QStringLiteral("bob"), video, true,
                                       QList<calls::TurnServerModel>{}, std::nullopt, std::nullopt, std::nullopt);
    out.attach(*engine);
    return engine;
  }

  bvcalltest::Outputs out;
  QStringList alerts;
  platform::NotificationCenter::ObserverToken alertToken_{};
};

}  // namespace

// The state only rises; `end` tears down once, with one hang-up request; raw values beyond 4
// name no state.
TEST_F(BVCallClientTest, StateMovesOnlyForwardAndEndsOnce) {
  const QString roomId = openRoom();
  auto engine = incoming(roomId);
  engine->checkingTimer->stop();
  engine->setCallState(BVCallState::connecting);
  engine->setCallState(BVCallState::ringing);
  engine->setCallState(BVCallState::connecting);
  EXPECT_EQ(out.stateChanges, 1);
  engine->changeToVideoCall();  // the service hears of the switch; the reply is not awaited
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/callType", 1));
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/callType")["json"].toObject(),
            (QJsonObject{{"roomId", roomId}, {"character", 1}}));
  engine->setCallState(BVCallState::end);
  engine->setCallState(BVCallState::end);
  engine->setCallState(BVCallState::connected);
  EXPECT_EQ(out.states, (QList<BVCallState>{BVCallState::connecting, BVCallState::end}));
  EXPECT_EQ(out.hangups, 1);
  EXPECT_FALSE(engine->peerController);
  EXPECT_FALSE(engine->checkingTimer);
  EXPECT_FALSE(engine->pollingTimer);
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/hangup", 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestCount("/signaling/v4/hangup"), 1);
  EXPECT_EQ(room(roomId)["hangups"].toArray(), (QJsonArray{QJsonObject{{"by", "bob"}, {"character", 1}}}));
  EXPECT_EQ(calls::bvCallStateFromRaw(3), BVCallState::endTimeout);
  EXPECT_FALSE(calls::bvCallStateFromRaw(5));
  EXPECT_FALSE(calls::bvCallStateFromRaw(-1));
}

// An incoming call without an offer starts no poll and ends at the 60th state check, with the
// hang-up request (the room is known); an outgoing call whose offer fails ends the same way
// without one.
TEST_F(BVCallClientTest, WaitingLimitEndsACallThatNeverConnects) {
  testlog::LogCapture log;
  const QString roomId = openRoom();
  auto engine = incoming(roomId);
  EXPECT_TRUE(log.contains("BVCallClient createPeerController no callerSDP "));
  EXPECT_FALSE(engine->pollingTimer);
  ASSERT_TRUE(testsupport::spinUntil([&] { return out.hangups == 1; }, 15000));
  EXPECT_EQ(engine->waitingSec, 60);
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/hangup", 1));

  bvcalltest::Outputs second;
  auto caller = outgoing();
  second.attach(*caller);
  EXPECT_TRUE(log.contains("BVCallClient invite call without sdp "));
  ASSERT_TRUE(testsupport::spinUntil([&] { return second.hangups == 1; }, 15000));
  EXPECT_EQ(caller->waitingSec, 60);
  EXPECT_EQ(requestCount("/signaling/v4/invite-call"), 1);  // the room opened above only
  EXPECT_EQ(requestCount("/signaling/v4/hangup"), 1);
}

// An invitation that keeps failing goes out 11 times, then ends the call without a hang-up and
// shows one alert; a retry after the switch to video says "video". With no network the alert
// says so; without a token nothing is sent.
TEST_F(BVCallClientTest, InvitationRetriesThenGivesUpWithOneAlert) {
  emulator->respond({{"path", "/signaling/v4/invite-call"},
                     {"times", -1},
                     {"status", 500},
                     {"json", QJsonObject{{"status", 0}, {"message", "down"}}}});
  {
    auto engine = outgoing();
    engine->bvCallInviteCall("bob", false, QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0\"}"));
    ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/invite-call", 1));
    engine->setIsVideoMode(true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return out.hangups == 1; }, 15000));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    const QJsonArray sent = emulator->requests("/signaling/v4/invite-call");
    ASSERT_EQ(sent.size(), 11);
    EXPECT_EQ(sent.first()["json"].toObject().value("callType").toString(), "audio");
    EXPECT_EQ(sent.last()["json"].toObject().value("callType").toString(), "video");
    EXPECT_TRUE(engine->skipHangupAPI);
    EXPECT_EQ(requestCount("/signaling/v4/hangup"), 0);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_FALSE(alerts[0].isEmpty());
  }
  emulator->control("clearResponses");

  alerts.clear();
  out = {};
  emulator->clearRequests();
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(QString(), "alice"));
  auto engine = outgoing();
  engine->bvCallInviteCall("bob", false, std::nullopt);
  EXPECT_EQ(out.hangups, 1);
  EXPECT_EQ(alerts, QStringList{foundation::localized("msg_unknown_error")});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestCount("/signaling/v4/"), 0);
}

// The service refuses an invitation without a room (bob busy in another call, an unknown
// callee): the call ends at once, without a hang-up request, with the reason shown once.
TEST_F(BVCallClientTest, RefusedInvitationEndsTheCallWithItsReason) {
  const struct {
    const char* name;
    QString callee;
    QString alert;
  } cases[] = {{"busy", "bob", foundation::localized("call_reason_busy")},
               {"unknown callee", "nobody", foundation::localized("msg_unknown_error")}};
  // bob is in a call already.
  emulator->addAccount("carol", "carol-login-token", 9, {{"uuid", "carol-device"}});
  const QString carolJwt = emulator->control("issueJwt", {{"name", "carol"}}).toString();
  ASSERT_TRUE(AccountPreferenceManager::instance().setUUID("carol-device", "carol"));
  const apitest::CallResult carolCall = run([&](auto c) {
    api::AccountSysAPI::instance().inviteCall("carol", carolJwt, "bob", "{\"type\":\"offer\",\"sdp\":\"v=0\"}",
                                              "carol-device", "audio", false, false, c);
  });
  ASSERT_EQ(carolCall.data.object().value("status").toInt(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    out = {};
    emulator->clearRequests();
    auto engine =
        std::make_unique<BVCallClient>(QStringLiteral("alice"), jwt["alice"], c.callee, false, true,
                                       QList<calls::TurnServerModel>{}, std::nullopt, std::nullopt, std::nullopt);
    out.attach(*engine);
    engine->bvCallInviteCall(c.callee, false, QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0\"}"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return out.hangups == 1; }, 5000)) << "the call rang on";
    EXPECT_EQ(engine->callState(), BVCallState::end);
    EXPECT_LT(engine->waitingSec, 60);
    EXPECT_EQ(alerts, QStringList{c.alert});
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EXPECT_EQ(requestCount("/signaling/v4/invite-call"), 1) << "a refusal is not retried";
    EXPECT_EQ(requestCount("/signaling/v4/hangup"), 0);
  }
}

// Polls run at every tick until the call connects, then at multiples of five; a failed poll
// makes every tick poll until one succeeds; the counter wraps from 3600 to 0.
TEST_F(BVCallClientTest, PollCadence) {
  const QString roomId = openRoom();
  auto engine = incoming(roomId, true);
  ASSERT_TRUE(engine->pollingTimer);
  engine->pollingTimer->stop();
  engine->checkingTimer->stop();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->clearRequests();
  int sent = 0;
  // The polls that `ticks` ticks send, once they have all arrived.
  const auto polls = [&](int ticks, int expected) {
    for (int i = 0; i < ticks; ++i) engine->pollingConnectionInfo();
    EXPECT_TRUE(emulator->waitForRequests("/signaling/v4/connection", sent + expected));
    EXPECT_TRUE(testsupport::drainWithNetwork());
    const int now = requestCount("/signaling/v4/connection");
    const int made = now - sent;
    sent = now;
    return made;
  };
  EXPECT_EQ(polls(3, 3), 3);  // ringing: every tick
  engine->setCallState(BVCallState::connected);
  engine->pollingTimerSec = 0;
  EXPECT_EQ(polls(10, 2), 2);  // ticks 5 and 10
  engine->pollingOccurError = true;
  EXPECT_EQ(polls(3, 3), 3);
  engine->pollingOccurError = false;
  engine->pollingTimerSec = 3598;
  EXPECT_EQ(polls(3, 2), 2);  // 3599 skipped; 3600 and the 0 after it are multiples of five
  EXPECT_EQ(engine->pollingTimerSec, 0);
  EXPECT_EQ(emulator->requests("/signaling/v4/connection").last()["json"].toObject(),
            (QJsonObject{{"roomId", roomId},
                         {"isCallerNeedSDP", true},
                         {"candidateId", 0},
                         {"character", 1},
                         {"deviceUuid", "bob-device"}}));
}

// Poll replies: candidates move lastCandidateId to the last entry's id (an entry without a
// candidate too), an accepted call moves to connecting, the switch to video is told once, and
// the service's "call over" ends the call without a hang-up while a 400 with status 1 only
// marks the error.
TEST_F(BVCallClientTest, PollRepliesDriveTheCall) {
  const QString roomId = openRoom();
  auto engine = incoming(roomId, true);
  engine->pollingTimer->stop();
  engine->checkingTimer->stop();
  engine->selfAccept = true;
  // One poll, waited for until its reply shows in the engine.
  const auto pollUntil = [&](const std::function<bool()>& seen) {
    engine->getConnectionInfo();
    EXPECT_TRUE(testsupport::spinUntil(seen));
  };
  engine->roomInfo.reset();
  pollUntil([&] { return engine->roomInfo.has_value(); });  // nothing yet: no candidate
  EXPECT_EQ(engine->lastCandidateId, 0);
  EXPECT_EQ(engine->callState(), BVCallState::ringing);

  const QString candidate =
      R"({"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ host","sdpMid":"0","sdpMLineIndex":0})";
  for (const QString& data : {candidate, QStringLiteral("not a candidate")})
    ASSERT_FALSE(run([&](auto c) {
                   api::AccountSysAPI::instance().uploadCandidate("alice", jwt["alice"], roomId, {data}, 0,
                                                                  "alice-device", c);
                 }).error);
  ASSERT_FALSE(run([&](auto c) {
                 api::AccountSysAPI::instance().changeToVideoCall("alice", jwt["alice"], roomId, 0, c);
               }).error);
  pollUntil([&] { return engine->lastCandidateId == 2; });
  EXPECT_EQ(engine->callState(), BVCallState::connecting);
  EXPECT_EQ(out.videoSwitches, 1);
  engine->pollingOccurError = true;
  pollUntil([&] { return !engine->pollingOccurError; });  // "video" again: no second report
  EXPECT_EQ(out.videoSwitches, 1);
  EXPECT_EQ(emulator->requests("/signaling/v4/connection").last()["json"].toObject().value("candidateId").toInt(), 2);

  emulator->respond({{"path", "/signaling/v4/connection"}, {"status", 400}, {"json", QJsonObject{{"status", 1}}}});
  pollUntil([&] { return engine->pollingOccurError; });
  EXPECT_EQ(engine->callState(), BVCallState::connecting);
  pollUntil([&] { return !engine->pollingOccurError; });

  emulator->control("bvcall.end", {{"roomId", roomId}, {"reason", "hangup"}});
  pollUntil([&] { return engine->callState() == BVCallState::end; });
  EXPECT_TRUE(engine->skipHangupAPI);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestCount("/signaling/v4/hangup"), 0);
}

// The acceptance is retried ten times, then gives up; the call stays connecting. Without an
// answer nothing is sent.
TEST_F(BVCallClientTest, AcceptanceRetries) {
  const QString roomId = openRoom();
  auto engine = incoming(roomId, true);
  engine->pollingTimer->stop();
  engine->checkingTimer->stop();
  engine->answerCall();  // no answer yet (no connection): nothing goes out
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestCount("/signaling/v4/accept"), 0);
  EXPECT_EQ(engine->callState(), BVCallState::connecting);

  emulator->respond({{"path", "/signaling/v4/accept"}, {"times", -1}, {"status", 503}, {"json", QJsonObject{}}});
  engine->peerController->localSDP = rtc::SessionDescription{rtc::SdpType::Answer, QStringLiteral("v=0")};
  int completions = 0;
  std::optional<platform::Error> last;
  engine->answerCallWithRetry(0, BVCallClient::kMaxRetries, [&](const api::ReplyData&, const auto& error) {
    ++completions;
    last = error;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return completions == 1; }, 15000));
  EXPECT_EQ(requestCount("/signaling/v4/accept"), 11);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->code, 503);
  EXPECT_EQ(engine->callState(), BVCallState::connecting);
}

// Switches: the microphone ignores its own value, the speaker does not; video turns the speaker
// on, its end leaves it. The statistics text is empty before the connection and has every line
// after it even with nothing measured.
TEST_F(BVCallClientTest, SwitchesAndStatisticsText) {
  auto engine = outgoing();
  engine->checkingTimer->stop();
  engine->setMicEnable(false);
  engine->setMicEnable(true);
  engine->setMicEnable(true);
  EXPECT_EQ(out.mic, QList<bool>{true});
  engine->setSpeakerEnable(false);
  engine->setSpeakerEnable(false);
  EXPECT_EQ(out.speaker, (QList<bool>{false, false}));
  engine->setIsVideoMode(true);
  EXPECT_EQ(out.speaker.last(), true);
  EXPECT_TRUE(engine->peerController->isVideoEnable);
  engine->setIsVideoMode(false);
  EXPECT_EQ(out.speaker.size(), 3);
  EXPECT_FALSE(engine->peerController->isVideoCapturing);

  engine->changeToVideoCall();  // no room yet: nothing to tell
  EXPECT_EQ(engine->getStatsString(), QString());
  engine->currentPeer = calls::BVCallPeer::normal;
  const calls::ARDStatsBuilder& stats = engine->peerController->statsBuilder;
  EXPECT_EQ(engine->getStatsString(), "Current Peer: RTC\n RTC: E\n Audio R/S: " + stats.audioReceiveKBPS() + " / " +
                                          stats.audioSendKBPS() + "\n Local: \n Remote: \n Delay: \n rtt:");
  engine->peerController->statsBuilder.delaySecArray = {120, 87};
  engine->peerController->statsBuilder.connRtt = "12";
  EXPECT_TRUE(engine->getStatsString().endsWith(" Delay: 87\n rtt:12"));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(requestCount("/signaling/v4/callType"), 0);
}

namespace {

struct FakeTone : calls::BVCallRingTone {
  explicit FakeTone(std::shared_ptr<int> plays, std::shared_ptr<int> stops) : plays(plays), stops(stops) {}
  void setNumberOfLoops(int n) override { loops = n; }
  bool prepareToPlay() override { return true; }
  void play() override { playing = true, ++*plays; }
  void stop() override { playing = false, ++*stops; }
  bool isPlaying() const override { return playing; }
  std::shared_ptr<int> plays, stops;
  int loops = 0;
  bool playing = false;
};

}  // namespace

// An outgoing call rings from half a second after construction until its first state change; an
// incoming call never rings here; a call that changed state before the tone's start stays silent.
TEST_F(BVCallClientTest, RingToneOfAnOutgoingCall) {
  auto plays = std::make_shared<int>(0);
  auto stops = std::make_shared<int>(0);
  QStringList asked;
  calls::setBVCallRingToneMaker([&](const QString& name, const QString& type, QString*) {
    asked << name + "." + type;
    return std::make_unique<FakeTone>(plays, stops);
  });
  auto engine = outgoing();
  engine->checkingTimer->stop();
  EXPECT_EQ(asked, QStringList{"r_ring.wav"});
  ASSERT_TRUE(testsupport::spinUntil([&] { return *plays == 1; }));
  EXPECT_EQ(static_cast<FakeTone*>(engine->audioPlayer.get())->loops, -1);
  engine->setCallState(BVCallState::connected);
  EXPECT_EQ(*stops, 1);

  // From here each tone counts its own plays.
  QList<std::shared_ptr<int>> tonePlays;
  calls::setBVCallRingToneMaker([&](const QString& name, const QString& type, QString*) {
    asked << name + "." + type;
    tonePlays << std::make_shared<int>(0);
    return std::make_unique<FakeTone>(tonePlays.last(), stops);
  });
  auto early = outgoing();
  early->setCallState(BVCallState::end);
  // A call made after it rings after the same delay: once it plays, the ended call's start has
  // come and gone.
  auto later = outgoing();
  later->checkingTimer->stop();
  ASSERT_EQ(tonePlays.size(), 2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return *tonePlays[1] == 1; }));
  EXPECT_EQ(*tonePlays[0], 0) << "the ended call stays silent";
  auto callee = incoming("r-1");
  EXPECT_EQ(asked.size(), 3);
}

// The start time is reported at the first connected check and, answered with status 1, not again;
// a failed report is not repeated either.
TEST_F(BVCallClientTest, StartTimeReportedOnce) {
  const QString roomId = openRoom();
  struct Case {
    const char* name;
    int httpStatus;
    bool done;
  };
  for (const Case& c : std::vector<Case>{{"taken", 0, true}, {"refused", 500, false}}) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    if (c.httpStatus)
      emulator->respond({{"path", "/signaling/v4/connection/peer"}, {"status", c.httpStatus}, {"json", QJsonObject{}}});
    auto engine = incoming(roomId);
    engine->checkingTimer->stop();
    engine->setCallState(BVCallState::connected);
    engine->connectedTimeStamp = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 2.5;
    engine->checkPeerState();
    ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/connection/peer", 1));
    ASSERT_TRUE(testsupport::drain());
    for (int i = 0; i < 3; ++i) engine->checkPeerState();
    ASSERT_TRUE(testsupport::drainWithNetwork());
    const QJsonArray sent = emulator->requests("/signaling/v4/connection/peer");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["json"].toObject(), (QJsonObject{{"roomId", roomId}, {"time", 2}}));
    EXPECT_EQ(engine->isRecordingStartTime, !c.done);
    EXPECT_EQ(engine->connectedTimeStamp == 0.0, c.done);
    engine->skipHangupAPI = true;
  }
}

// A connected call without incoming audio reports it lost from the fourth check, keeps the call
// through the fifteenth and ends at the sixteenth, with the hang-up request.
TEST_F(BVCallClientTest, AudioLostLimitEndsAConnectedCall) {
  const QString roomId = openRoom();
  auto engine = incoming(roomId);
  engine->checkingTimer->stop();
  engine->setCallState(BVCallState::connected);
  engine->connectedTimeStamp = 0.0;  // no start-time report in the way
  for (int i = 0; i < 15; ++i) engine->checkPeerState();
  EXPECT_EQ(engine->callState(), BVCallState::connected);
  ASSERT_EQ(out.lost.size(), 15);
  EXPECT_EQ(out.lost.mid(0, 3), (QList<bool>{false, false, false}));
  EXPECT_EQ(out.lost.mid(3), QList<bool>(12, true));
  EXPECT_EQ(out.stats.size(), 15);
  engine->checkPeerState();
  EXPECT_EQ(engine->callState(), BVCallState::end);
  EXPECT_EQ(out.hangups, 1);
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/hangup", 1));
}
