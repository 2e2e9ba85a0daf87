// QR-code, share-link, profile, recommendation and captcha calls against the service emulator:
// what each call sends (method, path, query, headers, body), the signed calls and the captcha's
// unsigned-by-account form, the profile batch through the web socket, the service's refusals
// handed on unchanged, HTTP failures and time-outs, outside values in URLs, and the log.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <functional>
#include <ostream>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/HttpHelper.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

namespace {

// The token, the id and the account name "alice" belong together: SetUp registers them as one
// account, and the service refuses a token used with another account's id or name.
const QString kToken = QStringLiteral("alice-login-token");
const QString kUserId = QStringLiteral("7");
// Holds characters with a meaning of their own in a URL: "/" splits a path, "?" starts the query,
// "#" starts the fragment and "&" separates query pairs. Left unescaped, one of them would cut or
// split the value.
const QString kOdd = QStringLiteral("a/b?c#d&e f");
constexpr qint64 kRoom = 600;           // alice and bob
constexpr qint64 kAnonymousRoom = 601;  // alice, anonymous
constexpr qint64 kBobsRoom = 602;       // bob only

using apitest::bearer;
// Text that is not a JSON object, a top-level array included, gives an empty object, so expected
// arrays are read through QJsonDocument directly.
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

using Call = std::function<void(api::DataCompletion)>;

// Gives the tests one small world of accounts, rooms, QR tokens and profiles in the emulator. A
// test drives a call through run(), which returns the captured result, and then compares that
// result with the requests the emulator recorded.
class ProfileCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would go on to use an emulator that may not be there.
    if (HasFatalFailure()) return;
    // The number 7 must stay equal to kUserId, which the calls send as text.
    emulator->addAccount("alice", kToken, 7);
    emulator->addAccount("bob", "bob-token", 8);
    emulator->addAccount("carol", "carol-token", 9);
    // Room 600 is the only one that alice and bob share, so it alone is expected as their common
    // group.
    emulator->control("profile.addRoom", {{"room", kRoom}, {"title", "Team"}, {"members", QJsonArray{"alice", "bob"}}});
    emulator->control(
        "profile.addRoom",
        {{"room", kAnonymousRoom}, {"anonymous", true}, {"title", "Masks"}, {"members", QJsonArray{"alice"}}});
    // Alice is no member here, which is what makes her calls on this room end in status 6.
    emulator->control("profile.addRoom", {{"room", kBobsRoom}, {"title", "Bob's"}, {"members", QJsonArray{"bob"}}});
    // Friend tokens name an owner and group tokens name a room. Alice has a friend token of her
    // own so that acting on one's own code can be tested.
    emulator->control("profile.addQrToken", {{"token", "qr-bob"}, {"kind", "friend"}, {"owner", "bob"}});
    emulator->control("profile.addQrToken", {{"token", "qr-alice"}, {"kind", "friend"}, {"owner", "alice"}});
    emulator->control("profile.addQrToken",
                      {{"token", "qr-masks"}, {"kind", "anonymous-chatroom"}, {"room", kAnonymousRoom}});
    emulator->control("profile.addQrToken", {{"token", "qr-bobs"}, {"kind", "chatroom"}, {"room", kBobsRoom}});
    emulator->control("profile.addDetect", {{"key", "k1"}, {"value", "group-link-1"}});
    emulator->control("profile.setProfile", {{"name", "bob"}, {"nickname", "Bobby"}});
    // Suggested friends are stored by account name, while the business accounts and groups are
    // plain lists.
    emulator->control("profile.setRecommended",
                      {{"friends", QJsonObject{{"alice", QJsonArray{QJsonObject{{"userName", "carol"}}}}}},
                       {"business", QJsonArray{QJsonObject{{"userName", "shop"}}}},
                       {"chatrooms", QJsonArray{QJsonObject{{"roomId", 77}}}}});
  }
  // Gives an empty object when "data" is missing or is an array. Tests of calls that answer with a
  // list therefore read "data" with toArray() instead.
  static QJsonObject dataOf(const apitest::CallResult& result) { return result.data.object().value("data").toObject(); }

  // The instance is shared by the whole process, not made anew for a test.
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// Which authorization a row carries.
enum class Auth { Token, SignedToken, SignedOnly };

