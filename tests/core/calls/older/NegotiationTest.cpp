// The older engine's negotiation rules on one engine: the offer serial, the addressee rule and
// which candidate payloads are acknowledged.
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using calls::DNMRRTCClient;
using calls::DNMRRTCClientTestAccess;
using namespace enginetest;

namespace {

// Holds just the candidate itself. Type, addressee, id and serial are left out on purpose: each
// test adds the ones it is about, and a key left out is itself a case.
const QJsonObject kCandidateFields{
    {QStringLiteral("candidate"), QStringLiteral("candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host")},
    {QStringLiteral("sdpMid"), QStringLiteral("0")},
    {QStringLiteral("sdpMLineIndex"), 0}};

// Keys in more win over those in base, since insert replaces an existing value; the parse test
// relies on this to turn sdpMLineIndex 0 into 1.0. The base is taken by value, so the shared
// constant stays as it is.
QJsonObject with(QJsonObject base, const QJsonObject& more) {
  for (auto it = more.begin(); it != more.end(); ++it) base.insert(it.key(), it.value());
  return base;
}

// The acknowledgements (type 7) the engine sent, as (candidateId, peerNum).
QList<std::pair<int, int>> acks(const EmitRecorder& recorder, const DNMRRTCClient* client) {
  // Usable only for a caller's engine, because every acknowledgement is expected to go to kCallee.
  // The checks inside are EXPECT, as ASSERT cannot be used in a function that returns a value. A
  // missing candidateId would show up as 0 in the result.
  QList<std::pair<int, int>> found;
  for (const Emitted& e : recorder.of(client)) {
    if (e.key != QLatin1String("remotePeerInfo") || e.payload.value(QStringLiteral("type")).toInt() != 7) continue;
    EXPECT_FALSE(e.payload.contains(QStringLiteral("id")));  // acknowledgements are not numbered
    EXPECT_EQ(e.payload.value(QStringLiteral("to")).toString(), kCallee);
    found.append(
        {e.payload.value(QStringLiteral("candidateId")).toInt(), e.payload.value(QStringLiteral("peerNum")).toInt()});
  }
  return found;
}

}  // namespace

// sn 0 or missing is never dropped, an older one is, a newer one is adopted; for single
// candidates and batches alike (the acknowledgement shows that a payload was processed).
TEST(OlderEngineNegotiation, TheOfferSerialRule) {
  struct Case {
    const char* name;
    // Undefined stands for a payload without the key; the number 0 is a separate case that does
    // send it.
    QJsonValue sn;
    bool processed;
    int after;
  };
  // Each case starts from serial 5. With 3 the payload is dropped and 5 stays; with 7 it is
  // processed and 7 becomes the current serial.
  const QList<Case> cases = {
      {"missing", QJsonValue::Undefined, true, 5},
      {"0", 0, true, 5},
      {"older: 3", 3, false, 5},
      {"current: 5", 5, true, 5},
      {"newer: 7", 7, true, 7},
  };
  for (const bool batch : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(batch ? "batch, " : "single, ") + c.name);
      // Built anew for each case, so the counts start at zero, and declared before the engine, so
      // that the engine is destroyed first.
      EmitRecorder recorder;
      testlog::LogCapture log;
      auto engine = makeEngine(true, {}, {}, nullptr);
      DNMRRTCClientTestAccess::setOfferSerialNumber(*engine, 5);
      // The two shapes differ in more than the list: a batch has the numeric type 2 and goes
      // through handleRemotePeerInfo, a single candidate has a text type and goes through
      // handleRTCData.
      QJsonObject payload =
          batch ? QJsonObject{{QStringLiteral("type"), 2}, {QStringLiteral("candidates"), QJsonArray{kCandidateFields}}}
                : with(kCandidateFields, {{QStringLiteral("type"), QStringLiteral("candidate")}});
      payload.insert(QStringLiteral("to"), kCaller);
      // Without an id nothing would be acknowledged, and a processed payload would look like a
      // dropped one.
      payload.insert(QStringLiteral("id"), 9);
      if (!c.sn.isUndefined()) payload.insert(QStringLiteral("sn"), c.sn);
      if (batch) {
        engine->handleRemotePeerInfo(QJsonArray{payload});
      } else {
        engine->handleRTCData(payload);
      }
      EXPECT_EQ(acks(recorder, engine.get()).size(), c.processed ? 1 : 0);
      // The log line ties a missing acknowledgement to the serial rule and not to some other
      // reason for dropping the payload.
      EXPECT_EQ(log.contains(QStringLiteral("not current offer SN")), !c.processed);
      EXPECT_EQ(engine->offerSerialNumber(), c.after);
    }
  }
}

