// The older engine's Socket.IO connection against the emulator's signalling server (the npm
// socket.io server): the connect parameters, the room request and hello of every connect, the
// room information driving both engines' states, the hang-up through the room, reconnection
// after a cut connection, and a refused token ending the call. Two engines without media in
// this process play caller and callee.
#include "ApiTestSupport.h"
#include "LogCapture.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/DetectUtil.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using calls::DNMRRTCClient;

class SignalingSocketTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [name, id] : {std::pair{"alice", 7}, std::pair{"bob", 8}}) {
      emulator->addAccount(name, QString(name) + "-login-token", id, {{"uuid", QString(name) + "-device"}});
      ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(QString(name) + "-device", name));
    }
    DNMRRTCClient::setCallHistoryWriter([this](int status, const QString&, bool, const QDateTime&, const QString&, int,
                                               int, const QString& own) { statuses[own] << status; });
    roomId = emulator->control("signaling.ring", {{"caller", "alice"}, {"callee", "bob"}}).toString();
  }
  void TearDown() override {
    delete caller;
    delete callee;
    DNMRRTCClient::setCallHistoryWriter({});
    DNMRRTCClient::setTimingsForTesting(DNMRRTCClient::Timings());
    apitest::EmulatorTest::TearDown();
  }
  DNMRRTCClient* engine(const QString& own, const QString& other, int direction, const QString& token) {
    const QString url = api::url::httpsUrl(api::DomainConfig::instance().signalingServerDomain(), "/");
    return new DNMRRTCClient(url, {}, roomId, own, token, other, 0, direction, {}, nullptr);
  }
  QJsonArray eventsFrom(const QString& who, const QString& event) {
    QJsonArray found;
    for (const QJsonValue& e : emulator->control("signaling.socketEvents", {{"roomId", roomId}}).toArray())
      if (e["from"].toString() == who && e["event"].toString() == event) found.append(e);
    return found;
  }
  // The room requests and hellos a party sent, as {"msg" count, "hello" count}.
  std::pair<int, int> connectTraffic(const QString& who) {
    int requests = 0;
    int hellos = 0;
    for (const QJsonValue& e : eventsFrom(who, "msg"))
      if (e["args"][0]["type"].toString() == "currentRoomType") ++requests;
    for (const QJsonValue& e : eventsFrom(who, "remotePeerInfo"))
      if (e["args"][0]["type"].toInt() == 3) ++hellos;
    return {requests, hellos};
  }
  bool waitForState(DNMRRTCClient* client, qint64 state) {
    return testsupport::spinUntil([&] { return client->callState == state; }, 15000);
  }

  QString roomId;
  QPointer<DNMRRTCClient> caller, callee;
  QMap<QString, QList<int>> statuses;
};

