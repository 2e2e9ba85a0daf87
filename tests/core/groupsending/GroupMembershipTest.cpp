// The account's own membership changes against the emulator: accepting an invitation, blocking,
// leaving (plain member, owner, anonymous group, sub-group), joining a sub-group and renaming. A
// success brings the local records in line and asks for the group's data or members again and
// for the personal remote controls; a failure changes nothing and is reported with its code.
#include <gtest/gtest.h>

#include "GroupMembershipTestSupport.h"
#include "LogCapture.h"

namespace {

using membershiptest::MembershipTest;
using membershiptest::Reported;

// Drives the group manager's membership operations from the test thread and compares three places
// afterwards: the code handed to the completion, the requests and member lists held by the
// emulator, and the group row in alice's database. A completion is handed over on another queue,
// so results are read after a wait for it, or after draining the queues when none should come.
// Hooks installed by the fixture record list entries and remote-control fetches in a shared record
// guarded by a mutex. That mutex must be free while an operation runs, because the hooks take it
// too.
class GroupMembership : public MembershipTest {};

// Acceptance is run once per group type in one test, so whatever a pass leaves behind has to be
// reset before the next. Groups are stored with relation 0, which makes the change to 1 visible.
TEST_F(GroupMembership, AcceptingSetsTheRelationAndListsTheGroupByItsType) {
  struct Case {
    qint64 type;
    std::optional<int> entryType;
  };
  // The entry type follows from the group type: type 0 is listed as 5 and type 1 as 6, while type
  // 2 adds no entry but still gets its relation and its data request. The ids run from 7101 to
  // 7103, so no pass meets another's row.
  const QList<Case> cases{{0, 5}, {1, 6}, {2, std::nullopt}};
  qint64 id = 7100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ++id;
    const GroupInfoPtr group = storeGroupOwnedBy(id, "bob", {"carol"}, c.type, 0);
    // The flag is raised by a successful acceptance, so without this reset the second and third
    // passes would succeed on the first one's value.
    DataBaseManager::instance().setNewFriendUpdate(false);
    {
      // The inner scope releases the lock before the group is accepted. The list writer locks the
      // same mutex, and holding it here would block the hook and keep the completion from arriving
      // in time.
      std::lock_guard lock(seen->mutex);
      seen->entries.clear();
    }
    // Both the last request and the wait for a data request would otherwise be satisfied by the
    // previous pass.
    emulator->clearRequests();
    Reported reported;
    groups().acceptGroup(group, reported.completion());
    ASSERT_TRUE(reported.wait());
    EXPECT_EQ(reported.code(), 1);
    EXPECT_TRUE(reported.onMain());

    const QJsonObject request = emulator->lastRequest("/brisvane/user/");
    EXPECT_EQ(request.value("json").toObject().value("type").toInt(), 2);
    // The group travels in the user list: its id, written as a decimal string, takes the place of
    // a user name.
    EXPECT_EQ(request.value("json").toObject().value("targets").toArray().at(0).toObject().value("userName").toString(),
              QString::number(id));
    EXPECT_EQ(GroupInfo::readByGroupID(id)->relation, 1);
    EXPECT_TRUE(DataBaseManager::instance().newFriendUpdate());
    // The group's data is asked for again.
    EXPECT_TRUE(emulator->waitForRequests("/brisvane/chatroom/data", 1));
    // Taken only after both waits, so the writer is not held up. The lock ends with the loop body,
    // also on the early continue.
    std::lock_guard lock(seen->mutex);
    if (!c.entryType) {
      EXPECT_TRUE(seen->entries.isEmpty());
      continue;
    }
    ASSERT_EQ(seen->entries.size(), 1);
    const receiving::NotificationListEntry& entry = seen->entries.first();
    EXPECT_EQ(entry.type, *c.entryType);
    EXPECT_EQ(entry.sender, group->groupName);
    EXPECT_EQ(entry.globalId, 0);
    EXPECT_EQ(entry.groupId, id);
    EXPECT_TRUE(entry.content.isNull());
  }
}

