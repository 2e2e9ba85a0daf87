// The call-quality record of a finished call, built from a statistics builder and the engine's
// counters and posted to the service emulator: every member's value, and the numbers' texts as
// they go over the wire.
#include <QJsonDocument>
#include <QRegularExpression>

#include "ApiTestSupport.h"
#include "LogCapture.h"
#include "core/api/AccountSysAPI.h"
#include "core/calls/PhoneRecord.h"

namespace {

const QString kToken = QStringLiteral("alice-login-token");

rtc::StatsReport report(const QString& id, const QString& type, const QMap<QString, QString>& values) {
  return rtc::StatsReport{id, type, values};
}

// A clock the test moves by hand.
struct ManualClock {
  // The value sits behind a shared pointer because clock() hands out a copy of the pointer, not of
  // the struct: a change to *now reaches every clock already given to a builder, and such a clock
  // stays valid after the struct is gone.
  std::shared_ptr<double> now = std::make_shared<double>(100.0);
  calls::MediaClock clock() const {
    return [n = now] { return *n; };
  }
};

// The text of a member's number in the raw body.
QString numberText(const QString& body, const QString& member) {
  // The closing quote in the pattern keeps lowBitrateCount from matching lowBitrateCount2. It
  // allows no blank after the colon and no quoted value, so a member sent as a string, or spaced
  // differently, gives an empty text and the comparison fails.
  const QRegularExpression pattern(QStringLiteral("\"%1\":(-?[0-9.eE+-]+)").arg(member));
  return pattern.match(body).captured(1);
}

class PhoneRecordTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the next line would use an emulator that may not have been set up.
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7, {{"uuid", "alice-device"}});
  }
  // Posts the record and answers the request the service received.
  QJsonObject post(const api::CallSignalCalls::PhoneRecordFields& fields) {
    // Counted before the call, so the wait below looks for one record more than there was,
    // whatever the emulator already holds.
    const qsizetype before = emulator->control("signaling.records").toArray().size();
    api::AccountSysAPI::instance().call_savePhoneRecord(fields, {});
    // A timeout is recorded as a failure but does not stop the helper: it still returns the last
    // request, and the caller's comparisons then run on that.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return emulator->control("signaling.records").toArray().size() == before + 1; }, 15000));
    return emulator->lastRequest("/brisvane/record/phone/quality");
  }
  // The id, name and token match the account added in SetUp. The offset of 19800 seconds is five
  // and a half hours, which the record sends as "6".
  calls::PhoneRecordAccount account{7, "alice", kToken, 19800};
};

