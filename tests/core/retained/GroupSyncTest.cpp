// The group list: mark and sweep per list, new and existing groups, the start-up fetch.
#include <QJsonDocument>

#include "RetainedTestSupport.h"
#include "core/database/ResultSet.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"

namespace retainedtest {
namespace {

class GroupSyncTest : public RetainedTest {};

// Only a list that came sweeps its type; a missing list or one that is not an array leaves the
// stored groups of that type alone.
TEST_F(GroupSyncTest, OnlyAListThatCameSweepsItsType) {
  struct Case {
    const char* name;
    QJsonValue chatrooms;
    QJsonValue anonymousRooms;
    bool groupStays;
    bool anonymousStays;
  };
  const QJsonValue missing(QJsonValue::Undefined);
  const Case cases[] = {
      {"both lists", QJsonArray(), QJsonArray(), false, false},
      {"no anonymous list", QJsonArray(), missing, false, true},
      {"anonymous list not an array", QJsonArray(), "none", false, true},
      {"no group list", missing, QJsonArray(), true, false},
      {"group list null", QJsonValue::Null, QJsonArray(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeGroup(700, 0);
    storeGroup(701, 1);
    storeGroup(702, 0);  // listed: stays whatever the other list says
    QJsonObject reply{{"status", 1}};
    QJsonArray groups{QJsonObject{{"chatroomId", 702}, {"title", "listed"}}};
    if (c.chatrooms.isArray()) {
      reply.insert("chatrooms", groups);
    } else if (!c.chatrooms.isUndefined()) {
      reply.insert("chatrooms", c.chatrooms);
    }
    if (!c.anonymousRooms.isUndefined()) reply.insert("anonymousRooms", c.anonymousRooms);
    scriptList(reply);
    ASSERT_EQ(sync(), 1);
    EXPECT_EQ(stored(700) != nullptr, c.groupStays);
    EXPECT_EQ(stored(701) != nullptr, c.anonymousStays);
    if (c.chatrooms.isArray()) {
      ASSERT_TRUE(stored(702));
      EXPECT_EQ(stored(702)->groupName, "listed");
      EXPECT_EQ(stored(702)->joinStaus, 1);
    }
    inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"), {}); });
  }
}

// A list asked for before a group was stored here (made, joined or accepted while the request was
// on its way) cannot name it: its answer sweeps the groups stored before the request only.
TEST_F(GroupSyncTest, AGroupStoredWhileTheListIsOnItsWayStays) {
  storeGroup(703, 0);
  storeGroup(704, 1);
  emulator->clearRequests();
  emulator->respond(
      {{"method", "GET"},
       {"path", "/brisvane/chatroom/data"},
       {"hold", "list"},
       {"json", QJsonObject{{"status", 1}, {"chatrooms", QJsonArray()}, {"anonymousRooms", QJsonArray()}}}});
  auto result = std::make_shared<std::atomic<qint64>>(-100);
  servicer->groupTopic_syncGroup([result](qint64 code) { result->store(code); });
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/data", 1));
  storeGroup(705, 0, QStringLiteral("made meanwhile"));
  storeGroup(706, 1, QStringLiteral("joined meanwhile"));
  emulator->control("release", {{"name", "list"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return result->load() != -100; }, 15000));
  EXPECT_EQ(result->load(), 1);
  EXPECT_FALSE(stored(703));
  EXPECT_FALSE(stored(704));
  ASSERT_TRUE(stored(705));
  EXPECT_EQ(stored(705)->groupName, "made meanwhile");
  EXPECT_TRUE(stored(706));
  // The next list, asked for after they were stored, sweeps them.
  scriptList({{"status", 1}, {"chatrooms", QJsonArray()}, {"anonymousRooms", QJsonArray()}});
  ASSERT_EQ(sync(), 1);
  EXPECT_FALSE(stored(705));
  EXPECT_FALSE(stored(706));
}

// A group's data answer that comes in after a newer fetch's was applied holds the group as it was
// before: it is dropped, and the newer title stays.
TEST_F(GroupSyncTest, AnOlderDataAnswerHandledAfterANewerOneIsDropped) {
  makeGroup(707, {{"title", "first"}});
  storeGroup(707, 0, QStringLiteral("first"));
  emulator->clearRequests();
  const QJsonObject older{{"status", 1},
                          {"chatrooms", QJsonArray{QJsonObject{{"chatroomId", 707}, {"title", "first"}}}}};
  emulator->respond({{"method", "GET"}, {"path", "/brisvane/chatroom/data"}, {"hold", "older"}, {"json", older}});
  auto olderResult = std::make_shared<std::atomic<qint64>>(-100);
  servicer->getChatRoomInfoAndUpdateByObject(stored(707), [olderResult](qint64 code) { olderResult->store(code); });
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/data", 1));
  emulator->control("groups.update", {{"id", 707}, {"title", "renamed"}});
  EXPECT_EQ(await([&](auto done) { servicer->getChatRoomInfoAndUpdateByObject(stored(707), done); }), 1);
  EXPECT_EQ(stored(707)->groupName, "renamed");
  emulator->control("release", {{"name", "older"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return olderResult->load() != -100; }, 15000));
  EXPECT_EQ(stored(707)->groupName, "renamed");
}

TEST_F(GroupSyncTest, FailuresChangeNothing) {
  storeGroup(700, 0);
  auto& prefs = AccountPreferenceManager::instance();
  ASSERT_TRUE(prefs.setGroupListUpdateTime(1, "alice"));
  for (qint64 status : {4, 0}) {
    scriptList({{"status", status}, {"chatrooms", QJsonArray()}, {"anonymousRooms", QJsonArray()}});
    EXPECT_EQ(sync(), status);
  }
  emulator->respond({{"method", "GET"}, {"path", "/brisvane/chatroom/data"}, {"status", 500}, {"json", QJsonObject()}});
  EXPECT_NE(sync(), 1);
  EXPECT_TRUE(stored(700));
  EXPECT_EQ(prefs.getGroupListUpdateTimeByAccountName("alice"), 1);
  scriptList({{"status", 1}, {"chatrooms", QJsonArray()}, {"anonymousRooms", QJsonArray()}});
  EXPECT_EQ(sync(), 1);
  EXPECT_GT(prefs.getGroupListUpdateTimeByAccountName("alice"), 1);
}

TEST_F(GroupSyncTest, NewGroupsTakeTheRecordsValues) {
  struct Case {
    qint64 id;
    QJsonObject more;
    qint64 sendToDeleteTime;  // 0: none
    bool mute;
    qint64 keepMute;
  };
  const Case cases[] = {
      {801, {{"messageSurvivalLimit", 600000}, {"mute_expire", 1}}, 1261440000, true, 0},
      {802, {{"messageSurvivalLimit", 86400000}, {"mute_expire", qint64(1700000000000)}}, 86400, false, 1700000000000},
      {803, {{"messageSurvivalLimit", -1}, {"mute_expire", 0}, {"mute", 1}}, 0, false, 0},
      {804, {{"mute", 1}}, 0, true, 0},
      {805, {}, 0, false, 0},
  };
  QJsonArray groups;
  for (const Case& c : cases) {
    QJsonObject record{
        {"chatroomId", c.id}, {"title", "new"}, {"memberMtime", 5000}, {"joinTime", qint64(1700000000999)}};
    for (auto it = c.more.begin(); it != c.more.end(); ++it) record.insert(it.key(), it.value());
    groups.append(record);
  }
  const QJsonObject anonymous{{"chatroomId", 806}, {"me", QJsonObject{{"userName", "ghost-7"}}}, {"isOfficial", 1}};
  scriptList({{"status", 1}, {"chatrooms", groups}, {"anonymousRooms", QJsonArray{anonymous}}});
  ASSERT_EQ(sync(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const GroupInfoPtr group = stored(c.id);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->sendToDeleteTime.value_or(0), c.sendToDeleteTime);
    EXPECT_EQ(group->mute, c.mute);
    EXPECT_EQ(group->keep_mute_millisecond.value_or(0), c.keepMute);
    EXPECT_EQ(group->memberList, "");
    EXPECT_EQ(group->type, 0);
    EXPECT_EQ(group->confirmDate, 1700000000.0);
    // Messages are refused from before the service's join time, never from when this computer
    // stored the group.
    EXPECT_EQ(group->receiveInviteTime, 1700000000.0);
    EXPECT_EQ(group->lastReceiveMessageId, -1);
  }
  const GroupInfoPtr ghost = stored(806);
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->type, 1);
  EXPECT_EQ(ghost->anonymous_name, "ghost-7");
  EXPECT_FALSE(ghost->receiveInviteTime) << "a record without a join time dates no invitation";
  // The first meeting fetches no member list, but each new group's own data (its key among it).
  EXPECT_EQ(emulator->requests("/brisvane/chatroom/multi/member").size(), 0);
  QStringList asked;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    asked.clear();
    for (const QJsonValue& request : emulator->requests("/brisvane/chatroom/data"))
      asked << request.toObject().value("query").toObject().value("room").toString();
    asked.removeAll(QString());
    return asked.size() >= 6;
  }));
  asked.sort();
  EXPECT_EQ(asked, QStringList({"801", "802", "803", "804", "805", "806"}));
}

