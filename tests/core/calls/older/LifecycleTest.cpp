// The older engine's life without a connected room: the end status of the call record, the
// watchdogs with shortened durations, the user's hang-up (its REST call at the emulator), the
// streaming-lost end and its quality record, and that an ended call ends only once.
#include <QTimer>

#include "ApiTestSupport.h"
#include "LogCapture.h"
#include "NetworkDrain.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using calls::DNMRRTCClient;

const QString kToken = QStringLiteral("alice-login-token");
const QString kUUID = QStringLiteral("alice-device");

// What the call manager would be handed.
struct Record {
  int status = -1;
  QString peer;
  bool incoming = false;
  QString key;
  int duration = -1;
  int callType = -1;
  QString own;
  qint64 stateWhenWritten = -1;
  int closesWhenWritten = -1;
};

class RecordingWindow : public QObject, public calls::DNMRRTCClientDelegate {
 public:
  void appClientDidReceiveLocalVideoTrack(DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidReceiveRemoteVideoTrack(DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidCreateLocalCapturer(DNMRRTCClient*, const rtc::CameraVideoCapturerPtr&) override {}
  void appClientDidReceiveOfferWithUserName(DNMRRTCClient*, const QString&) override {}
  void appClientDidGetStatsString(DNMRRTCClient*, const QString& stats) override { statsTexts << stats; }
  void appClientDidChangeConnectionState(DNMRRTCClient*, rtc::IceConnectionState) override {}
  void appClientDidStreamRuningCheckState(DNMRRTCClient*, bool lost) override { streamingLost << lost; }
  void appClientDidClose(DNMRRTCClient* client, bool isTimeOut) override {
    closes << isTimeOut;
    statesAtClose << client->callState;
  }
  void appClientDidCallerJoinRoom(DNMRRTCClient*) override {}
  void appClientCallTypeCahngeFromRemote(DNMRRTCClient*) override {}

  QList<bool> closes;
  QList<qint64> statesAtClose;
  QList<bool> streamingLost;
  QStringList statsTexts;
};

class LifecycleTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7, {{"uuid", kUUID}});
    emulator->addAccount("bob", "bob-login-token", 8, {{"uuid", "bob-device"}});
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setAccountKeyChainPassword(kToken, AccountPreferenceManager::kToken, "alice"));
    ASSERT_TRUE(prefs.setUUID(kUUID, "alice"));
    ASSERT_TRUE(prefs.setAccountPreference(qint64(7), AccountPreferenceManager::kAccountID, "alice"));
    ASSERT_TRUE(LoginManager::instance().setLoginAccountName("alice"));
    DNMRRTCClient::Timings fast;
    fast.remoteRingingTimeoutMs = 60;
    fast.sdpConnectingTimeoutMs = 300;
    fast.tickMs = 15;
    DNMRRTCClient::setTimingsForTesting(fast);
    DNMRRTCClient::setCallHistoryWriter([this](int status, const QString& peer, bool incoming, const QDateTime&,
                                               const QString& key, int duration, int callType, const QString& own) {
      records.push_back({status, peer, incoming, key, duration, callType, own, client ? client->callState : -1,
                         int(window.closes.size())});
    });
  }
  void TearDown() override {
    delete client;
    DNMRRTCClient::setCallHistoryWriter({});
    DNMRRTCClient::setTimingsForTesting(DNMRRTCClient::Timings());
    apitest::EmulatorTest::TearDown();
  }

  // An engine of a room the service rings (not connected: its socket never joins). No media
  // factory: these rules need no peers.
  DNMRRTCClient* makeClient(int direction, int callType = 0) {
    const QString roomId = emulator
                               ->control("signaling.ring", {{"caller", direction == 1 ? "alice" : "bob"},
                                                            {"callee", direction == 1 ? "bob" : "alice"}})
                               .toString();
    client = new DNMRRTCClient(emulator->baseUrl() + "/", {}, roomId, "alice", kToken, "bob", callType, direction, {},
                               nullptr);
    client->signalDataKey = roomId + "-1767225600000";
    client->setDelegate(&window, &window);
    return client;
  }
  bool waitForState(qint64 state, int timeoutMs = 5000) {
    return testsupport::spinUntil([&] { return client->callState == state; }, timeoutMs);
  }
  QJsonArray hangupsOf(const QString& roomId) {
    for (const QJsonValue& call : emulator->control("signaling.calls").toArray())
      if (call.toObject().value("roomId").toString() == roomId) return call.toObject().value("hangups").toArray();
    return {};
  }

  RecordingWindow window;
  QPointer<DNMRRTCClient> client;
  std::vector<Record> records;
};

