// Call-signalling and call-quality calls against the service emulator: invitation, the incoming
// call query, hang-up and the quality record of a finished call; what they send, the service's
// refusals, transport failures, and names that must stay one path segment.
#include <QDateTime>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "RequestMatch.h"
#include "core/api/AccountSysAPI.h"

using api::AccountSysAPI;

namespace {

// Login tokens that SetUp registers for the two accounts. They differ, so bob's name sent with
// kToken is a mismatch the service can detect; the refusal cases below depend on that.
const QString kToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-login-token");

using apitest::bearer;

// Builds expected request bodies from literals. Objects compare by content, so key order and
// spacing in the literal don't matter. Text that is not a JSON object yields an empty object
// rather than an error, so a typo in a literal shows up as a failed comparison with {}.
QJsonObject parse(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Fixture for calls made through the API instance against the emulator. Tests look at up to three
// places: the result handed to the completion, the request as the emulator recorded it, and the
// emulator's own state read through control().
class CallSignalCallsTest : public apitest::EmulatorTest {
 protected:
  // The base SetUp comes first because the accounts are added to the emulator it prepares. The ids
  // 7 and 8 come back as the userId of quality records, and each uuid is the device that the
  // account's calls have to name: alice asking with "bob-device" gets a 401.
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this check the lines
    // below would go on with an emulator that may not have started.
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7, {{"uuid", "alice-device"}});
    emulator->addAccount("bob", kBobToken, 8, {{"uuid", "bob-device"}});
  }
  // A quality record with every value absent but the ones given.
  void saveRecord(const QString& userId, const QString& token, const QVariantMap& v, api::DataCompletion c = {}) {
    // A key missing from the map gives an invalid QVariant, which is how an absent value is passed
    // on. The keys are spelled as in the JSON that is sent, so a test can reuse its map as the
    // expected body. The lambda holds v by reference and is used only inside this call.
    const auto a = [&v](const char* key) { return v.value(QString::fromLatin1(key)); };
    // The values are matched by position and come from the same lambda with the same type, so two
    // swapped arguments would still compile. Keep this order in step with the parameters of
    // call_savePhoneRecord.
    api_.call_savePhoneRecord(
        userId, token, "alice", a("room"), a("turnDomain"), a("callingDuration"), a("localNetworkType"),
        a("remoteNetworkType"), a("localIp"), a("remoteIp"), a("sendPackage"), a("receivePackage"),
        a("sendPackageLost"), a("receivePackageLost"), a("misc"), a("delayMax"), a("delayMin"), a("sendJitter"),
        a("receivedJitter"), a("remoteAudioCodec"), a("localAudioCodec"), a("audioOutputLevel"), a("socketIoReconnect"),
        a("networkType"), a("timezone"), a("isp"), a("device"), a("deviceModel"), a("wifiSsid"), a("delayAvg"),
        a("createOfferTimes"), a("totalCount"), a("overDelayCount"), a("stdDelay"), a("apiResponseTime"),
        a("turnSpeedTestRecord"), a("turnSpeedTestRecord2"), a("userRating"), a("callState"), a("isAgora"),
        a("lowBitrateCount"), a("lowBitrateCount1"), a("lowBitrateCount2"), a("callRating"), std::move(c));
  }
  // Records the service has kept, as opposed to uploads it has received: a refused upload adds to
  // the emulator's requests but not to this list.
  QJsonArray records() { return emulator->control("signaling.records").toArray(); }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// A call from alice to bob: the invitation, bob's query for it and bob hanging up. Both
// replies are the whole record of the call: room id, ICE lists, start time and call type.
TEST_F(CallSignalCallsTest, ACallFromInvitationToHangUp) {
  // The 0 before the completion is the engine flag and appears in the body as "isAgora":0. The
  // device named here is the one SetUp registered for alice.
  apitest::CallResult result =
      run([&](auto c) { api_.call_sendCallInviteWithCaller("alice", "bob", "video", "alice-device", kToken, 0, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  const QJsonObject invited = result.data.object();
  EXPECT_EQ(invited.value("code").toInt(), 1);
  // In an accepted invitation "msg" holds the room id, which the query and both hang-ups below
  // refer to. The emulator forms it from caller and callee, joined by a hyphen.
  const QString roomId = invited.value("msg").toString();
  EXPECT_EQ(roomId, "alice-bob");
  EXPECT_EQ(invited.value("callType").toString(), "video");
  EXPECT_EQ(invited.value("iceServers").toArray(), QJsonArray());  // no TURN server named
  EXPECT_EQ(invited.value("iceServers2").toArray(), QJsonArray());
  // Milliseconds since 1970 don't fit in an int, for which toInt() would fall back to 0, so the
  // value is read with toInteger().
  const qint64 startTime = invited.value("startTime").toInteger();
  // Start times up to a minute old pass, which leaves room for a slow run but still rejects 0 or a
  // value in seconds.
  EXPECT_GT(startTime, QDateTime::currentMSecsSinceEpoch() - 60000);
  QJsonObject seen = emulator->lastRequest("/signaling/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/signaling/Call/V3/invite/alice");
  // With no ranking to offer, "turnRank" is still sent, as an empty array.
  EXPECT_EQ(seen.value("json").toObject(),
            parse(R"({"callee":"bob","callType":"video","uuid":"alice-device","turnRank":[],"isAgora":0})"));
  QJsonObject headers = seen.value("headers").toObject();
  EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
  EXPECT_EQ(headers.value("device").toString(), "desktop");
  EXPECT_FALSE(headers.contains("x-signature"));

  // The callee's query answers the same record. Without an engine flag it leaves "isAgora" out.
  emulator->control("signaling.setTurn", {{"host", "10.1.2.3"}, {"port", 3478}, {"user", "u"}, {"password", "p"}});
  // std::nullopt differs from 0: it drops "isAgora" from the body checked below, whereas the
  // invitation's 0 was sent. The TURN server was set after the invitation, so this reply has ICE
  // entries although the invitation's lists were empty.
  result = run([&](auto c) { api_.call_getIncomingCallWithUserName("bob", kBobToken, "bob-device", std::nullopt, c); });
  ASSERT_FALSE(result.error);
  const QJsonObject fetched = result.data.object();
  EXPECT_EQ(fetched.value("code").toInt(), 1);
  EXPECT_EQ(fetched.value("msg").toString(), roomId);
  EXPECT_EQ(fetched.value("callType").toString(), "video");
  // The same start time as in the invitation's reply shows that the query returns the stored call
  // and does not stamp a new one.
  EXPECT_EQ(fetched.value("startTime").toInteger(), startTime);
  const QJsonObject turn{{"urls", "turn:10.1.2.3:3478?transport=udp"},
                         {"credential", QJsonObject{{"username", "u"}, {"password", "p"}}}};
  // Order counts in a JSON array: the STUN entry comes first, then TURN, while "iceServers2" has
  // TURN alone. The extra parentheses keep the macro from splitting its argument at the comma
  // inside the braces.
  EXPECT_EQ(fetched.value("iceServers").toArray(), (QJsonArray{QJsonObject{{"urls", "stun:10.1.2.3:3478"}}, turn}));
  EXPECT_EQ(fetched.value("iceServers2").toArray(), QJsonArray{turn});
  seen = emulator->lastRequest("/signaling/");
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/signaling/Call/V3/incomingCallQuery/bob");
  EXPECT_EQ(seen.value("json").toObject(), parse(R"({"uuid":"bob-device","turnRank":[]})"));
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kBobToken));

  // The hang-up: a DELETE with its parameters in the query and no body. The callee names itself
  // and its side.
  result = run([&](auto c) { api_.call_callHangupAPIWithUserId("bob", kBobToken, roomId, 1, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  seen = emulator->lastRequest("/signaling/");
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/signaling/hangup");
  // Query parameters are text, so the side passed as the integer 1 arrives as "1".
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"roomId", roomId}, {"userId", "bob"}, {"character", "1"}}));
  EXPECT_EQ(seen.value("body").toString(), "");
  // An ended call stays in the emulator's list with a new state instead of being removed, so it
  // can still be read at index 0, the only call this test makes.
  const QJsonObject call = emulator->control("signaling.calls").toArray().at(0).toObject();
  EXPECT_EQ(call.value("state").toString(), "ended");
  EXPECT_EQ(call.value("hangups").toArray().at(0).toObject().value("character").toInt(), 1);

  // Nothing rings any more; the caller's hang-up of the ended call is still taken.
  result = run([&](auto c) { api_.call_getIncomingCallWithUserName("bob", kBobToken, "bob-device", 0, c); });
  ASSERT_FALSE(result.error);
  // Having no incoming call is a normal reply with code 5, not an error, so a client has to look
  // at the code as well as at the error.
  EXPECT_EQ(result.data.object().value("code").toInt(), 5);
  result = run([&](auto c) { api_.call_callHangupAPIWithUserId("alice", kToken, roomId, 0, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
}

// A party hangs up only as itself and on its own side.
TEST_F(CallSignalCallsTest, HangUpNamesThePartyAndItsSide) {
  // One hang-up attempt. A character of 0 claims the caller's side and 1 the callee's; the
  // expected status is 1 when the hang-up is taken and 4 when it is refused.
  struct Case {
    const char* name;
    QString user;
    QString token;
    int character;
    int status;
  };
  // The rows share one call, so the accepted one has to stay last: it ends the call, and the rows
  // before it expect to find it still ringing. In the third row side 1 is right for bob, which
  // leaves alice's token as the only thing wrong.
  const std::vector<Case> cases = {
      {"the callee as the caller", "bob", kBobToken, 0, 4},
      {"the caller as the callee", "alice", kToken, 1, 4},
      {"another user's name", "bob", kToken, 1, 4},
      {"the caller", "alice", kToken, 0, 1},
  };
  // Places a ringing call directly in the emulator, so the test doesn't depend on the invitation
  // request.
  const QString roomId = emulator->control("signaling.ring", {{"caller", "alice"}, {"callee", "bob"}}).toString();
  EXPECT_EQ(roomId, "alice-bob");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const apitest::CallResult result =
        run([&](auto done) { api_.call_callHangupAPIWithUserId(c.user, c.token, roomId, c.character, done); });
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.data.object().value("status").toInt(), c.status);
    // Checked on the service's side after every row, so a hang-up that was answered with 4 but
    // ended the call anyway would be noticed.
    EXPECT_EQ(emulator->control("signaling.calls").toArray().at(0).toObject().value("state").toString(),
              c.status == 1 ? "ended" : "ringing");
  }
}

// The service's answers other than success, and its authorization checks.
TEST_F(CallSignalCallsTest, RefusalsReachTheCompletion) {
  // One refused call and the form its refusal takes: either an HTTP error, or a successful HTTP
  // reply whose body carries the reason.
  struct Case {
    const char* name;
    std::function<void(api::DataCompletion)> call;
    int httpStatus;  // 0: a reply with `key`
    int status;
    // Rows that stop after the status number get this default, so only the invitation and query
    // rows spell out "code".
    const char* key = "status";  // invitations and queries answer "code", the rest "status"
  };
  // Each lambda takes the completion that run() supplies and captures the test by reference, so
  // the table must not outlive the test body. The first three rows are refused in the reply body,
  // the last three with a 401.
  const std::vector<Case> cases = {
      {"unknown callee",
       [&](auto c) { api_.call_sendCallInviteWithCaller("alice", "nobody", "audio", "alice-device", kToken, 0, c); }, 0,
       2, "code"},
      {"no incoming call",
       [&](auto c) { api_.call_getIncomingCallWithUserName("alice", kToken, "alice-device", 0, c); }, 0, 5, "code"},
      {"unknown room", [&](auto c) { api_.call_callHangupAPIWithUserId("alice", kToken, "no-room", 0, c); }, 0, 4},
      {"invitation in another's name",
       [&](auto c) { api_.call_sendCallInviteWithCaller("bob", "alice", "audio", "bob-device", kToken, 0, c); }, 401,
       0},
      {"another device", [&](auto c) { api_.call_getIncomingCallWithUserName("alice", kToken, "bob-device", 0, c); },
       401, 0},
      {"no token", [&](auto c) { api_.call_callHangupAPIWithUserId("alice", QString(), "r", 0, c); }, 401, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const apitest::CallResult result = run(c.call);
    if (c.httpStatus == 0) {
      // A refusal by the service itself is no error to the client: the HTTP status is 200 and the
      // completion gets the body, for instance code 2 for the unknown callee.
      ASSERT_FALSE(result.error);
      EXPECT_EQ(result.response.statusCode, 200);
    } else {
      ASSERT_TRUE(result.error);
      // An HTTP failure reaches the completion as an error in the status code domain, with the
      // HTTP status itself as its code, here 401.
      EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
      EXPECT_EQ(result.error->code, c.httpStatus);
    }
    // The 401 rows expect 0, which toInt() also returns for a key that isn't there.
    EXPECT_EQ(result.data.object().value(QLatin1String(c.key)).toInt(), c.status);
  }
  // Hanging up someone else's call is refused.
  emulator->addAccount("carol", "carol-login-token", 9);
  // No row above is an accepted invitation, so this call is the first in the emulator's list and
  // is read at index 0 below.
  const QString roomId = emulator->control("signaling.ring", {{"caller", "bob"}, {"callee", "carol"}}).toString();
  // Bob is the caller here, so side 0 is correct; the request is refused because the token belongs
  // to alice.
  const apitest::CallResult result =
      run([&](auto c) { api_.call_callHangupAPIWithUserId("bob", kToken, roomId, 0, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 4);
  EXPECT_EQ(emulator->control("signaling.calls").toArray().at(0).toObject().value("state").toString(), "ringing");
  // A callee in another call is busy (code 3).
  const apitest::CallResult busy =
      run([&](auto c) { api_.call_sendCallInviteWithCaller("alice", "carol", "audio", "alice-device", kToken, 0, c); });
  // Carol counts as busy because bob's call to her is still ringing, so this step builds on the
  // refused hang-up above. Busy is again a reply without an error, and its "msg" holds the reason
  // where an accepted invitation has the room id.
  ASSERT_FALSE(busy.error);
  EXPECT_EQ(busy.data.object().value("code").toInt(), 3);
  EXPECT_EQ(busy.data.object().value("msg").toString(), "busy");
}

// Covers two kinds of failure for each call: an HTTP 500 that arrives at once, and a reply that
// comes later than the client is willing to wait.
TEST_F(CallSignalCallsTest, TransportFailuresReachEveryCompletion) {
  const std::vector<std::function<void(api::DataCompletion)>> calls = {
      [&](auto c) { api_.call_sendCallInviteWithCaller("alice", "bob", "audio", "alice-device", kToken, 0, c); },
      [&](auto c) { api_.call_getIncomingCallWithUserName("alice", kToken, "alice-device", 0, c); },
      [&](auto c) { api_.call_callHangupAPIWithUserId("alice", kToken, "r", 0, c); },
  };
  // A count of -1 keeps the canned reply in force for any number of requests, so a single rule
  // answers all three calls.
  emulator->respond({{"prefix", "/signaling/"}, {"times", -1}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    const apitest::CallResult result = run(calls[i]);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, 500);
    EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  }
  // The 500 rule never runs out by itself, so it has to be removed before the delayed reply is set
  // up for the same prefix.
  emulator->control("clearResponses");
  // The delayed body would be a success, so an error can only come from the client giving up
  // first. 12000 ms has to stay above the client's time limit, and the 15000 ms wait below has to
  // stay above both.
  emulator->respond(
      {{"prefix", "/signaling/"}, {"times", -1}, {"delayMs", 12000}, {"json", QJsonObject{{"status", 1}}}});
  // Sized once before the calls start, so no Capture is moved while its call is running.
  std::vector<apitest::Capture> captures(calls.size());
  // The calls are started together and waited for afterwards, so their time limits run side by
  // side; one after another, the test would take about three times as long.
  for (size_t i = 0; i < calls.size(); ++i) calls[i](captures[i].completion());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(captures[i].wait(15000));
    ASSERT_TRUE(captures[i].result().error);
    EXPECT_EQ(captures[i].result().error->code, platform::urlerror::kTimedOut);
  }
}

// Names and room ids with "/", "?", "#", "&" and spaces reach the service unchanged.
TEST_F(CallSignalCallsTest, OutsideValuesArriveIntact) {
  // The name is used both as a path segment and as a query value. Unescaped, "/" would add a
  // segment, "?" would start the query, "#" would cut off the rest as a fragment and "&" would
  // split the userId parameter.
  const QString odd = QStringLiteral("a/b?c#d&e f..");
  // The account is registered under the exact name, so a call is only authorized if the name
  // arrives unchanged. No uuid is given here, and the calls below are accepted with "odd-device".
  emulator->addAccount(odd, "odd-token", 10);
  apitest::CallResult result =
      run([&](auto c) { api_.call_sendCallInviteWithCaller(odd, "bob", "audio", "odd-device", "odd-token", 0, c); });
  ASSERT_FALSE(result.error) << QJsonDocument(result.data.object()).toJson().toStdString();
  EXPECT_EQ(result.data.object().value("code").toInt(), 1);
  // This compares "path", in which the name appears unescaped, while the call test above compares
  // "rawPath".
  EXPECT_EQ(emulator->lastRequest("/signaling/").value("path").toString(), "/signaling/Call/V3/invite/" + odd);
  // The room id contains the caller's name, so the hang-up below carries the special characters in
  // its roomId as well as in its userId.
  const QString roomId = result.data.object().value("msg").toString();
  EXPECT_EQ(roomId, odd + "-bob");

  result = run([&](auto c) { api_.call_getIncomingCallWithUserName(odd, "odd-token", "odd-device", 0, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("code").toInt(), 5);  // the query of its own name, not another call
  EXPECT_EQ(emulator->lastRequest("/signaling/").value("path").toString(),
            "/signaling/Call/V3/incomingCallQuery/" + odd);

  result = run([&](auto c) { api_.call_callHangupAPIWithUserId(odd, "odd-token", roomId, 0, c); });
  ASSERT_FALSE(result.error);
  // An unknown room would answer 4, so status 1 also shows that the room id came through intact.
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  EXPECT_EQ(emulator->lastRequest("/signaling/").value("query").toObject().value("userId").toString(), odd);
}

// The quality record: values as given, the duration in milliseconds, the packet counters as
// whole numbers (0 when absent) and every other absent value left out.
TEST_F(CallSignalCallsTest, QualityRecordCarriesTheCallsFigures) {
  // JSON text held in a string: it is sent as one string value and is not unfolded into an array.
  const QString speedTest = QStringLiteral(R"([{"url":"10.0.0.1","delayTime":"12.50","testTime":"1700000000000"}])");
  // Values are given as numbers and as text on purpose, to show which ones are converted: the
  // counter "1200" becomes a number, while timezone "8" and callRating "0" stay text. An empty
  // string counts as present and is sent as "". The keys userRating and isAgora are missing, so
  // they must not appear in the request.
  const QVariantMap full{{"room", "room-1_1700000000000"},
                         {"turnDomain", ""},
                         {"callingDuration", 75},
                         {"localNetworkType", "host"},
                         {"remoteNetworkType", "relay"},
                         {"localIp", "192.168.1.2:50000"},
                         {"remoteIp", "10.0.0.9"},
                         {"sendPackage", "1200"},
                         {"receivePackage", "1180"},
                         {"sendPackageLost", 3},
                         {"receivePackageLost", "7"},
                         {"misc", ""},
                         {"delayMax", 320},
                         {"delayMin", 20},
                         {"sendJitter", 0.004},
                         {"receivedJitter", 0.002},
                         {"remoteAudioCodec", "opus"},
                         {"localAudioCodec", "opus"},
                         {"audioOutputLevel", 2},
                         {"socketIoReconnect", 1},
                         {"networkType", "WIFI"},
                         {"timezone", "8"},
                         {"isp", ""},
                         {"device", "mac"},
                         {"deviceModel", ""},
                         {"wifiSsid", ""},
                         {"delayAvg", 85.5},
                         {"createOfferTimes", 0},
                         {"totalCount", 40},
                         {"overDelayCount", 0},
                         {"stdDelay", 12.25},
                         {"apiResponseTime", 0},
                         {"turnSpeedTestRecord", speedTest},
                         {"turnSpeedTestRecord2", ""},
                         {"callState", 4},
                         {"lowBitrateCount", 2},
                         {"lowBitrateCount1", 2},
                         {"lowBitrateCount2", -1},
                         {"callRating", "0"}};
  // The same capture is passed to this upload and to the failing one further down, so its count at
  // the end covers both outcomes.
  apitest::Capture capture;
  saveRecord("7", kToken, full, capture.completion());
  // The completion can't signal the end of an upload, so the test polls the emulator until the
  // record is stored.
  ASSERT_TRUE(testsupport::spinUntil([&] { return records().size() == 1; }, 15000));
  QJsonObject seen = emulator->lastRequest("/brisvane/record/phone/quality");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));
  // Starts from the input map, so every value not replaced below must arrive with the type it was
  // given. The changes are the added userId, the duration (75 seconds * 1000 = 75000) and the
  // three counters given as text; sendPackageLost was already the number 3.
  QJsonObject expected = QJsonObject::fromVariantMap(full);
  expected.insert("userId", "7");
  expected.insert("callingDuration", 75000);
  expected.insert("sendPackage", 1200);
  expected.insert("receivePackage", 1180);
  expected.insert("receivePackageLost", 7);
  EXPECT_EQ(seen.value("json").toObject(), expected);
  // The record is filed under the account that the token belongs to.
  EXPECT_EQ(records().at(0).toObject().value("account").toString(), "alice");

  // Only a few values: the four counters come as 0, nothing else absent is sent.
  saveRecord("7", kToken, {{"room", "r_1"}, {"callState", 2}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return records().size() == 2; }, 15000));
  seen = emulator->lastRequest("/brisvane/record/phone/quality");
  // Only the counters have a default. The duration, also absent here, is left out and not sent as
  // 0.
  EXPECT_EQ(seen.value("json").toObject(),
            parse(R"({"userId":"7","room":"r_1","callState":2,"sendPackage":0,"receivePackage":0,)"
                  R"("sendPackageLost":0,"receivePackageLost":0})"));

  // The upload is fire-and-forget: the completion stays uncalled, and a failure is not repeated.
  emulator->clearRequests();
  // The canned 503 answers in place of the service, so no record is stored for "r_2" and the total
  // stays at 2.
  emulator->respond(
      {{"path", "/brisvane/record/phone/quality"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  saveRecord("7", kToken, {{"room", "r_2"}}, capture.completion());
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/record/phone/quality", 1));
  // A later call's reply arrives after any repetition would have been sent.
  run([&](auto c) { api_.call_getIncomingCallWithUserName("alice", kToken, "alice-device", 0, c); });
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The requests were cleared just before this upload, so exactly 1 means that it was sent and not
  // tried again.
  EXPECT_EQ(emulator->requests("/brisvane/").size(), 1);
  EXPECT_EQ(records().size(), 2);
  EXPECT_EQ(capture.count(), 0);

  // The service keeps only records of the token's own account.
  saveRecord("8", kToken, {{"room", "r_3"}});
  // Counted since the requests were cleared: "r_2" was the first and "r_3" is the second. Waiting
  // for its arrival matters, because the record count below would also be 2 if the upload had not
  // yet been sent.
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/record/phone/quality", 2));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(records().size(), 2);
}

// Tests the conversion behind the packet counters directly, with no request involved. Fractions
// are cut towards zero; text is read as leading digits after optional blanks and a sign; whatever
// has no number in it gives 0.
TEST_F(CallSignalCallsTest, CountersAreReadAsWholeNumbers) {
  struct Case {
    QVariant value;
    qint64 expected;
  };
  // 5000000000 is beyond 32 bits and must not be cut down. -3.9 becomes -3, not -4, and " 17
  // packets" gives 17 because reading stops at the first character that isn't a digit. A list
  // gives 0 even though its one element is 1.
  const std::vector<Case> cases = {
      {QVariant(42), 42},       {QVariant(qint64(5000000000LL)), 5000000000LL},
      {QVariant(12.7), 12},     {QVariant(-3.9), -3},
      {QVariant("1180"), 1180}, {QVariant(" 17 packets"), 17},
      {QVariant("-8"), -8},     {QVariant("packets"), 0},
      {QVariant(""), 0},        {QVariant(), 0},
      {QVariant(true), 1},      {QVariant(QVariantList{1}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(api::CallSignalCalls::longLongValue(c.value), c.expected);
  }
}

// The record filled by name sends what the positional form sends. Every value differs from the
// others, so one taken for another shows.
TEST_F(CallSignalCallsTest, QualityRecordByNameSendsWhatThePositionalFormSends) {
  // Most fields hold their own name as text, but the counters and the duration need numbers: text
  // such as "sendPackets" would be read as 0 for every counter, and a swap would go unnoticed.
  // 1200, 1180, 3 and 7 stay distinct after conversion. Designated initializers must follow the
  // order in which the struct declares its members.
  const api::CallSignalCalls::PhoneRecordFields f{.userId = "7",
                                                  .token = kToken,
                                                  .userName = "alice",
                                                  .roomString = "roomString",
                                                  .turnDomain = "turnDomain",
                                                  .callingDuration = "75",
                                                  .localNetworkType = "localNetworkType",
                                                  .remoteNetworkType = "remoteNetworkType",
                                                  .localIP = "localIP",
                                                  .remoteIP = "remoteIP",
                                                  .sendPackets = 1200,
                                                  .receivePackets = "1180",
                                                  .sendPacketsLost = 3,
                                                  .receivePacketsLost = "7",
                                                  .misc = "misc",
                                                  .delayMax = "delayMax",
                                                  .delayMin = "delayMin",
                                                  .sendJitter = "sendJitter",
                                                  .receivedJitter = "receivedJitter",
                                                  .remoteAudioCodec = "remoteAudioCodec",
                                                  .localAudioCodec = "localAudioCodec",
                                                  .audioOutputLevel = "audioOutputLevel",
                                                  .socketIoReconnect = "socketIoReconnect",
                                                  .networkType = "networkType",
                                                  .timezone = "timezone",
                                                  .isp = "isp",
                                                  .device = "device",
                                                  .deviceModel = "deviceModel",
                                                  .wifiSsid = "wifiSsid",
                                                  .delayAvg = "delayAvg",
                                                  .createOfferTimes = "createOfferTimes",
                                                  .totalCount = "totalCount",
                                                  .overDelayCount = "overDelayCount",
                                                  .stdDelay = "stdDelay",
                                                  .apiResponseTime = "apiResponseTime",
                                                  .turnSpeedTestRecord = "turnSpeedTestRecord",
                                                  .turnSpeedTestRecord2 = "turnSpeedTestRecord2",
                                                  .userRating = "userRating",
                                                  .callState = "callState",
                                                  .isAgora = "isAgora",
                                                  .lowBitrateCount = "lowBitrateCount",
                                                  .lowBitrateCount1 = "lowBitrateCount1",
                                                  .lowBitrateCount2 = "lowBitrateCount2",
                                                  .callRating = "callRating"};
  // Every argument is read from f, so both forms start from the same values and a difference can
  // only come from how they are passed on. The member names are not the JSON keys: sendPackets is
  // sent as "sendPackage", and roomString as "room".
  api_.call_savePhoneRecord(f.userId, f.token, f.userName, f.roomString, f.turnDomain, f.callingDuration,
                            f.localNetworkType, f.remoteNetworkType, f.localIP, f.remoteIP, f.sendPackets,
                            f.receivePackets, f.sendPacketsLost, f.receivePacketsLost, f.misc, f.delayMax, f.delayMin,
                            f.sendJitter, f.receivedJitter, f.remoteAudioCodec, f.localAudioCodec, f.audioOutputLevel,
                            f.socketIoReconnect, f.networkType, f.timezone, f.isp, f.device, f.deviceModel, f.wifiSsid,
                            f.delayAvg, f.createOfferTimes, f.totalCount, f.overDelayCount, f.stdDelay,
                            f.apiResponseTime, f.turnSpeedTestRecord, f.turnSpeedTestRecord2, f.userRating, f.callState,
                            f.isAgora, f.lowBitrateCount, f.lowBitrateCount1, f.lowBitrateCount2, f.callRating, {});
  api_.call_savePhoneRecord(f, {});
  // Neither upload reports back, so both must have reached the emulator before the last two
  // requests are taken.
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/record/phone/quality", 2));
  const auto [positional, named] = apitest::lastTwo(emulator->requests("/brisvane/record/phone/quality"));
  // Equality alone would also hold if both bodies were empty; finding one known value under its
  // JSON key rules that out.
  EXPECT_EQ(positional.value("json").toObject().value("localIp").toString(), "localIP");
  EXPECT_EQ(named, positional);
}

}  // namespace
