// What the older engine does with the signalling payloads it receives, handed to its handlers
// as the Socket.IO events deliver them: peer-info dispatch with its address and duplicate
// checks, the room information, the room's hang-up, time-out and closing, and the room
// requests it sends (seen through the emit's test tap).
#include "ApiTestSupport.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using calls::DNMRRTCClient;

struct Sent {
  QString key;
  QJsonObject payload;
};

class TypeChangeWindow : public QObject, public calls::DNMRRTCClientDelegate {
 public:
  void appClientDidReceiveLocalVideoTrack(DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidReceiveRemoteVideoTrack(DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidCreateLocalCapturer(DNMRRTCClient*, const rtc::CameraVideoCapturerPtr&) override {}
  void appClientDidReceiveOfferWithUserName(DNMRRTCClient*, const QString&) override {}
  void appClientDidGetStatsString(DNMRRTCClient*, const QString&) override {}
  void appClientDidChangeConnectionState(DNMRRTCClient*, rtc::IceConnectionState) override {}
  void appClientDidStreamRuningCheckState(DNMRRTCClient*, bool) override {}
  void appClientDidClose(DNMRRTCClient*, bool isTimeOut) override { closes << isTimeOut; }
  void appClientDidCallerJoinRoom(DNMRRTCClient*) override { callerJoined += 1; }
  void appClientCallTypeCahngeFromRemote(DNMRRTCClient* client) override { typeChanges << client->callType; }

  QList<bool> closes;
  QList<int> typeChanges;
  int callerJoined = 0;
};

class SignalingHandlersTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AccountPreferenceManager::instance().setUUID("alice-device", "alice"));
    DNMRRTCClient::setEmitTapForTesting([this](DNMRRTCClient*, const QString& key, const QJsonObject& payload) {
      sent.push_back({key, payload});
    });
    DNMRRTCClient::setCallHistoryWriter([this](int status, const QString&, bool, const QDateTime&, const QString&, int,
                                               int, const QString&) { statuses << status; });
  }
  void TearDown() override {
    delete client;
    DNMRRTCClient::setEmitTapForTesting({});
    DNMRRTCClient::setCallHistoryWriter({});
    apitest::EmulatorTest::TearDown();
  }
  // Alice's engine of a room whose socket never connects, without media.
  DNMRRTCClient* makeClient(int direction, int callType = 0) {
    client = new DNMRRTCClient(emulator->baseUrl() + "/", {}, "room-1", "alice", "alice-login-token", "bob", callType,
                               direction, {}, nullptr);
    client->setDelegate(&window, &window);
    return client;
  }
  void receivePeerInfo(const QJsonObject& payload) { client->handleRemotePeerInfo(QJsonArray{payload}); }
  QList<QJsonObject> acks() const {
    QList<QJsonObject> found;
    for (const Sent& s : sent)
      if (s.key == "remotePeerInfo" && s.payload.value("type").toInt() == 7) found << s.payload;
    return found;
  }
  static QJsonObject roomInfo(const QJsonObject& data) { return {{"type", "roomInfo"}, {"data", data}}; }

  TypeChangeWindow window;
  QPointer<DNMRRTCClient> client;
  std::vector<Sent> sent;
  QList<int> statuses;
};

// A candidate batch is acknowledged only when it is addressed to this account, is new, and is
// not of an older offer; a batch without candidates is acknowledged too. A payload for someone
// else is dropped before the duplicate filter, so the same id addressed here still counts.
TEST_F(SignalingHandlersTest, CandidateBatchIsAcknowledgedOnceWhenAddressedHereAndCurrent) {
  makeClient(1);
  receivePeerInfo({{"type", 2}, {"to", "carol"}, {"id", 5}, {"sn", 1}});
  receivePeerInfo({{"type", 2}, {"id", 5}, {"sn", 1}});
  EXPECT_TRUE(acks().isEmpty());

  receivePeerInfo({{"type", 2}, {"to", "alice"}, {"id", 5}, {"sn", 3}});
  ASSERT_EQ(acks().size(), 1);
  EXPECT_EQ(acks()[0].value("candidateId").toInt(), 5);
  EXPECT_EQ(acks()[0].value("peerNum").toInt(), 1);
  EXPECT_EQ(acks()[0].value("to").toString(), "bob");
  EXPECT_EQ(client->offerSerialNumber(), 3);

  receivePeerInfo({{"type", 2}, {"to", "alice"}, {"id", 5}, {"sn", 3}});
  EXPECT_EQ(acks().size(), 1) << "a payload seen before is dropped";
  receivePeerInfo({{"type", 2}, {"to", "alice"}, {"id", 6}, {"sn", 1}, {"candidates", QJsonArray()}});
  EXPECT_EQ(acks().size(), 1) << "a batch of an older offer is dropped";
  receivePeerInfo({{"type", 2}, {"to", "alice"}, {"id", 7}, {"sn", 4}, {"candidates", QJsonArray()}});
  EXPECT_EQ(acks().size(), 2);
  EXPECT_EQ(client->offerSerialNumber(), 4);
  // A type that is not a number, and an unknown type, do nothing.
  receivePeerInfo({{"type", "2"}, {"to", "alice"}, {"id", 8}});
  receivePeerInfo({{"type", 9}, {"to", "alice"}, {"id", 9}});
  EXPECT_EQ(acks().size(), 2);
}

