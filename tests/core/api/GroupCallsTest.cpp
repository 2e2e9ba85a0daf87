// Group data, membership, role, setting and group key calls against the service emulator: what
// each call sends (method, path, query, headers, body), the service's refusals (status other than
// 1), HTTP errors and time-outs as the completions receive them, the main-queue and (status,
// reply) completions, the web-socket tunnel of the group-data call and outside values in URLs.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <functional>
#include <ostream>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-token");
constexpr qint64 kAlice = 7;
constexpr qint64 kBob = 8;
constexpr qint64 kCarol = 9;
constexpr qint64 kGroup = 100;      // alice owns it; bob and carol are members
constexpr qint64 kAnonGroup = 200;  // anonymous; alice owns it, bob is a member
constexpr qint64 kBobsGroup = 300;  // alice is not a member

using apitest::bearer;
QJsonValue parse(const char* json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

std::shared_ptr<Contact> contactNamed(const QString& name) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  return contact;
}

using DataCall = std::function<void(api::DataCompletion)>;
using StatusCall = std::function<void(api::StatusCompletion)>;

class GroupCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kAlice);
    emulator->addAccount("bob", kBobToken, kBob);
    emulator->addAccount("carol", "carol-token", kCarol);
    emulator->addAccount("dave", "dave-token", 10);
    emulator->control("groups.create", {{"id", kGroup},
                                        {"title", "Team"},
                                        {"root", "alice"},
                                        {"members", QJsonArray{"bob", "carol"}},
                                        {"photoKey", "p-1"}});
    emulator->control("groups.create",
                      {{"id", kAnonGroup}, {"root", "alice"}, {"members", QJsonArray{"bob"}}, {"anonymous", true}});
    emulator->control("groups.create", {{"id", kBobsGroup}, {"root", "bob"}, {"members", QJsonArray{"dave"}}});
  }
  static apitest::CallResult runStatus(const StatusCall& call, int timeoutMs = 15000) {
    apitest::Capture capture;
    call(capture.statusCompletion());
    EXPECT_TRUE(capture.wait(timeoutMs));
    return capture.result();
  }
  // The requests of the group calls (the host probes of the domain controllers aside).
  QJsonArray groupRequests() {
    QJsonArray all;
    for (const char* prefix : {"/brisvane/chatroom/", "/api/v4/", "/AccountSystem/"})
      for (const QJsonValue& request : emulator->requests(prefix)) all.append(request);
    return all;
  }
  QJsonObject group(qint64 id) { return emulator->control("groups.state", {{"id", id}}).toObject(); }
  QJsonObject member(qint64 groupId, const char* name) {
    return group(groupId).value("members").toObject().value(name).toObject();
  }
  // A request id of the service's group public key, asked for by alice.
  QString publicKeyRequestId() {
    const apitest::CallResult reply =
        run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
    return reply.data.object().value("requestId").toString();
  }

  // Every call with (data, response, error), each made so that the service accepts it.
  std::vector<std::pair<const char*, DataCall>> everyDataCall() {
    return {
        {"speaker", [&](auto c) { api_.chatroom_getSpeakerInfo("alice", kToken, kGroup, false, c); }},
        {"anonymous members",
         [&](auto c) { api_.chatroom_getAnonymousChatroomMember(kAnonGroup, "alice", kToken, c); }},
        {"group data", [&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); }},
        {"members", [&](auto c) { api_.chatroom_getChatroomMembers(QList<qint64>{kGroup}, "alice", kToken, c); }},
        {"blocked groups", [&](auto c) { api_.getBlockGroupList("alice", kToken, c); }},
        {"information", [&](auto c) { api_.chatroom_getGroupInfoWithUserName("alice", kToken, {kGroup}, c); }},
        {"anonymous information",
         [&](auto c) { api_.chatroom_getAnonymousGroupIofoWithUserName("alice", kToken, {kAnonGroup}, c); }},
        {"position", [&](auto c) { api_.changeUser(QVariantList{kBob}, 0, kGroup, kAlice, kToken, false, c); }},
        {"admin level", [&](auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kToken, false, c); }},
        {"set admin level", [&](auto c) { api_.setMemberAdminLevelWithUserId(kAlice, kGroup, 3, kToken, false, c); }},
        {"lifetime", [&](auto c) { api_.setMessageSurvivalTimeWithUserId(kAlice, kGroup, 60000, kToken, false, c); }},
        {"speak", [&](auto c) { api_.setMemberSpeakWithUserName("alice", kToken, kGroup, {"bob"}, true, false, c); }},
        {"frequency", [&](auto c) { api_.setGroupSpeakFrequencyWithUserName("alice", kToken, kGroup, 2, false, c); }},
        {"ban all",
         [&](auto c) { api_.chatroom_setGroupBanAllMembersWithUserName("alice", kToken, kGroup, true, false, c); }},
        {"public key", [&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); }},
        {"lock", [&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", kToken, kGroup, false, c); }},
        {"update key",
         [&](auto c) { api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, "r", 1, "k", false, c); }},
        {"clear key", [&](auto c) { api_.chatroom_clearChatKeyWithUserName("alice", kToken, kGroup, false, c); }},
        {"owner", [&](auto c) { api_.chatroom_setGroupRootWithUserName("alice", kToken, kGroup, kBob, false, c); }},
        {"owner and leave",
         [&](auto c) { api_.chatroom_setGroupRootAndLeaveWithUserName("alice", kToken, kGroup, kCarol, false, c); }},
    };
  }
  std::vector<std::pair<const char*, StatusCall>> everyStatusCall() {
    return {
        {"invite",
         [&](auto c) { api_.inviteUser({QString("dave")}, kGroup, "alice", kToken, std::nullopt, QString(), {}, c); }},
        {"kick", [&](auto c) { api_.kickUser({contactNamed("carol")}, kGroup, "alice", kToken, c); }},
        {"rename", [&](auto c) { api_.changeChatRoomTitle("T", kGroup, "alice", kToken, false, c); }},
    };
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(GroupCallsTest, InviteesAreJoinedByCommasWithoutSpaces) {
  EXPECT_EQ(AccountSysAPI::chatroom_getInviteesString({QString("a"), contactNamed("b"), QString("c")}), "a,b,c");
  EXPECT_EQ(AccountSysAPI::chatroom_getInviteesString({contactNamed("b")}), "b");
  EXPECT_EQ(AccountSysAPI::chatroom_getInviteesString({}), "");
}

// Every (data, response, error) call: what the service sees, and a reply it accepted.
TEST_F(GroupCallsTest, EveryCallSendsWhatTheServiceExpects) {
  const QString anon = QString::number(kAnonGroup);
  struct Row {
    const char* name;
    DataCall call;
    QString method;
    QString rawPath;
    QJsonObject query;    // the decoded query, exactly
    QJsonObject headers;  // extra headers, exactly; "anonymous-chatroom" is absent unless listed
    QJsonValue json;      // the exact JSON body, or null for none
  };
  const std::vector<Row> rows = {
      {"speaker",
       [&](auto c) { api_.chatroom_getSpeakerInfo("alice", kToken, kGroup, false, c); },
       "GET",
       "/brisvane/chatroom/speaker",
       {{"user", "alice"}, {"room", "100"}},
       {},
       QJsonValue::Null},
      {"speaker of an anonymous group",
       [&](auto c) { api_.chatroom_getSpeakerInfo("alice", kToken, kAnonGroup, true, c); },
       "GET",
       "/brisvane/chatroom/speaker",
       {{"user", "alice"}, {"room", "200"}},
       {{"anonymous-chatroom", anon}},
       QJsonValue::Null},
      {"anonymous members, marked without a flag",
       [&](auto c) { api_.chatroom_getAnonymousChatroomMember(kAnonGroup, "alice", kToken, c); },
       "POST",
       "/brisvane/chatroom/multi/member",
       {},
       {{"anonymous-chatroom", anon}},
       parse(R"({"userName":"alice","rooms":[200]})")},
      {"all groups' data",
       [&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); },
       "GET",
       "/brisvane/chatroom/data",
       {{"user", "alice"}},
       {},
       QJsonValue::Null},
      {"one anonymous group's data",
       [&](auto c) { api_.chatroom_getChatroomDatas(kAnonGroup, "alice", kToken, true, c); },
       "GET",
       "/brisvane/chatroom/data",
       {{"user", "alice"}, {"room", "200"}},
       {{"anonymous-chatroom", anon}},
       QJsonValue::Null},
      {"members",
       [&](auto c) {
         api_.chatroom_getChatroomMembers(QList<qint64>{kGroup, kBobsGroup}, "alice", kToken, c);
       },
       "POST",
       "/brisvane/chatroom/multi/member",
       {},
       {},
       parse(R"({"userName":"alice","rooms":[100,300]})")},
      {"members of every group",
       [&](auto c) { api_.chatroom_getChatroomMembers(std::nullopt, "alice", kToken, c); },
       "POST",
       "/brisvane/chatroom/multi/member",
       {},
       {},
       parse(R"({"userName":"alice"})")},
      {"blocked groups",
       [&](auto c) { api_.getBlockGroupList("alice", kToken, c); },
       "GET",
       "/brisvane/chatroom/blocklist",
       {{"user", "alice"}},
       {},
       QJsonValue::Null},
      {"information",
       [&](auto c) {
         api_.chatroom_getGroupInfoWithUserName("alice", kToken, {kGroup, kBobsGroup}, c);
       },
       "POST",
       "/api/v4/chatroom/information",
       {},
       {{"x-username", "alice"}},
       parse(R"({"room":[100,300]})")},
      {"anonymous information",
       [&](auto c) { api_.chatroom_getAnonymousGroupIofoWithUserName("alice", kToken, {kAnonGroup}, c); },
       "POST",
       "/api/v4/anonymous-chatroom/information",
       {},
       {{"x-username", "alice"}},
       parse(R"({"room":[200]})")},
      {"position",
       [&](auto c) { api_.changeUser(QVariantList{kBob}, 9, kGroup, kAlice, kToken, false, c); },
       "PUT",
       "/brisvane/chatroom/7/100/position",
       {},
       {},
       parse(R"({"userId":[8],"position":9})")},
      {"admin level",
       [&](auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kToken, false, c); },
       "GET",
       "/brisvane/chatroom/7/100/adminlevel",
       {},
       {},
       QJsonValue::Null},
      {"anonymous admin level",
       [&](auto c) { api_.setMemberAdminLevelWithUserId(kAlice, kAnonGroup, 16, kToken, true, c); },
       "PUT",
       "/brisvane/chatroom/7/200/adminlevel",
       {},
       {{"anonymous-chatroom", anon}},
       parse(R"({"adminLevel":16})")},
      {"lifetime",
       [&](auto c) { api_.setMessageSurvivalTimeWithUserId(kAlice, kGroup, 86400000, kToken, false, c); },
       "PUT",
       "/brisvane/chatroom/7/100/messageSurvivalLimit/86400000",
       {},
       {},
       QJsonValue::Null},
      {"speaking ban",
       [&](auto c) {
         api_.setMemberSpeakWithUserName("alice", kToken, kGroup, {"bob", "carol"}, true, false, c);
       },
       "POST",
       "/brisvane/chatroom/member/speak/ban",
       {},
       {{"user_name", "alice"}},
       parse(R"({"roomId":100,"members":["bob","carol"]})")},
      {"speaking allowed again, anonymous",
       [&](auto c) { api_.setMemberSpeakWithUserName("alice", kToken, kAnonGroup, {"bob"}, false, true, c); },
       "POST",
       "/brisvane/chatroom/member/speak/approve",
       {},
       {{"user_name", "alice"}, {"anonymous-chatroom", anon}},
       parse(R"({"roomId":200,"members":["bob"]})")},
      {"frequency 1.5 s",
       [&](auto c) { api_.setGroupSpeakFrequencyWithUserName("alice", kToken, kGroup, 1.5f, false, c); },
       "POST",
       "/brisvane/chatroom/speaking-frequency",
       {},
       {{"user_name", "alice"}},
       parse(R"({"roomId":100,"frequency":1500})")},
      {"frequency below a millisecond",
       [&](auto c) { api_.setGroupSpeakFrequencyWithUserName("alice", kToken, kGroup, 0.0009f, false, c); },
       "POST",
       "/brisvane/chatroom/speaking-frequency",
       {},
       {{"user_name", "alice"}},
       parse(R"({"roomId":100,"frequency":0})")},
      {"ban all members",
       [&](auto c) { api_.chatroom_setGroupBanAllMembersWithUserName("alice", kToken, kGroup, true, false, c); },
       "PUT",
       "/api/v4/chatroom/permission/chat",
       {},
       {{"x-username", "alice"}},
       parse(R"({"chatroomId":100,"switchChat":false})")},
      {"lift the ban, anonymous",
       [&](auto c) { api_.chatroom_setGroupBanAllMembersWithUserName("alice", kToken, kAnonGroup, false, true, c); },
       "PUT",
       "/api/v4/anonymous-chatroom/permission/chat",
       {},
       {{"x-username", "alice"}, {"anonymous-chatroom", anon}},
       parse(R"({"chatroomId":200,"switchChat":true})")},
      {"public key",
       [&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); },
       "GET",
       "/api/v4/chatroom/public-key",
       {},
       {{"x-username", "alice"}},
       QJsonValue::Null},
      {"lock",
       [&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", kToken, kGroup, false, c); },
       "POST",
       "/api/v4/chatroom/lock-update-chat-key",
       {},
       {{"x-username", "alice"}},
       parse(R"({"roomId":100})")},
      {"lock, anonymous",
       [&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", kToken, kAnonGroup, true, c); },
       "POST",
       "/api/v4/chatroom/lock-update-chat-key",
       {},
       {{"x-username", "alice"}, {"anonymous-chatroom", anon}},
       parse(R"({"roomId":200})")},
      {"clear key",
       [&](auto c) { api_.chatroom_clearChatKeyWithUserName("alice", kToken, kGroup, false, c); },
       "PUT",
       "/api/v4/chatroom/clear-chat-key",
       {},
       {{"x-username", "alice"}},
       parse(R"({"roomId":100})")},
      {"owner of an anonymous group",
       [&](auto c) { api_.chatroom_setGroupRootWithUserName("alice", kToken, kAnonGroup, kBob, true, c); },
       "PUT",
       "/api/v4/chatroom/root/assign",
       {},
       {{"x-username", "alice"}, {"anonymous-chatroom", anon}},
       parse(R"({"chatroomId":200,"targetId":8})")},
      {"owner and leave",
       [&](auto c) { api_.chatroom_setGroupRootAndLeaveWithUserName("alice", kToken, kGroup, kCarol, false, c); },
       "POST",
       "/api/v4/chatroom/leave",
       {},
       {{"x-username", "alice"}},
       parse(R"({"chatroomId":100,"targetId":9})")},
  };
  const QStringList groupHeaders = {"anonymous-chatroom", "x-username", "user_name"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    const QJsonArray all = groupRequests();
    ASSERT_EQ(all.size(), 1);
    const QJsonObject seen = all.at(0).toObject();
    EXPECT_EQ(seen.value("method").toString(), row.method);
    EXPECT_EQ(seen.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    for (const QString& name : groupHeaders)
      EXPECT_EQ(headers.value(name), row.headers.value(name)) << name.toStdString();
    EXPECT_EQ(seen.value("json"), row.json);
    if (row.json.isNull()) {
      EXPECT_EQ(seen.value("body").toString(), "");
    }
  }

  // What the service holds afterwards.
  const QJsonObject team = group(kGroup);
  EXPECT_EQ(team.value("root"), "carol");
  EXPECT_FALSE(team.value("members").toObject().contains("alice"));
  EXPECT_EQ(team.value("members").toObject().value("bob").toObject().value("position"), 9);
  EXPECT_EQ(team.value("members").toObject().value("bob").toObject().value("banExpiredTime"), 9999);
  EXPECT_EQ(team.value("messageSurvivalLimit"), 86400000);
  EXPECT_EQ(team.value("speakingFrequency"), 0);
  EXPECT_EQ(team.value("switchChat"), false);
  EXPECT_EQ(team.value("needKey"), parse(R"(["alice"])"));
  const QJsonObject anonymous = group(kAnonGroup);
  EXPECT_EQ(anonymous.value("root"), "bob");
  EXPECT_EQ(anonymous.value("adminLevel"), 16);
  EXPECT_EQ(anonymous.value("switchChat"), true);
}

TEST_F(GroupCallsTest, RepliesCarryTheFieldsTheCallersRead) {
  emulator->control("groups.block", {{"account", "alice"}, {"id", kBobsGroup}});
  apitest::CallResult result =
      run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); });
  QJsonObject reply = result.data.object();
  ASSERT_EQ(reply.value("chatrooms").toArray().size(), 1);
  EXPECT_EQ(reply.value("chatrooms").toArray().at(0).toObject().value("chatroomId"), kGroup);
  EXPECT_EQ(reply.value("anonymousRooms").toArray().at(0).toObject().value("chatroomId"), kAnonGroup);

  result = run([&](auto c) { api_.chatroom_getChatroomMembers(QList<qint64>{kGroup}, "alice", kToken, c); });
  const QJsonObject room = result.data.object().value("rooms").toArray().at(0).toObject();
  EXPECT_EQ(room.value("roomId"), kGroup);
  EXPECT_EQ(room.value("members").toArray().size(), 3);
  EXPECT_TRUE(room.value("bots").isArray());

  result = run([&](auto c) { api_.getBlockGroupList("alice", kToken, c); });
  EXPECT_EQ(result.data.object().value("chatrooms"),
            parse(R"([{"chatroomId":300,"title":"group 300","memberCount":2,"photoKey":""}])"));

  run([&](auto c) { api_.setMemberSpeakWithUserName("alice", kToken, kGroup, {"bob"}, true, false, c); });
  apitest::Capture info;
  api::AccountSysAPI::instance().chatroom_getGroupInfoWithUserName("bob", kBobToken, {kGroup, kAnonGroup},
                                                                   info.completion());
  ASSERT_TRUE(info.wait());
  EXPECT_EQ(info.result().data.object().value("chatrooms"), parse(R"([{"chatroomId":100,"banExpiredTime":9999}])"));

  run([&](auto c) { api_.setMemberAdminLevelWithUserId(kAlice, kGroup, 0x210, kToken, false, c); });
  result = run([&](auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kToken, false, c); });
  EXPECT_EQ(result.data.object().value("adminLevel"), 0x210);

  result = run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
  EXPECT_TRUE(result.data.object().value("publicKey").toString().startsWith("MII"));
  EXPECT_FALSE(result.data.object().value("requestId").toString().isEmpty());
}

