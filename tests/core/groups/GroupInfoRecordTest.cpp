// The group row: insert, full write, row read, refresh, equality and dictionary forms, on a
// real keyed account database.
#include <gtest/gtest.h>

#include "GroupInfoTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/NotificationNames.h"

using database::Connection;
using namespace groupinfotest;

// The tests look at a group from two sides: groupRow gives the raw columns, and readByGroupID
// gives the object built from them. Comparing both with the object that was written shows which
// fields a write stores, which it skips and which default a skipped one gets.
class GroupInfoRecordTest : public GroupInfoTest {};

TEST_F(GroupInfoRecordTest, InsertStoresEveryValueAndLeavesTheSyncColumnsAtTheirDefaults) {
  GroupInfoPtr g = group(101, QStringLiteral("Team"));
  // A quarter is exact in binary, so the time can be compared for equality after its trip through
  // the database.
  g->lastUpdateTime = 1700000000.25;
  g->inputText = QStringLiteral("{\"type\":0,\"text\":\"draft\"}");
  g->memberList = QStringLiteral("[]");
  g->favorite = true;
  g->mute = true;
  g->photoKey = QStringLiteral("p1");
  g->keyVer = 3;
  g->confirmDate = 1690000000.0;
  g->member_admin_level = 0x200;
  g->chatroom_function_control = 4;
  g->memberCount = 12;
  g->relation = -1;
  g->type = 1;
  g->anonymous_name = QStringLiteral("anon");
  g->switchChat = true;
  // Beyond 32 bits, so a narrower read or write would change it.
  g->disbandTimestamp = 1800000000000;
  g->encryptMode = QStringLiteral("GROUP_ENCRYPT");
  g->mainGroupId = 55;
  g->isPrivateGroup = true;
  // Values the insert does not write.
  g->memberModifyTime = 77;
  g->official_group = 1;
  g->speaking_frequency = 9;
  g->ban_expired_time = 9;
  g->last_send_msg_time = 9;
  g->draftServerTime = 5.0;
  // The flags stay set until someone clears them; cleared here, they can only come from the
  // insert.
  clearReloadFlags();
  ASSERT_TRUE(g->createNextReloadShow());
  const ReloadFlags flags = ReloadFlags::now();
  EXPECT_TRUE(flags.chatList && flags.contacts && flags.favorites);

  const QVariantMap values = groupRow(101);
  // The default is -1 and not 0, so it shows that the 77 above was not written.
  EXPECT_EQ(values.value("member_modify_time").toLongLong(), -1);
  // A 0 here can also stand for a NULL column: groupRow leaves those out, and a missing value
  // converts to 0.
  for (const char* column : {"official_group", "speaking_frequency", "ban_expired_time", "last_send_msg_time"})
    EXPECT_EQ(values.value(column).toLongLong(), 0) << column;
  EXPECT_FALSE(values.contains("draft_server_time"));

  GroupInfoPtr read = GroupInfo::readByGroupID(101);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->groupName, QStringLiteral("Team"));
  EXPECT_EQ(read->lastUpdateTime, 1700000000.25);
  // The column holds the JSON text, and the getter returns just the "text" part of it.
  EXPECT_EQ(read->getInputTextString(), QStringLiteral("draft"));
  EXPECT_TRUE(read->favorite);
  EXPECT_TRUE(read->mute);
  EXPECT_EQ(read->keyVer, 3);
  EXPECT_EQ(read->member_admin_level, 0x200);
  EXPECT_EQ(read->chatroom_function_control, 4);
  EXPECT_EQ(read->memberCount, 12);
  EXPECT_EQ(read->relation, -1);
  EXPECT_EQ(read->type, 1);
  EXPECT_EQ(read->anonymous_name, QStringLiteral("anon"));
  EXPECT_TRUE(read->switchChat);
  EXPECT_EQ(read->disbandTimestamp, 1800000000000);
  EXPECT_EQ(read->encryptMode, QStringLiteral("GROUP_ENCRYPT"));
  EXPECT_EQ(read->mainGroupId, 55);
  EXPECT_TRUE(read->isPrivateGroup);
  EXPECT_EQ(read->memberModifyTime, -1);
  // A draft whose time column is NULL reads with the time 0.
  EXPECT_EQ(read->draftServerTime, 0.0);
  EXPECT_EQ(read->searchKey(), QStringLiteral("Team"));
}

