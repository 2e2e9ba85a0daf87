// The older engine's reliable emit: serial ids and the envelope, the 50-entry send buffer and
// resending from it, the duplicate filter with its gap requests, and the hello.
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using calls::DNMRRTCClient;
using namespace enginetest;

namespace {

QJsonObject toSelf(const DNMRRTCClient& client, int id) {
  return {{QStringLiteral("to"), client.callerName}, {QStringLiteral("id"), id}};
}

// The resend requests ("remotePeerInfo" type 5) an engine sent, as (first, last or none).
QList<std::pair<int, std::optional<int>>> resendRequests(const EmitRecorder& recorder, const DNMRRTCClient* client) {
  QList<std::pair<int, std::optional<int>>> requests;
  for (const QJsonObject& p : recorder.payloads(client, QStringLiteral("remotePeerInfo"), 5)) {
    const QJsonValue until = p.value(QStringLiteral("untilId"));
    requests.append({p.value(QStringLiteral("receivedId")).toInt(),
                     until.isUndefined() ? std::nullopt : std::optional<int>(until.toInt())});
  }
  return requests;
}

QList<int> ids(const QList<Emitted>& emitted) {
  QList<int> found;
  for (const Emitted& e : emitted) found.append(e.payload.value(QStringLiteral("id")).toInt(-1));
  return found;
}

}  // namespace

TEST(OlderEngineEmit, SerialIdsAndTheEnvelope) {
  EmitRecorder recorder;
  auto engine = makeEngine(true, {}, {}, nullptr);
  engine->uuid = QStringLiteral("alice-device");

  engine->emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), 3}}, QStringLiteral("remotePeerInfo"), false, 1);
  engine->emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), QStringLiteral("answer")}}, QStringLiteral("sdp"),
                              true, 1);
  engine->emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), 4}}, QStringLiteral("remotePeerInfo"), true, 2);
  engine->emit_emitToSockerIO(QJsonValue(QStringLiteral("not an object")), QStringLiteral("msg"), true, 1);

  ASSERT_EQ(recorder.all.size(), 3);  // the text is only logged
  EXPECT_FALSE(recorder.all[0].payload.contains(QStringLiteral("id")));
  EXPECT_EQ(ids({recorder.all[1], recorder.all[2]}), (QList<int>{1, 2}));  // the first numbered one gets 1
  EXPECT_EQ(engine->currentSendEmitSN, 2);
  EXPECT_EQ(recorder.all[2].payload.value(QStringLiteral("peerNum")).toInt(), 2);
  const QJsonObject device = recorder.all[1].payload.value(QStringLiteral("device_info")).toObject();
  EXPECT_EQ(device.value(QStringLiteral("device")).toString(), QStringLiteral("ios"));
  EXPECT_EQ(device.value(QStringLiteral("uuid")).toString(), QStringLiteral("alice-device"));
  EXPECT_EQ(device.value(QStringLiteral("userName")).toString(), kCaller);
  EXPECT_TRUE(device.contains(QStringLiteral("client_ver")));
  EXPECT_EQ(engine->emitSendSNArray, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  EXPECT_EQ(engine->emitSendDicts.value(QStringLiteral("2")).value(QStringLiteral("key")).toString(),
            QStringLiteral("remotePeerInfo"));
}

TEST(OlderEngineEmit, WithoutSocketNothingIsSentOrNumbered) {
  testlog::LogCapture log;
  // No room: the connection is never configured and there is no socket.
  DNMRRTCClient engine(QStringLiteral("https://127.0.0.1:9/"), {}, QString(), kCaller, QStringLiteral("t"), kCallee, 0,
                       1, {}, nullptr);
  ASSERT_EQ(engine.socket, nullptr);
  engine.emit_emitToSockerIO(QJsonObject{{QStringLiteral("type"), QStringLiteral("offer")}}, QStringLiteral("sdp"),
                             true, 1);
  EXPECT_TRUE(log.contains(QStringLiteral("emit_emitToSockerIO error, socket nil")));
  EXPECT_EQ(engine.currentSendEmitSN, 0);
  EXPECT_TRUE(engine.emitSendSNArray.isEmpty());
}

