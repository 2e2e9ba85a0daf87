// Group creation, sub-group and temporary-group calls against the service emulator: what each
// call sends (path, headers, signature, JWT, device, body), which path a creation takes, the
// group key handed in wrapped for the service, the service's refusals and transport failures.

// Calls filled by name leave out the fields a case does not need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QJsonDocument>
#include <QSet>
#include <functional>

#include "ApiTestSupport.h"
#include "RequestMatch.h"
#include "core/api/AccountSysAPI.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
// Registered with the emulator and also stored in the preferences. The two must agree, since the
// sub-group calls send the stored one and the service compares it.
const QString kUUID = QStringLiteral("alice-device-uuid");
constexpr qint64 kUserId = 7;

using apitest::bearer;

// Takes a QString so that ids seeded at run time can be put into the text with arg(). Malformed
// text gives an empty object.
QJsonObject parse(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Says where a call's authorization comes from. Token is the login token without a signature.
// StoredJwt is the JWT kept in the preferences, whatever credential the caller passes, and
// GivenJwt is the one passed as an argument. The last two are both signed.
enum class Auth { Token, StoredJwt, GivenJwt };

// Keeps two sides in step: the emulator knows alice's token, device and JWT, and the client's
// preferences hold the same JWT and device. A test can then put one side out of step and watch the
// service refuse the call.
class GroupCreationCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    accounttest::freshKeychain();
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId, {{"uuid", kUUID}});
    emulator->addAccount("bob", "bob-login-token", 8, {{"uuid", "bob-device"}});
    emulator->addAccount("carol", "carol-login-token", 9);
    // Issued only after alice's account exists. The same text is stored below and passed as an
    // argument by the tests, so both JWT forms lead to the same expected header.
    jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    // An empty JWT would make the signed calls fail later with a 401 that hides the real cause, so
    // set-up stops here.
    ASSERT_FALSE(jwt.isEmpty());
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
    ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(kUUID, "alice"));
    // The parent of the sub-groups in most tests. Alice owns it, which is what lets her disband a
    // sub-group that bob owns.
    mainGroup = seed({{"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}});
  }
  void TearDown() override {
    apitest::EmulatorTest::TearDown();
    // The preference manager is shared by all tests in the process, so a cached JWT or device id
    // would otherwise carry over into the next one.
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  // Creates a group through the control channel, which does not add to the recorded requests;
  // tests that count requests depend on that. A reply without an id gives 0.
  qint64 seed(const QJsonObject& args) {
    return emulator->control("groupcreate.seed", args).toObject().value("id").toInteger();
  }
  // A group that is gone reads as an empty object, which is how the disband call is checked.
  QJsonObject state(qint64 id) { return emulator->control("groupcreate.state", {{"id", id}}).toObject(); }
  // The owner is among the names even when the seed lists only others: a group seeded with root
  // alice and member carol reads as just alice once carol is removed.
  QStringList memberNames(qint64 id) {
    QStringList names;
    for (const QJsonValue member : state(id).value("members").toArray()) names << member["userName"].toString();
    return names;
  }
  // A creation of the plain kind with everything but the key; `main` picks the path.
  void create(std::optional<qint64> main, bool isPrivate, std::optional<float> frequency, api::DataCompletion c,
              const QStringList& invitees = {"bob"}) {
    // No main group, or 0, gives a plain group on the older path; another value gives a sub-group
    // on the newer one. The privacy flag is passed in either case but is sent only for a
    // sub-group. With the default invitee the new group has two members, alice and bob.
    api_.createChatroomWithUserName("alice", kToken, "Team", invitees, 86400000, 1, QString(), QString(), frequency,
                                    true, std::nullopt, QString(), QString(), main, isPrivate, std::move(c));
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
  QString jwt;
  // Stays 0, which a creation treats as no main group, until SetUp has seeded it.
  qint64 mainGroup = 0;
};

// Every call of the area: path, method, authorization form, device and exact body or query.
TEST_F(GroupCreationCallsTest, EveryCallSendsWhatTheServiceExpects) {
  // Each group is seeded for the rows that use it: alice can set the time of her own temporary
  // group, can join the open sub-group because only bob is in it, and can remove carol from the
  // sub-group she owns.
  const qint64 temp = seed({{"root", "alice"}, {"members", QJsonArray{"bob"}}, {"kind", "temp"}});
  const qint64 openSub = seed({{"root", "bob"}, {"kind", "sub"}, {"mainChatroomId", mainGroup}});
  const qint64 ownSub =
      seed({{"root", "alice"}, {"members", QJsonArray{"carol"}}, {"kind", "sub"}, {"mainChatroomId", mainGroup}});
  // Bob owns this one, so the disband row succeeds through alice's ownership of the main group and
  // not of the sub-group.
  const qint64 doomed = seed({{"root", "bob"}, {"kind", "sub"}, {"mainChatroomId", mainGroup}});
  struct Row {
    QString name;
    std::function<void(api::DataCompletion)> call;
    QString method;
    QString path;
    QJsonObject query;  // GET only
    QJsonValue json;    // the exact body, or null for none
    Auth auth;
    bool device;
    QString replyField;
  };
  // The rows run in this order against one emulator, and "leave" needs the "join" before it. The
  // final checks on the groups also count on all of them having run.
  const std::vector<Row> rows = {
      {"group",
       [&](auto c) {
         // The frequency 2.5 becomes 2500 in the body. The missing key version, the empty key and
         // the empty request id leave no field behind, and neither does the missing main group.
         api_.createChatroomWithUserName("alice", kToken, "Team", {"bob", "carol"}, 86400000, 1, "photo/1", "bg/1",
                                         2.5f, true, std::nullopt, QString(), QString(), std::nullopt, false, c);
       },
       "POST",
       "/api/v4/chatroom",
       {},
       parse(R"({"title":"Team","messageSurvivalLimit":86400000,"invitees":["bob","carol"],"adminLevel":1,)"
             R"("photo":"photo/1","backgroundImg":"bg/1","speakingFrequency":2500,"switchChat":true})"),
       Auth::Token,
       false,
       "chatRoomData"},
      {"sub-group",
       [&](auto c) {
         // Empty photo and background texts are left out, but zeros and false are still sent: only
         // missing or empty values drop their field. The main group adds both mainChatroomId and
         // isPrivate.
         api_.createChatroomWithUserName("alice", kToken, "Side", {"bob"}, 0, 0, QString(), QString(), std::nullopt,
                                         false, std::nullopt, QString(), QString(), mainGroup, true, c);
       },
       "POST",
       "/api/v5/sub-chatroom",
       {},
       parse(QStringLiteral(R"({"title":"Side","messageSurvivalLimit":0,"invitees":["bob"],"adminLevel":0,)"
                            R"("switchChat":false,"mainChatroomId":%1,"isPrivate":true})")
                 .arg(mainGroup)),
       Auth::StoredJwt,
       false,
       "chatRoomData"},
      {"temporary group",
       [&](auto c) {
         // The login token is passed here, yet the row expects the stored JWT in the header, so
         // this shows that the argument does not authorize the call.
         api_.createTempChatroomWithUserName("alice", kToken, "Lunch", {"carol"}, 3600000, 2, "photo/2", QString(),
                                             std::nullopt, true, 1900000000000LL, c);
       },
       "POST",
       "/api/v5/temp-chatroom",
       {},
       parse(R"({"title":"Lunch","messageSurvivalLimit":3600000,"invitees":["carol"],"adminLevel":2,)"
             R"("photo":"photo/2","switchChat":true,"disbandTimestamp":1900000000000})"),
       Auth::StoredJwt,
       false,
       "chatRoomData"},
      {"disband time",
       [&](auto c) { api_.setTempChatroomDisbandTimeWithUserName("alice", kToken, temp, 1950000000000LL, c); },
       "PUT",
       "/api/v5/temp-chatroom",
       {},
       parse(QStringLiteral(R"({"chatroomId":%1,"disbandTimestamp":1950000000000})").arg(temp)),
       Auth::StoredJwt,
       false,
       "status"},
      {"sub-group list",
       [&](auto c) { api_.getSubGroupListWithAccountName("alice", jwt, mainGroup, c); },
       "GET",
       "/api/v5/sub-chatroom",
       {{"chatroomId", QString::number(mainGroup)}},
       QJsonValue::Null,
       Auth::GivenJwt,
       true,
       "subChatrooms"},
      {"join",
       [&](auto c) { api_.joinSubGroupWithAccountName("alice", jwt, openSub, c); },
       "POST",
       "/api/v5/sub-chatroom/join",
       {},
       parse(QStringLiteral(R"({"chatroomId":%1})").arg(openSub)),
       Auth::GivenJwt,
       true,
       "status"},
      {"leave",
       [&](auto c) { api_.leaveSubGroupWithAccountName("alice", jwt, openSub, c); },
       "POST",
       "/api/v5/sub-chatroom/leave",
       {},
       parse(QStringLiteral(R"({"chatroomId":%1})").arg(openSub)),
       Auth::GivenJwt,
       true,
       "status"},
      {"kick",
       [&](auto c) { api_.kickSubGroupMemberWithAccountName("alice", "not-the-jwt", {"carol"}, ownSub, c); },
       "POST",
       "/api/v5/sub-chatroom/kick",
       {},
       parse(QStringLiteral(R"({"subChatroomId":%1,"targetUsernames":["carol"]})").arg(ownSub)),
       Auth::StoredJwt,
       true,
       "status"},
      {"disband",
       [&](auto c) { api_.disbandSubGroupsWithAccountName("alice", jwt, mainGroup, {doomed}, c); },
       "POST",
       "/api/v5/sub-chatroom/disband",
       {},
       parse(QStringLiteral(R"({"mainChatroomId":%1,"subChatroomIds":[%2]})").arg(mainGroup).arg(doomed)),
       Auth::GivenJwt,
       true,
       "status"},
  };
  QStringList nonces;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    // Clearing first lets the count below prove that one call makes exactly one request, with
    // nothing left over from the row before.
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    // The description is read only when the assertion fails, which is when there is an error to
    // describe.
    ASSERT_FALSE(result.error) << result.error->description().toStdString() << " "
                               << QJsonDocument(result.data.object()).toJson().toStdString();
    EXPECT_EQ(result.response.statusCode, 200);
    // The HTTP status and the status in the body are separate answers: the service can refuse a
    // call with a 200, as the refusal test shows, so both are checked.
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    EXPECT_TRUE(result.data.object().contains(row.replyField));
    const QJsonArray seenAll = emulator->requests();
    ASSERT_EQ(seenAll.size(), 1);
    const QJsonObject seen = seenAll.at(0).toObject();
    EXPECT_EQ(seen.value("method").toString(), row.method);
    EXPECT_EQ(seen.value("rawPath").toString(), row.path);
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    // A null expectation stands for the GET row, which must send an empty body and carry its id in
    // the query.
    if (row.json.isNull()) {
      EXPECT_EQ(seen.value("body").toString(), "");
    } else {
      // The whole object is compared, so an extra field fails just as a missing one does. The
      // order of the keys does not matter.
      EXPECT_EQ(seen.value("json"), row.json);
    }
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("x-username").toString(), "alice");
    EXPECT_EQ(headers.value("device").toString(), "desktop");
    EXPECT_TRUE(headers.contains("language"));
    if (row.auth == Auth::Token) {
      EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
      EXPECT_FALSE(headers.contains("x-signature"));
      EXPECT_FALSE(headers.contains("x-nonce"));
    } else {
      EXPECT_EQ(headers.value("authorization").toString(), "Bearer " + jwt);
      // Only the length is checked here. That the signature is right follows from the service
      // having accepted the call, since it answers a wrong one with 401.
      EXPECT_EQ(headers.value("x-signature").toString().size(), 64);
      EXPECT_FALSE(headers.value("x-timestamp").toString().isEmpty());
      nonces << headers.value("x-nonce").toString();
      // Several of these calls are handed the login token, and its base64 form must not end up in
      // a signed body.
      EXPECT_FALSE(seen.value("body").toString().contains(QString::fromLatin1(kToken.toUtf8().toBase64())));
    }
    // The five sub-group calls other than creation carry the device id. The creations and the
    // disband time must not.
    if (row.device) {
      EXPECT_EQ(headers.value("device_uuid").toString(), kUUID);
    } else {
      EXPECT_FALSE(headers.contains("device_uuid"));
    }
  }
  // A fresh nonce for every signed call.
  EXPECT_EQ(nonces.size(), 8);
  // A set drops duplicates, so equal sizes mean that no nonce was used twice. Nine rows less the
  // one with the login token give the eight counted above.
  EXPECT_EQ(QSet<QString>(nonces.begin(), nonces.end()).size(), nonces.size());

  // What the service made of them.
  EXPECT_EQ(state(temp).value("disbandTimestamp").toInteger(), 1950000000000LL);
  EXPECT_EQ(memberNames(openSub), QStringList{"bob"});   // joined, then left
  EXPECT_EQ(memberNames(ownSub), QStringList{"alice"});  // carol removed
  EXPECT_TRUE(state(doomed).isEmpty());
}

// The path of a creation follows the main group id; the frequency is whole milliseconds.
TEST_F(GroupCreationCallsTest, CreationPathFollowsTheMainGroupId) {
  struct Case {
    const char* name;
    std::optional<qint64> main;
    std::optional<float> frequency;
    QString path;
    QJsonValue frequencyMs;  // undefined: no key
  };
  // The fraction is cut off and not rounded: 0.0009 s is 0.9 ms and is sent as 0. That 0 is still
  // sent as a field, whereas a missing frequency sends none. A main group id of 0 counts as no
  // main group.
  const std::vector<Case> cases = {
      {"no main group", std::nullopt, 1.5f, "/api/v4/chatroom", 1500},
      {"main group 0", 0, 0.0009f, "/api/v4/chatroom", 0},
      {"no frequency", std::nullopt, std::nullopt, "/api/v4/chatroom", QJsonValue(QJsonValue::Undefined)},
      {"a main group", mainGroup, 2.5f, "/api/v5/sub-chatroom", 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    // The privacy flag is true in every case, so its absence from the plain bodies below shows
    // that the call drops it and not that it was never asked for.
    const apitest::CallResult result = run([&](auto done) { create(c.main, true, c.frequency, done); });
    ASSERT_FALSE(result.error) << QJsonDocument(result.data.object()).toJson().toStdString();
    const QJsonObject data = result.data.object().value("chatRoomData").toObject();
    EXPECT_GT(data.value("id").toInteger(), 0);
    // Alice as the owner and bob as the default invitee.
    EXPECT_EQ(data.value("members").toArray().size(), 2);
    const QJsonObject seen = emulator->lastRequest("/api/");
    EXPECT_EQ(seen.value("rawPath").toString(), c.path);
    const QJsonObject body = seen.value("json").toObject();
    // A key that is not in the object reads as undefined, so this one comparison covers both a
    // sent value and a missing field.
    EXPECT_EQ(body.value("speakingFrequency"), c.frequencyMs);
    const bool sub = c.path.startsWith("/api/v5/");
    EXPECT_EQ(body.contains("mainChatroomId"), sub);
    EXPECT_EQ(body.contains("isPrivate"), sub);
    EXPECT_EQ(seen.value("headers").toObject().contains("x-signature"), sub);
    if (sub) {
      // Read back from the service, this shows that the id was taken as the parent and not merely
      // sent.
      EXPECT_EQ(state(data.value("id").toInteger()).value("mainChatroomId").toInteger(), mainGroup);
    }
  }

  // A negative main group id takes the newer path but names no main group: the service refuses
  // it with a 4xx status and its {status, message}.
  const apitest::CallResult refused = run([&](auto done) { create(-5, true, std::nullopt, done); });
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(refused.error->code, 400);
  // The body of a refused request is still delivered next to the error, so a caller can read the
  // service's own status and message.
  EXPECT_EQ(refused.data.object().value("status").toInt(), 2);
  EXPECT_TRUE(refused.data.object().contains("message"));
  const QJsonObject seen = emulator->lastRequest("/api/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/api/v5/sub-chatroom");
  EXPECT_FALSE(seen.value("json").toObject().contains("mainChatroomId"));

  // A temporary group without a disband time is created without one.
  const apitest::CallResult temp = run([&](auto done) {
    api_.createTempChatroomWithUserName("alice", kToken, "T", {}, 0, 0, QString(), QString(), std::nullopt, true,
                                        std::nullopt, done);
  });
  ASSERT_FALSE(temp.error);
  // The field has to be absent, not 0 or null.
  EXPECT_FALSE(emulator->lastRequest("/api/v5/temp-chatroom").value("json").toObject().contains("disbandTimestamp"));
}

// The group key travels as the key version, the key wrapped with the service's group public key
// and the request id that came with that key; the service unwraps it. Texts with "/", "?", "#",
// "&" and spaces arrive unchanged.
TEST_F(GroupCreationCallsTest, GroupKeyAndTextsArriveIntact) {
  // The key request comes first because the creation must quote the request id that came with the
  // public key.
  const apitest::CallResult publicKey =
      run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
  ASSERT_FALSE(publicKey.error);
  const QString requestId = publicKey.data.object().value("requestId").toString();
  const QString groupKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  // The emulator does the wrapping here, so the test needs no encryption of its own and can
  // compare the unwrapped result with the known text.
  const QString wrapped = emulator->control("groups.wrap", {{"text", groupKey}}).toString();
  ASSERT_FALSE(wrapped.isEmpty());
  // These characters have a meaning in a URL or a path. Used as both title and photo, the text
  // would come back changed if either were escaped or split on its way.
  const QString odd = QStringLiteral("a/b?c#d&e f..");
  // Only the key and the request id vary, so a different outcome comes from one of those two. The
  // references it captures stay valid because run waits for the reply.
  const auto createWithKey = [&](const QString& key, const QString& request) {
    return run([&](auto c) {
      api_.createChatroomWithUserName("alice", kToken, odd, {"bob"}, 0, 0, odd, QString(), std::nullopt, true,
                                      1700000000000LL, key, request, std::nullopt, false, c);
    });
  };
  apitest::CallResult result = createWithKey(wrapped, requestId);
  ASSERT_FALSE(result.error) << QJsonDocument(result.data.object()).toJson().toStdString();
  const QJsonObject data = result.data.object().value("chatRoomData").toObject();
  EXPECT_EQ(data.value("photo").toString(), odd);
  const QJsonObject kept = state(data.value("id").toInteger());
  EXPECT_EQ(kept.value("title").toString(), odd);
  // The service holds the plain key, so it unwrapped what was sent; the body check below shows
  // that the wrapped form is what travelled.
  EXPECT_EQ(kept.value("chatKey").toString(), groupKey);
  EXPECT_EQ(kept.value("keyVer").toInteger(), 1700000000000LL);
  const QJsonObject body = emulator->lastRequest("/api/v4/chatroom").value("json").toObject();
  EXPECT_EQ(body.value("encryptedChatKey").toString(), wrapped);
  EXPECT_EQ(body.value("requestId").toString(), requestId);

  // A request id serves one creation; a key the service cannot unwrap is refused.
  result = createWithKey(wrapped, requestId);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 400);
  // Key and request id are the pair that just worked, so 41 is about the id having been used.
  EXPECT_EQ(result.data.object().value("status").toInt(), 41);
  const apitest::CallResult another =
      run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
  // The fresh request id rules out the refusal for a used one, so 42 is about the key: 256 bytes
  // that were never wrapped with the public key.
  result = createWithKey(QString::fromLatin1(QByteArray(256, 'x').toBase64()),
                         another.data.object().value("requestId").toString());
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 400);
  EXPECT_EQ(result.data.object().value("status").toInt(), 42);
}

