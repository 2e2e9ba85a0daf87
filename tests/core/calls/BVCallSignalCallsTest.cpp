// The newer call signalling against the service emulator: a call from invitation to hang-up
// through all nine calls, what each sends (signed headers, JWT, device, exact body), the
// service's "call over" answers of the poll, the party checks, and which calls reach the log.
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/calls/BVCallModels.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

using api::AccountSysAPI;

namespace {

// Exercises the account API's call signalling end to end: the fixture registers three accounts
// with an emulated service, and each test sends real requests through it. A test passes a lambda
// to run(), which supplies the completion and returns the finished result. The test then compares
// that result, the last request the emulator recorded and the emulator's own room state with what
// it expects. The order of steps matters, because lastRequest shows the newest matching request
// and a room changes state with each call. The model test at the end needs no service and feeds
// JSON text straight to the reply records.
QJsonObject parse(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

// In the tests alice is the caller, bob the callee and carol the outsider. Where a call takes a
// side number, 0 stands for the caller and 1 for the callee.
class BVCallSignalCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    accounttest::freshKeychain();
    apitest::EmulatorTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the lines below would go on to use an emulator that may not have started.
    if (HasFatalFailure()) return;
    // The uuid must be the account name plus "-device", because the loop below stores the same
    // text as the local device id and the tests pass it as an argument.
    emulator->addAccount("alice", "alice-login-token", 7, {{"uuid", "alice-device"}});
    emulator->addAccount("bob", "bob-login-token", 8, {{"uuid", "bob-device"}});
    emulator->addAccount("carol", "carol-login-token", 9, {{"uuid", "carol-device"}});
    for (const char* name : {"alice", "bob", "carol"}) {
      const QString account = QString::fromLatin1(name);
      jwt[account] = emulator->control("issueJwt", {{"name", account}}).toString();
      // Stored per account, since one process plays all three parties. The signed request is later
      // expected to carry this id in its device_uuid header.
      ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(account + "-device", account));
    }
  }
  // The preference manager and the keychain outlive the fixture, so what SetUp stored is dropped
  // here and the next test starts without it.
  void TearDown() override {
    apitest::EmulatorTest::TearDown();
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  // Looks the room up in the emulator's own state rather than through the API under test. An
  // unknown id gives an empty object, so a comparison on one of its fields fails instead of
  // crashing.
  QJsonObject room(const QString& roomId) {
    for (const QJsonValue r : emulator->control("bvcall.rooms").toArray())
      if (r["roomId"].toString() == roomId) return r.toObject();
    return {};
  }
  // alice's invitation of bob; answers the room id.
  QString invite(const std::optional<QString>& sdp = QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0\"}")) {
    // With sdp left out, a small valid offer is sent; std::nullopt asks for an invitation with no
    // offer at all, which is a different case.
    const apitest::CallResult result = run(
        [&](auto c) { api_.inviteCall("alice", jwt["alice"], "bob", sdp, "alice-device", "audio", true, false, c); });
    // ASSERT macros return void and cannot be used in a function that returns a value, so a
    // failure is recorded here and the test goes on with the id.
    EXPECT_FALSE(result.error);
    const calls::InviteCallResponseModel reply(result.data.object());
    // A reply without data or without a room id gives a null string. Callers assert on the id
    // before they use it.
    return reply.data && reply.data->roomId ? *reply.data->roomId : QString();
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
  // Filled in SetUp under the account name. operator[] inserts an empty string for an unknown key,
  // so a misspelt name would send an empty JWT instead of failing at the lookup.
  QMap<QString, QString> jwt;
};