TEST_F(GroupInfoRecordTest, DuplicateIdFailsKeepsTheRowAndStillFlagsAndAnnounces) {
  store(group(7, QStringLiteral("First")));
  // Created after the first store, so that insert's notification is not in the count.
  NotificationRecorder updates(foundation::kContactDataUpdateNotification);

  clearReloadFlags();
  // The id is taken, so the insert fails, yet the flags and the notification come all the same.
  // Callers must go by the return value and not by the notification.
  EXPECT_FALSE(group(7, QStringLiteral("Second"))->create());
  EXPECT_TRUE(ReloadFlags::now().chatList);
  EXPECT_EQ(updates.received(), 1);

  clearReloadFlags();
  inDB([&](Connection& db) { EXPECT_FALSE(group(7, QStringLiteral("Third"))->createWithDB(db)); });
  EXPECT_TRUE(ReloadFlags::now().favorites);
  EXPECT_EQ(updates.received(), 2);

  EXPECT_EQ(groupRow(7).value("group_name").toString(), QStringLiteral("First"));
}

TEST_F(GroupInfoRecordTest, DraftTimeIsReadOnlyWhileADraftIsHeld) {
  struct Case {
    const char* inputText;
    QVariant draftTime;
    std::optional<double> expected;
  };
  // A held draft without a time gives 0.0, while no draft gives no value at all, even though the
  // column holds a time. Empty text, text that is not JSON and JSON with an empty "text" all count
  // as no draft.
  const Case cases[] = {
      {"{\"type\":0,\"text\":\"hi\"}", QVariant(), 0.0},
      {"{\"type\":0,\"text\":\"hi\"}", 1700000000.5, 1700000000.5},
      {"", 1700000000.5, std::nullopt},
      {"not json", 1700000000.5, std::nullopt},
      {"{\"type\":0,\"text\":\"\"}", 1700000000.5, std::nullopt},
  };
  qint64 id = 200;
  for (const Case& c : cases) {
    store(group(++id));
    // Written by SQL because the insert does not store draft_server_time.
    exec(QStringLiteral("UPDATE GroupInfo SET input_text = ?, draft_server_time = ? WHERE id = ?"),
         {QString::fromUtf8(c.inputText), c.draftTime, id});
    GroupInfoPtr read = GroupInfo::readByGroupID(id);
    ASSERT_TRUE(read);
    // Both sides are optionals, so 0.0 and "no value" do not compare equal.
    EXPECT_EQ(read->draftServerTime, c.expected) << c.inputText;
  }
}

TEST_F(GroupInfoRecordTest, FullUpdateWritesItsColumnsAndLeavesTheOthers) {
  // The draft, keep_mute_millisecond and anonymous_name get a first value through the insert;
  // changing them later shows whether the full update touches them.
  GroupInfoPtr g = group(9);
  g->inputText = QStringLiteral("{\"type\":0,\"text\":\"keep\"}");
  g->keep_mute_millisecond = 5;
  g->anonymous_name = QStringLiteral("me");
  store(g);

  g->groupName = QStringLiteral("Renamed");
  g->qrCodeToken = QStringLiteral("tok");
  g->sendToDeleteTime = 60;
  g->joinStaus = -1;
  // These three are changed in memory alone. update() skips their columns, so the row still holds
  // "keep", 5 and "me" at the end.
  g->inputText = QStringLiteral("");
  g->keep_mute_millisecond = 0;
  g->anonymous_name = QStringLiteral("other");
  NotificationRecorder updates(foundation::kContactDataUpdateNotification);
  clearReloadFlags();
  g->update();
  EXPECT_EQ(updates.received(), 1);
  EXPECT_TRUE(ReloadFlags::now().contacts);

  const QVariantMap values = groupRow(9);
  EXPECT_EQ(values.value("group_name").toString(), QStringLiteral("Renamed"));
  EXPECT_EQ(values.value("qr_code_token").toString(), QStringLiteral("tok"));
  // The column names differ from the fields here: sendToDeleteTime goes to send_due_date and
  // joinStaus to status.
  EXPECT_EQ(values.value("send_due_date").toLongLong(), 60);
  EXPECT_EQ(values.value("status").toLongLong(), -1);
  EXPECT_EQ(values.value("input_text").toString(), QStringLiteral("{\"type\":0,\"text\":\"keep\"}"));
  EXPECT_EQ(values.value("keep_mute_millisecond").toLongLong(), 5);
  EXPECT_EQ(values.value("anonymous_name").toString(), QStringLiteral("me"));
}