// Every call: what the service sees, and a reply it accepted.
TEST_F(ProfileCallsTest, EveryCallSendsWhatTheServiceExpects) {
  // One call with the exact request expected for it. The fields are filled by position in the
  // table below, so their order must match the rows.
  struct Row {
    const char* name;
    Call call;
    QString method;
    // Path and query are compared in their raw form, so escaping and the order of the query pairs
    // count as well: "user=7&token=qr-bob" would not match with its pairs swapped.
    QString rawPath;
    QString rawQuery;
    Auth auth;
    QJsonObject headers;  // extra headers; a null value means "not sent"
    QJsonValue json;      // the exact body, or null for none
  };
  // Marks a header that must not be sent. A header left out of a row's list is simply not checked.
  const QJsonValue absent = QJsonValue::Null;
  // The order of the rows matters, since they change the service's state. The masked member acts
  // on "qr-masks" before the anonymous group's token is renewed, because renewal makes the old
  // token unknown. SetUp registers no token for room 600, so its renewal comes before the read,
  // and the deletions follow the reads.
  const std::vector<Row> rows = {
      {"QR-code info",
       [&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "qr-bob", c); },
       "GET",
       "/brisvane/qrcode/info",
       "user=7&token=qr-bob",
       Auth::Token,
       {},
       QJsonValue::Null},
      {"QR-code action",
       [&](auto c) { api_.actionQRCode(kUserId, kToken, "qr-bob", QString(), QString(), c); },
       "POST",
       "/brisvane/qrcode/action",
       "",
       Auth::Token,
       {},
       parse(R"({"userId":"7","token":"qr-bob"})")},
      {"QR-code action as a masked member",
       [&](auto c) { api_.actionQRCode(kUserId, kToken, "qr-masks", "photo-key-1", "Fox", c); },
       "POST",
       "/brisvane/qrcode/action",
       "",
       Auth::Token,
       {},
       parse(R"({"userId":"7","token":"qr-masks","photo":"photo-key-1","displayName":"Fox"})")},
      {"renew group token",
       [&](auto c) { api_.updateJoinGroupQRCodeToken(kUserId, kToken, kRoom, false, c); },
       "POST",
       "/brisvane/qrcode/chatroom",
       "",
       Auth::Token,
       {{"anonymous-chatroom", absent}},
       parse(R"({"userId":"7","room":600})")},
      {"renew anonymous group token",
       [&](auto c) { api_.updateJoinGroupQRCodeToken(kUserId, kToken, kAnonymousRoom, true, c); },
       "POST",
       "/brisvane/qrcode/anonymous-chatroom",
       "",
       Auth::Token,
       {{"anonymous-chatroom", "601"}},
       parse(R"({"userId":"7","room":601})")},
      {"read group token",
       [&](auto c) { api_.getJoinGroupQRCodeToken(kUserId, kToken, kRoom, false, c); },
       "GET",
       "/brisvane/qrcode/chatroom",
       "user=7&room=600",
       Auth::Token,
       {{"anonymous-chatroom", absent}},
       QJsonValue::Null},
      {"read anonymous group token",
       [&](auto c) { api_.getJoinGroupQRCodeToken(kUserId, kToken, kAnonymousRoom, true, c); },
       "GET",
       "/brisvane/qrcode/anonymous-chatroom",
       "user=7&room=601",
       Auth::Token,
       {{"anonymous-chatroom", "601"}},
       QJsonValue::Null},
      {"delete group token",
       [&](auto c) { api_.deleteJoinGroupQRCodeToken(kUserId, kToken, kRoom, false, c); },
       "DELETE",
       "/brisvane/qrcode/chatroom",
       "user=7&room=600",
       Auth::Token,
       {{"anonymous-chatroom", absent}},
       QJsonValue::Null},
      {"delete anonymous group token",
       [&](auto c) { api_.deleteJoinGroupQRCodeToken(kUserId, kToken, kAnonymousRoom, true, c); },
       "DELETE",
       "/brisvane/qrcode/anonymous-chatroom",
       "user=7&room=601",
       Auth::Token,
       {{"anonymous-chatroom", "601"}},
       QJsonValue::Null},
      {"read friend token",
       [&](auto c) { api_.getAddUserQRCodeToken(kUserId, kToken, c); },
       "GET",
       "/brisvane/qrcode/friend",
       "user=7",
       Auth::Token,
       {},
       QJsonValue::Null},
      {"renew friend token",
       [&](auto c) { api_.updateAddUserQRCodeToken(kUserId, kToken, c); },
       "POST",
       "/brisvane/qrcode/friend",
       "",
       Auth::Token,
       {},
       parse(R"({"userId":"7"})")},
      {"short link",
       [&](auto c) { api_.getShortShareLink(kUserId, kToken, "group-link-2", c); },
       "POST",
       "/web/detect/info",
       "",
       Auth::Token,
       {},
       parse(R"({"value":"group-link-2"})")},
      {"short link value",
       [&](auto c) { api_.getDetectInfoValue(kUserId, kToken, "k1", c); },
       "GET",
       "/portal/detect/info",
       "key=k1",
       Auth::Token,
       {},
       QJsonValue::Null},
      {"profiles",
       [&](auto c) {
         // The account name "alice" does not appear in the expected body, which holds only the
         // requested names and the user id. The name serves to find the account's web socket.
         api_.batchGetProfileByName(kUserId, "alice", kToken, {"bob", "carol"}, c);
       },
       "POST",
       "/brisvane/profile/name/batch/get",
       "",
       Auth::Token,
       {},
       parse(R"({"userNames":["bob","carol"],"userId":"7"})")},
      {"profile",
       [&](auto c) { api_.getProfileByName("bob", kToken, c); },
       "GET",
       "/brisvane/profile/name/get",
       "user=bob",
       Auth::Token,
       {},
       QJsonValue::Null},
      {"own profile state",
       [&](auto c) { api_.getProfileV5ByName("alice", kToken, c); },
       "GET",
       "/api/v5/profile/state",
       "",
       Auth::SignedToken,
       {{"x-username", "alice"}},
       QJsonValue::Null},
      {"suggested friends",
       [&](auto c) { api_.getRecommendFriend(kUserId, kToken, c); },
       "GET",
       "/brisvane/recommend/friend/7",
       "",
       Auth::Token,
       {},
       QJsonValue::Null},
      {"business accounts",
       [&](auto c) { api_.getRecommendAccount("alice", kToken, c); },
       "GET",
       "/brisvane/recommend/business",
       "",
       Auth::Token,
       {{"user_name", "alice"}},
       QJsonValue::Null},
      {"groups",
       [&](auto c) { api_.getRecommendGroup("alice", kToken, c); },
       "GET",
       "/brisvane/recommend/chatroom",
       "",
       Auth::Token,
       {{"user_name", "alice"}},
       QJsonValue::Null},
      {"common groups",
       [&](auto c) { api_.chatroom_getCommonGroupInfoWithUserName("alice", kToken, "bob", c); },
       "GET",
       "/api/v4/contact/common/chatroom",
       "targetName=bob",
       Auth::SignedToken,
       {{"x-username", "alice"}},
       QJsonValue::Null},
      {"captcha",
       [&](auto c) { api_.getCaptchaInfoCompletion(c); },
       "GET",
       "/api/v4/captcha",
       "",
       Auth::SignedOnly,
       {{"x-username", absent}},
       QJsonValue::Null},
  };
  // The rows run one after another against the same emulator, so a later row sees what the earlier
  // ones changed.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this the count of one request below would include the requests of earlier rows.
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    // The streamed text is evaluated only when the assertion fails, that is, when an error exists,
    // so reading through result.error is valid here.
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    // Status 1 in the body is the service's success. An HTTP success alone would not show it,
    // since refusals also come with HTTP 200.
    EXPECT_EQ(result.data.object().value("status").toInt(), 1)
        << result.data.object().value("message").toString().toStdString();
    const QJsonArray seen = emulator->requests();
    // Exactly one request also rules out retries and extra calls. It has to be fatal because the
    // next line reads the first element.
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject request = seen.at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), row.method);
    EXPECT_EQ(request.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(request.value("rawQuery").toString(), row.rawQuery);
    const QJsonObject headers = request.value("headers").toObject();
    // The captcha call names no account, so it must not carry an authorization header, though it
    // is still signed.
    if (row.auth == Auth::SignedOnly) {
      EXPECT_FALSE(headers.contains("authorization"));
    } else {
      EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    }
    // SignedToken and SignedOnly both count as signed. For a Token row this is false, and the two
    // checks below then require that neither signature header was sent.
    const bool signedRow = row.auth != Auth::Token;
    EXPECT_EQ(headers.contains("x-signature"), signedRow);
    EXPECT_EQ(headers.contains("x-nonce"), signedRow);
    // Expected on signed and unsigned calls alike.
    EXPECT_EQ(headers.value("language").toString(), AccountSysAPI::getCurrentLanguage());
    for (auto it = row.headers.begin(); it != row.headers.end(); ++it) {
      // For example, the plain group rows expect no "anonymous-chatroom" header, while the
      // anonymous ones expect it to hold the room number as the text "601".
      if (it.value().isNull()) {
        EXPECT_FALSE(headers.contains(it.key())) << it.key().toStdString();
      } else {
        EXPECT_EQ(headers.value(it.key()), it.value()) << it.key().toStdString();
      }
    }
    // JSON objects compare by content, so the order of keys in the body does not matter, but an
    // extra or missing key fails.
    EXPECT_EQ(request.value("json"), row.json);
    // A null "json" alone could also mean a body that is not JSON, so the raw body must be empty
    // too.
    if (row.json.isNull()) {
      EXPECT_EQ(request.value("body").toString(), "");
    }
  }

  // What the service did with the writes.
  const QJsonObject state = emulator->control("profile.state").toObject();
  // Acting on bob's friend token made exactly one friendship, and the masked action below left its
  // name and photo as alice's alias in room 601. Both are read from the service's state, so they
  // show the effect of the calls and not just their replies.
  EXPECT_EQ(state.value("friends").toArray(),
            QJsonDocument::fromJson(R"([{"account":"alice","friend":"bob"}])").array());
  EXPECT_EQ(state.value("rooms").toObject().value("601").toObject().value("aliases").toObject(),
            parse(R"({"alice":{"displayName":"Fox","photo":"photo-key-1"}})"));
}

