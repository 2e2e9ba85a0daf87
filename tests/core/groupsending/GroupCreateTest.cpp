// Creating groups, sub-groups and temporary groups against the emulator: the service receives the
// fresh group key wrapped with its public key and keeps it, the new row is stored at once, and the
// creator's own copy of the key arrives with the group's data. Every failure, also those that end
// before the create call, is reported to the caller.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include "GroupMembershipTestSupport.h"
#include "LogCapture.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"

namespace {

using membershiptest::MembershipTest;

// Gathers the outcome of one creation. The state sits behind a shared_ptr that the completion also
// holds, so a callback arriving after a timed-out wait still writes to live memory.
struct Created {
  struct State {
    std::mutex mutex;
    std::atomic<int> calls{0};
    qint64 result = 0;
    GroupInfoPtr group;
    QString message;
    // Starts at a value none of the tests expects (0 on success, 2 on failure), so a callback that
    // never set it shows up.
    int kind = -1;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  GroupIMManager::CreateGroupCompletion completion() const {
    return [s = state](qint64 result, const GroupInfoPtr& group, const QString& message, int kind) {
      std::lock_guard lock(s->mutex);
      s->result = result;
      s->group = group;
      s->message = message;
      s->kind = kind;
      // Counted last: wait() polls this counter without taking the mutex, so the other fields must
      // be complete by the time it leaves zero.
      s->calls.fetch_add(1);
    };
  }
  // Returns at the first callback. A second one shows only in calls, which a test has to read
  // later.
  bool wait() const {
    return testsupport::spinUntil([&] { return state->calls.load() > 0; }, 20000);
  }
};

class GroupCreate : public MembershipTest {
 protected:
  GroupIMManager::CreateGroupOptions options(const QStringList& invitees = {"bob", "carol"}) {
    GroupIMManager::CreateGroupOptions o;
    o.title = QStringLiteral("Team");
    for (const QString& name : invitees) o.invitees << contact(name);
    // Seconds here and in the stored row's sendToDeleteTime, but milliseconds in the request: 600
    // goes out as messageSurvivalLimit 600000.
    o.sendDeleteSeconds = 600;
    o.adminLevel = 1;
    o.speakingFrequency = 5;
    return o;
  }
  // The last request of exactly this path.
  QJsonObject lastAt(const QString& path) {
    QJsonObject last;
    // The create path is also the beginning of the public-key path, so the whole path is compared
    // again to keep the key request from passing as the creation. Without a match the result is an
    // empty object, whose fields read as defaults.
    for (const QJsonValue& r : emulator->requests(path))
      if (r.toObject().value("path").toString() == path) last = r.toObject();
    return last;
  }
  qsizetype countAt(const QString& path) {
    qsizetype n = 0;
    for (const QJsonValue& r : emulator->requests(path)) n += r.toObject().value("path").toString() == path;
    return n;
  }
  // Makes a key pair for alice on the emulator and stores the private half as her default, which
  // she needs to open her own copy of a group key. It returns void because the ASSERT macros leave
  // a function with a plain return.
  void giveAliceKeyPair() {
    const QString privateKey = emulator->control("groups.memberKeyPair", {{"account", "alice"}}).toString();
    ASSERT_FALSE(privateKey.isEmpty());
    ASSERT_TRUE(AccountPreferenceManager::instance().setDefaultPrikey(privateKey, QStringLiteral("alice")));
  }
  // A creation whose reply the emulator gives as made with this id and no more data; whether the
  // caller heard back.
  bool createAnsweredWithId(const Created& created, qint64 id) {
    // Only the create call is scripted. Its reply has status 1 and an id but no member list, so
    // what the row holds beyond the id has to come from the client's own options.
    emulator->respond({{"method", "POST"},
                       {"path", "/api/v4/chatroom"},
                       {"json", QJsonObject{{"status", 1}, {"chatRoomData", QJsonObject{{"id", id}}}}}});
    groups().createGroupWithTitle(options(), std::nullopt, false, created.completion());
    return created.wait();
  }
  static qint64 reloadData(const GroupInfoPtr& group) {
    // Zero means no answer yet, so a real code 0 is stored as -99 to end the wait. A returned 0
    // therefore means that time ran out.
    auto result = std::make_shared<std::atomic<qint64>>(0);
    DNMRIMRetainMessageServicer::forAccount(QStringLiteral("alice"))
        ->getChatRoomInfoAndUpdateByObject(group, [result](qint64 code) { result->store(code == 0 ? -99 : code); });
    testsupport::spinUntil([&] { return result->load() != 0; }, 20000);
    return result->load();
  }
};

TEST_F(GroupCreate, TheServiceKeepsTheWrappedKeyAndTheCreatorGetsItsCopy) {
  giveAliceKeyPair();
  // The key version is expected to be a clock reading taken during the creation, so the call is
  // bracketed by two readings and keyVer must lie between them, ends included.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  Created created;
  groups().createGroupWithTitle(options(), std::nullopt, false, created.completion());
  ASSERT_TRUE(created.wait());
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  ASSERT_EQ(created.state->result, 1);
  EXPECT_EQ(created.state->kind, 0);
  ASSERT_TRUE(created.state->group);

  const QJsonObject body = lastAt("/api/v4/chatroom").value("json").toObject();
  EXPECT_EQ(body.value("title").toString(), "Team");
  EXPECT_EQ(body.value("invitees").toArray(), (QJsonArray{"bob", "carol"}));
  EXPECT_EQ(body.value("messageSurvivalLimit").toInteger(), 600000);
  EXPECT_EQ(body.value("adminLevel").toInteger(), 1);
  const qint64 keyVer = body.value("keyVer").toInteger();
  EXPECT_GE(keyVer, before);
  EXPECT_LE(keyVer, after);

  const qint64 id = *created.state->group->groupId;
  const QJsonObject kept = emulator->control("groupcreate.state", {{"id", id}}).toObject();
  const QString chatKey = kept.value("chatKey").toString();
  // The key must be 64 lower-case hex digits. A failure prints its length and not the key itself.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(chatKey).hasMatch()) << chatKey.size();
  EXPECT_EQ(kept.value("keyVer").toInteger(), keyVer);

  const GroupInfoPtr stored = GroupInfo::readByGroupID(id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->groupName, "Team");
  EXPECT_EQ(stored->inviter, "alice");
  EXPECT_EQ(stored->joinStaus, 1);
  EXPECT_EQ(stored->relation, 1);
  EXPECT_EQ(stored->highlight, 1);
  EXPECT_EQ(stored->lastReceiveMessageId, -1);
  EXPECT_EQ(stored->lastReceiveAnnounceId, -1);
  EXPECT_EQ(stored->sendToDeleteTime, 600);
  // The reply listed the members: their JSON text and count.
  EXPECT_EQ(stored->memberCount, 3);
  // Both sides are compared as parsed arrays, so spacing in the stored text does not matter. The
  // count of 3 above is alice plus her two invitees.
  EXPECT_EQ(QJsonDocument::fromJson(stored->memberList.toUtf8()).array(), kept.value("members").toArray());
  EXPECT_TRUE(DataBaseManager::instance().newFriendUpdate());
  // The creation leaves no key on the row. It arrives with the reload below, so this check has to
  // come first.
  EXPECT_TRUE(stored->getGroupEncrypt().isNull());

  // The group's data hands alice her copy of the key the service keeps.
  EXPECT_EQ(reloadData(stored), 1);
  // The row is read again from the database and its key looked up by the version sent in the
  // request. Equality with the service's key shows that wrapping, unwrapping and storing kept it
  // intact.
  EXPECT_EQ(GroupInfo::readByGroupID(id)->getGroupEncryptWithHashId(keyVer), chatKey);
}

TEST_F(GroupCreate, ASubGroupStoresItsMainGroupAndPrivacy) {
  // The main group is seeded through the emulator, with alice as its root, so that the creation
  // has a real id to refer to.
  const qint64 mainId = emulator->control("groupcreate.seed", {{"root", "alice"}, {"members", QJsonArray{"bob"}}})
                            .toObject()
                            .value("id")
                            .toInteger();
  Created created;
  // Passing a main group id moves the request to the sub-chatroom path. The id goes out as
  // mainChatroomId and the flag after it as isPrivate.
  groups().createGroupWithTitle(options({"bob"}), mainId, true, created.completion());
  ASSERT_TRUE(created.wait());
  ASSERT_EQ(created.state->result, 1) << created.state->message.toStdString();
  const QJsonObject body = lastAt("/api/v5/sub-chatroom").value("json").toObject();
  EXPECT_EQ(body.value("mainChatroomId").toInteger(), mainId);
  EXPECT_TRUE(body.value("isPrivate").toBool());
  const GroupInfoPtr stored = GroupInfo::readByGroupID(created.state->group->groupId);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->mainGroupId, mainId);
  EXPECT_TRUE(stored->isPrivateGroup);
  const QJsonObject kept = emulator->control("groupcreate.state", {{"id", *stored->groupId}}).toObject();
  EXPECT_FALSE(kept.value("chatKey").toString().isEmpty());
}

TEST_F(GroupCreate, ATemporaryGroupHasNoKeyAndTheDefaultMemberList) {
  const qint64 disband = 1893456000000;
  Created created;
  groups().createTempGroupWithTitle(options(), disband, created.completion());
  ASSERT_TRUE(created.wait());
  ASSERT_EQ(created.state->result, 1) << created.state->message.toStdString();
  const QJsonObject body = lastAt("/api/v5/temp-chatroom").value("json").toObject();
  EXPECT_EQ(body.value("disbandTimestamp").toInteger(), disband);
  // Neither key material nor a main group may appear in the request, in contrast to the two kinds
  // of group above.
  for (const char* field : {"keyVer", "encryptedChatKey", "requestId", "mainChatroomId"})
    EXPECT_FALSE(body.contains(field)) << field;
  // The reply lists members, which a temporary group does not take.
  const GroupInfoPtr stored = GroupInfo::readByGroupID(created.state->group->groupId);
  ASSERT_TRUE(stored);
  // The default list is built on the client: the creator first, then the invitees in their order,
  // each followed by ":2". The count stays unset, which value_or reads as 0.
  EXPECT_EQ(stored->memberList, "alice:2;bob:2;carol:2");
  EXPECT_EQ(stored->memberCount.value_or(0), 0);
  EXPECT_EQ(stored->disbandTimestamp, disband);
  EXPECT_TRUE(emulator->control("groupcreate.state", {{"id", *stored->groupId}}).toObject().value("chatKey").isNull());
}

TEST_F(GroupCreate, AReplyWithoutMembersStoresTheDefaultList) {
  Created created;
  ASSERT_TRUE(createAnsweredWithId(created, 881234));
  ASSERT_EQ(created.state->result, 1);
  const GroupInfoPtr stored = GroupInfo::readByGroupID(881234);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->memberList, "alice:2;bob:2;carol:2");
  EXPECT_EQ(stored->memberCount.value_or(0), 0);
  // Null, not merely empty: a reply that names no photo key leaves the field unset.
  EXPECT_TRUE(stored->photoKey.isNull());
}