// The three account-system form calls: what they send, and the (status, reply) they deliver.
TEST_F(GroupCallsTest, FormCallsSendTheTokenInPlainAndDeliverTheStatus) {
  apitest::CallResult result = runStatus([&](auto c) {
    api_.inviteUser({contactNamed("dave"), QString("carol")}, kGroup, "alice", kToken, 5, QString(), "ignored", c);
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply, parse(R"({"status":1})"));
  QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/invite");
  EXPECT_EQ(seen.value("method"), "POST");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));
  EXPECT_TRUE(seen.value("headers")
                  .toObject()
                  .value("content-type")
                  .toString()
                  .startsWith("application/x-www-form-urlencoded"));
  // Without an encrypted key the key version and request id stay behind.
  EXPECT_EQ(
      seen.value("form"),
      QJsonObject({{"invitee", "dave,carol"}, {"chatroom_id", "100"}, {"token", kToken}, {"user_name", "alice"}}));
  EXPECT_TRUE(member(kGroup, "dave").contains("userName"));

  // With a wrapped key: the service unwraps it and keeps it for the group.
  emulator->addAccount("erin", "erin-token", 11);
  const QString requestId = publicKeyRequestId();
  const QString groupKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  const QString wrapped = emulator->control("groups.wrap", {{"text", groupKey}}).toString();
  result = runStatus([&](auto c) {
    api_.inviteUser({QString("erin")}, kGroup, "alice", kToken, 1700000000123, wrapped, requestId, c);
  });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/invite");
  EXPECT_EQ(seen.value("form"), QJsonObject({{"invitee", "erin"},
                                             {"chatroom_id", "100"},
                                             {"token", kToken},
                                             {"user_name", "alice"},
                                             {"encryptedChatKey", wrapped},
                                             {"keyVer", "1700000000123"},
                                             {"requestId", requestId}}));
  EXPECT_EQ(group(kGroup).value("chatKey"), groupKey);
  EXPECT_EQ(group(kGroup).value("keyVer"), QJsonValue(qint64(1700000000123)));

  result = runStatus([&](auto c) { api_.kickUser({contactNamed("dave")}, kGroup, "alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/kick");
  EXPECT_EQ(seen.value("form"),
            QJsonObject({{"invitee", "dave"}, {"chatroom_id", "100"}, {"token", kToken}, {"user_name", "alice"}}));
  EXPECT_FALSE(group(kGroup).value("members").toObject().contains("dave"));

  // A rename of an anonymous group: the header and "chatroom_id" are the same decimal text.
  const QString title = QStringLiteral("Plans & notes = 100% ✓");
  result = runStatus([&](auto c) { api_.changeChatRoomTitle(title, kAnonGroup, "alice", kToken, true, c); });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/change_title");
  EXPECT_EQ(seen.value("headers").toObject().value("anonymous-chatroom"), "200");
  EXPECT_EQ(seen.value("form"),
            QJsonObject({{"chatroom_id", "200"}, {"title", title}, {"token", kToken}, {"user_name", "alice"}}));
  EXPECT_EQ(group(kAnonGroup).value("title"), title);
  // A rename of an ordinary group carries no mark.
  runStatus([&](auto c) { api_.changeChatRoomTitle("T", kGroup, "alice", kToken, false, c); });
  EXPECT_FALSE(emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/change_title")
                   .value("headers")
                   .toObject()
                   .contains("anonymous-chatroom"));
}

// The service's refusals reach the completions as replies, not errors.
TEST_F(GroupCallsTest, ServiceRefusalsArriveAsTheirStatus) {
  emulator->control("groups.setAdminLimit", {{"limit", 0}});
  run([&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", kToken, kGroup, false, c); });
  struct Row {
    const char* name;
    DataCall call;
    int status;
  };
  const std::vector<Row> rows = {
      {"position by a plain member",
       [&](auto c) { api_.changeUser(QVariantList{kCarol}, 9, kGroup, kBob, kBobToken, false, c); }, 31},
      {"too many admins", [&](auto c) { api_.changeUser(QVariantList{kCarol}, 9, kGroup, kAlice, kToken, false, c); },
       57},
      // Not refused: answered with empty lists, the service's way of saying it no longer gives
      // the account that group.
      {"data of a group alice is not in",
       [&](auto c) { api_.chatroom_getChatroomDatas(kBobsGroup, "alice", kToken, false, c); }, 1},
      {"an ordinary group marked anonymous",
       [&](auto c) { api_.chatroom_getChatroomDatas(kGroup, "alice", kToken, true, c); }, 4},
      {"ban all of an anonymous group on the ordinary path",
       [&](auto c) { api_.chatroom_setGroupBanAllMembersWithUserName("alice", kToken, kAnonGroup, true, false, c); },
       4},
      {"lock held by another member",
       [&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("bob", kBobToken, kGroup, false, c); }, 43},
      {"key update with an unknown request id",
       [&](auto c) { api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, "nope", 2, "AAAA", false, c); },
       41},
      {"owner change by a member",
       [&](auto c) { api_.chatroom_setGroupRootWithUserName("bob", kBobToken, kGroup, kCarol, false, c); }, 31},
      {"speaking ban by a member",
       [&](auto c) { api_.setMemberSpeakWithUserName("bob", kBobToken, kGroup, {"carol"}, true, false, c); }, 31},
      {"lifetime by a member",
       [&](auto c) { api_.setMessageSurvivalTimeWithUserId(kBob, kGroup, 1000, kBobToken, false, c); }, 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), row.status);
  }
  const std::vector<std::pair<const char*, StatusCall>> statusRows = {
      {"removal by a plain member",
       [&](auto c) { api_.kickUser({contactNamed("carol")}, kGroup, "bob", kBobToken, c); }},
      {"rename of a group alice is not in",
       [&](auto c) { api_.changeChatRoomTitle("T", kBobsGroup, "alice", kToken, false, c); }},
      {"invitation of nobody known",
       [&](auto c) { api_.inviteUser({QString("zed")}, kGroup, "alice", kToken, std::nullopt, QString(), {}, c); }},
  };
  const std::vector<int> expected = {31, 4, 5};
  for (size_t i = 0; i < statusRows.size(); ++i) {
    SCOPED_TRACE(statusRows[i].first);
    const apitest::CallResult result = runStatus(statusRows[i].second);
    EXPECT_EQ(result.status, expected[i]);
    EXPECT_EQ(result.reply.toObject().value("status").toInt(), expected[i]);
  }
  EXPECT_TRUE(group(kGroup).value("members").toObject().contains("carol"));
}

// Calls naming another account than the token's are refused with 401; the form calls deliver it
// as their status.
TEST_F(GroupCallsTest, AnotherAccountsTokenIsRefused) {
  apitest::CallResult result =
      run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kBobToken, false, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  result = run([&](auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kBobToken, false, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  result = runStatus([&](auto c) { api_.kickUser({QString("carol")}, kGroup, "alice", kBobToken, c); });
  EXPECT_EQ(result.status, 401);
}

// "token, always": the calls that set "Authorization" even for an empty token, unlike the others.
TEST_F(GroupCallsTest, TokenAlwaysCallsSendAuthorizationEvenWithoutAToken) {
  const std::vector<std::pair<const char*, DataCall>> always = {
      {"group data", [&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", QString(), false, c); }},
      {"members", [&](auto c) { api_.chatroom_getChatroomMembers(std::nullopt, "alice", QString(), c); }},
      {"anonymous members", [&](auto c) { api_.chatroom_getAnonymousChatroomMember(kAnonGroup, "alice", "", c); }},
      {"blocked groups", [&](auto c) { api_.getBlockGroupList("alice", QString(), c); }},
  };
  for (const auto& [name, call] : always) {
    SCOPED_TRACE(name);
    emulator->clearRequests();
    const apitest::CallResult result = run(call);
    EXPECT_EQ(result.error->code, 401);
    const QJsonObject headers = groupRequests().at(0).toObject().value("headers").toObject();
    ASSERT_TRUE(headers.contains("authorization"));
    EXPECT_EQ(headers.value("authorization").toString().trimmed(), "Bearer");
  }
  emulator->clearRequests();
  const apitest::CallResult result =
      run([&](auto c) { api_.chatroom_getGroupInfoWithUserName("alice", QString(), {kGroup}, c); });
  EXPECT_EQ(result.error->code, 401);
  EXPECT_FALSE(groupRequests().at(0).toObject().value("headers").toObject().contains("authorization"));
}

TEST_F(GroupCallsTest, FiveSettingCallsDeliverOnTheMainQueueEvenOnFailure) {
  const QString mainLabel = platform::DispatchQueue::main()->label();
  const std::vector<std::pair<const char*, std::function<void(const QString&, api::DataCompletion)>>> mainRows = {
      {"admin level",
       [&](const QString& t, auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, t, false, c); }},
      {"set admin level",
       [&](const QString& t, auto c) { api_.setMemberAdminLevelWithUserId(kAlice, kGroup, 1, t, false, c); }},
      {"lifetime",
       [&](const QString& t, auto c) { api_.setMessageSurvivalTimeWithUserId(kAlice, kGroup, 5000, t, false, c); }},
      {"speak", [&](const QString& t,
                    auto c) { api_.setMemberSpeakWithUserName("alice", t, kGroup, {"bob"}, false, false, c); }},
      {"frequency",
       [&](const QString& t, auto c) { api_.setGroupSpeakFrequencyWithUserName("alice", t, kGroup, 3, false, c); }},
  };
  for (const auto& row : mainRows) {
    SCOPED_TRACE(row.first);
    const auto& call = row.second;
    apitest::CallResult ok = run([&](auto c) { call(kToken, c); });
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(ok.threadLabel, mainLabel);
    apitest::CallResult refused = run([&](auto c) { call("wrong-token", c); });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.threadLabel, mainLabel);
  }
  // Without a completion nothing is posted (and nothing breaks).
  emulator->clearRequests();
  api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kToken, false, {});
  api_.setGroupSpeakFrequencyWithUserName("alice", kToken, kGroup, 3, false, {});
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/", 2));
  ASSERT_TRUE(testsupport::drainWithNetwork());

  // The other calls stay on the background queue.
  for (const auto& [name, call] : everyDataCall()) {
    const std::string label = name;
    if (label == "admin level" || label == "set admin level" || label == "lifetime" || label == "speak" ||
        label == "frequency")
      continue;
    SCOPED_TRACE(name);
    EXPECT_NE(run(call).threadLabel, mainLabel);
  }
}

// HTTP errors reach every completion as "HttpResponseStatusCodeError" with the status (and the
// decoded error body); the form calls deliver the status as theirs.
TEST_F(GroupCallsTest, HttpErrorsReachEveryCompletion) {
  expectEveryCallFailsWithStatus(everyDataCall(), "/", 503);
  emulator->respond({{"prefix", "/"}, {"times", -1}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  for (const auto& [name, call] : everyStatusCall()) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = runStatus(call);
    EXPECT_EQ(result.status, 503);
    EXPECT_EQ(result.reply, parse(R"({"status":0})"));
  }
}

// A service that does not answer within the transport's 10 s: every call's completion gets the
// time-out. The calls run side by side, so the test waits the time-out only once.
TEST_F(GroupCallsTest, TimeOutsReachEveryCompletion) {
  emulator->respond(
      {{"prefix", "/"}, {"times", -1}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}, {"delayMs", 12500}});
  std::vector<std::pair<const char*, apitest::Capture>> data;
  for (const auto& [name, call] : everyDataCall()) {
    data.emplace_back(name, apitest::Capture());
    call(data.back().second.completion());
  }
  std::vector<std::pair<const char*, apitest::Capture>> status;
  for (const auto& [name, call] : everyStatusCall()) {
    status.emplace_back(name, apitest::Capture());
    call(status.back().second.statusCompletion());
  }
  for (auto& [name, capture] : data) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(capture.wait(20000));
    const apitest::CallResult result = capture.result();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
    EXPECT_TRUE(result.data.isNone());
  }
  for (auto& [name, capture] : status) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(capture.wait(20000));
    EXPECT_EQ(capture.result().status, platform::urlerror::kTimedOut);
  }
}