// The replies as the callers read them, and the tokens the renewals replace.
TEST_F(ProfileCallsTest, RepliesCarryWhatTheCallersRead) {
  apitest::CallResult result = run([&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "qr-bob", c); });
  EXPECT_EQ(dataOf(result).value("type"), "friend");
  EXPECT_EQ(dataOf(result).value("nickname"), "Bobby");
  result = run([&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "qr-masks", c); });
  // Read as a 64-bit integer to match the type of the room constants.
  EXPECT_EQ(dataOf(result).value("roomId").toInteger(), kAnonymousRoom);

  // A renewed join-group token replaces the old one.
  result = run([&](auto c) { api_.getJoinGroupQRCodeToken(kUserId, kToken, kAnonymousRoom, true, c); });
  // A plain read hands out the token registered in SetUp and does not make a new one, which gives
  // the renewal below a known old value to replace.
  EXPECT_EQ(dataOf(result).value("token"), "qr-masks");
  result = run([&](auto c) { api_.updateJoinGroupQRCodeToken(kUserId, kToken, kAnonymousRoom, true, c); });
  // Kept in its own variable because result is overwritten by the next call.
  const QString renewed = dataOf(result).value("token").toString();
  ASSERT_FALSE(renewed.isEmpty());
  EXPECT_NE(renewed, "qr-masks");
  result = run([&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "qr-masks", c); });
  // Status 11 is also what a token that never existed gets, so the replaced token is fully
  // forgotten by the service.
  EXPECT_EQ(result.data.object().value("status").toInt(), 11);
  result = run([&](auto c) { api_.getQRCodeInfo(kUserId, kToken, renewed, c); });
  EXPECT_EQ(dataOf(result).value("type"), "anonymous-chatroom");

  // A short link leads back to its value, whatever the value holds.
  result = run([&](auto c) { api_.getShortShareLink(kUserId, kToken, kOdd, c); });
  // The link value went out in a JSON body and the key comes back in the reply. The next call puts
  // that key in a query, so the pair of calls covers both ways of carrying a value.
  const QString key = dataOf(result).value("key").toString();
  ASSERT_FALSE(key.isEmpty());
  result = run([&](auto c) { api_.getDetectInfoValue(kUserId, kToken, key, c); });
  EXPECT_EQ(dataOf(result).value("value"), kOdd);

  result = run([&](auto c) { api_.batchGetProfileByName(kUserId, "alice", kToken, {"bob", "nobody"}, c); });
  const QJsonArray profiles = result.data.object().value("data").toArray();
  // Two names were asked for and one profile came back: an unknown name is left out of the list
  // without making the batch fail.
  ASSERT_EQ(profiles.size(), 1);
  EXPECT_EQ(profiles.at(0).toObject().value("nickname"), "Bobby");
  result = run([&](auto c) { api_.chatroom_getCommonGroupInfoWithUserName("alice", kToken, "bob", c); });
  // Of the three rooms only 600 qualifies, since 601 lacks bob and 602 lacks alice.
  EXPECT_EQ(result.data.object().value("data").toArray(),
            QJsonDocument::fromJson(R"([{"roomId":600,"title":"Team"}])").array());
  result = run([&](auto c) { api_.getRecommendFriend(kUserId, kToken, c); });
  EXPECT_EQ(result.data.object().value("data").toArray().at(0).toObject().value("userName"), "carol");
  result = run([&](auto c) { api_.getCaptchaInfoCompletion(c); });
  EXPECT_FALSE(dataOf(result).value("captchaId").toString().isEmpty());
  // The image comes embedded in the reply as a data URI, so no second request is needed to show
  // it.
  EXPECT_TRUE(dataOf(result).value("image").toString().startsWith("data:image/png;base64,"));
}