// A connected call: the main builder's figures, the engine's counters, the speed-test text.
TEST_F(PhoneRecordTest, ConnectedCallSendsItsFigures) {
  ManualClock clock;
  calls::ARDStatsBuilder main(clock.clock());
  calls::ARDStatsBuilder sub(clock.clock());
  // This report supplies the two addresses and the two candidate types, which come out as localIp,
  // remoteIp, localNetworkType and remoteNetworkType.
  main.parseStatsReport(report("Conn-audio-1-0", "googCandidatePair",
                               {{"googActiveConnection", "true"},
                                {"googLocalAddress", "192.168.1.2:50000"},
                                {"googRemoteAddress", "203.0.113.9:3478"},
                                {"googLocalCandidateType", "host"},
                                {"googRemoteCandidateType", "relay"}}));
  main.parseStatsReport(report("ssrc_11_send", "ssrc",
                               {{"audioInputLevel", "30"},
                                {"googCodecName", "opus"},
                                {"packetsSent", "1200"},
                                {"packetsLost", "3"},
                                {"googJitterReceived", "4"}}));
  // The three delays give a maximum of 601, a minimum of 100 and a mean of 901 / 3 = 300.33, sent
  // with single-precision digits as 300.3333435058594. The squared deviations sum to about
  // 140600.67; divided by 3, not 2, their root is the expected 216.4876. One of the three counts
  // as over the delay limit.
  for (const char* delay : {"100", "200", "601"}) {
    // The packet figures repeat in each round and the record still says 1180 received and 7 lost,
    // so they are taken as running totals and not added up; only the delay gathers over the
    // rounds.
    main.parseStatsReport(report("ssrc_12_recv", "ssrc",
                                 {{"audioOutputLevel", "7"},
                                  {"googCodecName", "PCMU"},
                                  {"packetsReceived", "1180"},
                                  {"packetsLost", "7"},
                                  {"googJitterReceived", "2"},
                                  {"googCurrentDelayMs", delay}}));
  }
  // The sub peer's figures never reach the record.
  sub.parseStatsReport(report("ssrc_21_send", "ssrc", {{"audioInputLevel", "1"}, {"packetsSent", "99"}}));

  calls::PhoneRecordCounters counters;
  counters.roomID = "alice-bob";
  // Seconds here, milliseconds in the record: the start time becomes the room suffix
  // 1700000000500, and the duration of 75 below becomes 75000.
  counters.startCallTime = 1700000000.5;
  counters.timeDuration = 75;
  counters.switchPeerCount = 1;
  counters.audioOouputLevelZeroCount = 2;
  counters.socketReconnectcount = 1;
  counters.streaminglostSecCount = 3;
  counters.currentPeerLostCount = 5;
  counters.peer1LostCount = 4;
  // With this flag set the first peer's count of 4 is sent. Nothing marks a second peer as having
  // worked, so lowBitrateCount2 is expected as -1, not 0.
  counters.peer1EverOK = true;
  calls::SignalICEServer tested;
  tested.url = "turn:10.0.0.1:3478";
  tested.pingMs = 12.5;
  tested.timestemp = 1700000000000.0;
  // The measured server gives its delay as the string "12.50", its time as a string of whole
  // milliseconds, and its host without scheme or port. The default entry is kept in the list, with
  // plain zeros and an empty url.
  counters.tempSignalIceServers = {tested, calls::SignalICEServer()};

  // Starts before the record is posted, so that whatever the request logs is in the capture
  // checked at the end.
  testlog::LogCapture log;
  const QJsonObject seen = post(calls::phoneRecordFields(main, counters, 4, account));
  const QJsonObject expected = QJsonDocument::fromJson(R"({
    "userId": "7", "room": "alice-bob_1700000000500", "turnDomain": "", "callingDuration": 75000,
    "localIp": "192.168.1.2:50000", "remoteIp": "203.0.113.9:3478",
    "localNetworkType": "host", "remoteNetworkType": "relay",
    "receivePackage": 1180, "receivePackageLost": 7, "sendPackage": 1200, "sendPackageLost": 3,
    "misc": "", "delayMax": 601, "delayMin": 100, "delayAvg": 300.3333435058594, "totalCount": 3,
    "createOfferTimes": 1, "sendJitter": 4, "receivedJitter": 2,
    "remoteAudioCodec": "PCMU", "localAudioCodec": "opus", "audioOutputLevel": 2, "socketIoReconnect": 1,
    "networkType": "WIFI", "timezone": "6", "isp": "", "device": "mac", "deviceModel": "", "wifiSsid": "",
    "overDelayCount": 1, "stdDelay": 216.48761832698165, "apiResponseTime": 0,
    "turnSpeedTestRecord": "[{\"delayTime\":\"12.50\",\"testTime\":\"1700000000000\",\"url\":\"10.0.0.1\"},{\"delayTime\":0,\"testTime\":0,\"url\":\"\"}]",
    "turnSpeedTestRecord2": "", "callState": 4,
    "lowBitrateCount": 5, "lowBitrateCount1": 4, "lowBitrateCount2": -1, "callRating": "3"
  })")
                                   .object();
  // A typing mistake in the literal would parse to an empty object; this stops the test there
  // instead of reporting a confusing mismatch.
  ASSERT_FALSE(expected.isEmpty());
  // Object equality ignores member order but not membership, so an extra or a missing member fails
  // as well as a wrong value.
  EXPECT_EQ(seen.value("json").toObject(), expected);
  const QString body = seen.value("body").toString();
  // Parsed numbers compare by value, so 75000 and 7.5e4 would look equal above. The raw body shows
  // how they were really written.
  const std::pair<const char*, const char*> numbers[] = {
      {"callingDuration", "75000"}, {"delayAvg", "300.3333435058594"}, {"stdDelay", "216.48761832698165"},
      {"delayMax", "601"},          {"lowBitrateCount2", "-1"},        {"sendPackage", "1200"},
      {"totalCount", "3"},          {"apiResponseTime", "0"},
  };
  for (const auto& [member, text] : numbers) EXPECT_EQ(numberText(body, member), text) << member;
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
}