TEST_F(GroupCallsTest, GroupDataAloneTravelsThroughTheSocketWhileItIsUsable) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);

  apitest::CallResult result = run([&](auto c) { api_.chatroom_getChatroomDatas(kGroup, "alice", kToken, false, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("chatrooms").toArray().at(0).toObject().value("chatroomId"), kGroup);
  ASSERT_EQ(tunnel->calls().size(), 1u);
  const apitest::ForwardingTunnel::Call call = tunnel->calls().at(0);
  EXPECT_EQ(call.path, "/brisvane/chatroom/data");
  EXPECT_EQ(call.method, api::kHttpGet);
  EXPECT_EQ(call.body.toMap(), (QVariantMap{{"user", "alice"}, {"room", kGroup}}));
  EXPECT_EQ(call.header.value("Authorization"), bearer(kToken));
  EXPECT_EQ(emulator->lastRequest("/brisvane/chatroom/data").value("headers").toObject().value("user_name"), "alice");

  // Failed to send 2 s ago: over HTTPS; so too with the socket down.
  tunnel->setLastFailure(QDateTime::currentDateTimeUtc().addMSecs(-2000));
  emulator->clearRequests();
  result = run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(tunnel->calls().size(), 1u);
  EXPECT_FALSE(emulator->lastRequest("/brisvane/chatroom/data").value("headers").toObject().contains("user_name"));
  tunnel->setLastFailure(QDateTime());
  tunnel->setConnected(false);
  run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); });
  EXPECT_EQ(tunnel->calls().size(), 1u);

  // No other group call tunnels, even while the socket is usable.
  tunnel->setConnected(true);
  for (const auto& [name, call] : everyDataCall()) {
    if (std::string(name) == "group data") continue;
    run(call);
  }
  for (const auto& [name, call] : everyStatusCall()) runStatus(call);
  EXPECT_EQ(tunnel->calls().size(), 1u);
}