// Code 0 stands for a request that got no answer, as distinct from a status sent by the service.
// Relation, flag and list must all stay as they were stored.
TEST_F(GroupMembership, AcceptingWhileOfflineReportsZeroAndChangesNothing) {
  const GroupInfoPtr group = storeGroupOwnedBy(7110, "bob", {"carol"}, 0, 0);
  // The transport tries a dropped connection again: every try is dropped.
  emulator->respond({{"method", "POST"}, {"prefix", "/brisvane/user/"}, {"drop", true}, {"times", -1}});
  Reported reported;
  groups().acceptGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 0);
  EXPECT_EQ(GroupInfo::readByGroupID(7110)->relation, 0);
  EXPECT_FALSE(DataBaseManager::instance().newFriendUpdate());
  std::lock_guard lock(seen->mutex);
  EXPECT_TRUE(seen->entries.isEmpty());
}

// The hook looks up the watched row at the moment of the fetch, so the id must be set before the
// call. A list of exactly one true proves both that there was a single fetch and that the row
// still existed then; leaving a group gives false instead.
TEST_F(GroupMembership, BlockingRefreshesRemoteControlsBeforeTheRowGoes) {
  const GroupInfoPtr group = storeGroupOwnedBy(7120, "bob", {"alice"});
  seen->watchedGroup = 7120;
  Reported reported;
  groups().blockGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  EXPECT_TRUE(reported.onMain());
  const QJsonArray targets =
      emulator->lastRequest("/brisvane/v1/user/").value("json").toObject().value("targets").toArray();
  ASSERT_EQ(targets.size(), 1);
  EXPECT_EQ(targets.at(0).toObject().value("contactType").toString(), "chatroom");
  EXPECT_EQ(targets.at(0).toObject().value("targetId").toInteger(), 7120);
  EXPECT_EQ(GroupInfo::readByGroupID(7120), nullptr);
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->watchedRowPresent, QList<bool>{true});
}

// The service's own status, here 9, is passed through as the completion's code, and neither the
// row nor the remote controls are touched.
TEST_F(GroupMembership, ARefusedBlockKeepsTheGroup) {
  const GroupInfoPtr group = storeGroupOwnedBy(7121, "bob", {"alice"});
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 9}}}});
  Reported reported;
  groups().blockGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 9);
  EXPECT_NE(GroupInfo::readByGroupID(7121), nullptr);
  EXPECT_EQ(seen->remoteControls.load(), 0);
}

// The order is the reverse of blocking: the row is already deleted when the remote controls are
// fetched, so the single recorded value is false. Leaving is sent as a kick in which alice names
// herself as the invitee.
TEST_F(GroupMembership, APlainMemberLeavesAndTheRowGoesBeforeTheRemoteControls) {
  const GroupInfoPtr group = storeGroupOwnedBy(7130, "bob", {"alice", "carol"});
  seen->watchedGroup = 7130;
  testlog::LogCapture log;
  Reported reported;
  groups().selfLeaveGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  EXPECT_TRUE(reported.onMain());
  EXPECT_EQ(
      emulator->lastRequest("/AccountSystem/dunmar/chatroom_service/kick").value("form").toObject().value("invitee"),
      "alice");
  EXPECT_FALSE(serviceMembers(7130).contains("alice"));
  EXPECT_EQ(GroupInfo::readByGroupID(7130), nullptr);
  EXPECT_TRUE(log.contains("kick self sucess"));
  EXPECT_TRUE(emulator->waitForRequests("/brisvane/chatroom/data", 1));
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->watchedRowPresent, QList<bool>{false});
}

// The refusal comes from the service as status 31, and the local row is deleted only on success.
// Alice therefore remains a member on both sides.
TEST_F(GroupMembership, AnOwnerWithMembersIsRefusedAndKeepsTheGroup) {
  const GroupInfoPtr group = storeGroupOwnedBy(7131, "alice", {"bob"});
  testlog::LogCapture log;
  Reported reported;
  groups().selfLeaveGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 31);
  EXPECT_TRUE(serviceMembers(7131).contains("alice"));
  EXPECT_NE(GroupInfo::readByGroupID(7131), nullptr);
  EXPECT_TRUE(log.contains("self leave group fail status 31"));
  EXPECT_EQ(seen->remoteControls.load(), 0);
}