// A call that never connected: -1 for the low-bit-rate members, zeros for duration, packets and
// delays, no start time in the room, and neither speed-test text nor figures no report gave.
TEST_F(PhoneRecordTest, CallThatNeverConnected) {
  calls::ARDStatsBuilder main;
  calls::PhoneRecordCounters counters;
  counters.roomID = "alice-bob";
  const QJsonObject json = post(calls::phoneRecordFields(main, counters, 2, account)).value("json").toObject();
  // The exact comparison also proves absence: addresses, network types, jitters, codecs and
  // turnSpeedTestRecord must be left out altogether, while turnSpeedTestRecord2 is still sent as
  // an empty string.
  const QJsonObject expected = QJsonDocument::fromJson(R"({
    "userId": "7", "room": "alice-bob_0", "turnDomain": "", "callingDuration": 0,
    "receivePackage": 0, "receivePackageLost": 0, "sendPackage": 0, "sendPackageLost": 0,
    "misc": "", "delayMax": 0, "delayMin": 0, "delayAvg": 0, "totalCount": 0, "createOfferTimes": 0,
    "audioOutputLevel": 0, "socketIoReconnect": 0, "networkType": "WIFI", "timezone": "6", "isp": "",
    "device": "mac", "deviceModel": "", "wifiSsid": "", "overDelayCount": 0, "stdDelay": 0,
    "apiResponseTime": 0, "turnSpeedTestRecord2": "", "callState": 2,
    "lowBitrateCount": -1, "lowBitrateCount1": -1, "lowBitrateCount2": -1, "callRating": "0"
  })")
                                   .object();
  EXPECT_EQ(json, expected);
}

// Zone offsets to whole hours, halves away from zero; a fractional start time keeps its digits.
TEST(PhoneRecordTextTest, ZoneOffsetAndRoomTexts) {
  // 19800 seconds is 5.5 hours and gives 6, -12600 is -3.5 and gives -4, and 20700 is 5.75 and
  // gives 6. The half-hour cases on both sides of zero tell this rounding from truncation and from
  // rounding up.
  const std::pair<int, const char*> zones[] = {
      {0, "0"}, {28800, "8"}, {19800, "6"}, {-12600, "-4"}, {-18000, "-5"}, {20700, "6"},
  };
  for (const auto& [seconds, text] : zones) EXPECT_EQ(calls::timezoneText(seconds), text) << seconds;
  calls::PhoneRecordCounters counters;
  counters.roomID = "a-b";
  counters.startCallTime = 1700000000.0005;
  const calls::ARDStatsBuilder builder;
  EXPECT_EQ(calls::phoneRecordFields(builder, counters, 0, {}).roomString.toString(), "a-b_1700000000000.5");
  // An empty server list gives a null string, not an empty one or "[]"; the record of the
  // unconnected call above, which has no servers either, lacks the member.
  EXPECT_TRUE(calls::turnSpeedTestRecord({}).isNull());
}

}  // namespace