// An account name with "/", "?", "#", "&" and spaces stays one query value.
TEST_F(GroupCallsTest, OutsideValuesArriveIntact) {
  const QString odd = QStringLiteral("a/b?c#d&e f");
  emulator->addAccount(odd, "odd-token", 12);
  emulator->control("groups.create", {{"id", 400}, {"root", odd}, {"title", "Odd"}});
  emulator->control("groups.block", {{"account", odd}, {"id", 400}});
  apitest::CallResult result = run([&](auto c) { api_.getBlockGroupList(odd, "odd-token", c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("chatrooms").toArray().size(), 1);
  QJsonObject seen = emulator->lastRequest("/brisvane/chatroom/blocklist");
  EXPECT_EQ(seen.value("rawPath"), "/brisvane/chatroom/blocklist");
  EXPECT_EQ(seen.value("query").toObject(), QJsonObject({{"user", odd}}));

  result = run([&](auto c) { api_.chatroom_getChatroomDatas(400, odd, "odd-token", false, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/brisvane/chatroom/data").value("query").toObject(),
            QJsonObject({{"user", odd}, {"room", "400"}}));
  result = runStatus([&](auto c) { api_.changeChatRoomTitle("x&y=z", 400, odd, "odd-token", false, c); });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(emulator->lastRequest("/AccountSystem/").value("form").toObject().value("user_name"), odd);
}

// The key calls as a member combines them: the public key's request id with an update, and a
// replacement under the lock with a newer version.
TEST_F(GroupCallsTest, KeyUpdatesNeedTheRequestIdTheServiceHandedOut) {
  const QString key1 = QString(64, QLatin1Char('a'));
  const QString requestId = publicKeyRequestId();
  apitest::CallResult result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, requestId, 1000,
                                            emulator->control("groups.wrap", {{"text", key1}}).toString(), false, c);
  });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status"), 1);
  const QJsonObject sent = emulator->lastRequest("/api/v4/chatroom/chat-key");
  EXPECT_EQ(sent.value("method"), "PUT");
  EXPECT_EQ(sent.value("json").toObject().value("requestId"), requestId);
  EXPECT_EQ(sent.value("json").toObject().value("keyVer"), 1000);
  EXPECT_EQ(group(kGroup).value("chatKey"), key1);
  // A request id is good for one update.
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, requestId, 1000,
                                            emulator->control("groups.wrap", {{"text", key1}}).toString(), false, c);
  });
  EXPECT_EQ(result.data.object().value("status"), 41);

  // Replacement: lock, then a new key with a newer version under the lock's request id.
  result = run([&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("bob", kBobToken, kGroup, false, c); });
  const QString lockId = result.data.object().value("requestId").toString();
  ASSERT_FALSE(lockId.isEmpty());
  const QString key2 = QString(64, QLatin1Char('b'));
  const QString wrapped2 = emulator->control("groups.wrap", {{"text", key2}}).toString();
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("bob", kBobToken, kGroup, lockId, 999, wrapped2, false, c);
  });
  EXPECT_EQ(result.data.object().value("status"), 6);
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("bob", kBobToken, kGroup, lockId, 2000, wrapped2, false, c);
  });
  EXPECT_EQ(result.data.object().value("status"), 1);
  EXPECT_EQ(group(kGroup).value("chatKey"), key2);
  EXPECT_EQ(group(kGroup).value("keyVer"), 2000);
  EXPECT_TRUE(group(kGroup).value("lock").isNull());
  // A key that is not wrapped for the service's key is refused.
  result = run([&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", kToken, kGroup, false, c); });
  const QString lock2 = result.data.object().value("requestId").toString();
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, lock2, 3000, QString(344, QLatin1Char('A')), false,
                                            c);
  });
  EXPECT_EQ(result.data.object().value("status"), 42);
}

