// The emulator's call signalling server (socket.io on its HTTPS servers) as the Socket.IO client
// of the older call engine meets it: who may join a room, what it relays between the two
// parties, the room information, hang-ups over the socket and over REST, the ring time-out and
// a party's connection coming back after the server cut it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/UrlSession.h"
#include "core/socketio/SocketIOClient.h"

using api::AccountSysAPI;
using socketio::SocketIOStatus;
using testsupport::spinUntil;

namespace {

const QString kAliceToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-login-token");
constexpr int kWaitMs = 15000;

// One party's connection with the events it received, in order.
struct Party {
  std::unique_ptr<socketio::SocketManager> manager;
  socketio::SocketIOClient* socket = nullptr;
  std::vector<std::pair<QString, QJsonArray>> events;

  QList<QJsonArray> of(const QString& name) const {
    QList<QJsonArray> out;
    for (const auto& [event, data] : events) {
      if (event == name) out << data;
    }
    return out;
  }
  // The data of the last "remoteMsg" (its "data" object).
  QJsonObject lastRoom() const {
    const QList<QJsonArray> rooms = of(QStringLiteral("remoteMsg"));
    return rooms.isEmpty() ? QJsonObject() : rooms.last().at(0).toObject().value("data").toObject();
  }
  bool waitFor(const QString& name, qsizetype count = 1) const {
    return spinUntil([&] { return of(name).size() >= count; }, kWaitMs);
  }
  void send(const QString& event, const QJsonObject& payload) { socket->emitEvent(event, {payload}); }
};

class CallSignallingServerTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kAliceToken, 7, {{"uuid", "alice-device"}});
    emulator->addAccount("bob", kBobToken, 8, {{"uuid", "bob-device"}});
    emulator->addAccount("carol", "carol-login-token", 9, {{"uuid", "carol-device"}});
  }

  // Alice calls bob and bob's device fetches the call; answers the reply record.
  QJsonObject ring() {
    apitest::CallResult result = run([&](auto c) {
      api_.call_sendCallInviteWithCaller("alice", "bob", "video", "alice-device", kAliceToken, 0, c);
    });
    EXPECT_EQ(result.data.object().value("code").toInt(), 1);
    result = run([&](auto c) { api_.call_getIncomingCallWithUserName("bob", kBobToken, "bob-device", 0, c); });
    EXPECT_EQ(result.data.object().value("code").toInt(), 1);
    return result.data.object();
  }

  // A connection as the engine makes it (its parameters, the service's trust settings).
  std::unique_ptr<Party> join(const QString& user, const QString& token, const QString& roomId, int character) {
    auto party = std::make_unique<Party>();
    socketio::SocketManagerOptions options;
    options.compress = true;
    options.forcePolling = true;
    options.forceWebsockets = true;
    options.reconnectWaitMs = 100;
    options.reconnectWaitMaxMs = 200;
    options.sslConfiguration = api::UrlSession::sslConfiguration();
    options.connectParams = {{"token", token},         {"userId", user},  {"roomId", roomId},
                             {"character", character}, {"device", "ios"}, {"uuid", user + "-device"},
                             {"client_ver", "1.0.0"}};
    party->manager = std::make_unique<socketio::SocketManager>(QUrl(emulator->baseUrl() + "/"), options);
    party->socket = party->manager->defaultSocket();
    Party* raw = party.get();
    for (const char* name :
         {"connect", "reconnect", "error", "remoteRtcData", "remotePeerInfo", "remoteMsg", "hangup", "timeout"}) {
      const QString event = QString::fromLatin1(name);
      party->socket->on(event, [raw, event](const QJsonArray& data, const socketio::SocketAckEmitter&) {
        raw->events.emplace_back(event, data);
      });
    }
    party->socket->connect();
    return party;
  }

  QString callState() {
    return emulator->control("signaling.calls").toArray().last().toObject().value("state").toString();
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(CallSignallingServerTest, RelaysBetweenThePartiesOfARoom) {
  const QJsonObject reply = ring();
  const QString roomId = reply.value("msg").toString();
  const qint64 startTime = reply.value("startTime").toInteger();

  auto alice = join("alice", kAliceToken, roomId, 0);
  ASSERT_TRUE(alice->waitFor("remoteMsg"));
  EXPECT_EQ(alice->lastRoom(), (QJsonObject{{"code", 0},
                                            {"uuid", "bob-device"},
                                            {"isCalleeJoinRoom", false},
                                            {"isCallerJoinRoom", true},
                                            {"isCalleeAcceptCall", false},
                                            {"roomCloseTime", startTime + 60000},
                                            {"callType", "video"}}));
  auto bob = join("bob", kBobToken, roomId, 1);
  // Bob's join reaches both.
  ASSERT_TRUE(bob->waitFor("remoteMsg"));
  ASSERT_TRUE(alice->waitFor("remoteMsg", 2));
  EXPECT_TRUE(alice->lastRoom().value("isCalleeJoinRoom").toBool());
  EXPECT_EQ(bob->lastRoom(), alice->lastRoom());
  const QJsonObject seenQuery = emulator->control("signaling.socketConnections", {{"user", "bob"}})
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value("query")
                                    .toObject();
  EXPECT_EQ(seenQuery.value("character").toString(), "1");
  EXPECT_EQ(seenQuery.value("client_ver").toString(), "1.0.0");
  EXPECT_FALSE(seenQuery.contains("token"));

  // The room request is answered to its sender only.
  alice->send("msg", {{"type", "currentRoomType"}, {"msg", ""}});
  ASSERT_TRUE(alice->waitFor("remoteMsg", 3));
  EXPECT_EQ(alice->of("remoteMsg").last().at(0).toObject().value("type").toString(), "currentRoomType");
  const QJsonArray requests = emulator->control("signaling.socketEvents", {{"roomId", roomId}}).toArray();
  EXPECT_EQ(requests.last().toObject().value("to").toInt(), 1);

  // Descriptions, candidates and peer information reach the other party unchanged.
  const QJsonObject offer{{"type", "offer"},
                          {"sdp", "v=0\r\n"},
                          {"to", "bob"},
                          {"sn", 1},
                          {"id", 1},
                          {"peerNum", 1},
                          {"device_info", QJsonObject{{"device", "ios"}, {"userName", "alice"}}}};
  const QJsonObject candidate{{"candidate", "candidate:1 1 udp 1 10.0.0.1 5000 typ host"},
                              {"sdpMid", "0"},
                              {"sdpMLineIndex", 0},
                              {"type", "candidate"},
                              {"to", "alice"},
                              {"sn", 1}};
  const QJsonObject hello{{"type", 3}, {"to", "bob"}, {"msg", "Conected hello"}, {"sentId", 0}, {"receivedId", 0}};
  alice->send("sdp", offer);
  bob->send("candidate", candidate);
  alice->send("remotePeerInfo", hello);
  ASSERT_TRUE(bob->waitFor("remotePeerInfo"));
  ASSERT_TRUE(alice->waitFor("remoteRtcData"));
  EXPECT_EQ(bob->of("remoteRtcData"), QList<QJsonArray>{QJsonArray{offer}});
  EXPECT_EQ(bob->of("remotePeerInfo"), QList<QJsonArray>{QJsonArray{hello}});
  EXPECT_EQ(alice->of("remoteRtcData"), QList<QJsonArray>{QJsonArray{candidate}});
  EXPECT_TRUE(alice->of("remotePeerInfo").isEmpty());

  // The callee's answer and a change of the call type reach both parties.
  bob->send("msg", {{"type", "calleeAcceptCall"}, {"msg", ""}, {"uuid", "bob-device"}, {"hasAgora", 0}});
  ASSERT_TRUE(spinUntil([&] { return alice->lastRoom().value("isCalleeAcceptCall").toBool(); }, kWaitMs));
  ASSERT_TRUE(spinUntil([&] { return bob->lastRoom().value("isCalleeAcceptCall").toBool(); }, kWaitMs));
  EXPECT_EQ(callState(), "accepted");
  alice->send("msg", {{"type", "changeCallType"}, {"data", QJsonObject{{"callType", "audio"}}}});
  ASSERT_TRUE(spinUntil([&] { return bob->lastRoom().value("callType").toString() == "audio"; }, kWaitMs));
  ASSERT_TRUE(spinUntil([&] { return alice->lastRoom().value("callType").toString() == "audio"; }, kWaitMs));

  // The hang-up reaches the other party and comes back to its sender; the room is closed.
  const QJsonObject hangup{{"peerNum", 1}, {"device_info", QJsonObject{{"userName", "bob"}}}};
  bob->send("hangup", hangup);
  ASSERT_TRUE(alice->waitFor("hangup"));
  ASSERT_TRUE(bob->waitFor("hangup"));
  EXPECT_EQ(alice->of("hangup").at(0), QJsonArray{hangup});
  EXPECT_EQ(callState(), "ended");
  // Who comes late finds the room closed.
  auto late = join("alice", kAliceToken, roomId, 0);
  ASSERT_TRUE(late->waitFor("remoteMsg"));
  EXPECT_EQ(late->lastRoom().value("code").toInt(), 2);
}

TEST_F(CallSignallingServerTest, RefusesWhoIsNotThatPartyOfTheRoom) {
  const QString roomId = ring().value("msg").toString();
  struct Case {
    const char* name;
    QString user;
    QString token;
    QString roomId;
    int character;
  };
  const std::vector<Case> cases = {
      {"a token of nobody", "alice", "forged-token", roomId, 0},
      {"another account's token", "alice", kBobToken, roomId, 0},
      {"not a party", "carol", "carol-login-token", roomId, 1},
      {"the caller as the callee", "alice", kAliceToken, roomId, 1},
      {"the callee as the caller", "bob", kBobToken, roomId, 0},
      {"no such room", "alice", kAliceToken, "alice-carol", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto party = join(c.user, c.token, c.roomId, c.character);
    ASSERT_TRUE(party->waitFor("error"));
    EXPECT_EQ(party->of("error"), QList<QJsonArray>{QJsonArray{"Authentication error"}});
    EXPECT_TRUE(party->of("connect").isEmpty());
  }
  EXPECT_EQ(emulator->control("signaling.socketRefusals").toArray().size(), qsizetype(cases.size()));
}

TEST_F(CallSignallingServerTest, AnUnansweredRoomTimesOut) {
  emulator->control("signaling.setRingTime", {{"ms", 800}});
  const QJsonObject reply = ring();
  const QString roomId = reply.value("msg").toString();
  auto alice = join("alice", kAliceToken, roomId, 0);
  auto bob = join("bob", kBobToken, roomId, 1);
  ASSERT_TRUE(alice->waitFor("remoteMsg"));
  EXPECT_EQ(
      alice->of("remoteMsg").value(0).at(0).toObject().value("data").toObject().value("roomCloseTime").toInteger(),
      reply.value("startTime").toInteger() + 800);
  ASSERT_TRUE(alice->waitFor("timeout"));
  ASSERT_TRUE(bob->waitFor("timeout"));
  EXPECT_EQ(callState(), "ended");
  EXPECT_EQ(emulator->control("signaling.calls").toArray().last().toObject().value("endReason").toString(), "timeout");
  const apitest::CallResult query =
      run([&](auto c) { api_.call_getIncomingCallWithUserName("bob", kBobToken, "bob-device", 0, c); });
  EXPECT_EQ(query.data.object().value("code").toInt(), 5);
}

TEST_F(CallSignallingServerTest, TheRestHangUpEndsTheRoom) {
  const QString roomId = ring().value("msg").toString();
  auto alice = join("alice", kAliceToken, roomId, 0);
  auto bob = join("bob", kBobToken, roomId, 1);
  ASSERT_TRUE(alice->waitFor("connect"));
  ASSERT_TRUE(bob->waitFor("connect"));
  const apitest::CallResult result =
      run([&](auto c) { api_.call_callHangupAPIWithUserId("bob", kBobToken, roomId, 1, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  ASSERT_TRUE(alice->waitFor("hangup"));
  ASSERT_TRUE(bob->waitFor("hangup"));
  EXPECT_EQ(callState(), "ended");
}

// The server ends a party's connection; the party's client comes back and the relay goes on.
TEST_F(CallSignallingServerTest, AKilledConnectionComesBack) {
  const QString roomId = ring().value("msg").toString();
  auto alice = join("alice", kAliceToken, roomId, 0);
  auto bob = join("bob", kBobToken, roomId, 1);
  ASSERT_TRUE(alice->waitFor("connect"));
  ASSERT_TRUE(bob->waitFor("connect"));
  int relayed = 0;
  for (const char* how : {"close", "cut"}) {
    SCOPED_TRACE(how);
    const qsizetype reconnects = bob->of("reconnect").size();
    EXPECT_EQ(emulator->control("signaling.killSocket", {{"roomId", roomId}, {"user", "bob"}, {"how", how}}).toInt(),
              1);
    ASSERT_TRUE(bob->waitFor("reconnect", reconnects + 1));
    alice->send("sdp", {{"type", "offer"}, {"sdp", QString::fromLatin1(how)}, {"to", "bob"}, {"sn", ++relayed}});
    ASSERT_TRUE(bob->waitFor("remoteRtcData", relayed));
    EXPECT_EQ(bob->of("remoteRtcData").last().at(0).toObject().value("sdp").toString(), QString::fromLatin1(how));
  }
  EXPECT_EQ(bob->socket->status(), SocketIOStatus::Connected);
}

}  // namespace