// One call through the nine calls: the caller's offer reaches the callee, the callee's answer and
// candidates reach the caller and back, the switch to video and the start time are taken, and
// after bob's hang-up alice's poll answers 400 with status 800.
TEST_F(BVCallSignalCallsTest, ACallFromInvitationToHangUp) {
  emulator->control("bvcall.setTurn", {{"host", "10.1.2.3"}, {"port", 3478}, {"user", "u"}, {"password", "p"}});
  // The offer is JSON, but it travels as a plain string. The checks below compare it character for
  // character, so nothing on the way may parse and rewrite it.
  const QString offer = R"({"type":"offer","sdp":"v=0 offer"})";
  const QString roomId = invite(offer);
  // The id starts with the caller and then the callee. The models rely on this order when they
  // derive the other party's name from it. The check is fatal because each later step needs the
  // id.
  ASSERT_TRUE(roomId.startsWith("alice-bob-")) << roomId.toStdString();
  // Matches by path prefix and returns the newest hit, so it has to be read before another
  // signalling call is made.
  QJsonObject seen = emulator->lastRequest("/signaling/v4/");
  EXPECT_EQ(seen["method"].toString(), "POST");
  EXPECT_EQ(seen["rawPath"].toString(), "/signaling/v4/invite-call");
  // Comparing the whole object also catches keys that should not be there, not just missing or
  // wrong ones.
  EXPECT_EQ(seen["json"].toObject(), (QJsonObject{{"SDP", offer},
                                                  {"callee", "bob"},
                                                  {"uuid", "alice-device"},
                                                  {"callType", "audio"},
                                                  {"hasAgora", true},
                                                  {"hasLiveKit", false}}));
  // Names are looked up in lower case here, whatever case the client used when it set them.
  const QJsonObject headers = seen["headers"].toObject();
  EXPECT_EQ(headers["authorization"].toString(), "Bearer " + jwt["alice"]);
  EXPECT_EQ(headers["x-username"].toString(), "alice");
  EXPECT_EQ(headers["device_uuid"].toString(), "alice-device");
  // These values differ from request to request, so only their presence can be checked.
  for (const char* name : {"x-nonce", "x-timestamp", "x-signature", "x-request-id"})
    EXPECT_FALSE(headers[QLatin1String(name)].toString().isEmpty()) << name;

  // bob's pending call: the room, alice's offer, the TURN list and the channel record.
  apitest::CallResult result = run([&](auto c) { api_.incomingCall("bob", jwt["bob"], c); });
  ASSERT_FALSE(result.error);
  const calls::IncomingCallResponseModel incoming(result.data.object());
  EXPECT_EQ(incoming.status, 1);
  // Fatal, because the lines below dereference both optionals.
  ASSERT_TRUE(incoming.data && incoming.data->roomInfo);
  EXPECT_EQ(incoming.data->roomInfo->roomId, roomId);
  EXPECT_EQ(incoming.data->roomInfo->callType, "audio");
  EXPECT_TRUE(incoming.data->roomInfo->callerHasAgora);
  // Derived from the room id rather than sent as a field of its own: the text before the first
  // dash of "alice-bob-..." is "alice", the remote party from bob's point of view.
  EXPECT_EQ(incoming.data->remoteAccountName, "alice");
  EXPECT_EQ(incoming.data->callerSDP, offer);
  ASSERT_TRUE(incoming.data->turnServerList);
  // Fatal as well, since at(0) on an empty list would abort the whole test program.
  ASSERT_EQ(incoming.data->turnServerList->size(), 1);
  EXPECT_EQ(incoming.data->turnServerList->at(0).url, "turn:10.1.2.3:3478?transport=udp");
  ASSERT_TRUE(incoming.data->agoraInfo);
  EXPECT_EQ(incoming.data->agoraInfo->channelId, roomId);
  seen = emulator->lastRequest("/signaling/v4/");
  EXPECT_EQ(seen["rawPath"].toString(), "/signaling/v4/incoming-call");
  // This call sends no body, so the service can tell whose pending call is wanted only from the
  // headers.
  EXPECT_EQ(seen["body"].toString(), "");

  // The TURN list on its own.
  result = run([&](auto c) { api_.getTurnServerList("alice", jwt["alice"], c); });
  ASSERT_FALSE(result.error);
  const calls::ResponseDataModel turn(result.data.object());
  ASSERT_TRUE(turn.turnServerList);
  EXPECT_EQ(turn.turnServerList->size(), 1);
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/")["method"].toString(), "GET");

  // bob accepts with his answer and pushes a candidate; alice pushes two.
  const QString answer = R"({"type":"answer","sdp":"v=0 answer"})";
  // The device named here is the one alice's poll later reports as calleeDeviceUuid.
  result = run([&](auto c) { api_.acceptCall("bob", jwt["bob"], roomId, answer, "bob-device", true, true, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/")["json"].toObject(), (QJsonObject{{"roomId", roomId},
                                                                                     {"SDP", answer},
                                                                                     {"deviceUuid", "bob-device"},
                                                                                     {"hasAgora", true},
                                                                                     {"hasLiveKit", true}}));
  // Like the offer, a candidate is JSON carried as a string. It goes out as one text element of
  // the candidateData array, not as a nested object.
  const QString bobCandidate =
      R"({"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ host","sdpMid":"0","sdpMLineIndex":0})";
  const QString aliceCandidate =
      R"({"candidate":"candidate:2 1 udp 1 127.0.0.1 6000 typ host","sdpMid":"0","sdpMLineIndex":0})";
  // Side 1, because bob is the callee. The service checks the number against the account, as a
  // later test shows.
  result = run([&](auto c) { api_.uploadCandidate("bob", jwt["bob"], roomId, {bobCandidate}, 1, "bob-device", c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/")["json"].toObject(),
            (QJsonObject{{"roomId", roomId},
                         {"candidateData", QJsonArray{bobCandidate}},
                         {"character", 1},
                         {"deviceUuid", "bob-device"}}));
  // Two separate uploads give the two candidates different ids, which the incremental poll below
  // depends on.
  for (int i = 0; i < 2; ++i) {
    result = run(
        [&](auto c) { api_.uploadCandidate("alice", jwt["alice"], roomId, {aliceCandidate}, 0, "alice-device", c); });
    ASSERT_FALSE(result.error);
  }

  // alice's poll: the answer and bob's candidate; bob's poll names the newest id he holds and
  // gets only the newer of alice's two.
  result = run([&](auto c) { api_.getConnectionInfo("alice", jwt["alice"], roomId, true, 0, 0, "alice-device", c); });
  // The poll used candidate id 0, meaning alice holds none yet, so she gets everything bob has
  // pushed.
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/")["json"].toObject(), (QJsonObject{{"roomId", roomId},
                                                                                     {"isCallerNeedSDP", true},
                                                                                     {"candidateId", 0},
                                                                                     {"character", 0},
                                                                                     {"deviceUuid", "alice-device"}}));
  const calls::GetConnectionInfoResponse forAlice(result.data.object());
  ASSERT_TRUE(forAlice.data && forAlice.data->roomInfo && forAlice.data->candidates);
  EXPECT_TRUE(forAlice.data->roomInfo->isCalleeAcceptCall);
  EXPECT_EQ(forAlice.data->roomInfo->calleeDeviceUuid, "bob-device");
  // The model has parsed bob's answer text by now, so type and sdp are separate values and not the
  // JSON string that was uploaded.
  ASSERT_TRUE(forAlice.data->calleeSDP);
  EXPECT_EQ(forAlice.data->calleeSDP->type, rtc::SdpType::Answer);
  EXPECT_EQ(forAlice.data->calleeSDP->sdp, "v=0 answer");
  ASSERT_EQ(forAlice.data->candidates->size(), 1);
  ASSERT_TRUE(forAlice.data->candidates->at(0).candidate);
  EXPECT_EQ(forAlice.data->candidates->at(0).candidate->candidate, "candidate:1 1 udp 1 127.0.0.1 5000 typ host");
  // Ids count up across both sides of the room, and alice's first upload came directly after bob's
  // only one. If bob's candidate has id 5, hers have 6 and 7; a poll that names 6 must return only
  // 7. Another upload added between these steps would break the sum.
  const qint64 firstOfAlice = forAlice.data->candidates->at(0).id + 1;
  result =
      run([&](auto c) { api_.getConnectionInfo("bob", jwt["bob"], roomId, true, firstOfAlice, 1, "bob-device", c); });
  ASSERT_FALSE(result.error);
  const calls::GetConnectionInfoResponse forBob(result.data.object());
  ASSERT_TRUE(forBob.data && forBob.data->candidates);
  ASSERT_EQ(forBob.data->candidates->size(), 1);
  // Strictly greater: the id named in the poll counts as already held and is not sent again.
  EXPECT_GT(forBob.data->candidates->at(0).id, firstOfAlice);
  EXPECT_FALSE(forBob.data->calleeSDP);  // the answer goes to the caller only

  // The switch to video (a PUT) and the start time.
  result = run([&](auto c) { api_.changeToVideoCall("bob", jwt["bob"], roomId, 1, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/signaling/v4/");
  EXPECT_EQ(seen["method"].toString(), "PUT");
  EXPECT_EQ(seen["rawPath"].toString(), "/signaling/v4/callType");
  EXPECT_EQ(seen["json"].toObject(), (QJsonObject{{"roomId", roomId}, {"character", 1}}));
  result = run([&](auto c) { api_.recordPhoneStartTime("alice", jwt["alice"], roomId, 1, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object()["status"].toInt(), 1);
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/")["json"].toObject(), (QJsonObject{{"roomId", roomId}, {"time", 1}}));
  // The room was created as "audio", so this shows that the PUT changed the service's state and
  // was not merely accepted.
  EXPECT_EQ(room(roomId)["callType"].toString(), "video");
  // The start time was reported once, by alice alone, hence a single entry.
  EXPECT_EQ(room(roomId)["startTimes"].toArray().size(), 1);

  // bob hangs up; alice's next poll hears that the call is over.
  result = run([&](auto c) { api_.hangUpCall("bob", jwt["bob"], roomId, 1, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/")["json"].toObject(),
            (QJsonObject{{"roomId", roomId}, {"character", 1}}));
  // Checked at the service first, so that a wrong poll answer below cannot be blamed on a hang-up
  // that did not take effect.
  EXPECT_EQ(room(roomId)["state"].toString(), "ended");
  // The same arguments as alice's successful poll above; only the room's state has changed.
  result = run([&](auto c) { api_.getConnectionInfo("alice", jwt["alice"], roomId, true, 0, 0, "alice-device", c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 400);
  // The body is still delivered along with the error. Callers need it, because the HTTP code is
  // 400 for each of these endings and only the status inside tells them apart.
  EXPECT_EQ(calls::GetConnectionInfoResponse(result.data.object()).status, 800);
}

// An invitation without an offer sends the text "test"; a room that rang out answers 850, one the
// service no longer knows 701.
TEST_F(BVCallSignalCallsTest, CallOverAnswersOfThePoll) {
  const QString roomId = invite(std::nullopt);
  ASSERT_FALSE(roomId.isEmpty());
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/invite-call")["json"].toObject().value("SDP").toString(), "test");
  struct Case {
    const char* name;
    // Empty means that no room has to be ended before the poll.
    QString reason;
    QString room;
    qint64 status;
  };
  const std::vector<Case> cases = {{"rang out", "timeout", roomId, 850}, {"unknown room", "", "no-such-room", 701}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the room from the service's side, without a hang-up by either party. The unknown room
    // skips this, as there is nothing to end.
    if (!c.reason.isEmpty()) emulator->control("bvcall.end", {{"roomId", c.room}, {"reason", c.reason}});
    // The completion is named done here because c is already the test case.
    const apitest::CallResult result = run(
        [&](auto done) { api_.getConnectionInfo("alice", jwt["alice"], c.room, true, 0, 0, "alice-device", done); });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, 400);
    EXPECT_EQ(calls::GetConnectionInfoResponse(result.data.object()).status, c.status);
  }
}

// The service takes a request only from a party of the room on its own side, signed for the
// account whose JWT it carries, from one of its devices.
TEST_F(BVCallSignalCallsTest, OnlyAPartyOnItsOwnSideIsServed) {
  // The room stays ringing through all the refused calls below, and the last two checks of this
  // test depend on that.
  const QString roomId = invite();
  ASSERT_FALSE(roomId.isEmpty());
  struct Case {
    const char* name;
    // Each case stores its request as a function that still lacks the completion; run() supplies
    // it.
    std::function<void(api::DataCompletion)> call;
    int httpStatus;
  };
  // The expected codes fall into two groups: 401 when the JWT does not prove the signing account,
  // 403 when the account is proven but has no right to act on this room or on this side of it.
  const std::vector<Case> cases = {
      {"signed for another account than the JWT's",
       [&](auto c) { api_.getConnectionInfo("bob", jwt["alice"], roomId, true, 0, 0, "alice-device", c); }, 401},
      {"an empty JWT", [&](auto c) { api_.incomingCall("bob", QString(), c); }, 401},
      {"the caller posing as the callee",
       [&](auto c) {
         // Account, JWT and device are all alice's own here. Only the side number is wrong, so the
         // 403 can come from nothing else.
         api_.uploadCandidate("alice", jwt["alice"], roomId, QStringList{QStringLiteral("{}")}, 1, "alice-device", c);
       },
       403},
      {"the caller accepting",
       [&](auto c) { api_.acceptCall("alice", jwt["alice"], roomId, "{}", "x", true, true, c); }, 403},
      {"someone outside the room",
       [&](auto c) { api_.getConnectionInfo("carol", jwt["carol"], roomId, true, 0, 1, "carol-device", c); }, 403},
      {"someone outside the room, start time",
       [&](auto c) { api_.recordPhoneStartTime("carol", jwt["carol"], roomId, 0, c); }, 403},
      {"someone outside the room, video", [&](auto c) { api_.changeToVideoCall("carol", jwt["carol"], roomId, 1, c); },
       403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const apitest::CallResult result = run(c.call);
    ASSERT_TRUE(result.error);
    // The domain shows that the service itself answered with the code, as opposed to a failure
    // before any HTTP reply.
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, c.httpStatus);
  }
  // The empty JWT still makes "Bearer " alone (the service sees it without the blank).
  EXPECT_EQ(api::BVCallSignalCalls::signalingHeaders("bob", QString()).value("Authorization"), "Bearer ");
  // A hang-up of another's side is answered without ending the room.
  const apitest::CallResult result = run([&](auto c) { api_.hangUpCall("carol", jwt["carol"], roomId, 1, c); });
  // Unlike the refusals above, this one arrives as a successful request. Only the status in the
  // body and the unchanged room show that nothing was ended.
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object()["status"].toInt(), 4);
  EXPECT_EQ(room(roomId)["state"].toString(), "ringing");
  // The callee is busy while the room rings.
  const apitest::CallResult busy = run([&](auto c) {
    api_.inviteCall("carol", jwt["carol"], "bob", QStringLiteral("{}"), "carol-device", "video", true, false, c);
  });
  // A busy callee is no error at the HTTP level either, so code that starts a call has to look at
  // the status and at whether data is present.
  ASSERT_FALSE(busy.error);
  const calls::InviteCallResponseModel refused(busy.data.object());
  EXPECT_EQ(refused.status, 3);
  EXPECT_FALSE(refused.data);
}

// Successful polls stay out of the log; a failed one is logged, and neither the JWT nor the TURN
// credentials ever reach it.
TEST_F(BVCallSignalCallsTest, OnlyFailedPollsAreLoggedAndNoSecrets) {
  const QString folder = testsupport::freshDir(QStringLiteral("bvcall-logs"));
  // Created before the first request, so the log covers all of this test's traffic.
  auto manager = DNMRLogManager::create(folder);
  ASSERT_TRUE(manager);
  // The user name and password are unusual texts, so a hit in the log can hardly be chance.
  emulator->control("bvcall.setTurn",
                    {{"host", "10.9.9.9"}, {"port", 3478}, {"user", "turn-user-x"}, {"password", "TURN-PASS-77"}});
  const QString roomId = invite();
  ASSERT_FALSE(roomId.isEmpty());
  // This reply includes the TURN list and the channel record, which makes it the likeliest way for
  // credentials to get into the log.
  ASSERT_FALSE(run([&](auto c) { api_.incomingCall("bob", jwt["bob"], c); }).error);
  // The one poll that fails, on a room that does not exist. The next poll succeeds, so exactly one
  // of the two may appear in the log.
  ASSERT_TRUE(
      run([&](auto c) { api_.getConnectionInfo("bob", jwt["bob"], "no-room-9", true, 0, 1, "bob-device", c); }).error);
  ASSERT_FALSE(
      run([&](auto c) { api_.getConnectionInfo("bob", jwt["bob"], roomId, true, 0, 1, "bob-device", c); }).error);
  // Log lines are written in the background. Without the wait the files might still be empty, and
  // the checks for absent secrets would pass without proving anything.
  ASSERT_TRUE(manager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  const QByteArray log = testsupport::allLogBytes(folder);
  // Shows that requests do reach the log, which gives the missing entries and secrets below their
  // meaning.
  EXPECT_TRUE(log.contains("incoming-call"));
  // One entry stands for the failed poll. Two would mean successful polls are logged, none that
  // failures are lost.
  EXPECT_EQ(log.count("/signaling/v4/connection"), 1) << log.toStdString();
  for (const QString& secret : {jwt["alice"], jwt["bob"], QStringLiteral("TURN-PASS-77"), "agora-" + roomId})
    EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
}

// Records read keys of the right type only; the derived fields never fail.
TEST(BVCallModelsTest, MissingOrMistypedKeysLeaveDefaults) {
  // Nearly every value has the wrong JSON type. A text "1" is not turned into the number 1, nor
  // the number 1 into true.
  const calls::GetConnectionInfoResponse odd = calls::GetConnectionInfoResponse::fromJSONString(
      R"({"status":"1","message":5,"data":{"roomInfo":{"roomId":7,"callerStartTime":"9","isCalleeAcceptCall":1},
          "calleeSDP":"not json","candidates":[{"candidateId":"3"},{"candidateId":4,"candidateData":"[1]"},5]}})");
  EXPECT_FALSE(odd.status);
  EXPECT_FALSE(odd.message);
  // Bad values inside do not discard the objects around them.
  ASSERT_TRUE(odd.data && odd.data->roomInfo && odd.data->candidates);
  EXPECT_FALSE(odd.data->roomInfo->roomId);
  // This field is not optional, so a mistyped value leaves 0, whereas the optional roomId above
  // stays unset.
  EXPECT_EQ(odd.data->roomInfo->callerStartTime, 0);
  EXPECT_FALSE(odd.data->roomInfo->isCalleeAcceptCall);
  EXPECT_FALSE(odd.data->calleeSDP);
  // Of three entries the bare number 5 is dropped because it is not an object. The other two stay
  // despite their bad fields.
  ASSERT_EQ(odd.data->candidates->size(), 2);
  EXPECT_EQ(odd.data->candidates->at(0).id, 0);
  EXPECT_FALSE(odd.data->candidates->at(0).candidate);
  EXPECT_EQ(odd.data->candidates->at(1).id, 4);
  // "[1]" is valid JSON but an array, so it yields no candidate, while the id beside it is kept.
  EXPECT_FALSE(odd.data->candidates->at(1).candidate);
  EXPECT_FALSE(calls::GetConnectionInfoDataModel::fromJSONString(R"({"calleeSDP":""})").calleeSDP);
  EXPECT_FALSE(calls::InviteCallDataModel::fromJSONString(R"({"serverStartTime":"12"})").serverStartTime);
  EXPECT_EQ(calls::InviteCallDataModel::fromJSONString(R"({"serverStartTime":12})").serverStartTime, 12);
  // Text that cannot be parsed gives a record without data, not an exception.
  EXPECT_FALSE(calls::InviteCallResponseModel::fromJSONString("no json").data);

  struct Case {
    const char* roomId;
    std::optional<QString> remote;
  };
  // The name is the text before the first dash: "carol-dave-1700" gives "carol". With no dash the
  // whole id is taken, and an empty id gives an empty name that is still present.
  for (const Case& c : std::vector<Case>{{"carol-dave-1700", "carol"}, {"solo", "solo"}, {"", ""}}) {
    const calls::IncomingCallDataModel data(parse(QStringLiteral(R"({"roomInfo":{"roomId":"%1"}})").arg(c.roomId)));
    EXPECT_EQ(data.remoteAccountName, c.remote) << c.roomId;
  }
  // Without a room id there is no name at all, which differs from the empty name above.
  EXPECT_FALSE(calls::IncomingCallDataModel(parse(R"({"roomInfo":{}})")).remoteAccountName);
}

}  // namespace