// The group list can answer while the create call is out and store the new group first: the
// creation still succeeds, the creator's row taking the listed one's place but keeping how far the
// group's messages were fetched.
TEST_F(GroupCreate, AGroupTheListStoredFirstIsTheCreatorsRowAndTheCreationSucceeds) {
  // The row is stored under the id that the scripted reply will give, so the creation meets an
  // existing row. Its name and its positions 7 and 3 differ from what a creation writes ("Team",
  // -1 and -1), so each value checked below tells which side it came from.
  auto listed = std::make_shared<GroupInfo>();
  listed->groupId = 881234;
  listed->groupName = QStringLiteral("Team (listed)");
  listed->joinStaus = 1;
  listed->lastReceiveMessageId = 7;
  listed->lastReceiveAnnounceId = 3;
  ASSERT_TRUE(listed->create());
  Created created;
  ASSERT_TRUE(createAnsweredWithId(created, 881234));
  EXPECT_EQ(created.state->result, 1);
  ASSERT_TRUE(created.state->group);
  const GroupInfoPtr stored = GroupInfo::readByGroupID(881234);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->groupName, "Team");
  EXPECT_EQ(stored->inviter, "alice");
  EXPECT_EQ(stored->highlight, 1);
  EXPECT_EQ(stored->sendToDeleteTime, 600);
  // A fresh creation would store -1 here. Overwriting 7 and 3 would lose how far the messages and
  // announcements had been fetched.
  EXPECT_EQ(stored->lastReceiveMessageId, 7);
  EXPECT_EQ(stored->lastReceiveAnnounceId, 3);
}