class GroupCallsLogTest : public GroupCallsTest {
 protected:
  void SetUp() override {
    GroupCallsTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = testsupport::freshDir(QStringLiteral("group-logs"));
    manager_ = DNMRLogManager::create(folder_);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.reset();
    GroupCallsTest::TearDown();
  }
  QByteArray writtenLog() {
    EXPECT_TRUE(manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
    QByteArray bytes;
    for (const QString& name : QDir(folder_).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
      QFile file(folder_ + QLatin1Char('/') + name);
      if (file.open(QIODevice::ReadOnly)) bytes += file.readAll();
    }
    return bytes;
  }
  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

// The form calls carry the login token in plain and the key calls wrapped keys: the calls are
// logged, those values never.
TEST_F(GroupCallsLogTest, TokensAndWrappedKeysNeverReachTheLog) {
  const QString requestId = publicKeyRequestId();
  const QString wrapped = emulator->control("groups.wrap", {{"text", QString(64, QLatin1Char('c'))}}).toString();
  runStatus([&](auto c) { api_.inviteUser({QString("dave")}, kGroup, "alice", kToken, 9, wrapped, requestId, c); });
  runStatus([&](auto c) { api_.kickUser({QString("dave")}, kGroup, "alice", kToken, c); });
  run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, "unknown", 10, wrapped, false, c);
  });
  const QByteArray log = writtenLog();
  for (const char* seen : {"/chatroom_service/invite", "/chatroom_service/kick", "/api/v4/chatroom/chat-key"})
    EXPECT_TRUE(log.contains(seen)) << seen;
  EXPECT_FALSE(log.contains(kToken.toUtf8()));
  EXPECT_FALSE(log.contains(kToken.toUtf8().toBase64()));
  EXPECT_FALSE(log.contains(wrapped.left(40).toUtf8()));
  EXPECT_FALSE(log.contains(QUrl::toPercentEncoding(wrapped).left(40)));
}

}  // namespace