TEST_F(GroupSyncTest, ExistingGroupsFollowTheService) {
  const double joinDate = 1700000000;
  storeGroup(900, 0, "old name");
  inDB([&](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET speaking_frequency = 30, ban_expired_time = 99, "
                                    "member_modify_time = 10 WHERE id = 900"),
                     {});
    for (double serverTime : {joinDate - 10, joinDate + 10}) {
      db.executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, msg, show, server_time, time) "
                                      "VALUES (900, 1, 'hi', 1, ?, ?)"),
                       {serverTime, serverTime});
    }
  });
  makeGroup(900, {{"title", "new name"}});
  emulator->control("groups.member", {{"id", 900}, {"account", "alice"}, {"joinTime", qint64(joinDate * 1000)}});
  // A group moved to the anonymous list keeps its row and becomes anonymous.
  const QJsonObject record{{"chatroomId", 900},
                           {"title", "new name"},
                           {"memberMtime", 20},
                           {"joinTime", joinDate * 1000},
                           {"isOfficial", 1}};
  scriptList({{"status", 1}, {"chatrooms", QJsonArray()}, {"anonymousRooms", QJsonArray{record}}});
  ASSERT_EQ(sync(), 1);
  const GroupInfoPtr group = stored(900);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->groupName, "new name");
  EXPECT_EQ(group->type, 1);
  EXPECT_EQ(group->speaking_frequency, 0);
  EXPECT_EQ(group->ban_expired_time.value_or(0), 0);
  EXPECT_EQ(group->official_group, 1);
  EXPECT_EQ(group->confirmDate, joinDate);
  qint64 left = -1;
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM GroupMessage WHERE group_id = 900"), {});
    if (rs.next()) left = rs.longLongIntForColumn(QStringLiteral("n"));
  });
  EXPECT_EQ(left, 1);
  // A newer member time fetches the member list; the refresh stores the time.
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored(900)->memberModifyTime == 20; }, 15000));
  EXPECT_EQ(emulator->requests("/brisvane/chatroom/multi/member").size(), 1);
}