// Refusals of the service itself (status other than 1) reach the completion as plain replies.
TEST_F(ProfileCallsTest, ServiceErrorsReachTheCompletionUnchanged) {
  // Only the "deleted account" row depends on this. The 601 it expects is a status of the service
  // and has nothing to do with room 601.
  emulator->control("profile.setProfile", {{"name", "carol"}, {"state", "deleted"}});
  // Pairs a call with the status its refusal carries. An empty scriptedPath means that the
  // emulator refuses by its own rules from the arguments alone.
  struct Row {
    const char* name;
    Call call;
    int status;
    QString scriptedPath;  // the service refuses this one only by a scripted reply
  };
  // The arguments choose the refusal. Room 602 gives 6 because alice is not in it, while room 600
  // gives 5 because the anonymous flag does not fit that room. The rows with a path use valid
  // arguments and depend on the scripted status 20.
  const std::vector<Row> rows = {
      {"unknown QR code", [&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "qr-none", c); }, 11, {}},
      {"act on unknown QR code", [&](auto c) { api_.actionQRCode(kUserId, kToken, "qr-none", {}, {}, c); }, 11, {}},
      {"own QR code", [&](auto c) { api_.actionQRCode(kUserId, kToken, "qr-alice", {}, {}, c); }, 12, {}},
      {"renew for another's group",
       [&](auto c) { api_.updateJoinGroupQRCodeToken(kUserId, kToken, kBobsRoom, false, c); },
       6,
       {}},
      {"anonymous flag on a group",
       [&](auto c) { api_.updateJoinGroupQRCodeToken(kUserId, kToken, kRoom, true, c); },
       5,
       {}},
      {"read another's group token",
       [&](auto c) { api_.getJoinGroupQRCodeToken(kUserId, kToken, kBobsRoom, false, c); },
       6,
       {}},
      {"delete another's group token",
       [&](auto c) { api_.deleteJoinGroupQRCodeToken(kUserId, kToken, kBobsRoom, false, c); },
       6,
       {}},
      {"empty share value", [&](auto c) { api_.getShortShareLink(kUserId, kToken, "", c); }, 0, {}},
      {"unknown short link", [&](auto c) { api_.getDetectInfoValue(kUserId, kToken, "k-none", c); }, 14, {}},
      {"no names", [&](auto c) { api_.batchGetProfileByName(kUserId, "alice", kToken, {}, c); }, 0, {}},
      {"unknown profile", [&](auto c) { api_.getProfileByName("nobody", kToken, c); }, 4, {}},
      {"deleted account", [&](auto c) { api_.getProfileV5ByName("carol", "carol-token", c); }, 601, {}},
      {"common groups with nobody",
       [&](auto c) { api_.chatroom_getCommonGroupInfoWithUserName("alice", kToken, "nobody", c); },
       4,
       {}},
      {"suggested friends", [&](auto c) { api_.getRecommendFriend(kUserId, kToken, c); }, 20,
       "/brisvane/recommend/friend/7"},
      {"business accounts", [&](auto c) { api_.getRecommendAccount("alice", kToken, c); }, 20,
       "/brisvane/recommend/business"},
      {"groups", [&](auto c) { api_.getRecommendGroup("alice", kToken, c); }, 20, "/brisvane/recommend/chatroom"},
      {"friend token", [&](auto c) { api_.getAddUserQRCodeToken(kUserId, kToken, c); }, 20, "/brisvane/qrcode/friend"},
      {"renew friend token", [&](auto c) { api_.updateAddUserQRCodeToken(kUserId, kToken, c); }, 20,
       "/brisvane/qrcode/friend"},
      {"captcha", [&](auto c) { api_.getCaptchaInfoCompletion(c); }, 20, "/api/v4/captcha"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Scripted just before its own call, so that no other row meets the reply. The two
    // friend-token rows share a path and each gets a reply of its own.
    if (!row.scriptedPath.isEmpty())
      emulator->respond({{"path", row.scriptedPath}, {"json", QJsonObject{{"status", 20}, {"message", "try later"}}}});
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    // A refusal is still a completed HTTP exchange: the error stays empty and only the status in
    // the body tells it from a success, so callers must look at both.
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object().value("status").toInt(), row.status);
  }
}