// The connection names its call in its query (the token too, which the server checks and no
// log line holds); every connect asks for the room and says hello, and the room information
// takes both engines through ringing, acceptance and the hang-up that comes back from the room.
TEST_F(SignalingSocketTest, RoomInformationDrivesBothEnginesToTheHangup) {
  testlog::LogCapture log;
  caller = engine("alice", "bob", 1, "alice-login-token");
  caller->startConnect();
  ASSERT_TRUE(testsupport::spinUntil([&] { return caller->socketConnected(); }, 15000));
  const QJsonArray connections = emulator->control("signaling.socketConnections", {{"user", "alice"}}).toArray();
  ASSERT_EQ(connections.size(), 1);
  const QJsonObject query = connections.at(0).toObject()["query"].toObject();
  EXPECT_EQ(query["userId"].toString(), "alice");
  EXPECT_EQ(query["roomId"].toString(), roomId);
  EXPECT_EQ(query["character"].toString(), "0");
  EXPECT_EQ(query["device"].toString(), "ios");
  EXPECT_EQ(query["uuid"].toString(), "alice-device");
  EXPECT_EQ(query["client_ver"].toString(), DetectUtil::appVersion());
  ASSERT_TRUE(testsupport::spinUntil([&] { return connectTraffic("alice") == std::pair{1, 1}; }, 15000));
  const QJsonObject hello = eventsFrom("alice", "remotePeerInfo").at(0).toObject()["args"].toArray().at(0).toObject();
  EXPECT_EQ(hello["to"].toString(), "bob");
  EXPECT_EQ(hello["msg"].toString(), "Conected hello");
  EXPECT_EQ(hello["peerNum"].toInt(), 1);
  EXPECT_FALSE(hello.contains("id"));
  EXPECT_EQ(caller->callState, calls::DNMRRTCClientStateOutgoing);

  callee = engine("bob", "alice", 0, "bob-login-token");
  callee->startConnect();
  ASSERT_TRUE(waitForState(caller, calls::DNMRRTCClientStateRemoteRinging));
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee->isCallerJoinRoom; }, 15000));
  callee->answerCall();
  EXPECT_EQ(callee->callState, calls::DNMRRTCClientStateConnecting);
  ASSERT_TRUE(waitForState(caller, calls::DNMRRTCClientStateConnecting));
  ASSERT_EQ(eventsFrom("bob", "msg").size() >= 2, true);

  caller->hangupCall();
  ASSERT_TRUE(waitForState(caller, calls::DNMRRTCClientStateEnded));
  ASSERT_TRUE(waitForState(callee, calls::DNMRRTCClientStateEnded));
  // The caller's own hang-up before streaming (0); the callee's end by the peer's (2).
  EXPECT_EQ(statuses["alice"], QList<int>{0});
  EXPECT_EQ(statuses["bob"], QList<int>{2});
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("signaling.socketConnections", {{"roomId", roomId}}).toArray().isEmpty();
      },
      15000))
      << "the ended calls let their connections go";
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains("alice-login-token")) << line.toStdString();
    EXPECT_FALSE(line.contains("bob-login-token")) << line.toStdString();
  }
}

// The ringing check's hang-up reaches the callee although the end lets the caller's connection go
// at once (the server drops an event that comes with the leaving): it also goes over REST, and the
// room tells the callee, who ends by the peer's hang-up.
TEST_F(SignalingSocketTest, RingingCheckHangsUpThroughTheRoom) {
  DNMRRTCClient::Timings timings;
  timings.remoteRingingTimeoutMs = 300;
  DNMRRTCClient::setTimingsForTesting(timings);
  caller = engine("alice", "bob", 1, "alice-login-token");
  callee = engine("bob", "alice", 0, "bob-login-token");
  caller->startConnect();
  callee->startConnect();
  ASSERT_TRUE(waitForState(caller, calls::DNMRRTCClientStateEnded));
  ASSERT_TRUE(waitForState(callee, calls::DNMRRTCClientStateEnded));
  EXPECT_EQ(statuses["alice"], QList<int>{3});
  EXPECT_EQ(statuses["bob"], QList<int>{2});
  QJsonArray hangups;
  for (const QJsonValue& call : emulator->control("signaling.calls").toArray())
    if (call["roomId"].toString() == roomId) hangups = call["hangups"].toArray();
  ASSERT_FALSE(hangups.isEmpty());
  EXPECT_EQ(hangups.at(0).toObject()["by"].toString(), "alice");
}

// A cut connection comes back by itself: the new connect asks for the room and says hello again.
TEST_F(SignalingSocketTest, CutConnectionReconnectsWithAnotherRequestAndHello) {
  caller = engine("alice", "bob", 1, "alice-login-token");
  caller->startConnect();
  ASSERT_TRUE(testsupport::spinUntil([&] { return connectTraffic("alice") == std::pair{1, 1}; }, 15000));
  ASSERT_EQ(emulator->control("signaling.killSocket", {{"user", "alice"}, {"how", "cut"}}).toInt(), 1);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return connectTraffic("alice") == std::pair{2, 3};
      },
      20000))
      << "requests and hellos: " << connectTraffic("alice").first << ", " << connectTraffic("alice").second;
  EXPECT_EQ(caller->callState, calls::DNMRRTCClientStateOutgoing);
}