TEST_F(GroupInfoRecordTest, TheWallpaperColumnsSurviveAReadAndAFullUpdate) {
  GroupInfoPtr g = group(14);
  g->bgFileName = QStringLiteral("wallpaper_05");
  g->backgroundKey = QStringLiteral("photo-key");
  store(g);
  GroupInfoPtr read = GroupInfo::readByGroupID(14);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bgFileName, QStringLiteral("wallpaper_05"));
  EXPECT_EQ(read->backgroundKey, QStringLiteral("photo-key"));
  // Written back whole, the user's wallpaper stays.
  read->groupName = QStringLiteral("Renamed");
  // update() writes from the object, so a column the row reader skipped would be overwritten with
  // an empty value. A new column in the full update therefore has to be read as well.
  read->update();
  EXPECT_EQ(groupRow(14).value("background_file_name").toString(), QStringLiteral("wallpaper_05"));
}

TEST_F(GroupInfoRecordTest, TextTypedCountColumnsReadAsNumbers) {
  store(group(12));
  // Columns added by a migration step carry TEXT affinity there.
  exec(QStringLiteral("UPDATE GroupInfo SET member_count = '5', chatroom_function_control = '2' WHERE id = 12"));
  // The values were stored as text; the reader must convert them and not expect an integer type.
  GroupInfoPtr read = GroupInfo::readByGroupID(12);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->memberCount, 5);
  EXPECT_EQ(read->chatroom_function_control, 2);
}

TEST_F(GroupInfoRecordTest, JoinStateAndSearchKeyAndEquality) {
  GroupInfo g;
  // Not joined means exactly -1 or 0. Other negative values such as -2 do not count, so a test for
  // "below 1" would be wrong.
  for (int relation : {-1, 0}) {
    g.relation = relation;
    EXPECT_TRUE(g.isNotJoinGroup()) << relation;
  }
  for (int relation : {1, 2, -2}) {
    g.relation = relation;
    EXPECT_FALSE(g.isNotJoinGroup()) << relation;
  }
  // The relation is still -2 from the loop and the setter does not change it. The same holds for
  // setSearchKey below: the key is derived from the group name, which is unset.
  g.setIsNotJoinGroup(true);
  EXPECT_FALSE(g.isNotJoinGroup());
  EXPECT_EQ(g.searchKey(), QStringLiteral(""));
  g.setSearchKey(QStringLiteral("x"));
  EXPECT_EQ(g.searchKey(), QStringLiteral(""));

  GroupInfo a, b, noId1, noId2;
  a.groupId = 4;
  b.groupId = 4;
  EXPECT_TRUE(a.isEqual(b));
  b.groupId = 5;
  EXPECT_FALSE(a.isEqual(b));
  // Without ids two records are equal only if they are the same object; two missing ids do not
  // match each other.
  EXPECT_TRUE(noId1.isEqual(noId1));
  EXPECT_FALSE(noId1.isEqual(noId2));
  Contact contact;
  EXPECT_FALSE(a.isEqual(contact));
}