TEST(OlderEngineEmit, TheBufferKeepsTheLastFiftyAndResendsWhatItHolds) {
  EmitRecorder recorder;
  auto engine = makeEngine(true, {}, {}, nullptr);
  for (int i = 0; i < 51; ++i) {
    engine->emit_emitToSockerIO(QJsonObject{{QStringLiteral("n"), i}}, QStringLiteral("candidate"), true, 1);
  }
  ASSERT_EQ(engine->emitSendSNArray.size(), 50);
  EXPECT_EQ(engine->emitSendSNArray.first(), QStringLiteral("2"));
  EXPECT_EQ(engine->emitSendSNArray.last(), QStringLiteral("51"));
  EXPECT_EQ(engine->emitSendDicts.size(), 50);
  EXPECT_FALSE(engine->emitSendDicts.contains(QStringLiteral("1")));

  struct Case {
    const char* name;
    QJsonObject request;
    QList<int> resent;
  };
  const QList<Case> cases = {
      {"1 to 3: 1 is gone", {{QStringLiteral("receivedId"), 1}, {QStringLiteral("untilId"), 3}}, {2, 3}},
      {"without untilId: up to the last sent", {{QStringLiteral("receivedId"), 50}}, {50, 51}},
      {"from 0: nothing", {{QStringLiteral("receivedId"), 0}, {QStringLiteral("untilId"), 3}}, {}},
      {"without receivedId: nothing", {{QStringLiteral("untilId"), 3}}, {}},
      {"a range far past the end", {{QStringLiteral("receivedId"), 51}, {QStringLiteral("untilId"), 2000000000}}, {51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype before = recorder.all.size();
    engine->emit_handleGetMsg(c.request);
    const QList<Emitted> resent = recorder.all.mid(before);
    EXPECT_EQ(ids(resent), c.resent);
    for (const Emitted& e : resent) EXPECT_EQ(e.key, QStringLiteral("candidate"));
  }
  EXPECT_EQ(engine->currentSendEmitSN, 51);  // resending numbers nothing new
}

// A resent payload keeps its id and kind but goes out on peer number 1, whichever peer sent it.
TEST(OlderEngineEmit, ResentPayloadsKeepTheirIdAndCarryPeerNumberOne) {
  struct Case {
    const char* name;
    QString key;
    QJsonObject payload;
    int peerNum;
  };
  const QList<Case> cases = {
      {"sdp", QStringLiteral("sdp"), {{QStringLiteral("type"), QStringLiteral("offer")}}, 1},
      {"sub-peer offer",
       QStringLiteral("remotePeerInfo"),
       {{QStringLiteral("type"), 4}, {QStringLiteral("realType"), QStringLiteral("offer")}},
       2},
      {"sub-peer batch",
       QStringLiteral("remotePeerInfo"),
       {{QStringLiteral("type"), 4}, {QStringLiteral("realType"), 2}},
       2},
      {"main batch", QStringLiteral("remotePeerInfo"), {{QStringLiteral("type"), 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitRecorder recorder;
    auto engine = makeEngine(false, {}, {}, nullptr);
    engine->emit_emitToSockerIO(QJsonObject{{QStringLiteral("n"), 0}}, QStringLiteral("candidate"), true, 1);
    engine->emit_emitToSockerIO(c.payload, c.key, true, c.peerNum);
    engine->doResendMessage(2, 2);
    ASSERT_EQ(recorder.all.size(), 3);
    const QJsonObject first = recorder.all[1].payload;
    const QJsonObject again = recorder.all[2].payload;
    EXPECT_EQ(recorder.all[2].key, c.key);
    EXPECT_EQ(again.value(QStringLiteral("id")).toInt(), 2);
    EXPECT_EQ(first.value(QStringLiteral("peerNum")).toInt(), c.peerNum);
    EXPECT_EQ(again.value(QStringLiteral("peerNum")).toInt(), 1);
    EXPECT_EQ(again.value(QStringLiteral("type")), first.value(QStringLiteral("type")));
    EXPECT_TRUE(again.value(QStringLiteral("device_info")).isObject());
    EXPECT_EQ(engine->currentSendEmitSN, 2);
  }
}

TEST(OlderEngineEmit, ReceivedIdsAreFilteredAndGapsAreAskedFor) {
  struct Case {
    const char* name;
    QList<int> received;
    QList<bool> dropped;
    QList<std::pair<int, std::optional<int>>> requests;
    int highest;
  };
  const QList<Case> cases = {
      {"1 2 5: asks for 3 to 4", {1, 2, 5}, {false, false, false}, {{3, 4}}, 5},
      {"1 3: asks for 2 alone", {1, 3}, {false, false}, {{2, std::nullopt}}, 3},
      {"a first id of 4 asks for nothing", {4}, {false}, {}, 4},
      {"an id twice is processed once", {1, 1}, {false, true}, {}, 1},
      {"a late lower id is processed once", {1, 3, 2, 2}, {false, false, false, true}, {{2, std::nullopt}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitRecorder recorder;
    auto engine = makeEngine(true, {}, {}, nullptr);
    QList<bool> dropped;
    for (const int id : c.received) dropped.append(engine->emit_checkExitAndStoreEmitIsProcess(toSelf(*engine, id)));
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(resendRequests(recorder, engine.get()), c.requests);
    EXPECT_EQ(engine->currentReceiveEmitSN, c.highest);
    for (const QJsonObject& request : recorder.payloads(engine.get(), QStringLiteral("remotePeerInfo"), 5)) {
      EXPECT_EQ(request.value(QStringLiteral("to")).toString(), kCallee);
      EXPECT_FALSE(request.contains(QStringLiteral("id")));  // not of the numbered kind
    }
  }
}

TEST(OlderEngineEmit, OnlyNumberedPayloadsToThisAccountCount) {
  EmitRecorder recorder;
  auto engine = makeEngine(true, {}, {}, nullptr);
  const QJsonObject withoutId{{QStringLiteral("to"), kCaller}};
  EXPECT_FALSE(engine->emit_checkExitAndStoreEmitIsProcess(withoutId));
  EXPECT_FALSE(engine->emit_checkExitAndStoreEmitIsProcess(withoutId));
  const QJsonObject nullId{{QStringLiteral("to"), kCaller}, {QStringLiteral("id"), QJsonValue::Null}};
  EXPECT_FALSE(engine->emit_checkExitAndStoreEmitIsProcess(nullId));
  EXPECT_FALSE(engine->emit_checkExitAndStoreEmitIsProcess(nullId));
  // Addressed to another account: neither filtered nor recorded.
  const QJsonObject other{{QStringLiteral("to"), QStringLiteral("carol")}, {QStringLiteral("id"), 1}};
  EXPECT_FALSE(engine->emit_checkExitAndStoreEmitIsProcess(other));
  EXPECT_TRUE(engine->emitAckDicts.isEmpty());
  EXPECT_FALSE(engine->emit_checkExitAndStoreEmitIsProcess(toSelf(*engine, 1)));
  EXPECT_TRUE(engine->emit_checkExitAndStoreEmitIsProcess(toSelf(*engine, 1)));
  EXPECT_TRUE(recorder.all.isEmpty());
}

TEST(OlderEngineEmit, AHelloAsksForAndResendsWhatIsMissing) {
  EmitRecorder recorder;
  auto engine = makeEngine(true, {}, {}, nullptr);
  for (const int id : {1, 2, 3, 4}) engine->emit_checkExitAndStoreEmitIsProcess(toSelf(*engine, id));
  for (int i = 0; i < 6; ++i) {
    engine->emit_emitToSockerIO(QJsonObject{{QStringLiteral("n"), i}}, QStringLiteral("candidate"), true, 1);
  }
  const qsizetype before = recorder.all.size();
  const QJsonObject fromOther{{QStringLiteral("userName"), kCallee}};

  // A hello from somebody else, or one without a sender's record, triggers nothing.
  for (const QString& key : {QStringLiteral("deviceInfo"), QStringLiteral("device_info")}) {
    engine->emit_handleHelloMsg({{key, QJsonObject{{QStringLiteral("userName"), kCaller}}},
                                 {QStringLiteral("sentId"), 7},
                                 {QStringLiteral("receivedId"), 3}});
  }
  engine->emit_handleHelloMsg({{QStringLiteral("sentId"), 7}, {QStringLiteral("receivedId"), 3}});
  EXPECT_EQ(recorder.all.size(), before);

  // The other side's record, in the form other clients send it and in the envelope form this
  // engine's own hello has: both ask for 5 to 7 and resend 3 to 6.
  for (const QString& key : {QStringLiteral("deviceInfo"), QStringLiteral("device_info")}) {
    SCOPED_TRACE(key.toStdString());
    const qsizetype start = recorder.all.size();
    engine->emit_handleHelloMsg({{key, fromOther}, {QStringLiteral("sentId"), 7}, {QStringLiteral("receivedId"), 3}});
    QList<Emitted> requests;
    QList<Emitted> resent;
    for (const Emitted& e : recorder.all.mid(start)) {
      if (e.key == QLatin1String("candidate")) resent.append(e);
      if (e.key == QLatin1String("remotePeerInfo")) requests.append(e);
    }
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].payload.value(QStringLiteral("receivedId")).toInt(), 5);
    EXPECT_EQ(requests[0].payload.value(QStringLiteral("untilId")).toInt(), 7);
    EXPECT_EQ(ids(resent), (QList<int>{3, 4, 5, 6}));
  }

  // Nothing missing on either side: nothing more.
  const qsizetype settled = recorder.all.size();
  engine->emit_handleHelloMsg(
      {{QStringLiteral("deviceInfo"), fromOther}, {QStringLiteral("sentId"), 4}, {QStringLiteral("receivedId"), 6}});
  EXPECT_EQ(recorder.all.size(), settled);
}