// The end status by end type, direction and the state the end began in; an outgoing call the
// ringing check ended is one the callee did not answer.
TEST(LifecycleStatusTable, EndStatusByTypeDirectionAndState) {
  struct Case {
    int type;
    int direction;
    qint64 state;
    bool ringingTimedOut;
    int status;
  };
  const Case cases[] = {
      {0, 1, 3, false, 3},
      {0, 0, 1, false, 2},
      {0, 1, 5, false, 4},
      {1, 1, 4, false, 3},
      {1, 0, 4, false, 2},
      {2, 0, 5, false, 4},
      {3, 1, 4, false, 3},
      {3, 0, 4, false, 2},
      {3, 1, 5, false, 4},
      // The user's own hang-up before an answer, and the socket check: 0 outgoing, 1 incoming.
      {4, 1, 2, false, 0},
      {4, 1, 3, false, 0},
      {4, 0, 1, false, 1},
      {4, 0, 5, false, 4},
      // The ringing check.
      {4, 1, 3, true, 3},
      // Another call's uuid: always 0.
      {5, 1, 5, false, 0},
      {5, 0, 1, false, 0},
      {9, 0, 5, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DNMRRTCClient::callHistoryStatus(c.type, c.direction, c.state, c.ringingTimedOut), c.status)
        << "type " << c.type << " direction " << c.direction << " state " << c.state << " ringing "
        << c.ringingTimedOut;
  }
}

// The callee joins and never answers: the ringing check ends the call (type 4, state 7) and the
// record says the callee did not answer; it is written before the window hears of the end,
// while the state is still the one the end began in.
TEST_F(LifecycleTest, RingingTimeoutRecordsCalleeDidNotAnswer) {
  makeClient(1, 1);
  client->setIsCalleeJoinRoom(true);
  ASSERT_EQ(client->callState, calls::DNMRRTCClientStateRemoteRinging);
  ASSERT_TRUE(waitForState(calls::DNMRRTCClientStateEnded));
  ASSERT_EQ(records.size(), 1u);
  const Record& r = records.front();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.peer, "bob");
  EXPECT_FALSE(r.incoming);
  EXPECT_EQ(r.key, client->signalDataKey);
  EXPECT_EQ(r.duration, 0);
  EXPECT_EQ(r.callType, 1);
  EXPECT_EQ(r.own, "alice");
  EXPECT_EQ(r.stateWhenWritten, calls::DNMRRTCClientStateRemoteRinging);
  EXPECT_EQ(r.closesWhenWritten, 0);
  // Below state 4 no end counts as a time-out for the window.
  EXPECT_EQ(window.closes, QList<bool>{false});
  EXPECT_EQ(window.statesAtClose, QList<qint64>{calls::DNMRRTCClientStateRemoteRinging});
}

// Accepted but never connected: the ringing check, due first, finds state 4 and does nothing;
// the connecting check ends the call abnormally (type 3) as a time-out.
TEST_F(LifecycleTest, ConnectingTimeoutEndsAnAcceptedCallThatNeverConnects) {
  makeClient(1);
  client->setIsCalleeJoinRoom(true);
  client->setIsCalleeAcceptCall(true);
  ASSERT_EQ(client->callState, calls::DNMRRTCClientStateConnecting);
  ASSERT_TRUE(waitForState(calls::DNMRRTCClientStateEndedAbnormally));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().status, 3);
  EXPECT_EQ(window.closes, QList<bool>{true});
}

// The callee answers before any peer is up, and nothing connects: state 4 at once, then the
// connecting check's end, recorded as an incoming call that never streamed (2).
TEST_F(LifecycleTest, AnsweredCallThatNeverConnectsEndsByTheConnectingCheck) {
  makeClient(0);
  client->answerCall();
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateConnecting);
  ASSERT_TRUE(waitForState(calls::DNMRRTCClientStateEndedAbnormally));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().status, 2);
  EXPECT_TRUE(records.front().incoming);
}

// Hanging up with the socket down: the REST hang-up goes (the caller's side, character 0) each
// time, and the call ends at the user hang-up timer's fourth tick as the user's own end (type
// 4: status 0 before an answer). Once ended, a hang-up sends nothing.
TEST_F(LifecycleTest, HangupWithoutSocketEndsAtTheFourthTimerTick) {
  testlog::LogCapture log;
  makeClient(1);
  client->hangupCall();
  client->hangupCall();
  EXPECT_TRUE(log.contains("hangup but socket not connected"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return hangupsOf(client->roomID).size() == 2; }, 15000));
  for (const QJsonValue& hangup : hangupsOf(client->roomID)) {
    EXPECT_EQ(hangup.toObject().value("by").toString(), "alice");
    EXPECT_EQ(hangup.toObject().value("character").toInt(), 0);
  }
  ASSERT_TRUE(waitForState(calls::DNMRRTCClientStateEnded));
  EXPECT_EQ(log.count("hangup timer call"), 4);
  EXPECT_TRUE(log.contains("hanup Timeout try 3 times"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().status, 0);

  client->hangupCall();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(hangupsOf(client->roomID).size(), 2);
  EXPECT_EQ(emulator->requests("/signaling/hangup").size(), 2);
}

