/*
 * Sets up accounts and groups on the service emulator, then issues group calls against them
 * through the shared AccountSysAPI instance. A data call goes through the inherited run and a
 * status call through runStatus; both give back a captured result. A test then compares what was
 * sent, read with groupRequests, and what the service keeps, read with group or member. The two
 * call tables let one test repeat a check over many calls. Their rows work on the same seeded
 * groups, so an earlier call can change what a later one meets.
 */
#pragma once
// Shared fixture of the group call tests: alice, bob, carol and dave on the emulator with alice's
// group, her anonymous group and one of bob's, and every data and status call in a form the service
// accepts.
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/rooms/Contact.h"

namespace groupcallstest {

using api::AccountSysAPI;

// SetUp registers this same text for alice, so a call made with her name and this token is
// authorized as hers.
inline const QString kToken = QStringLiteral("alice-login-token");
inline const QString kBobToken = QStringLiteral("bob-token");
inline constexpr qint64 kAlice = 7;
inline constexpr qint64 kBob = 8;
inline constexpr qint64 kCarol = 9;
inline constexpr qint64 kGroup = 100;      // alice owns it; bob and carol are members
inline constexpr qint64 kAnonGroup = 200;  // anonymous; alice owns it, bob is a member
inline constexpr qint64 kBobsGroup = 300;  // alice is not a member

using apitest::bearer;
// An array stays an array and everything else becomes an object. Text that does not parse gives an
// empty object, so a mistyped expectation shows up as a mismatch with {} and not as a parse error.
inline QJsonValue parse(const char* json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Only the account name is filled in; the other fields keep their defaults.
inline std::shared_ptr<Contact> contactNamed(const QString& name) {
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
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // lines below would go on to use an emulator that may not have started.
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kAlice);
    emulator->addAccount("bob", kBobToken, kBob);
    emulator->addAccount("carol", "carol-token", kCarol);
    emulator->addAccount("dave", "dave-token", 10);
    // The owner is given as root and is not repeated in members. The accounts are added first
    // because the groups refer to them by name.
    emulator->control("groups.create", {{"id", kGroup},
                                        {"title", "Team"},
                                        {"root", "alice"},
                                        {"members", QJsonArray{"bob", "carol"}},
                                        {"photoKey", "p-1"}});
    emulator->control("groups.create",
                      {{"id", kAnonGroup}, {"root", "alice"}, {"members", QJsonArray{"bob"}}, {"anonymous", true}});
    emulator->control("groups.create", {{"id", kBobsGroup}, {"root", "bob"}, {"members", QJsonArray{"dave"}}});
  }
  // Turns the asynchronous status call into a blocking one. The default limit of 15 s outlasts the
  // transport's 10 s, so a call that times out still delivers its error here; running past the
  // limit is recorded as a test failure.
  static apitest::CallResult runStatus(const StatusCall& call, int timeoutMs = 15000) {
    apitest::Capture capture;
    call(capture.statusCompletion());
    EXPECT_TRUE(capture.wait(timeoutMs));
    return capture.result();
  }
  // The requests of the group calls (the host probes of the domain controllers aside).
  QJsonArray groupRequests() {
    QJsonArray all;
    // The result is ordered by prefix first, so requests under different prefixes do not show the
    // order in which they were sent.
    for (const char* prefix : {"/brisvane/chatroom/", "/api/v4/", "/AccountSystem/"})
      for (const QJsonValue& request : emulator->requests(prefix)) all.append(request);
    return all;
  }
  QJsonObject group(qint64 id) { return emulator->control("groups.state", {{"id", id}}).toObject(); }
  // Members are looked up by account name. An unknown group or a name that is not in it gives an
  // empty object, which is how a test sees that someone has left.
  QJsonObject member(qint64 groupId, const char* name) {
    return group(groupId).value("members").toObject().value(name).toObject();
  }
  // A request id of the service's group public key, asked for by alice.
  QString publicKeyRequestId() {
    // This sends a request of its own, so a test that counts requests has to allow for it.
    const apitest::CallResult reply =
        run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
    return reply.data.object().value("requestId").toString();
  }

  // Every call with (data, response, error), each made so that the service accepts it.
  std::vector<std::pair<const char*, DataCall>> everyDataCall() {
    // The lambdas hold the fixture's this pointer and remain usable after the return, but not
    // beyond the test. Some rows change the group: "owner" names bob as the new owner of kGroup
    // and the next row names carol, so a test running down the list works on what earlier rows
    // left.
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
    // The invitation names dave, who is not yet in kGroup, and the removal names carol, who is, so
    // both have something to change.
    return {
        {"invite",
         [&](auto c) { api_.inviteUser({QString("dave")}, kGroup, "alice", kToken, std::nullopt, QString(), {}, c); }},
        {"kick", [&](auto c) { api_.kickUser({contactNamed("carol")}, kGroup, "alice", kToken, c); }},
        {"rename", [&](auto c) { api_.changeChatRoomTitle("T", kGroup, "alice", kToken, false, c); }},
    };
  }

  // The instance outlives each test while the fixture does not, so settings made on it are not
  // reset by a new fixture object.
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

}  // namespace groupcallstest