// With no other members the same call by the owner succeeds.
TEST_F(GroupMembership, AnOwnerAloneLeavesTheGroup) {
  const GroupInfoPtr group = storeGroupOwnedBy(7132, "alice", {});
  Reported reported;
  groups().selfLeaveGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  EXPECT_EQ(GroupInfo::readByGroupID(7132), nullptr);
  // The fetch is not assumed to be finished when the completion arrives, so the counter is polled
  // for up to ten seconds.
  EXPECT_TRUE(testsupport::spinUntil([&] { return seen->remoteControls.load() == 1; }, 10000));
}

TEST_F(GroupMembership, LeavingAnAnonymousGroupUsesItsOwnCall) {
  // The room is also created in the emulator's separate chatroom store, because that is where the
  // anonymous leave takes effect and where membership is checked below.
  emulator->control("chatroom.create",
                    {{"id", 7140}, {"root", "bob"}, {"members", QJsonArray{QJsonObject{{"account", "alice"}}}}});
  const GroupInfoPtr group = storeGroupOwnedBy(7140, "bob", {"alice"}, 1);
  seen->watchedGroup = 7140;
  Reported reported;
  groups().selfLeaveGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  EXPECT_TRUE(reported.onMain());
  EXPECT_EQ(emulator->requests("/AccountSystem/dunmar/chatroom_service/kick").size(), 0);
  const QJsonObject room = emulator->control("chatroom.room", {{"id", 7140}}).toObject();
  EXPECT_FALSE(room.value("members").toObject().contains("alice"));
  EXPECT_EQ(GroupInfo::readByGroupID(7140), nullptr);
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->watchedRowPresent, QList<bool>{false});
}

TEST_F(GroupMembership, SubGroupsLeaveAndJoinThroughTheirOwnCallsAndKeepTheRow) {
  const QJsonObject main =
      emulator->control("groupcreate.seed", {{"root", "bob"}, {"members", QJsonArray{"alice"}}}).toObject();
  const QJsonObject sub = emulator
                              ->control("groupcreate.seed", {{"root", "bob"},
                                                             {"members", QJsonArray{"alice"}},
                                                             {"kind", "sub"},
                                                             {"mainChatroomId", main.value("id")}})
                              .toObject();
  const qint64 subId = sub.value("id").toInteger();
  // The row is built by hand because it needs the main group's id, which the fixture's helper does
  // not set. That id sends the leave down the sub-group path.
  auto group = std::make_shared<GroupInfo>();
  group->groupId = subId;
  group->groupName = QStringLiteral("sub");
  group->mainGroupId = main.value("id").toInteger();
  group->relation = 1;
  group->lastReceiveMessageId = -1;
  ASSERT_TRUE(group->create());

  Reported left;
  groups().selfLeaveGroup(group, left.completion());
  ASSERT_TRUE(left.wait());
  EXPECT_EQ(left.code(), 1);
  // Unlike the ordinary and anonymous leave, this completion does not run on the main thread, so a
  // caller that needs the main thread has to switch to it. Its value is the reply object,
  // including the status.
  EXPECT_FALSE(left.onMain());
  EXPECT_EQ(left.value().toObject().value("status").toInt(), 1);
  EXPECT_EQ(
      emulator->lastRequest("/api/v5/sub-chatroom/leave").value("json").toObject().value("chatroomId").toInteger(),
      subId);
  EXPECT_EQ(emulator->requests("/AccountSystem/dunmar/chatroom_service/kick").size(), 0);
  // Leaving a sub-group ends the membership on the service but keeps the local row.
  EXPECT_NE(GroupInfo::readByGroupID(subId), nullptr);
  QStringList members;
  for (const QJsonValue& m :
       emulator->control("groupcreate.state", {{"id", subId}}).toObject().value("members").toArray())
    members << m.toObject().value("userName").toString();
  EXPECT_EQ(members, QStringList{"bob"});

  Reported joined;
  groups().selfJoinSubGroupId(subId, joined.completion());
  ASSERT_TRUE(joined.wait());
  EXPECT_EQ(joined.code(), 1);
  EXPECT_EQ(emulator->requests("/api/v5/sub-chatroom/join").size(), 1);

  // Without a sub-group id nothing is sent, and the caller still hears of it.
  Reported refused;
  groups().selfJoinSubGroupId(std::nullopt, refused.completion());
  ASSERT_TRUE(refused.wait());
  EXPECT_EQ(refused.code(), GroupIMManager::kMembershipLocalFailure);
}