// Each way a creation fails: the caller hears of it exactly once, with the code, and nothing is
// stored.
TEST_F(GroupCreate, EveryFailureIsReportedOnce) {
  struct Case {
    const char* name;
    QJsonObject script;  // scripted reply, with its path
    qint64 result;
    QString message;
    // False for failures at the key step, where no create request may go out.
    bool createSent;
    // A null pointer means that the log is not checked for this case.
    const char* logLine;
  };
  const QString publicKeyPath = QStringLiteral("/api/v4/chatroom/public-key");
  const QString createPath = QStringLiteral("/api/v4/chatroom");
  const QString failMessage = QString::fromLatin1(GroupIMManager::kCreateGroupFailMessage);
  // The first three cases stop at the public key, the others reach the create call. With no usable
  // body the key call reports the HTTP status, 503; otherwise the body's own status counts, so the
  // refusal sent with HTTP 400 reports 31 and its message "no". An empty 500 reply and an id that
  // is not a number both end in the general failure code and message.
  const QList<Case> cases{
      {"public key call failed",
       {{"method", "GET"}, {"path", publicKeyPath}, {"status", 503}, {"json", QJsonObject{}}},
       503,
       QString(),
       false,
       nullptr},
      {"public key refused",
       {{"method", "GET"}, {"path", publicKeyPath}, {"json", QJsonObject{{"status", 7}}}},
       7,
       QString(),
       false,
       nullptr},
      {"key not wrapped",
       {{"method", "GET"},
        {"path", publicKeyPath},
        {"json", QJsonObject{{"status", 1}, {"publicKey", "bm90IGEga2V5"}, {"requestId", "r1"}}}},
       GroupIMManager::kMembershipLocalFailure,
       QString(),
       false,
       "genGroupEncrypt fail RSA Encrypt fail reason"},
      {"refused",
       {{"method", "POST"},
        {"path", createPath},
        {"status", 400},
        {"json", QJsonObject{{"status", 31}, {"message", "no"}}}},
       31,
       "no",
       true,
       nullptr},
      {"server error",
       {{"method", "POST"}, {"path", createPath}, {"status", 500}, {"json", QJsonObject{}}},
       GroupIMManager::kCreateGroupFailCode,
       failMessage,
       true,
       nullptr},
      {"success without a group id",
       {{"method", "POST"},
        {"path", createPath},
        {"json", QJsonObject{{"status", 1}, {"chatRoomData", QJsonObject{{"id", "none"}}}}}},
       GroupIMManager::kCreateGroupFailCode,
       failMessage,
       true,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts below cover this case alone; without clearing, a create request from an earlier
    // pass would be counted again.
    emulator->clearRequests();
    emulator->respond(c.script);
    const qsizetype groupsBefore = GroupInfo::listAll().size();
    testlog::LogCapture log;
    Created created;
    groups().createGroupWithTitle(options(), std::nullopt, false, created.completion());
    ASSERT_TRUE(created.wait());
    // wait() ended at the first callback, so the queues are drained before counting to let a
    // second one show itself.
    drain();
    EXPECT_EQ(created.state->calls.load(), 1);
    EXPECT_EQ(created.state->result, c.result);
    EXPECT_EQ(created.state->message, c.message);
    EXPECT_EQ(created.state->kind, 2);
    EXPECT_FALSE(created.state->group);
    EXPECT_EQ(countAt(createPath), c.createSent ? 1 : 0);
    EXPECT_EQ(GroupInfo::listAll().size(), groupsBefore);
    if (c.logLine) {
      bool logged = false;
      // Only the beginning is compared, because the reason that follows it can vary.
      for (const QString& line : log.lines()) logged = logged || line.startsWith(QString::fromLatin1(c.logLine));
      EXPECT_TRUE(logged);
    }
  }
}

TEST_F(GroupCreate, ATemporaryGroupNeedsTheServiceToHandOutKeys) {
  // A temporary group's request carries no key, yet the public key is still asked for first. A
  // refusal there ends the creation with the service's code, 5, and nothing reaches the
  // temp-chatroom path.
  emulator->respond({{"method", "GET"}, {"path", "/api/v4/chatroom/public-key"}, {"json", QJsonObject{{"status", 5}}}});
  Created created;
  groups().createTempGroupWithTitle(options(), 1893456000000, created.completion());
  ASSERT_TRUE(created.wait());
  EXPECT_EQ(created.state->result, 5);
  EXPECT_EQ(created.state->kind, 2);
  EXPECT_EQ(emulator->requests("/api/v5/temp-chatroom").size(), 0);
}

}  // namespace
