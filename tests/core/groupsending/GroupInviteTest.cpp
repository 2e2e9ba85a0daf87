// Inviting and removing members against the emulator: people are invited with the group's key
// wrapped for the service, which hands each new member its own copy; bots go one by one; the
// invitation finishes once, at its first failure or when everybody was added; removals hand the
// service's answer on and the member list is reloaded whatever it was.
#include <gtest/gtest.h>

#include "GroupMembershipTestSupport.h"
#include "LogCapture.h"
#include "core/api/AccountSysAPI.h"
#include "core/crypto/RsaCipher.h"

namespace {

using membershiptest::MembershipTest;
using membershiptest::Reported;

// A fixed key, so that what the service keeps and what the invitee decrypts can be compared with a
// known value.
const QString kGroupKey = QStringLiteral("89abcdef0123456789abcdef0123456789abcdef0123456789abcdef01234567");
constexpr qint64 kKeyVer = 1700000000456;
const QString kInvitePath = QStringLiteral("/AccountSystem/dunmar/chatroom_service/invite");
const QString kMembersPath = QStringLiteral("/brisvane/chatroom/multi/member");

class GroupInvite : public MembershipTest {
 protected:
  void SetUp() override {
    MembershipTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so the failure is checked here
    // before an account is added to a half-built fixture.
    if (HasFatalFailure()) return;
    addAccount(QStringLiteral("erin"));
  }
  // Alice's group on her computer (with the key when given) and on the service, owned by her.
  GroupInfoPtr aliceGroup(qint64 id, bool withKey, qint64 type = 0) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("group %1").arg(id);
    group->type = type;
    group->relation = 1;
    group->lastReceiveMessageId = -1;
    // Without a key the version stays unset too, and the invitation then goes out with no key
    // fields.
    if (withKey) group->keyVer = kKeyVer;
    EXPECT_TRUE(group->create());
    if (withKey) group->addGroupEncrypt(kGroupKey);
    // The emulator is told of the group twice, once through "groups.create" and once through
    // "tags.addRoom", with the same two members, alice and bob.
    emulator->control("groups.create", {{"id", id}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
    emulator->control("tags.addRoom", {{"room", id}, {"members", QJsonArray{"alice", "bob"}}});
    // Tests get the row as the database holds it, not the object filled in above.
    return GroupInfo::readByGroupID(id);
  }
  // The group record the service hands `account` now.
  QJsonObject groupDataFor(const QString& account, qint64 id) {
    QJsonObject record;
    std::atomic<bool> done{false};
    api::AccountSysAPI::instance().chatroom_getChatroomDatas(
        id, account, tokenOf(account), false,
        [&](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
          // The record is complete before the flag is raised, since the waiting thread reads it as
          // soon as it sees the flag. A reply without chatrooms gives an empty object, because
          // at(0) on an empty array is undefined.
          record = data.object().value("chatrooms").toArray().at(0).toObject();
          done = true;
        });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done.load(); }, 15000));
    return record;
  }
};

