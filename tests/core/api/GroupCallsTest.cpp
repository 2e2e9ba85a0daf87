// Group data, membership, role, setting and group key calls against the service emulator: what
// each call sends (method, path, query, headers, body), the calls that send the token even when it
// is empty, the web-socket tunnel of the group-data call and outside values in URLs.
#include <functional>
#include <ostream>

#include "ForwardingTunnel.h"
#include "GroupCallsTestSupport.h"
#include "NetworkDrain.h"

namespace {

using namespace groupcallstest;

// The list mixes plain strings and contact objects, and both kinds contribute a bare name in list
// order. One entry gets no trailing comma, and an empty list gives an empty string.
TEST_F(GroupCallsTest, InviteesAreJoinedByCommasWithoutSpaces) {
  EXPECT_EQ(AccountSysAPI::chatroom_getInviteesString({QString("a"), contactNamed("b"), QString("c")}), "a,b,c");
  EXPECT_EQ(AccountSysAPI::chatroom_getInviteesString({contactNamed("b")}), "b");
  EXPECT_EQ(AccountSysAPI::chatroom_getInviteesString({}), "");
}

// Every (data, response, error) call: what the service sees, and a reply it accepted.
TEST_F(GroupCallsTest, EveryCallSendsWhatTheServiceExpects) {
  // The group id as decimal text, "200". The "anonymous-chatroom" header is text, while JSON
  // bodies carry the same id as the number 200, so the rows need both forms.
  const QString anon = QString::number(kAnonGroup);
  // One call with the request it must produce. The query and JSON body are compared whole, so an
  // extra field fails the row as surely as a missing one. Headers are compared just for the names
  // listed in groupHeaders below.
  struct Row {
    const char* name;
    DataCall call;
    QString method;
    QString rawPath;
    QJsonObject query;    // the decoded query, exactly
    QJsonObject headers;  // extra headers, exactly; "anonymous-chatroom" is absent unless listed
    QJsonValue json;      // the exact JSON body, or null for none
  };
  // The rows run in order against one emulator, and their effects add up. Rows that act as alice
  // in group 100 must stay ahead of "owner and leave", which takes her out of it, and the owner of
  // group 200 changes late for the same reason. The state checks after the loop depend on the last
  // row that wrote each value, so a new or moved row can change what they should expect.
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
         // Given a list, the body has a "rooms" array, here [100,300]. The next row passes
         // std::nullopt, and the key is then left out altogether instead of being sent as an empty
         // array.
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
         // Here the account travels in the "x-username" header and the body holds nothing but the
         // ids under "room". The member calls above put it in the body as "userName" instead, so
         // the two styles can't be swapped.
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
         // The first flag picks the last path segment, true for "ban" and false for "approve"; the
         // second marks the group as anonymous. The two speaking rows use opposite values for both
         // flags, so swapping the arguments would fail them.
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
  // These names are checked on each row, listed there or not. QJsonObject::value() gives Undefined
  // for a missing key, so a header absent from both sides compares equal, while one sent without
  // being expected fails.
  const QStringList groupHeaders = {"anonymous-chatroom", "x-username", "user_name"};
  for (const Row& row : rows) {
    // Adds the row's name to failure messages, since the assertions below are shared by all rows.
    SCOPED_TRACE(row.name);
    // Drops the requests recorded by earlier rows, so that the count below covers this call alone.
    // What the service holds for the groups is kept and checked after the loop.
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    // An ASSERT leaves the whole test, so after a failed call neither the later rows nor the final
    // state checks run. That avoids a chain of failures from state that was never set.
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    const QJsonArray all = groupRequests();
    // Exactly one request: a repeated or additional group call would fail here, and at(0) below
    // needs an entry to read.
    ASSERT_EQ(all.size(), 1);
    const QJsonObject seen = all.at(0).toObject();
    EXPECT_EQ(seen.value("method").toString(), row.method);
    // The path is compared as sent, before any decoding and without the query, which has its own
    // check on the next line.
    EXPECT_EQ(seen.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    for (const QString& name : groupHeaders)
      EXPECT_EQ(headers.value(name), row.headers.value(name)) << name.toStdString();
    // A row without a body expects JSON null, not a missing key: Null and Undefined are different
    // values to QJsonValue, so the emulator has to report "json" as null.
    EXPECT_EQ(seen.value("json"), row.json);
    if (row.json.isNull()) {
      // The raw text is checked as well, so that a null "json" stands for a request that really
      // had no content.
      EXPECT_EQ(seen.value("body").toString(), "");
    }
  }

  // What the service holds afterwards.
  const QJsonObject team = group(kGroup);
  // Carol became the owner through the "owner and leave" row, whose target id was 9. The same call
  // removed alice, as the next line confirms.
  EXPECT_EQ(team.value("root"), "carol");
  EXPECT_FALSE(team.value("members").toObject().contains("alice"));
  EXPECT_EQ(team.value("members").toObject().value("bob").toObject().value("position"), 9);
  // The "speaking ban" row named bob in group 100. The later "approve" row names him too, but for
  // group 200, so his ban here must still stand.
  EXPECT_EQ(team.value("members").toObject().value("bob").toObject().value("banExpiredTime"), 9999);
  // The value reached the service as the last path segment of a PUT without a body, and is held as
  // a number.
  EXPECT_EQ(team.value("messageSurvivalLimit"), 86400000);
  // Seconds are sent as whole milliseconds, with the fraction cut off: 1.5 becomes 1500, and
  // 0.0009 becomes 0.9 and then 0, where rounding would give 1. The second of the two frequency
  // rows is the one that remains.
  EXPECT_EQ(team.value("speakingFrequency"), 0);
  // The wire value is the inverse of the argument: banning everyone (true) sends "switchChat"
  // false. For the anonymous group the ban was lifted (false), so true is expected there.
  EXPECT_EQ(team.value("switchChat"), false);
  EXPECT_EQ(team.value("needKey"), parse(R"(["alice"])"));
  const QJsonObject anonymous = group(kAnonGroup);
  EXPECT_EQ(anonymous.value("root"), "bob");
  EXPECT_EQ(anonymous.value("adminLevel"), 16);
  EXPECT_EQ(anonymous.value("switchChat"), true);
}

// The three account-system form calls: what they send, and the (status, reply) they deliver.
TEST_F(GroupCallsTest, FormCallsSendTheTokenInPlainAndDeliverTheStatus) {
  // The wrapped key is empty in this call, yet a key version (5) and a request id ("ignored") are
  // passed on purpose, to show that neither reaches the form.
  apitest::CallResult result = runStatus([&](auto c) {
    api_.inviteUser({contactNamed("dave"), QString("carol")}, kGroup, "alice", kToken, 5, QString(), "ignored", c);
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply, parse(R"({"status":1})"));
  QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/invite");
  EXPECT_EQ(seen.value("method"), "POST");
  // The token is sent twice by these calls, as the bearer header checked here and as the "token"
  // form field checked below.
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));
  // Just the start is compared, because a content type may be followed by parameters such as a
  // charset.
  EXPECT_TRUE(seen.value("headers")
                  .toObject()
                  .value("content-type")
                  .toString()
                  .startsWith("application/x-www-form-urlencoded"));
  // Without an encrypted key the key version and request id stay behind.
  EXPECT_EQ(
      seen.value("form"),
      QJsonObject({{"invitee", "dave,carol"}, {"chatroom_id", "100"}, {"token", kToken}, {"user_name", "alice"}}));
  // Looks at the group itself, so the test doesn't rest on the reply's status alone. The kick
  // further down needs dave to be a member by now.
  EXPECT_TRUE(member(kGroup, "dave").contains("userName"));

  // With a wrapped key: the service unwraps it and keeps it for the group.
  emulator->addAccount("erin", "erin-token", 11);
  // The id must be obtained before the invitation, which sends it along with the wrapped key.
  const QString requestId = publicKeyRequestId();
  const QString groupKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  const QString wrapped = emulator->control("groups.wrap", {{"text", groupKey}}).toString();
  result = runStatus([&](auto c) {
    api_.inviteUser({QString("erin")}, kGroup, "alice", kToken, 1700000000123, wrapped, requestId, c);
  });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/invite");
  // With a key present, three more fields join the four of the plain invitation. The key version
  // is decimal text in the form, although the call takes it as a number.
  EXPECT_EQ(seen.value("form"), QJsonObject({{"invitee", "erin"},
                                             {"chatroom_id", "100"},
                                             {"token", kToken},
                                             {"user_name", "alice"},
                                             {"encryptedChatKey", wrapped},
                                             {"keyVer", "1700000000123"},
                                             {"requestId", requestId}}));
  // The stored key equals the plain text that was wrapped, not the wrapped text sent in the form,
  // which proves that the service could unwrap it.
  EXPECT_EQ(group(kGroup).value("chatKey"), groupKey);
  // The version is too large for 32 bits, so this also shows that it isn't cut short on the way.
  // The explicit qint64 selects one of QJsonValue's several number constructors.
  EXPECT_EQ(group(kGroup).value("keyVer"), QJsonValue(qint64(1700000000123)));

  // Removes the member added by the first invitation, so this step has to follow it. The form
  // names the person to remove under "invitee" as well.
  result = runStatus([&](auto c) { api_.kickUser({contactNamed("dave")}, kGroup, "alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/kick");
  EXPECT_EQ(seen.value("form"),
            QJsonObject({{"invitee", "dave"}, {"chatroom_id", "100"}, {"token", kToken}, {"user_name", "alice"}}));
  EXPECT_FALSE(group(kGroup).value("members").toObject().contains("dave"));

  // A rename of an anonymous group: the header and "chatroom_id" are the same decimal text.
  const QString title = QStringLiteral("Plans & notes = 100% ✓");
  // The "&", "=" and "%" have a meaning in form encoding and "✓" is outside ASCII. Sent unescaped,
  // "&" would end the title after "Plans " and start another field.
  result = runStatus([&](auto c) { api_.changeChatRoomTitle(title, kAnonGroup, "alice", kToken, true, c); });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/change_title");
  EXPECT_EQ(seen.value("headers").toObject().value("anonymous-chatroom"), "200");
  EXPECT_EQ(seen.value("form"),
            QJsonObject({{"chatroom_id", "200"}, {"title", title}, {"token", kToken}, {"user_name", "alice"}}));
  EXPECT_EQ(group(kAnonGroup).value("title"), title);
  // A rename of an ordinary group carries no mark.
  runStatus([&](auto c) { api_.changeChatRoomTitle("T", kGroup, "alice", kToken, false, c); });
  // Both renames use the same path, so this relies on lastRequest() returning the newer one; the
  // earlier request did carry the header.
  EXPECT_FALSE(emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/change_title")
                   .value("headers")
                   .toObject()
                   .contains("anonymous-chatroom"));
}

// "token, always": the calls that set "Authorization" even for an empty token, unlike the others.
TEST_F(GroupCallsTest, TokenAlwaysCallsSendAuthorizationEvenWithoutAToken) {
  const std::vector<std::pair<const char*, DataCall>> always = {
      {"group data", [&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", QString(), false, c); }},
      {"members", [&](auto c) { api_.chatroom_getChatroomMembers(std::nullopt, "alice", QString(), c); }},
      {"anonymous members", [&](auto c) { api_.chatroom_getAnonymousChatroomMember(kAnonGroup, "alice", "", c); }},
      {"blocked groups", [&](auto c) { api_.getBlockGroupList("alice", QString(), c); }},
  };
  // Each call is expected to be refused with 401, so what matters is the request that was
  // recorded, not the reply.
  for (const auto& [name, call] : always) {
    SCOPED_TRACE(name);
    emulator->clearRequests();
    const apitest::CallResult result = run(call);
    EXPECT_EQ(result.error->code, 401);
    const QJsonObject headers = groupRequests().at(0).toObject().value("headers").toObject();
    ASSERT_TRUE(headers.contains("authorization"));
    // An empty token leaves "Bearer" with at most a space behind it. Trimming makes the check
    // independent of whether that space survives the transport.
    EXPECT_EQ(headers.value("authorization").toString().trimmed(), "Bearer");
  }
  emulator->clearRequests();
  // The counterexample: the group information call also ends in 401 for an empty token, but leaves
  // the header out instead of sending a bare "Bearer".
  const apitest::CallResult result =
      run([&](auto c) { api_.chatroom_getGroupInfoWithUserName("alice", QString(), {kGroup}, c); });
  EXPECT_EQ(result.error->code, 401);
  EXPECT_FALSE(groupRequests().at(0).toObject().value("headers").toObject().contains("authorization"));
}

TEST_F(GroupCallsTest, GroupDataAloneTravelsThroughTheSocketWhileItIsUsable) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);

  apitest::CallResult result = run([&](auto c) { api_.chatroom_getChatroomDatas(kGroup, "alice", kToken, false, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("chatrooms").toArray().at(0).toObject().value("chatroomId"), kGroup);
  // The tunnel's call list is never cleared in this test, so the count stays at 1 from here on,
  // and any later call through the socket would raise it.
  ASSERT_EQ(tunnel->calls().size(), 1u);
  const apitest::ForwardingTunnel::Call call = tunnel->calls().at(0);
  EXPECT_EQ(call.path, "/brisvane/chatroom/data");
  EXPECT_EQ(call.method, api::kHttpGet);
  // What would be the query over HTTPS travels as the body here, and "room" keeps its type: the
  // number 100, not the text "100".
  EXPECT_EQ(call.body.toMap(), (QVariantMap{{"user", "alice"}, {"room", kGroup}}));
  EXPECT_EQ(call.header.value("Authorization"), bearer(kToken));
  // The tunnel passes the call on to the emulator, where it shows up with a "user_name" header.
  // The direct requests below lack that header, which tells the two routes apart.
  EXPECT_EQ(emulator->lastRequest("/brisvane/chatroom/data").value("headers").toObject().value("user_name"), "alice");

  // Failed to send 2 s ago: over HTTPS; so too with the socket down.
  tunnel->setLastFailure(QDateTime::currentDateTimeUtc().addMSecs(-2000));
  emulator->clearRequests();
  result = run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(tunnel->calls().size(), 1u);
  EXPECT_FALSE(emulator->lastRequest("/brisvane/chatroom/data").value("headers").toObject().contains("user_name"));
  // A null time clears the failure first, so that the lost connection is the sole reason for the
  // next call to avoid the socket.
  tunnel->setLastFailure(QDateTime());
  tunnel->setConnected(false);
  run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); });
  EXPECT_EQ(tunnel->calls().size(), 1u);

  // No other group call tunnels, even while the socket is usable.
  tunnel->setConnected(true);
  // With the failure cleared and the connection back, the socket is usable again, so an unchanged
  // count means that the other calls don't choose it. Their results are ignored, because whether
  // they succeed doesn't matter here.
  for (const auto& [name, call] : everyDataCall()) {
    // The name is a C string; wrapping it in std::string compares the text, where == on two
    // pointers would compare addresses. The label has to match the one in everyDataCall(), or the
    // group-data call would run too and raise the count.
    if (std::string(name) == "group data") continue;
    run(call);
  }
  for (const auto& [name, call] : everyStatusCall()) runStatus(call);
  EXPECT_EQ(tunnel->calls().size(), 1u);
}

// An account name with "/", "?", "#", "&" and spaces stays one query value.
TEST_F(GroupCallsTest, OutsideValuesArriveIntact) {
  // Left unescaped in a URL, "#" would start the fragment and cut the name to "a/b?c", and "&"
  // would end the value and begin a second parameter.
  const QString odd = QStringLiteral("a/b?c#d&e f");
  emulator->addAccount(odd, "odd-token", 12);
  // The account is added first because it is the owner of this group. Blocking the group
  // afterwards gives the block list below its single entry.
  emulator->control("groups.create", {{"id", 400}, {"root", odd}, {"title", "Odd"}});
  emulator->control("groups.block", {{"account", odd}, {"id", 400}});
  apitest::CallResult result = run([&](auto c) { api_.getBlockGroupList(odd, "odd-token", c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("chatrooms").toArray().size(), 1);
  QJsonObject seen = emulator->lastRequest("/brisvane/chatroom/blocklist");
  EXPECT_EQ(seen.value("rawPath"), "/brisvane/chatroom/blocklist");
  // The whole query is compared, so a name split into two parameters would fail through the extra
  // key as well as the shortened value.
  EXPECT_EQ(seen.value("query").toObject(), QJsonObject({{"user", odd}}));

  // No tunnel is set up in this test, so the group-data call goes out as a plain GET, and the id
  // arrives as the query text "400".
  result = run([&](auto c) { api_.chatroom_getChatroomDatas(400, odd, "odd-token", false, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/brisvane/chatroom/data").value("query").toObject(),
            QJsonObject({{"user", odd}, {"room", "400"}}));
  result = runStatus([&](auto c) { api_.changeChatRoomTitle("x&y=z", 400, odd, "odd-token", false, c); });
  EXPECT_EQ(result.status, 1);
  // The argument is just the leading part of the path, enough to find the rename that was sent
  // last. The odd name must also survive form encoding, next to a title that contains "&" and "="
  // itself.
  EXPECT_EQ(emulator->lastRequest("/AccountSystem/").value("form").toObject().value("user_name"), odd);
}

}  // namespace