// The service's answers other than success reach the completion as they came.
TEST_F(GroupCreationCallsTest, ServiceRefusalsReachTheCompletion) {
  // It lies under alice's own main group, so the refused join shows that owning the main group
  // does not open a private sub-group.
  const qint64 privateSub =
      seed({{"root", "bob"}, {"kind", "sub"}, {"mainChatroomId", mainGroup}, {"isPrivate", true}});
  const qint64 ownSub = seed({{"root", "alice"}, {"kind", "sub"}, {"mainChatroomId", mainGroup}});
  // Alice is a member here but not the owner, so the refused disband is about her role and not
  // about being a stranger to the group.
  const qint64 bobsGroup = seed({{"root", "bob"}, {"members", QJsonArray{"alice"}}});
  const qint64 bobsSub = seed({{"root", "bob"}, {"kind", "sub"}, {"mainChatroomId", bobsGroup}});
  struct Case {
    const char* name;
    std::function<void(api::DataCompletion)> call;
    // The status in the body. These refusals come with a successful HTTP answer and therefore
    // without an error.
    int status;
  };
  // Removing a member from bob's sub-group is answered with 4, the same status as an unknown
  // group, and not with the 31 given for the refused join, leave and disband.
  const std::vector<Case> cases = {
      {"join a private sub-group", [&](auto c) { api_.joinSubGroupWithAccountName("alice", jwt, privateSub, c); }, 31},
      {"owner leaves", [&](auto c) { api_.leaveSubGroupWithAccountName("alice", jwt, ownSub, c); }, 31},
      {"disband as a member",
       [&](auto c) { api_.disbandSubGroupsWithAccountName("alice", jwt, bobsGroup, {bobsSub}, c); }, 31},
      {"list of an unknown group", [&](auto c) { api_.getSubGroupListWithAccountName("alice", jwt, 12345, c); }, 4},
      {"kick in another's sub-group",
       [&](auto c) { api_.kickSubGroupMemberWithAccountName("alice", kToken, {"bob"}, privateSub, c); }, 4},
      {"disband time of a plain group",
       [&](auto c) { api_.setTempChatroomDisbandTimeWithUserName("alice", kToken, mainGroup, 1, c); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const apitest::CallResult result = run(c.call);
    // A caller that looked only at the error would take these refusals for success; the status in
    // the body has to be read as well.
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.data.object().value("status").toInt(), c.status);
  }
  // Creation refusals come with a 4xx status: an invitee the service does not know.
  const apitest::CallResult unknown = run([&](auto c) {
    create(std::nullopt, false, std::nullopt, c, {"bob", "nobody"});
  });
  // Here the refusal does set an error, unlike the cases above. Bob is a known account, so the
  // status 3 comes from the second name.
  ASSERT_TRUE(unknown.error);
  EXPECT_EQ(unknown.error->code, 400);
  EXPECT_EQ(unknown.data.object().value("status").toInt(), 3);
}

// Authorization as the service checks it: token, JWT, signature and device.
TEST_F(GroupCreationCallsTest, AuthorizationIsChecked) {
  // Another account's token on the older path.
  apitest::CallResult result = run([&](auto c) {
    // The token is a valid one but belongs to alice, so the 401 shows that the service matches the
    // token with the name.
    api_.createChatroomWithUserName("bob", kToken, "x", {}, 0, 0, QString(), QString(), std::nullopt, true,
                                    std::nullopt, QString(), QString(), std::nullopt, false, c);
  });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);

  // The sub-group calls name the device of the account.
  ASSERT_TRUE(AccountPreferenceManager::instance().setUUID("another-device", "alice"));
  // The JWT is still good, so only the device differs. The header checked below carries the new
  // id, which shows that each call reads the stored value afresh.
  result = run([&](auto c) { api_.getSubGroupListWithAccountName("alice", jwt, mainGroup, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  EXPECT_EQ(emulator->lastRequest("/api/v5/").value("headers").toObject().value("device_uuid").toString(),
            "another-device");
  // Put back so that the next refusal has a single cause.
  ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(kUUID, "alice"));

  // The stored JWT is the only authorization of the stored-JWT rows: without one they are refused.
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken("", "alice"));
  // With a main group the creation takes the signed path. The login token is passed as well, and
  // the 401 shows that it does not step in for the missing JWT.
  result = run([&](auto c) { create(mainGroup, false, std::nullopt, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));

  // A signature made with another key.
  QJsonObject keys;
  keys.insert("requestSigningKey", "not-the-service-key");
  // This changes the key the client signs with, while the service goes on checking with its own.
  emulator->setDeployment(keys);
  result = run([&](auto c) { api_.joinSubGroupWithAccountName("alice", jwt, 1, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  // The message tells this 401 from the ones above. The sub-group id 1 need not exist, since the
  // signature is refused before the group matters.
  EXPECT_EQ(result.data.object().value("message").toString(), "bad signature");
}

// Server failures and time-outs of every call reach its completion as transport errors.
TEST_F(GroupCreationCallsTest, TransportFailuresReachEveryCompletion) {
  // One call for each path and method of the area, with creation appearing three times. Ids such
  // as 1 need not exist, because the emulator gives a prepared answer to all of them.
  const std::vector<std::function<void(api::DataCompletion)>> calls = {
      [&](auto c) { create(std::nullopt, false, std::nullopt, c); },
      [&](auto c) { create(mainGroup, false, std::nullopt, c); },
      [&](auto c) {
        api_.createTempChatroomWithUserName("alice", kToken, "T", {}, 0, 0, QString(), QString(), std::nullopt, true,
                                            std::nullopt, c);
      },
      [&](auto c) { api_.setTempChatroomDisbandTimeWithUserName("alice", kToken, 1, 2, c); },
      [&](auto c) { api_.getSubGroupListWithAccountName("alice", jwt, mainGroup, c); },
      [&](auto c) { api_.disbandSubGroupsWithAccountName("alice", jwt, mainGroup, {1}, c); },
      [&](auto c) { api_.kickSubGroupMemberWithAccountName("alice", kToken, {"bob"}, 1, c); },
      [&](auto c) { api_.leaveSubGroupWithAccountName("alice", jwt, 1, c); },
      [&](auto c) { api_.joinSubGroupWithAccountName("alice", jwt, 1, c); },
  };
  // With times at -1 the answer does not run out, so one rule serves every call in the loop.
  emulator->respond({{"prefix", "/api/"}, {"times", -1}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    const apitest::CallResult result = run(calls[i]);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 503);
    // The body arrives together with the 503 error and is not dropped.
    EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  }
  // As many requests as calls means that a failed call is not sent again on its own.
  EXPECT_EQ(emulator->requests("/api/").size(), static_cast<int>(calls.size()));

  // No answer within the transport's 10 s: all at once, so the test waits once.
  emulator->control("clearResponses");
  // The answer is held for 12 s, past the transport's 10 s. The rule before it had to be cleared,
  // since it would have gone on answering with 503.
  emulator->respond({{"prefix", "/api/"}, {"times", -1}, {"delayMs", 12000}, {"json", QJsonObject{{"status", 1}}}});
  // Given its full size before the first call, so the captures stay in place while completions are
  // outstanding.
  std::vector<apitest::Capture> captures(calls.size());
  // Started without waiting in between. One after another, nine time-outs of 10 s would take a
  // minute and a half.
  for (size_t i = 0; i < calls.size(); ++i) calls[i](captures[i].completion());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    // The limit lies above the transport's 10 s, so the wait ends with the call's own time-out
    // error and not with the test giving up first.
    ASSERT_TRUE(captures[i].wait(15000));
    ASSERT_TRUE(captures[i].result().error);
    EXPECT_EQ(captures[i].result().error->code, platform::urlerror::kTimedOut);
  }
}

// The sub-group invitation has no request: nothing is sent and the completion stays uncalled.
TEST_F(GroupCreationCallsTest, SubGroupInvitationSendsNothing) {
  apitest::Capture capture;
  api_.inviteSubGroupListWithAccountName("alice", jwt, {1, 2}, capture.completion());
  // A later call's reply arrives after anything the invitation could have sent.
  run([&](auto c) { api_.getSubGroupListWithAccountName("alice", jwt, mainGroup, c); });
  // The single request is the list call made just above. The seeding in SetUp goes through the
  // control channel and is not counted.
  EXPECT_EQ(emulator->requests().size(), 1);
  EXPECT_EQ(capture.count(), 0);
}

// Each creation filled by name sends what its positional form sends. The values differ from field
// to field, so one taken for another shows.
TEST_F(GroupCreationCallsTest, CreationsByNameSendWhatThePositionalFormsSend) {
  using Fields = api::GroupCreationCalls::GroupCreationFields;
  const QStringList invitees{"bob", "carol"};
  // Shared by all three named forms below, so the fields common to the creations are written once.
  // Designated initializers must keep the order in which the fields are declared.
  const Fields group{.userName = "alice",
                     .token = kToken,
                     .title = "Team",
                     .invitees = invitees,
                     .messageSurvivalLimit = 86400000,
                     .adminLevel = 1,
                     .avatarObjId = "photo/1",
                     .backgroundObjId = "bg/1",
                     .speakingFrequency = 2.5f,
                     .switchChat = false};
  // Each entry holds a label, the expected path, the positional form and the named form. The forms
  // capture the values above by reference, so they have to run before this test ends.
  const std::vector<apitest::BothForms> forms = {
      {"sub-group", "/api/v5/sub-chatroom",
       [&](auto c) {
         api_.createChatroomWithUserName("alice", kToken, "Team", invitees, 86400000, 1, "photo/1", "bg/1", 2.5f, false,
                                         3, "wrapped", "request-1", mainGroup, true, c);
       },
       [&](auto c) {
         // All fields are filled, so each has a value whose loss or exchange would alter the
         // request.
         api_.createChatroomWithUserName({.group = group,
                                          .keyVer = 3,
                                          .encryptedChatKey = "wrapped",
                                          .requestId = "request-1",
                                          .mainGroupId = mainGroup,
                                          .isPrivateSubGroup = true},
                                         c);
       }},
      {"group", "/api/v4/chatroom",
       [&](auto c) {
         api_.createChatroomWithUserName("alice", kToken, "Team", invitees, 86400000, 1, "photo/1", "bg/1", 2.5f, false,
                                         3, "wrapped", "request-1", std::nullopt, false, c);
       },
       [&](auto c) {
         // The main group and the privacy flag are left out here, which checks that their defaults
         // equal the std::nullopt and false of the positional form.
         api_.createChatroomWithUserName(
             {.group = group, .keyVer = 3, .encryptedChatKey = "wrapped", .requestId = "request-1"}, c);
       }},
      {"temporary", "/api/v5/temp-chatroom",
       [&](auto c) {
         // A temporary group takes a disband time in place of the key, request id and main group
         // fields.
         api_.createTempChatroomWithUserName("alice", kToken, "Team", invitees, 86400000, 1, "photo/1", "bg/1", 2.5f,
                                             false, 1900000000000, c);
       },
       [&](auto c) { api_.createTempChatroomWithUserName({.group = group, .disbandTimestamp = 1900000000000}, c); }},
  };
  apitest::expectSameRequests(*emulator, forms);
}

}  // namespace