// Payloads sent while the other side's connection was down are resent when it comes back: its
// hello names the last id it received, the sender resends from there, and the one it had
// already is dropped by the duplicate filter, so each batch is acknowledged once.
TEST_F(SignalingSocketTest, PayloadsMissedWhileDisconnectedAreResentOnceAfterTheHello) {
  caller = engine("alice", "bob", 1, "alice-login-token");
  callee = engine("bob", "alice", 0, "bob-login-token");
  caller->startConnect();
  callee->startConnect();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return connectTraffic("alice") == std::pair{1, 1} && connectTraffic("bob") == std::pair{1, 1};
      },
      15000));
  const auto batch = [&] {
    caller->emit_emitToSockerIO(QJsonObject{{"type", 2}, {"to", "bob"}}, "remotePeerInfo", true, 1);
  };
  // Acknowledgements bob sent, by the id they acknowledge.
  const auto acks = [&] {
    QMap<int, int> byId;
    for (const QJsonValue& e : eventsFrom("bob", "remotePeerInfo"))
      if (e["args"][0]["type"].toInt() == 7) ++byId[e["args"][0]["candidateId"].toInt()];
    return byId;
  };
  batch();
  ASSERT_TRUE(testsupport::spinUntil([&] { return acks().value(1) == 1; }, 15000));

  ASSERT_EQ(emulator->control("signaling.killSocket", {{"user", "bob"}, {"how", "cut"}}).toInt(), 1);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("signaling.socketConnections", {{"user", "bob"}}).toArray().isEmpty();
      },
      15000));
  for (int i = 0; i < 3; ++i) batch();
  ASSERT_TRUE(testsupport::spinUntil([&] { return acks().size() == 4; }, 20000)) << "acknowledged: " << acks().size();
  int sentFirst = 0;
  for (const QJsonValue& e : eventsFrom("alice", "remotePeerInfo"))
    if (e["args"][0]["type"].toInt() == 2 && e["args"][0]["id"].toInt() == 1) ++sentFirst;
  EXPECT_GE(sentFirst, 2) << "the first batch goes again with the resent ones";
  // One more batch behind every resend: once it is acknowledged, bob has seen all of them.
  batch();
  ASSERT_TRUE(testsupport::spinUntil([&] { return acks().contains(5); }, 15000));
  EXPECT_EQ(acks(), (QMap<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  EXPECT_EQ(callee->currentReceiveEmitSN, 5);
}

// A token the server refuses: "Authentication error" closes the room by force (end type 1).
TEST_F(SignalingSocketTest, RefusedTokenEndsTheCall) {
  caller = engine("alice", "bob", 1, "not-alices-token");
  caller->startConnect();
  ASSERT_TRUE(waitForState(caller, calls::DNMRRTCClientStateEndedAbnormally));
  EXPECT_EQ(statuses["alice"], QList<int>{3});
  EXPECT_FALSE(emulator->control("signaling.socketRefusals").toArray().isEmpty());
}

// Any other error (here: no server where the URL points) leaves this call to reconnection and
// moves the signalling domain on for later calls.
TEST_F(SignalingSocketTest, OtherErrorsMoveTheSignallingDomainOn) {
  const QString before = api::DomainConfig::instance().signalingServerDomain();
  const QString url =
      QStringLiteral("https://%1:%2/").arg(testsupport::ServiceEmulator::deadHost()).arg(emulator->port());
  caller = new DNMRRTCClient(url, {}, roomId, "alice", "alice-login-token", "bob", 0, 1, {}, nullptr);
  caller->startConnect();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return api::DomainConfig::instance().signalingServerDomain() != before; }, 15000));
  EXPECT_EQ(caller->callState, calls::DNMRRTCClientStateOutgoing);
  EXPECT_TRUE(statuses.isEmpty());
}

}  // namespace