// The service checks the token against the account or user id the call names, and the
// signature of the signed calls; those send "Authorization" even for an empty token.
TEST_F(ProfileCallsTest, TheServiceChecksAuthorizationAndSignatures) {
  // Most rows pair alice's token with bob's id or name. The short link needs a wrong token
  // instead, because its request body carries only the value and no user id for the service to
  // compare.
  const std::vector<std::pair<const char*, Call>> rows = {
      {"QR code as bob", [&](auto c) { api_.getQRCodeInfo("8", kToken, "qr-bob", c); }},
      {"act as bob", [&](auto c) { api_.actionQRCode("8", kToken, "qr-bob", {}, {}, c); }},
      {"renew as bob", [&](auto c) { api_.updateJoinGroupQRCodeToken("8", kToken, kRoom, false, c); }},
      {"short link with a wrong token", [&](auto c) { api_.getShortShareLink(kUserId, "stolen", "v", c); }},
      {"profiles as bob", [&](auto c) { api_.batchGetProfileByName("8", "bob", kToken, {"carol"}, c); }},
      {"recommendations as bob", [&](auto c) { api_.getRecommendAccount("bob", kToken, c); }},
      {"state signed for bob", [&](auto c) { api_.getProfileV5ByName("bob", kToken, c); }},
      {"state without token", [&](auto c) { api_.getProfileV5ByName("alice", QString(), c); }},
      {"common groups without token",
       [&](auto c) { api_.chatroom_getCommonGroupInfoWithUserName("alice", "", "bob", c); }},
  };
  for (const auto& [name, call] : rows) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    ASSERT_TRUE(result.error);
    // Unlike the refusals with a status in the body, a failed authorization is an HTTP 401 and
    // reaches the completion as an error in the HTTP status domain.
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 401);
  }
  // Reads the last request on each path, which is the one sent with an empty token. The rows
  // "state without token" and "common groups without token" must therefore stay the last ones for
  // their paths.
  for (const char* path : {"/api/v5/profile/state", "/api/v4/contact/common/chatroom"}) {
    const QJsonObject headers = emulator->lastRequest(path).value("headers").toObject();
    ASSERT_TRUE(headers.contains("authorization")) << path;
    // Trimmed so that a space left after "Bearer" by the empty token makes no difference.
    EXPECT_EQ(headers.value("authorization").toString().trimmed(), "Bearer") << path;
  }

  // Two signed calls: a fresh nonce and signature each, which the service verifies.
  run([&](auto c) { api_.getCaptchaInfoCompletion(c); });
  run([&](auto c) { api_.getCaptchaInfoCompletion(c); });
  const QJsonArray captchas = emulator->requests("/api/v4/captcha");
  // No row above calls the captcha, so these are the two requests just made.
  ASSERT_EQ(captchas.size(), 2);
  const QJsonObject first = captchas.at(0).toObject().value("headers").toObject();
  const QJsonObject second = captchas.at(1).toObject().value("headers").toObject();
  // The signature is sent as 64 lower-case hexadecimal digits; capitals or another length would
  // not match.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(first.value("x-signature").toString()).hasMatch());
  // The two calls are otherwise alike, so a repeated nonce would show that signing reuses its
  // values.
  EXPECT_NE(first.value("x-nonce"), second.value("x-nonce"));
  EXPECT_NE(first.value("x-signature"), second.value("x-signature"));

  // A signature made with another key is refused.
  emulator->setDeployment({{"requestSigningKey", "not-the-service-key"}});
  // The client now signs with the changed key while the service still checks with its own, so the
  // call that passed twice above is refused. This comes last because the checks before it need the
  // matching key.
  const apitest::CallResult forged = run([&](auto c) { api_.getCaptchaInfoCompletion(c); });
  ASSERT_TRUE(forged.error);
  EXPECT_EQ(forged.error->code, 401);
}