// Open chat views hear of a stored group whose record changed (a new speaking frequency here),
// once, after the list is applied; a group the list leaves as it was is not told.
TEST_F(GroupSyncTest, AChangedGroupIsToldToTheOpenChatViews) {
  const QJsonArray steady{QJsonObject{{"chatroomId", 910}, {"title", "steady"}},
                          QJsonObject{{"chatroomId", 911}, {"title", "steady"}}};
  for (qint64 id : {910, 911}) storeGroup(id, 0, QStringLiteral("steady"));
  scriptList({{"status", 1}, {"chatrooms", steady}, {"anonymousRooms", QJsonArray()}});
  ASSERT_EQ(sync(), 1);
  testsupport::drain();
  QList<qint64> told;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageUpdatedImmediateNotification, {}, {}, [&](const platform::Notification& n) {
        if (n.userInfo.value(engine::hub::kTypeKey).toInt() != DNMRIMRetainMessageServicer::kRoomChangedUpdateType)
          return;
        const GroupInfoPtr group = n.userInfo.value(engine::hub::kChatKey).value<GroupInfoPtr>();
        if (group) told << group->groupId.value_or(0);
      });
  scriptList(
      {{"status", 1},
       {"chatrooms", QJsonArray{QJsonObject{{"chatroomId", 910}, {"title", "steady"}, {"speakingFrequency", 30000}},
                                QJsonObject{{"chatroomId", 911}, {"title", "steady"}}}},
       {"anonymousRooms", QJsonArray()}});
  ASSERT_EQ(sync(), 1);
  testsupport::drain();
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(stored(910)->speaking_frequency, 30);
  EXPECT_EQ(told, QList<qint64>{910});
}

TEST_F(GroupSyncTest, LaunchSyncsTheGroupsThenTheLaterAreas) {
  makeGroup(950, {{"title", "from launch"}});
  auto order = journal;
  DNMRIMRetainMessageServicer::setLaterAreas(
      {[order](DNMRIMRetainMessageServicer& s) { order->add("remote controls " + s.userName()); },
       [order](DNMRIMRetainMessageServicer& s) { order->add("kanbans " + s.userName()); }});
  servicer->launchSchedule();
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored(950) != nullptr; }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return journal->entries().size() == 2; }));
  EXPECT_EQ(journal->entries(), (QStringList{"remote controls alice", "kanbans alice"}));
  EXPECT_EQ(stored(950)->groupName, "from launch");
  EXPECT_TRUE(servicer->lastExecuteGetAnnounceAndRemoteControlTime());
  EXPECT_EQ(servicer->state(), 1);
  DNMRIMRetainMessageServicer::setLaterAreas({});
}

TEST_F(GroupSyncTest, InstalledKindAnswersTheReceiveServicersRequests) {
  // The group is on the service before the start: the start's one group list sync brings it in.
  makeGroup(960, {{"title", "reloaded"}});
  // The later areas run once the start's group sync is over: the rename comes after it, so that
  // sync cannot write the old title over the reload's.
  auto synced = std::make_shared<std::atomic<bool>>(false);
  DNMRIMRetainMessageServicer::setLaterAreas(
      {[synced](DNMRIMRetainMessageServicer&) { *synced = true; }, [](DNMRIMRetainMessageServicer&) {}});
  DNMRIMRetainMessageServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName("alice"));
  ASSERT_TRUE(requests);
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored(960) != nullptr && synced->load(); }, 15000));
  emulator->control("groups.update", {{"id", 960}, {"title", "renamed on the service"}});
  requests->getChatRoomInfoAndUpdateByObject(stored(960));
  EXPECT_TRUE(testsupport::spinUntil([&] { return stored(960)->groupName == "renamed on the service"; }, 15000));
  DNMRIMRetainMessageServicer::setLaterAreas({});
}

}  // namespace
}  // namespace retainedtest
