// Two older engines in one process, wired through the emit tap as the signalling server relays,
// over real peers on loopback (test sources) and, for the relay-only sub peers, a real TURN
// server: the callee offers on both peers, the caller answers, candidates go out singly and in
// batches and are acknowledged, and both peers of both sides connect.
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "TurnServer.h"

#include <gtest/gtest.h>

#include <QSet>

using calls::DNMRRTCClient;
using namespace enginetest;

namespace {

const QString kTurnUser = QStringLiteral("engine-user");
const QString kTurnPassword = QStringLiteral("engine-turn-secret");
const QString kToken = QStringLiteral("test-token");

class OlderEngineCall : public TestSourcesTest {
 protected:
  void TearDown() override {
    caller.reset();
    callee.reset();
    TestSourcesTest::TearDown();
  }

  static QList<calls::SignalICEServer> turnList(const testturn::TurnServer& server) {
    calls::SignalICEServer entry;
    entry.url = server.url();
    entry.username = kTurnUser;
    entry.password = kTurnPassword;
    return {entry};
  }

  static bool connected(const rtc::PeerConnectionPtr& peer) {
    return peer && peer->iceConnectionState() == rtc::IceConnectionState::Connected;
  }

  // The callee accepts and offers, as its answer does once the caller is in the room; the
  // caller hears of the acceptance from the room.
  void startCall() {
    caller->setIsCalleeJoinRoom(true);
    callee->setCallState(calls::DNMRRTCClientStateConnecting);
    callee->offerSDP();
    caller->setIsCalleeAcceptCall(true);
  }

  // Every numbered candidate payload the engine sent on that peer was acknowledged by the other.
  bool allAcknowledged(const DNMRRTCClient* sender, const DNMRRTCClient* receiver, int peerNum) const {
    QSet<int> acked;
    for (const QJsonObject& ack : recorder.payloads(receiver, QStringLiteral("remotePeerInfo"), 7)) {
      if (ack.value(QStringLiteral("peerNum")).toInt() == peerNum)
        acked.insert(ack.value(QStringLiteral("candidateId")).toInt());
    }
    const QList<int> sent = candidatePayloadIds(sender, peerNum);
    if (sent.isEmpty()) return false;
    for (const int id : sent) {
      if (!acked.contains(id)) return false;
    }
    return true;
  }

  QList<int> candidatePayloadIds(const DNMRRTCClient* sender, int peerNum) const {
    QList<int> ids;
    for (const Emitted& e : recorder.of(sender)) {
      const int type = e.payload.value(QStringLiteral("type")).toInt(-1);
      const QJsonValue realType = e.payload.value(QStringLiteral("realType"));
      const bool mainCandidate =
          e.key == QLatin1String("candidate") || (e.key == QLatin1String("remotePeerInfo") && type == 2);
      const bool subCandidate = e.key == QLatin1String("remotePeerInfo") && type == 4 &&
                                (realType == QJsonValue(QStringLiteral("candidate")) || realType == QJsonValue(2));
      if ((peerNum == 1 && mainCandidate) || (peerNum == 2 && subCandidate)) {
        ids.append(e.payload.value(QStringLiteral("id")).toInt());
      }
    }
    return ids;
  }

  // The candidate lines the engine sent singly and in batches on that peer.
  std::pair<QStringList, QStringList> sentCandidates(const DNMRRTCClient* sender, int peerNum) const {
    QStringList singles;
    QStringList batched;
    for (const Emitted& e : recorder.of(sender)) {
      const int type = e.payload.value(QStringLiteral("type")).toInt(-1);
      const QJsonValue realType = e.payload.value(QStringLiteral("realType"));
      const bool single = peerNum == 1 ? e.key == QLatin1String("candidate")
                                       : (type == 4 && realType == QJsonValue(QStringLiteral("candidate")));
      const bool batch = peerNum == 1 ? (e.key == QLatin1String("remotePeerInfo") && type == 2)
                                      : (type == 4 && realType == QJsonValue(2));
      if (single) singles.append(e.payload.value(QStringLiteral("candidate")).toString());
      if (batch) {
        for (const QJsonValue& c : e.payload.value(QStringLiteral("candidates")).toArray()) {
          batched.append(c.toObject().value(QStringLiteral("candidate")).toString());
        }
      }
    }
    return {singles, batched};
  }

  EmitRecorder recorder;
  std::unique_ptr<DNMRRTCClient> caller;
  std::unique_ptr<DNMRRTCClient> callee;
};

}  // namespace