// A main group id of 0 counts as no main group, so the request goes to the kick call and the row
// needs no other mark to be treated as ordinary.
TEST_F(GroupMembership, ASubGroupWithoutMainGroupLeavesTheOrdinaryWay) {
  const GroupInfoPtr group = storeGroupOwnedBy(7150, "bob", {"alice"});
  group->mainGroupId = 0;
  Reported reported;
  groups().selfLeaveGroup(group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  EXPECT_EQ(emulator->requests("/AccountSystem/dunmar/chatroom_service/kick").size(), 1);
  EXPECT_EQ(emulator->requests("/api/v5/sub-chatroom/leave").size(), 0);
}

TEST_F(GroupMembership, LeavingWithoutAnIdDoesNothing) {
  Reported reported;
  groups().selfLeaveGroupId(std::nullopt, reported.completion());
  // Nothing can be waited for when no completion is expected. The manager's queue is emptied first
  // and the main queue second, so a completion posted from one to the other would have been
  // counted by now. Joining without an id differs: it does report.
  drain();
  runOn(platform::DispatchQueue::main(), [] {});
  EXPECT_EQ(reported.calls(), 0);
  EXPECT_EQ(emulator->requests("/AccountSystem/").size(), 0);
}

// The new name reaches the caller through the completion's value and the service through the
// request, while the stored row keeps "group 7160" and the members are asked for again.
TEST_F(GroupMembership, ARenameReportsTheNewNameAndLeavesTheStoredName) {
  const GroupInfoPtr group = storeGroupOwnedBy(7160, "alice", {"bob"});
  testlog::LogCapture log;
  Reported reported;
  groups().changeGroupName(QStringLiteral("Renamed"), group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 1);
  EXPECT_EQ(reported.value().toString(), "Renamed");
  EXPECT_TRUE(reported.onMain());
  EXPECT_EQ(serviceGroup(7160).value("title").toString(), "Renamed");
  EXPECT_EQ(GroupInfo::readByGroupID(7160)->groupName, "group 7160");
  EXPECT_TRUE(log.contains("change group name success"));
  EXPECT_TRUE(emulator->waitForRequests("/brisvane/chatroom/multi/member", 1));
}

TEST_F(GroupMembership, ARefusedRenameReportsTheStatus) {
  const GroupInfoPtr group = storeGroupOwnedBy(7161, "alice", {"bob"});
  testlog::LogCapture log;
  Reported reported;
  // The service refuses an empty title.
  groups().changeGroupName(QStringLiteral(""), group, reported.completion());
  ASSERT_TRUE(reported.wait());
  EXPECT_EQ(reported.code(), 6);
  // A default QJsonValue is null, not undefined, so this also shows that the completion was given
  // an undefined value rather than none being recorded.
  EXPECT_TRUE(reported.value().isUndefined());
  EXPECT_EQ(serviceGroup(7161).value("title").toString(), "group 7161");
  EXPECT_TRUE(log.contains("change group name fail state 6"));
  // Lets follow-up work already queued run first, so that a count of zero member requests means
  // something.
  drain();
  EXPECT_EQ(emulator->requests("/brisvane/chatroom/multi/member").size(), 0);
}

}  // namespace