TEST_F(GroupInvite, TheInviteeGetsItsCopyOfTheGroupKey) {
  const GroupInfoPtr group = aliceGroup(7200, true);
  // The private half stays with the test, which uses it below to open dave's copy as his own
  // client would.
  const QString davePrivate = emulator->control("groups.memberKeyPair", {{"account", "dave"}}).toString();
  testlog::LogCapture log;
  Reported reported;
  groups().inviteUser({contact("dave")}, group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  // inviteUser reports away from the main queue, unlike addUsers called directly, which a later
  // test covers.
  EXPECT_FALSE(reported.onMain());

  const QJsonObject form = emulator->lastRequest(kInvitePath).value("form").toObject();
  EXPECT_EQ(form.value("invitee").toString(), "dave");
  EXPECT_EQ(form.value("keyVer").toString(), QString::number(kKeyVer));
  EXPECT_FALSE(form.value("requestId").toString().isEmpty());
  const QJsonObject kept = serviceGroup(7200);
  // The service holds the plain key again, so the wrapped form in the request could be opened and
  // matched the requestId's key.
  EXPECT_EQ(kept.value("chatKey").toString(), kGroupKey);
  EXPECT_EQ(kept.value("keyVer").toInteger(), kKeyVer);

  const QJsonObject record = groupDataFor("dave", 7200);
  EXPECT_EQ(record.value("keyVer").toInteger(), kKeyVer);
  const auto cipher = QByteArray::fromBase64(record.value("ownChatKey").toString().toLatin1());
  // The copy travels as base64 of an RSA cipher text. Opening it with dave's private key must give
  // the same text as kGroupKey.
  const std::optional<QByteArray> plain = crypto::rsaDecrypt(davePrivate, cipher);
  ASSERT_TRUE(plain);
  EXPECT_EQ(QString::fromUtf8(*plain), kGroupKey);

  EXPECT_TRUE(log.contains("inviteUser callback successCount:1 hasFailed:0"));
  EXPECT_TRUE(emulator->waitForRequests(kMembersPath, 1));
}

TEST_F(GroupInvite, BotsAndPeopleFinishOnceWhenEverybodyWasAdded) {
  emulator->control("tags.addBots", {{"names", QJsonArray{"@shop", "@news"}}});
  // Without a stored key the people's call carries no key material.
  const GroupInfoPtr group = aliceGroup(7210, false);
  testlog::LogCapture log;
  Reported reported;
  // The two bots go out in a call each and the three people together in one, so three answers add
  // up to a successCount of 2 + 3 = 5.
  groups().inviteUser({contact("@shop"), contact("carol"), contact("@news"), contact("dave"), contact("erin")}, group,
                      reported.completion());
  ASSERT_TRUE(reported.wait());
  drain();
  EXPECT_EQ(reported.calls(), 1);
  EXPECT_EQ(reported.code(), 1);
  EXPECT_EQ(emulator->requests("/brisvane/chatroom/inviteBot").size(), 2);
  const QJsonObject form = emulator->lastRequest(kInvitePath).value("form").toObject();
  // The people keep their order once the bots between them are taken out.
  EXPECT_EQ(form.value("invitee").toString(), "carol,dave,erin");
  for (const char* field : {"encryptedChatKey", "keyVer", "requestId"}) EXPECT_FALSE(form.contains(field)) << field;
  EXPECT_EQ(emulator->requests("/api/v4/chatroom/public-key").size(), 0);
  EXPECT_TRUE(log.contains("inviteUser callback successCount:5 hasFailed:0"));
  EXPECT_TRUE(emulator->waitForRequests(kMembersPath, 1));
  // The line above waits for the first reload and this one checks that there was no second: the
  // list is reloaded once for the whole invitation, not once for each of its three calls.
  EXPECT_EQ(emulator->requests(kMembersPath).size(), 1);
}

TEST_F(GroupInvite, TheFirstFailureFinishesTheInvitation) {
  // Only @shop is made known to the service, which leaves @ghost to be refused.
  emulator->control("tags.addBots", {{"names", QJsonArray{"@shop"}}});
  const GroupInfoPtr group = aliceGroup(7220, false);
  // The unknown bot is refused (7), whenever its answer comes among the others.
  testlog::LogCapture log;
  Reported reported;
  groups().inviteUser({contact("@ghost"), contact("@shop"), contact("dave")}, group, reported.completion());
  ASSERT_TRUE(reported.wait());
  // The failure does not hold back the other calls, so the test waits until both bot requests and
  // the people's request have gone out. Only then can the count of callbacks show that later
  // answers did not report again.
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/inviteBot", 2));
  ASSERT_TRUE(emulator->waitForRequests(kInvitePath, 1));
  drain();
  drain();
  EXPECT_EQ(reported.calls(), 1);
  EXPECT_EQ(reported.code(), 7);
  bool logged = false;
  for (const QString& line : log.lines())
    logged = logged || (line.startsWith("inviteUser callback successCount:") && line.endsWith("hasFailed:1"));
  EXPECT_TRUE(logged);
}

// What the caller hears when the people's invitation cannot go out with the key.
TEST_F(GroupInvite, AnInvitationThatCannotStartIsReported) {
  struct Case {
    const char* name;
    QJsonObject publicKeyReply;  // empty: no script
    QList<QString> invitees;
    qint64 code;
    bool onMain;
  };
  // A refused public key comes out as 0 and not as the service's 3, unlike a creation, which hands
  // on the service's code. An empty list and a key that cannot be wrapped are local failures.
  const QList<Case> cases{
      {"nobody to invite", {}, {}, GroupIMManager::kMembershipLocalFailure, false},
      {"public key refused", QJsonObject{{"status", 3}}, {"dave"}, 0, false},
      {"key not wrapped",
       QJsonObject{{"status", 1}, {"publicKey", "bm90IGEga2V5"}, {"requestId", "r1"}},
       {"dave"},
       GroupIMManager::kMembershipLocalFailure,
       false},
  };
  qint64 id = 7230;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a group of its own, 7231 onwards, with a stored key, since it is the key that
    // makes the public-key call necessary. The requests are cleared after this setup.
    const GroupInfoPtr group = aliceGroup(++id, true);
    emulator->clearRequests();
    if (!c.publicKeyReply.isEmpty())
      emulator->respond({{"method", "GET"}, {"path", "/api/v4/chatroom/public-key"}, {"json", c.publicKeyReply}});
    QList<ContactPtr> invitees;
    for (const QString& name : c.invitees) invitees << contact(name);
    Reported reported;
    groups().inviteUser(invitees, group, reported.completion());
    ASSERT_TRUE(reported.wait());
    drain();
    EXPECT_EQ(reported.calls(), 1);
    EXPECT_EQ(reported.code(), c.code);
    EXPECT_EQ(reported.onMain(), c.onMain);
    EXPECT_EQ(emulator->requests(kInvitePath).size(), 0);
    EXPECT_FALSE(serviceMembers(id).contains("dave"));
  }
}