// An incoming call the user refuses before answering: status 1.
TEST_F(LifecycleTest, RefusedIncomingCallIsRecordedAsEndedByThisAccount) {
  makeClient(0);
  client->hangupCall();
  ASSERT_TRUE(waitForState(calls::DNMRRTCClientStateEnded));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().status, 1);
  EXPECT_TRUE(records.front().incoming);
}

// Streaming with no audio arriving (no peer at all): every tick is silent, no switch is
// possible, and the sixteenth ends the call abnormally. The window is told of the lost
// streaming, the call counts as bad, the quality record goes once with the end's figures, and
// a second end (as the Socket.IO check would raise) writes nothing again.
TEST_F(LifecycleTest, SixteenSilentTicksEndTheCallOnceWithOneQualityRecord) {
  makeClient(1);
  client->startCallTime = QDateTime::fromMSecsSinceEpoch(1767225600000);
  client->setCallState(calls::DNMRRTCClientStateInCall);
  EXPECT_TRUE(client->enableStatusCheck);
  ASSERT_TRUE(waitForState(calls::DNMRRTCClientStateEndedAbnormally));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().status, 4);
  EXPECT_EQ(window.closes, QList<bool>{true});
  EXPECT_TRUE(window.streamingLost.contains(true));
  EXPECT_FALSE(window.streamingLost.value(0, true)) << "the first silent tick is not yet a loss";
  EXPECT_TRUE(client->isBadCallNeedShowRating());
  EXPECT_EQ(client->currentPeer(), 1);
  // The status tick without a sub peer names its ICE state "new".
  ASSERT_FALSE(window.statsTexts.isEmpty());
  EXPECT_TRUE(window.statsTexts.first().contains(" P2 RTCIceConnectionStateNew\n"));

  ASSERT_TRUE(
      testsupport::spinUntil([&] { return emulator->control("signaling.records").toArray().size() == 1; }, 15000));
  const QJsonObject record = emulator->control("signaling.records").toArray().first().toObject()["record"].toObject();
  EXPECT_EQ(record["callState"].toInt(), 5);
  EXPECT_EQ(record["callRating"].toString(), "16");
  EXPECT_EQ(record["lowBitrateCount"].toInt(), -1);
  EXPECT_EQ(record["room"].toString(), client->roomID + "_1767225600000");

  client->endCallByType(0);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(records.size(), 1u);
  EXPECT_EQ(window.closes.size(), 1);
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateEndedAbnormally);
  EXPECT_EQ(emulator->control("signaling.records").toArray().size(), 1);
}

// A connection that never comes up: the Socket.IO check reconnects every tenth tick and ends the
// call at the sixty-first as the user's own end (type 4: status 0 for an outgoing call).
TEST_F(LifecycleTest, SocketCheckReconnectsAndEndsAfterSixtyOneTicksWithoutConnection) {
  testlog::LogCapture log;
  const QString url =
      QStringLiteral("https://%1:%2/").arg(testsupport::ServiceEmulator::deadHost()).arg(emulator->port());
  client = new DNMRRTCClient(url, {}, "alice-bob", "alice", kToken, "bob", 0, 1, {}, nullptr);
  client->setDelegate(&window, &window);
  client->startConnect();
  ASSERT_TRUE(waitForState(calls::DNMRRTCClientStateEnded, 15000));
  EXPECT_TRUE(log.contains("socket io lost 60 seconds"));
  EXPECT_EQ(log.count("socket Reconnect"), 6);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().status, 0);
  EXPECT_EQ(window.closes, QList<bool>{false});
}

// Without a call manager the end still runs and says that no record was written.
TEST_F(LifecycleTest, EndWithoutCallManagerLogsThatNoRecordWasWritten) {
  DNMRRTCClient::setCallHistoryWriter({});
  testlog::LogCapture log;
  makeClient(0);
  client->endCallByType(2);
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateEndedAbnormally);
  EXPECT_FALSE(log.lines("endCallByType no call manager").isEmpty());
}

}  // namespace