// The room information of a callee: another device's uuid ends the call (type 5, status 0)
// and applies none of the flags.
TEST_F(SignalingHandlersTest, RoomInfoWithAnotherDevicesUuidEndsTheCalleesCall) {
  makeClient(0);
  client->handleReceiveRemoteMsg(roomInfo({{"code", 0}, {"uuid", "other-device"}, {"isCallerJoinRoom", true}}));
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateEnded);
  EXPECT_FALSE(client->isCallerJoinRoom);
  EXPECT_EQ(statuses, QList<int>{0});
}

// An empty uuid (or this device's) applies the flags, the closing time and the call type: any
// text but "video" is a voice call, and only a change tells the window.
TEST_F(SignalingHandlersTest, RoomInfoAppliesFlagsClosingTimeAndCallType) {
  makeClient(0, 1);
  client->handleReceiveRemoteMsg(roomInfo({{"code", 0},
                                           {"uuid", ""},
                                           {"isCalleeJoinRoom", true},
                                           {"isCallerJoinRoom", true},
                                           {"roomCloseTime", 1500},
                                           {"callType", "Video"}}));
  EXPECT_TRUE(client->isCalleeJoinRoom);
  EXPECT_TRUE(client->isCallerJoinRoom);
  EXPECT_EQ(window.callerJoined, 1);
  EXPECT_EQ(client->roomCloseTime.toMSecsSinceEpoch(), 1500);
  EXPECT_EQ(window.typeChanges, QList<int>{0});
  client->handleReceiveRemoteMsg(roomInfo({{"code", 0}, {"uuid", "alice-device"}, {"callType", "audio"}}));
  client->handleReceiveRemoteMsg(roomInfo({{"code", 0}, {"callType", "video"}}));
  EXPECT_EQ(window.typeChanges, (QList<int>{0, 1}));
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateIncoming);
}

// A caller does not test the uuid: the callee's join moves it to ringing. Information without
// data or without a numeric code changes nothing; code 2 closes the room (end type 1).
TEST_F(SignalingHandlersTest, RoomInfoOfACallerAndTheRoomsClosing) {
  makeClient(1);
  client->handleReceiveRemoteMsg(QJsonObject{{"type", "x"}});
  client->handleReceiveRemoteMsg(roomInfo({{"code", "0"}, {"isCalleeJoinRoom", true}}));
  EXPECT_FALSE(client->isCalleeJoinRoom);
  client->handleReceiveRemoteMsg(roomInfo({{"code", 0}, {"uuid", "other-device"}, {"isCalleeJoinRoom", true}}));
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateRemoteRinging);
  client->handleReceiveRemoteMsg(roomInfo({{"code", 2}}));
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateEndedAbnormally);
  EXPECT_EQ(statuses, QList<int>{3});
  EXPECT_EQ(window.closes, QList<bool>{false}) << "below state 4 no end is a time-out";
}

// The room's hang-up is the peer's end (type 0) unless this side hung up first (type 4).
TEST_F(SignalingHandlersTest, RoomHangupEndsByWhoHungUpFirst) {
  makeClient(0);
  client->handleReceiveHangUP(QJsonObject());
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateEnded);
  delete client;
  makeClient(0);
  client->hangupCall();
  client->handleReceiveHangUP(QJsonObject());
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateEnded);
  EXPECT_EQ(statuses, (QList<int>{2, 1}));
  // The room's time-out ends abnormally.
  delete client;
  makeClient(1);
  client->setIsCalleeJoinRoom(true);
  client->setIsCalleeAcceptCall(true);
  client->handleReceiveRoomTimeOut(QJsonObject());
  EXPECT_EQ(client->callState, calls::DNMRRTCClientStateEndedAbnormally);
  EXPECT_EQ(statuses, (QList<int>{2, 1, 3}));
  EXPECT_EQ(window.closes, (QList<bool>{false, false, true}));
}

// The call-type request names the type and leaves the engine's own type to the room's answer.
TEST_F(SignalingHandlersTest, CallTypeRequestWaitsForTheRoom) {
  makeClient(1, 1);
  client->sendChangeRoomCallTypeRequest(0);
  client->sendChangeRoomCallTypeRequest(1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].key, "msg");
  EXPECT_EQ(sent[0].payload.value("type").toString(), "changeCallType");
  EXPECT_EQ(sent[0].payload.value("data").toObject().value("callType").toString(), "audio");
  EXPECT_EQ(sent[1].payload.value("data").toObject().value("callType").toString(), "video");
  EXPECT_EQ(sent[0].payload.value("peerNum").toInt(), 1);
  EXPECT_FALSE(sent[0].payload.contains("id"));
  EXPECT_EQ(client->callType, 1);
}

}  // namespace