TEST_F(GroupInvite, WithoutAPublicKeyThePeoplesCallReportsZeroOnTheMainQueue) {
  const GroupInfoPtr group = aliceGroup(7240, true);
  emulator->respond({{"method", "GET"}, {"path", "/api/v4/chatroom/public-key"}, {"json", QJsonObject{{"status", 3}}}});
  Reported reported;
  // Called directly rather than through inviteUser: the refusal gives the same code 0, but on the
  // main queue.
  groups().addUsers({contact("dave")}, group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 0);
  EXPECT_TRUE(reported.onMain());
}

TEST_F(GroupInvite, RemovingMembersReloadsTheListWhateverTheAnswer) {
  const GroupInfoPtr owned = aliceGroup(7250, false);
  Reported removed;
  groups().kickUser({contact("bob")}, owned, removed.completion());
  ASSERT_TRUE(removed.wait());
  EXPECT_EQ(removed.code(), 1);
  // The service's whole reply is handed on as the value beside the code.
  EXPECT_EQ(removed.value().toObject().value("status").toInt(), 1);
  EXPECT_FALSE(serviceMembers(7250).contains("bob"));
  EXPECT_TRUE(emulator->waitForRequests(kMembersPath, 1));

  // A plain member may not remove others: the service's answer is handed on unchanged.
  emulator->clearRequests();
  const GroupInfoPtr others = storeGroupOwnedBy(7251, "bob", {"alice", "carol"});
  Reported refused;
  groups().kickUser({contact("carol")}, others, refused.completion());
  ASSERT_TRUE(refused.wait());
  EXPECT_EQ(refused.code(), 31);
  EXPECT_EQ(refused.value().toObject().value("status").toInt(), 31);
  EXPECT_TRUE(serviceMembers(7251).contains("carol"));
  EXPECT_TRUE(emulator->waitForRequests(kMembersPath, 1));
}

TEST_F(GroupInvite, AnonymousMembersAreRemovedByTheirAnonymousNames) {
  emulator->control("chatroom.create",
                    {{"id", 7260},
                     {"root", "alice"},
                     {"members", QJsonArray{QJsonObject{{"account", "bob"}}, QJsonObject{{"account", "carol"}}}}});
  const QJsonObject members = emulator->control("chatroom.room", {{"id", 7260}}).toObject().value("members").toObject();
  // The service gives out the anonymous names when the room is made, so they are read back from it
  // rather than written down here.
  const QString bobName = members.value("bob").toObject().value("anonymousName").toString();
  const QString carolName = members.value("carol").toObject().value("anonymousName").toString();
  // Type 1 sends the removal to the anonymous-room path; the other tests leave it at 0.
  const GroupInfoPtr group = aliceGroup(7260, false, 1);
  Reported reported;
  groups().kickUser({contact(bobName), contact(carolName)}, group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  // This route hands on no reply body, unlike a removal from an ordinary group.
  EXPECT_TRUE(reported.value().isUndefined());
  EXPECT_EQ(
      emulator->lastRequest("/brisvane/anonymous-room/member/kick").value("json").toObject().value("anonymousNames"),
      (QJsonArray{bobName, carolName}));
  const QJsonObject after = emulator->control("chatroom.room", {{"id", 7260}}).toObject().value("members").toObject();
  // The room lists its members by account, so alice alone remaining shows that both anonymous
  // names led to the right people.
  EXPECT_EQ(after.keys(), QStringList{"alice"});
}

}  // namespace