// The profile batch may travel through the account's web socket; the other calls never do.
TEST_F(ProfileCallsTest, ProfileBatchTravelsThroughTheSocketWhileItIsUsable) {
  // The test keeps its own pointer so that it can count the forwarded calls and set a failure time
  // after the tunnel has been installed.
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  apitest::CallResult result = run([&](auto c) { api_.batchGetProfileByName(kUserId, "alice", kToken, {"bob"}, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("data").toArray().at(0).toObject().value("userName"), "bob");
  // One entry shows that the batch used the socket and was not sent through it twice. The size is
  // asserted before the entry is read.
  ASSERT_EQ(tunnel->calls().size(), 1u);
  const apitest::ForwardingTunnel::Call call = tunnel->calls().at(0);
  EXPECT_EQ(call.path, "/brisvane/profile/name/batch/get");
  EXPECT_EQ(call.method, api::kHttpPost);
  EXPECT_EQ(call.body.toMap().value("userNames").toStringList(), QStringList{"bob"});
  EXPECT_EQ(call.body.toMap().value("userId").toString(), kUserId);
  // The login token travels with the forwarded request too, since the service checks it there just
  // as it does over HTTPS.
  EXPECT_EQ(call.header.value("Authorization"), bearer(kToken));

  // A refusal through the socket arrives as the socket's error.
  result = run([&](auto c) { api_.batchGetProfileByName(kUserId, "alice", "stolen", {"bob"}, c); });
  ASSERT_TRUE(result.error);
  // The domain differs from that of a direct call, which reports the same 401 under the HTTP
  // status domain. Code that looks only at that domain would miss a refusal that came through the
  // socket.
  EXPECT_EQ(result.error->domain, "ws.http.proxy");
  EXPECT_EQ(result.error->code, 401);

  // Another account's socket is not alice's; a socket that failed just now is not used.
  run([&](auto c) { api_.batchGetProfileByName("8", "bob", "bob-token", {"alice"}, c); });
  // Marks the socket as having failed at this moment, so alice's next batch has to go over HTTPS
  // although the tunnel is still installed and belongs to her.
  tunnel->setLastFailure(QDateTime::currentDateTimeUtc());
  result = run([&](auto c) { api_.batchGetProfileByName(kUserId, "alice", kToken, {"bob"}, c); });
  // Falling back to HTTPS is invisible to the caller: the batch still succeeds.
  ASSERT_FALSE(result.error);
  run([&](auto c) { api_.getProfileByName("bob", kToken, c); });
  run([&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "qr-bob", c); });
  // The two are the accepted and the refused batch of alice. Bob's batch, the one after the
  // failure and the two single reads added nothing.
  EXPECT_EQ(tunnel->calls().size(), 2u);
  // Over HTTPS the service saw no "user_name" of the socket.
  const QJsonArray direct = emulator->requests("/brisvane/profile/name/batch/get");
  // In order of arrival these are alice's first batch, the one with the wrong token, bob's, and
  // alice's after the failure. Index 3 is therefore a direct request.
  ASSERT_EQ(direct.size(), 4);  // two through the socket's relay, two over HTTPS
  EXPECT_FALSE(direct.at(3).toObject().value("headers").toObject().contains("user_name"));
}

// QR-code tokens, short-link keys, names and ids with "/", "?", "#", "&" and spaces arrive intact.
TEST_F(ProfileCallsTest, OutsideValuesArriveIntact) {
  // The same odd text serves as QR token here and as link key below; the emulator has to know both
  // before the calls can find them.
  emulator->control("profile.addQrToken", {{"token", kOdd}, {"kind", "friend"}, {"owner", "bob"}});
  emulator->control("profile.addDetect", {{"key", kOdd}, {"value", "odd-link"}});
  // A second mix of the special characters, used as an account name. It needs a real account
  // because the profile is looked up by it.
  const QString oddName = QStringLiteral("o/dd?#& name");
  emulator->addAccount(oddName, "odd-token", 10);

  apitest::CallResult result = run([&](auto c) { api_.getQRCodeInfo(kUserId, kToken, kOdd, c); });
  EXPECT_EQ(dataOf(result).value("userName"), "bob");
  // The decoded query must hold exactly these two pairs. An unescaped "&" in the token would have
  // added a third pair, and a "#" would have cut the token short.
  EXPECT_EQ(emulator->lastRequest("/brisvane/qrcode/info").value("query").toObject(),
            (QJsonObject{{"user", "7"}, {"token", kOdd}}));
  result = run([&](auto c) { api_.actionQRCode(kUserId, kToken, kOdd, {}, {}, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  result = run([&](auto c) { api_.getDetectInfoValue(kUserId, kToken, kOdd, c); });
  EXPECT_EQ(dataOf(result).value("value"), "odd-link");
  result = run([&](auto c) { api_.getProfileByName(oddName, kToken, c); });
  // The id 10 belongs to the odd account alone, so the name was matched whole.
  EXPECT_EQ(dataOf(result).value("userId").toInteger(), 10);
  result = run([&](auto c) { api_.chatroom_getCommonGroupInfoWithUserName("alice", kToken, oddName, c); });
  // That account is in no room, so only the success of the call is checked here, and the name that
  // arrived is checked below.
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  EXPECT_EQ(emulator->lastRequest("/api/v4/contact/common/chatroom").value("query").toObject(),
            (QJsonObject{{"targetName", oddName}}));

  // Ids that are not alice's: refused, but read whole (the route still matches, the query keeps them).
  result = run([&](auto c) { api_.getRecommendFriend(kOdd, kToken, c); });
  // A 401, and not an unknown route, shows that the request reached the intended handler, which
  // then compared the id with the token's owner.
  EXPECT_EQ(result.error->code, 401);
  // The id is a path segment here, so its own slash has to be sent as %2F or the path would gain a
  // level. In the same way "?" becomes %3F, "#" %23, "&" %26 and the space %20.
  EXPECT_EQ(emulator->lastRequest("/brisvane/recommend/friend/").value("rawPath").toString(),
            "/brisvane/recommend/friend/a%2Fb%3Fc%23d%26e%20f");
  result = run([&](auto c) { api_.getJoinGroupQRCodeToken(kOdd, kToken, kRoom, false, c); });
  EXPECT_EQ(result.error->code, 401);
  // The room is the text "600" because values read from a query are strings.
  EXPECT_EQ(emulator->lastRequest("/brisvane/qrcode/chatroom").value("query").toObject(),
            (QJsonObject{{"user", kOdd}, {"room", "600"}}));
  result = run([&](auto c) { api_.getAddUserQRCodeToken(kOdd, kToken, c); });
  EXPECT_EQ(emulator->lastRequest("/brisvane/qrcode/friend").value("query").toObject(), (QJsonObject{{"user", kOdd}}));
}

// HTTP error statuses and time-outs reach the completion as errors.
TEST_F(ProfileCallsTest, TransportFailuresReachTheCompletion) {
  // The arguments need not be acceptable to the service, since the scripted replies answer in its
  // place. Room 600 with the anonymous flag, refused elsewhere with status 5, does no harm here.
  const std::vector<std::pair<const char*, Call>> rows = {
      {"QR-code info", [&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "qr-bob", c); }},
      {"QR-code action", [&](auto c) { api_.actionQRCode(kUserId, kToken, "qr-bob", {}, {}, c); }},
      {"renew group token", [&](auto c) { api_.updateJoinGroupQRCodeToken(kUserId, kToken, kRoom, true, c); }},
      {"read group token", [&](auto c) { api_.getJoinGroupQRCodeToken(kUserId, kToken, kRoom, false, c); }},
      {"delete group token", [&](auto c) { api_.deleteJoinGroupQRCodeToken(kUserId, kToken, kRoom, false, c); }},
      {"read friend token", [&](auto c) { api_.getAddUserQRCodeToken(kUserId, kToken, c); }},
      {"renew friend token", [&](auto c) { api_.updateAddUserQRCodeToken(kUserId, kToken, c); }},
      {"short link", [&](auto c) { api_.getShortShareLink(kUserId, kToken, "v", c); }},
      {"short link value", [&](auto c) { api_.getDetectInfoValue(kUserId, kToken, "k1", c); }},
      {"profiles", [&](auto c) { api_.batchGetProfileByName(kUserId, "alice", kToken, {"bob"}, c); }},
      {"profile", [&](auto c) { api_.getProfileByName("bob", kToken, c); }},
      {"profile state", [&](auto c) { api_.getProfileV5ByName("alice", kToken, c); }},
      {"suggested friends", [&](auto c) { api_.getRecommendFriend(kUserId, kToken, c); }},
      {"business accounts", [&](auto c) { api_.getRecommendAccount("alice", kToken, c); }},
      {"groups", [&](auto c) { api_.getRecommendGroup("alice", kToken, c); }},
      {"common groups", [&](auto c) { api_.chatroom_getCommonGroupInfoWithUserName("alice", kToken, "bob", c); }},
      {"captcha", [&](auto c) { api_.getCaptchaInfoCompletion(c); }},
  };
  // The prefix "/" covers the paths of all the rows, so one scripted status 500 serves the whole
  // table.
  expectEveryCallFailsWithStatus({rows.begin(), rows.end()}, "/", 500);

  // The late reply would be a success with status 1 after 12 s. Only a call that gives up at its
  // own limit of about ten seconds can end in an error.
  emulator->respond({{"prefix", "/"}, {"times", -1}, {"delayMs", 12000}, {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  apitest::expectEveryCallTimesOut({rows.begin(), rows.end()});
  EXPECT_GE(timer.elapsed(), 9500);
  // The 17 calls have to wait side by side: one after another, at 9.5 s or more each, they would
  // need over 160 s.
  EXPECT_LT(timer.elapsed(), 14000);
}

TEST_F(ProfileCallsTest, CaptchaHandsBackItsStartedTask) {
  // Declared before the call because it has to outlive the wait for the completion.
  apitest::Capture capture;
  const std::shared_ptr<api::DataTask> task = api_.getCaptchaInfoCompletion(capture.completion());
  // The task is returned at once, so its URL and headers can be examined before the reply is in.
  // The assertion guards the reads through the pointer that follow.
  ASSERT_TRUE(task);
  EXPECT_EQ(task->url().path(), "/api/v4/captcha");
  EXPECT_FALSE(task->requestHeaders().contains("Authorization"));
  // Nothing in the test starts the task, so a completion that arrives shows that it was handed
  // back already running.
  ASSERT_TRUE(capture.wait());
  EXPECT_EQ(capture.result().data.object().value("status").toInt(), 1);
}

// The profile reads leave no trace in the log; QR-code tokens, short-link keys and captcha ids
// are masked; the batch and the recommendations log only replies that are not a success.
TEST_F(ProfileCallsTest, LogConditionsAndMasking) {
  const QString folder = testsupport::freshDir(QStringLiteral("profile-logs"));
  // Created before the calls so that their log lines land in this fresh folder, apart from
  // anything logged earlier.
  std::shared_ptr<DNMRLogManager> manager = DNMRLogManager::create(folder);
  ASSERT_TRUE(manager);
  // The token and the key are unusual texts that occur nowhere else, so finding one in the log can
  // only mean that it was written unmasked. Carol is the owner because alice cannot act on a code
  // of her own.
  emulator->control("profile.addQrToken", {{"token", "SCANNED-QR-4711"}, {"kind", "friend"}, {"owner", "carol"}});
  emulator->control("profile.addDetect", {{"key", "SHORTKEY-4712"}, {"value", "v"}});
  run([&](auto c) { api_.getProfileByName("bob", kToken, c); });
  run([&](auto c) { api_.getProfileV5ByName("alice", kToken, c); });
  run([&](auto c) { api_.getQRCodeInfo(kUserId, kToken, "SCANNED-QR-4711", c); });
  run([&](auto c) { api_.actionQRCode(kUserId, kToken, "SCANNED-QR-4711", {}, {}, c); });
  run([&](auto c) { api_.getDetectInfoValue(kUserId, kToken, "SHORTKEY-4712", c); });
  const apitest::CallResult captcha = run([&](auto c) { api_.getCaptchaInfoCompletion(c); });
  // The service chooses this id, so it has to be taken from the reply before the log can be
  // searched for it.
  const QString captchaId = dataOf(captcha).value("captchaId").toString();
  // An empty id would be found in any text and would make the masking check below meaningless.
  ASSERT_FALSE(captchaId.isEmpty());
  run([&](auto c) { api_.batchGetProfileByName(kUserId, "alice", kToken, {"bob"}, c); });
  run([&](auto c) { api_.batchGetProfileByName(kUserId, "alice", kToken, {}, c); });  // status 0
  run([&](auto c) { api_.getRecommendGroup("alice", kToken, c); });
  // Lines may still be waiting to be written when the calls return. Reading the files too early
  // could make the checks for absent text pass for the wrong reason.
  ASSERT_TRUE(manager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  QByteArray log;
  // The sink may spread its output over several files, so all of them are joined before the
  // search.
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) log += file.readAll();
  }
  // The log is already in memory, so the checks below no longer need the manager.
  manager.reset();
  EXPECT_FALSE(log.contains("/brisvane/profile/name/get"));
  EXPECT_FALSE(log.contains("/api/v5/profile/state"));
  // The nickname is part of bob's profile, which both the single read and the first batch
  // returned, so this covers reply bodies as well as paths.
  EXPECT_FALSE(log.contains("Bobby"));
  // These three positive checks show that logging was active; without them an empty log would
  // satisfy the checks for absent text.
  EXPECT_TRUE(log.contains("/brisvane/qrcode/info"));
  EXPECT_TRUE(log.contains("/brisvane/qrcode/action method:POST"));
  EXPECT_TRUE(log.contains("/api/v4/captcha"));
  // The login token is searched for in its Base64 form, next to the QR token, the link key and the
  // captcha id in plain form.
  for (const QString& secret : {QStringLiteral("SCANNED-QR-4711"), QStringLiteral("SHORTKEY-4712"), captchaId,
                                QString::fromLatin1(kToken.toUtf8().toBase64())})
    EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
  // The batch: only the failed reply; the recommendations: nothing for a success.
  EXPECT_EQ(log.count("/brisvane/profile/name/batch/get"), 1);
  EXPECT_TRUE(log.contains("userNames empty"));
  EXPECT_FALSE(log.contains("/brisvane/recommend/chatroom"));
}

}  // namespace