// The callee's two offers travel as separate payloads, so the sub peer's may come first: its
// serial is adopted (the greater wins, nothing dropped), and the sub answer then carries it.
TEST(OlderEngineNegotiation, ASubPeerOfferBeforeTheMainOneGivesItsSerial) {
  struct Case {
    const char* name;
    int before;
    // Here a default-built value, which is null, marks the missing serial; the check before the
    // insert tests isNull accordingly.
    QJsonValue sn;
    int after;
  };
  const QList<Case> cases = {
      {"first offer", 0, 1, 1}, {"newer", 2, 3, 3}, {"older keeps the current", 5, 3, 5}, {"missing", 4, {}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitRecorder recorder;
    auto engine = makeEngine(true, {}, {}, nullptr);
    DNMRRTCClientTestAccess::setOfferSerialNumber(*engine, c.before);
    // Type 4 marks a payload for the sub peer, and realType then says what it carries.
    QJsonObject offer{{QStringLiteral("type"), 4},
                      {QStringLiteral("realType"), QStringLiteral("offer")},
                      {QStringLiteral("sdp"), QStringLiteral("v=0\r\n")},
                      {QStringLiteral("to"), kCaller},
                      {QStringLiteral("peerNum"), 2}};
    if (!c.sn.isNull()) offer.insert(QStringLiteral("sn"), c.sn);
    engine->handleRemotePeerInfo(QJsonArray{offer});
    EXPECT_EQ(engine->offerSerialNumber(), c.after);
  }
}

// The missing addressee is accepted by handleRTCData only in this form; a batch given to
// handleRemotePeerInfo without one is dropped, as SignalingHandlersTest shows.
TEST(OlderEngineNegotiation, RemoteDataWithoutAddresseeIsTakenAndAnotherAccountsIgnored) {
  EmitRecorder recorder;
  auto engine = makeEngine(true, {}, {}, nullptr);
  engine->handleRTCData(with(
      kCandidateFields,
      {{QStringLiteral("type"), QStringLiteral("candidate")}, {QStringLiteral("id"), 1}, {QStringLiteral("sn"), 4}}));
  // The new id keeps the duplicate filter out of the result, and serial 6 is above the 4 just
  // adopted, so it would be taken over if the addressee were not checked first.
  engine->handleRTCData(with(kCandidateFields, {{QStringLiteral("type"), QStringLiteral("candidate")},
                                                {QStringLiteral("to"), QStringLiteral("carol")},
                                                {QStringLiteral("id"), 2},
                                                {QStringLiteral("sn"), 6}}));
  EXPECT_EQ(acks(recorder, engine.get()), (QList<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(engine->offerSerialNumber(), 4);  // the ignored one raised nothing
}

// Candidate payloads with an id are acknowledged with type 7 on their peer's number, a batch
// even without "candidates"; removals never are.
TEST(OlderEngineNegotiation, WhichCandidatePayloadsAreAcknowledged) {
  struct Case {
    const char* name;
    QJsonObject payload;
    // Chooses the handler: true for the numeric types, false for the text type of a main single
    // candidate.
    bool viaPeerInfo;
    QList<std::pair<int, int>> acks;
  };
  const QJsonArray list{kCandidateFields};
  // For the main peer the kind is in type (1 removal, 2 batch); for the sub peer type is 4 and the
  // kind moves to realType. The expected pair {4, 2} is id 4 on peer 2; this 4 is the id added
  // below, not the type.
  const QList<Case> cases = {
      {"main single", with(kCandidateFields, {{QStringLiteral("type"), QStringLiteral("candidate")}}), false, {{4, 1}}},
      {"main batch without candidates", {{QStringLiteral("type"), 2}}, true, {{4, 1}}},
      {"main batch", {{QStringLiteral("type"), 2}, {QStringLiteral("candidates"), list}}, true, {{4, 1}}},
      {"main removal", {{QStringLiteral("type"), 1}, {QStringLiteral("candidates"), list}}, true, {}},
      {"sub single",
       with(kCandidateFields, {{QStringLiteral("type"), 4}, {QStringLiteral("realType"), QStringLiteral("candidate")}}),
       true,
       {{4, 2}}},
      {"sub batch without candidates", {{QStringLiteral("type"), 4}, {QStringLiteral("realType"), 2}}, true, {{4, 2}}},
      {"sub removal",
       {{QStringLiteral("type"), 4}, {QStringLiteral("realType"), 1}, {QStringLiteral("candidates"), list}},
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitRecorder recorder;
    auto engine = makeEngine(true, {}, {}, nullptr);
    // Every case gets a valid addressee and an id, so an empty result for a removal can only come
    // from its kind.
    const QJsonObject payload = with(c.payload, {{QStringLiteral("to"), kCaller}, {QStringLiteral("id"), 4}});
    if (c.viaPeerInfo) {
      engine->handleRemotePeerInfo(QJsonArray{payload});
    } else {
      engine->handleRTCData(payload);
    }
    EXPECT_EQ(acks(recorder, engine.get()), c.acks);
  }
}

TEST(OlderEngineNegotiation, APayloadWithoutIdIsNotAcknowledgedButLogged) {
  EmitRecorder recorder;
  testlog::LogCapture log;
  auto engine = makeEngine(true, {}, {}, nullptr);
  engine->handleRTCData(with(kCandidateFields, {{QStringLiteral("type"), QStringLiteral("candidate")}}));
  EXPECT_TRUE(acks(recorder, engine.get()).isEmpty());
  bool logged = false;
  // Only the start of the line is compared, since the text of the payload follows it.
  for (const QString& line : log.lines())
    logged |= line.startsWith(QStringLiteral("handleSendAckMsg candidateID nil dict: {"));
  EXPECT_TRUE(logged);
}

TEST(OlderEngineNegotiation, OnlyCandidateObjectsWithALineParse) {
  // Five entries, two of which parse: the first and the last. The others are a bare string, an
  // object without a candidate line and one whose line is a number; each is skipped without ending
  // the list.
  const QJsonArray list{kCandidateFields, QStringLiteral("candidate:2"), QJsonObject{{QStringLiteral("sdpMid"), "0"}},
                        QJsonObject{{QStringLiteral("candidate"), 7}},
                        with(kCandidateFields, {{QStringLiteral("sdpMLineIndex"), 1.0}})};
  const QList<rtc::IceCandidate> parsed = DNMRRTCClient::candidatesFromJSON(list);
  ASSERT_EQ(parsed.size(), 2);
  EXPECT_EQ(parsed[0].candidate, kCandidateFields.value(QStringLiteral("candidate")).toString());
  // The last entry moves up to index 1, and its line index, given as the double 1.0, is read as
  // the integer 1.
  EXPECT_EQ(parsed[1].sdpMLineIndex, 1);
  // An undefined value is what looking up an absent "candidates" key gives, so it must yield an
  // empty list.
  EXPECT_TRUE(DNMRRTCClient::candidatesFromJSON(QJsonValue::Undefined).isEmpty());
}