TEST_F(GroupInfoRecordTest, RefreshReloadsTheRowAndDropsTheMemberCaches) {
  GroupInfoPtr g = group(30);
  g->memberList = QStringLiteral("[{\"userName\":\"amy\"}]");
  store(g);
  // This lookup and getMemberUsers fill the two caches, memberListDict and memberContactArray,
  // that the refresh must drop.
  ASSERT_TRUE(g->memberObjWithUserName(QStringLiteral("amy")));
  g->getMemberUsers();
  ASSERT_TRUE(g->memberContactArray);

  // The row changes behind the object's back, so without the refresh it would go on answering with
  // "amy".
  exec(QStringLiteral("UPDATE GroupInfo SET group_name = 'New', member_list = ? WHERE id = 30"),
       {QStringLiteral("[{\"userName\":\"bob\"}]")});
  g->updateNewPropertyFromDB();
  EXPECT_EQ(g->groupName, QStringLiteral("New"));
  EXPECT_FALSE(g->memberContactArray);
  EXPECT_FALSE(g->memberListDict);
  // The lookup index is built again from the new member list on first use.
  EXPECT_TRUE(g->memberObjWithUserName(QStringLiteral("bob")));

  // A removed row leaves the values as they were.
  exec(QStringLiteral("DELETE FROM GroupInfo WHERE id = 30"));
  g->updateNewPropertyFromDB();
  EXPECT_EQ(g->groupName, QStringLiteral("New"));
}

TEST_F(GroupInfoRecordTest, DictionaryFormsAndListAll) {
  // This group is not stored, which is why listAll does not return 40 further down.
  GroupInfoPtr g = group(40, QStringLiteral("Dict"));
  g->confirmDate = 1700000000.0;
  g->favorite = true;
  // A template value wins over the record's own, and a template entry without a value is left out
  // of the result.
  const QVariantMap dict = g->toDictionaryWithTemplate({{"group_name", "Templated"}, {"extra", QVariant()}});
  // The date is kept in seconds and handed out as text in milliseconds: 1700000000 times 1000.
  EXPECT_EQ(dict.value("confirm_date").toString(), QStringLiteral("1700000000000"));
  EXPECT_EQ(dict.value("favorite").toBool(), true);
  EXPECT_EQ(dict.value("group_name").toString(), QStringLiteral("Templated"));
  EXPECT_FALSE(dict.contains("extra"));
  EXPECT_FALSE(dict.contains("photo_key"));

  GroupInfo back;
  back.initWithDictionary({{"id", 40}, {"confirm_date", "1700000000999"}, {"mute", 1}});
  EXPECT_EQ(back.groupId, 40);
  // Whole seconds are kept: 1700000000999 ms becomes 1700000000, where rounding would have given
  // 1700000001.
  EXPECT_EQ(back.confirmDate, 1700000000.0);
  EXPECT_TRUE(back.mute);

  store(group(41));
  GroupInfoPtr unfinished = group(42);
  unfinished->lastReceiveMessageId = -2;
  store(unfinished);
  QList<qint64> ids;
  for (const GroupInfoPtr& each : GroupInfo::listAll()) ids.append(each->groupId.value_or(0));
  // The unfinished group 42 is left out, and allConvertToDictionary counts the same single group.
  EXPECT_EQ(ids, QList<qint64>({41}));
  EXPECT_EQ(GroupInfo::allConvertToDictionary().size(), 1);
}

TEST_F(GroupInfoRecordTest, CreateModelsLogsTheFailingGroupAndKeepsTheRest) {
  store(group(50));
  recordtest::LogCapture log;
  NotificationRecorder updates(foundation::kContactDataUpdateNotification);
  // Group 50 is already stored and comes first, so finding 51 afterwards shows that one failure
  // does not stop or undo the batch.
  GroupInfo::createModels({group(50), group(51)});
  EXPECT_TRUE(log.contains(QStringLiteral("createModels -- create GroupInfo fail -- 50")));
  EXPECT_FALSE(groupRow(51).isEmpty());
  // One notification for the whole batch, not one for each group.
  EXPECT_EQ(updates.received(), 1);
}