TEST_F(OlderEngineCall, TheCalleeOffersOnBothPeersAndBothPeersOfBothSidesConnect) {
  testturn::TurnServer turn;
  if (!turn.start(kTurnUser, kTurnPassword)) {
    if (!turn.missing()) FAIL() << turn.error().toStdString();
    GTEST_SKIP() << "no TURN server: " << turn.error().toStdString();
  }
  testlog::LogCapture log;
  const auto servers = turnList(turn);
  caller = makeEngine(true, servers, servers, rtc::PeerConnectionFactory::create());
  callee = makeEngine(false, servers, servers, rtc::PeerConnectionFactory::create());
  recorder.pair(caller.get(), callee.get());
  startCall();

  const bool allConnected = testsupport::spinUntil(
      [&] {
        return connected(caller->mainPeer()) && connected(caller->subPeer()) && connected(callee->mainPeer()) &&
               connected(callee->subPeer());
      },
      60000);
  ASSERT_TRUE(allConnected) << "the TURN server's log: " << turn.logFile().toStdString();

  // The offers: both peers, serial 1; the answers come back on both peers.
  const auto offers = recorder.payloads(callee.get(), QStringLiteral("sdp"));
  ASSERT_EQ(offers.size(), 1);
  EXPECT_EQ(offers[0].value(QStringLiteral("type")).toString(), QStringLiteral("offer"));
  EXPECT_EQ(offers[0].value(QStringLiteral("sn")).toInt(), 1);
  EXPECT_EQ(offers[0].value(QStringLiteral("to")).toString(), kCaller);
  const auto answers = recorder.payloads(caller.get(), QStringLiteral("sdp"));
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(answers[0].value(QStringLiteral("type")).toString(), QStringLiteral("answer"));
  QStringList subForms;
  for (const auto* engine : {callee.get(), caller.get()}) {
    for (const QJsonObject& p : recorder.payloads(engine, QStringLiteral("remotePeerInfo"), 4)) {
      const QJsonValue realType = p.value(QStringLiteral("realType"));
      if (!realType.isString() || realType.toString() == QLatin1String("candidate")) continue;
      subForms.append(realType.toString() + QLatin1Char(' ') + QString::number(p.value(QStringLiteral("sn")).toInt()) +
                      QLatin1Char(' ') + QString::number(p.value(QStringLiteral("peerNum")).toInt()));
    }
  }
  EXPECT_EQ(subForms, (QStringList{QStringLiteral("offer 1 2"), QStringLiteral("answer 1 2")}));
  EXPECT_EQ(caller->offerSerialNumber(), 1);

  // Both sides are in the call on the first connected peer.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return caller->callState == calls::DNMRRTCClientStateInCall && callee->callState == calls::DNMRRTCClientStateInCall;
  }));
  EXPECT_EQ(caller->mediaState(), 1);
  EXPECT_EQ(callee->mediaState(), 1);

  // Every candidate went out alone and again in a batch, and every such payload was
  // acknowledged by the other side on its peer's number.
  for (const auto* engine : {caller.get(), callee.get()}) {
    for (const int peerNum : {1, 2}) {
      SCOPED_TRACE(std::string(engine == caller.get() ? "caller" : "callee") + " peer " + std::to_string(peerNum));
      const auto [singles, batched] = sentCandidates(engine, peerNum);
      ASSERT_FALSE(singles.isEmpty());
      for (const QString& line : singles) EXPECT_TRUE(batched.contains(line)) << line.toStdString();
      if (peerNum == 2) {
        for (const QString& line : singles)
          EXPECT_TRUE(line.contains(QStringLiteral(" typ relay"))) << line.toStdString();
      }
      const DNMRRTCClient* other = engine == caller.get() ? callee.get() : caller.get();
      EXPECT_TRUE(testsupport::spinUntil([&] { return allAcknowledged(engine, other, peerNum); }));
    }
  }

  // Received and sent SDP reached the log, never an ICE password, the TURN password or the token.
  bool sdpLogged = false;
  for (const QString& line : log.lines()) {
    sdpLogged |= line.startsWith(QStringLiteral("receive SDP {"));
    EXPECT_FALSE(line.contains(QStringLiteral("a=ice-pwd:"))) << line.toStdString();
    EXPECT_FALSE(line.contains(kTurnPassword)) << line.toStdString();
    EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
  }
  EXPECT_TRUE(sdpLogged);
}

// Without a sub ICE list the caller drops its sub peer on the sub offer and answers only on
// the main peer, which connects.
TEST_F(OlderEngineCall, ACallerWithoutSubServersMakesNoSubAnswer) {
  calls::SignalICEServer stun;
  stun.url = QStringLiteral("stun:127.0.0.1:3478");
  caller = makeEngine(true, {stun}, {}, rtc::PeerConnectionFactory::create());
  callee = makeEngine(false, {stun}, {stun}, rtc::PeerConnectionFactory::create());
  recorder.pair(caller.get(), callee.get());
  startCall();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return connected(caller->mainPeer()) && connected(callee->mainPeer()); }, 30000));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(caller->subPeer());
  for (const QJsonObject& p : recorder.payloads(caller.get(), QStringLiteral("remotePeerInfo"), 4)) {
    EXPECT_NE(p.value(QStringLiteral("realType")), QJsonValue(QStringLiteral("answer")));
  }
  EXPECT_EQ(recorder.payloads(callee.get(), QStringLiteral("remotePeerInfo"), 4).isEmpty(), false);  // it did offer
  EXPECT_EQ(caller->currentPeer(), 1);
}

// Released while its offers are being made: the completions and queued sends find it gone.
TEST_F(OlderEngineCall, AnEngineReleasedMidOfferSendsNothingMore) {
  calls::SignalICEServer stun;
  stun.url = QStringLiteral("stun:127.0.0.1:3478");
  callee = makeEngine(false, {stun}, {stun}, rtc::PeerConnectionFactory::create());
  callee->setCallState(calls::DNMRRTCClientStateConnecting);
  callee->offerSDP();
  const qsizetype before = recorder.all.size();
  callee.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(recorder.all.size(), before);
}
