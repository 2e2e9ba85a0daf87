#include <gtest/gtest.h>

#include <QJsonDocument>

#include "RecordTestSupport.h"
#include "core/engine/GroupRead.h"

using database::Connection;

namespace {

QJsonArray readArray(const char* json) {
  return QJsonDocument::fromJson(json).array();
}

GroupReadPtr recordOf(qint64 groupId, const QList<std::pair<QString, double>>& members, bool withMap) {
  auto record = std::make_shared<GroupRead>();
  record->groupID = groupId;
  for (const auto& [name, time] : members) {
    auto member = std::make_shared<UserReadTime>();
    member->account_name = name;
    member->read_time = time;
    record->memberReadStats << member;
    if (withMap) record->memberReadStatsDict.insert(name, member);
  }
  return record;
}

// name -> moment of the group's stored rows.
QMap<QString, double> storedTimes(qint64 groupId, Connection& db) {
  QMap<QString, double> out;
  if (const GroupReadPtr record = GroupRead::readGroupID(groupId, db)) {
    for (const auto& member : record->memberReadStats) out.insert(member->account_name, *member->read_time);
  }
  return out;
}

}  // namespace

TEST(GroupReadRecord, ServerArrayKeepsNamedEntriesInOrderOneMillisecondLater) {
  const GroupReadPtr record = GroupRead::initWithReadArray(
      readArray(R"([{"user_name":"ann","server_time":1000},{"server_time":5},{"user_name":"bob","server_time":0},
                    {"user_name":"cy"},{"user_name":"ann","server_time":7000}])"),
      9);
  ASSERT_EQ(record->groupID, 9);
  QStringList names;
  for (const auto& member : record->memberReadStats) names << member->account_name;
  EXPECT_EQ(names, (QStringList{"ann", "bob", "cy", "ann"}));
  EXPECT_DOUBLE_EQ(*record->memberReadStats[0]->read_time, 1.001);
  EXPECT_DOUBLE_EQ(*record->memberReadStats[1]->read_time, 0.001);
  EXPECT_DOUBLE_EQ(*record->memberReadStats[2]->read_time, 0.001);
  // The map holds the last of a repeated name.
  EXPECT_DOUBLE_EQ(*record->memberReadStatsDict.value("ann")->read_time, 7.001);
  EXPECT_FALSE(record->memberReadStats[0]->needUpdate);
}

TEST(GroupReadRecord, CountAndMemberTestShareOneReadRule) {
  // b's moment equals the message's: b read up to just before it, for the count as for the test.
  const GroupReadPtr record = recordOf(1, {{"me", 200}, {"a", 101}, {"b", 100}, {"d", 99}}, true);
  EXPECT_EQ(record->getReadCountByThisTime(100, "me"), 1);  // a; me avoided though later
  EXPECT_EQ(record->getReadCountByThisTime(100, "nobody"), 2);
  EXPECT_TRUE(record->checkThisUser("a", 100.0));
  EXPECT_FALSE(record->checkThisUser("b", 100.0));
  EXPECT_FALSE(record->checkThisUser("c", 100.0));  // no row
  EXPECT_FALSE(record->checkThisUser("a", std::nullopt));
  EXPECT_FALSE(record->checkThisUser("", 0.0));
  EXPECT_EQ(GroupRead().getReadCountByThisTime(0, "me"), 0);
  EXPECT_EQ(GroupRead().getTheBigestReadTime(), std::nullopt);
  EXPECT_EQ(record->getTheBigestReadTime(), 200);
}

TEST(GroupReadRecord, CountStopsAtOneHundred) {
  for (const auto& [members, expected] : QList<std::pair<int, int>>{{150, 100}, {100, 100}, {99, 99}}) {
    QList<std::pair<QString, double>> list;
    for (int i = 0; i < members; ++i) list.append({QStringLiteral("m%1").arg(i), 50});
    EXPECT_EQ(recordOf(1, list, false)->getReadCountByThisTime(10, "me"), expected) << members;
  }
}

TEST(GroupReadRecord, MemberTestWithoutMapLooksThroughTheList) {
  // Without a map any entry of the name that is later answers; with one only the mapped entry.
  const GroupReadPtr listOnly = recordOf(1, {{"a", 300}, {"a", 50}}, false);
  EXPECT_TRUE(listOnly->checkThisUser("a", 100.0));
  EXPECT_FALSE(listOnly->checkThisUser("a", 300.0));
  const GroupReadPtr mapped = recordOf(1, {{"a", 300}, {"a", 50}}, true);
  EXPECT_FALSE(mapped->checkThisUser("a", 100.0));
}

TEST(GroupReadRecord, DictionaryFormRoundsToWholeSecondsOnTheWayBack) {
  const GroupReadPtr record = recordOf(4, {{"ann", 12.3456}, {"bob", 0.001}}, true);
  auto nameless = std::make_shared<UserReadTime>();
  nameless->read_time = 1;
  record->memberReadStats << nameless;
  const QVariantMap dict = record->toDictionaryWithTemplate({{"extra", 1}, {"group_id", QVariant()}});
  EXPECT_EQ(dict.value("group_id").toLongLong(), 4);  // a null template value is not copied
  EXPECT_EQ(dict.value("extra").toInt(), 1);
  const QVariantList members = dict.value("member_read_states").toList();
  ASSERT_EQ(members.size(), 2);
  EXPECT_EQ(members[0].toMap().value("user_name").toString(), "ann");
  EXPECT_EQ(members[0].toMap().value("read_time").toString(), "12346");
  EXPECT_EQ(members[1].toMap().value("read_time").toString(), "1");

  GroupRead back;
  QVariantMap input = dict;
  QVariantList withGaps = members;
  withGaps.append(QVariantMap{{"read_time", "5000"}});  // no name: skipped
  withGaps.append(QVariantMap{{"user_name", "cy"}});    // no time: 1970
  input.insert("member_read_states", withGaps);
  ASSERT_TRUE(back.initWithDictionary(input));
  EXPECT_EQ(back.groupID, 4);
  ASSERT_EQ(back.memberReadStats.size(), 3);
  EXPECT_EQ(*back.memberReadStats[0]->read_time, 12.0);
  EXPECT_EQ(*back.memberReadStats[1]->read_time, 0.0);
  EXPECT_EQ(back.memberReadStats[2]->account_name, "cy");
  EXPECT_EQ(*back.memberReadStats[2]->read_time, 0.0);
  EXPECT_TRUE(back.memberReadStatsDict.isEmpty());
}

class GroupReadStoreTest : public recordtest::SignedInTest {};

TEST_F(GroupReadStoreTest, StoredMomentOnlyMovesForward) {
  const double t5 = 36005, t3 = 36003, t7 = 36007;
  inDB([&](Connection& db) {
    EXPECT_TRUE(GroupRead::inserOrReplaceGroup(1, "ann", t5, db));
    EXPECT_TRUE(GroupRead::inserOrReplaceGroup(1, "ann", t3, db));
    EXPECT_EQ(storedTimes(1, db).value("ann"), t5);
    // An equal moment raises nothing: Raise changes no row.
    UserReadTime same{"ann", t5};
    EXPECT_TRUE(same.inserOrReplaceNeedUpdateToGroupID(1, db));
    EXPECT_EQ(db.changes(), 0);
    EXPECT_TRUE(GroupRead::inserOrReplaceGroup(1, "ann", t7, db));
    EXPECT_EQ(storedTimes(1, db).value("ann"), t7);
    // Two groups keep their own row of a name.
    EXPECT_TRUE(GroupRead::inserOrReplaceGroup(2, "ann", t3, db));
    EXPECT_EQ(storedTimes(2, db).value("ann"), t3);
    EXPECT_EQ(storedTimes(1, db).value("ann"), t7);

    EXPECT_FALSE(GroupRead::inserOrReplaceGroup(std::nullopt, "ann", t7, db));
    EXPECT_FALSE(GroupRead::inserOrReplaceGroup(1, "", t7, db));
    EXPECT_FALSE(GroupRead::inserOrReplaceGroup(1, "bob", std::nullopt, db));
    EXPECT_FALSE(storedTimes(1, db).contains("bob"));
  });
  // The form without a handle runs on the account's write queue.
  EXPECT_TRUE(GroupRead::inserOrReplaceGroup(1, "bob", t3));
  const GroupReadPtr pooled = GroupRead::readGroupID(1);
  ASSERT_TRUE(pooled);
  EXPECT_EQ(pooled->memberReadStats.size(), 2);
  EXPECT_EQ(*pooled->memberReadStatsDict.value("bob")->read_time, t3);
}

TEST_F(GroupReadStoreTest, ReadsAfterATimeLeaveOutEqualAndEarlier) {
  ASSERT_TRUE(recordOf(5, {{"a", 101}, {"b", 100}, {"d", 99}}, false)->inserOrReplaceToDB());
  const GroupReadPtr after = GroupRead::readGroupID(5, 100.0);
  ASSERT_TRUE(after);
  ASSERT_EQ(after->memberReadStats.size(), 1);
  EXPECT_EQ(after->memberReadStats[0]->account_name, "a");
  EXPECT_TRUE(after->checkThisUser("a", 100.0));
  EXPECT_FALSE(after->checkThisUser("b", 100.0));

  EXPECT_EQ(GroupRead::readGroupID(5, 200.0), nullptr);
  EXPECT_EQ(GroupRead::readGroupID(6), nullptr);
  EXPECT_EQ(GroupRead::readGroupID(std::nullopt), nullptr);
  // Rows without a moment are not members.
  inDB([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate("INSERT INTO GroupRead (group_id, account_name, read_time) VALUES(7, 'x', NULL)"));
    EXPECT_EQ(GroupRead::readGroupID(7, db), nullptr);
  });
}

TEST_F(GroupReadStoreTest, WholeRecordStoresWriteSelectedMembersAndRefuseEmptyRecords) {
  const GroupReadPtr record = recordOf(3, {{"a", 10}, {"b", 20}, {"c", 30}}, true);
  record->memberReadStats[1]->needUpdate = true;
  inDB([&](Connection& db) {
    EXPECT_TRUE(record->inserOrReplaceNeedUpdateToDB(false, db));
    EXPECT_EQ(storedTimes(3, db).keys(), QStringList{"b"});
    EXPECT_TRUE(record->inserOrReplaceNeedUpdateToDB(true, db));
    EXPECT_EQ(storedTimes(3, db).keys(), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(GroupRead().inserOrReplaceNeedUpdateToDB(true, db));
    EXPECT_FALSE(recordOf(3, {}, true)->inserOrReplaceNeedUpdateToDB(true, db));
  });
  GroupRead noGroup = *record;
  noGroup.groupID.reset();
  EXPECT_FALSE(noGroup.create());
  EXPECT_FALSE(recordOf(3, {}, false)->create());
}

TEST_F(GroupReadStoreTest, ListAllGroupsRowsAndCreateModelsOverwrites) {
  ASSERT_TRUE(recordOf(1, {{"a", 10}, {"b", 20}}, false)->create());
  ASSERT_TRUE(recordOf(2, {{"a", 30}}, false)->create());
  // createModels moves a moment back, which no other writer does.
  GroupRead::createModels({recordOf(1, {{"a", 5}}, false), recordOf(9, {}, false)});

  QMap<qint64, QStringList> seen;
  for (const GroupReadPtr& record : GroupRead::listAll()) {
    EXPECT_TRUE(record->memberReadStatsDict.isEmpty());
    for (const auto& member : record->memberReadStats)
      seen[*record->groupID] << QStringLiteral("%1@%2").arg(member->account_name).arg(*member->read_time);
  }
  QStringList first = seen.value(1);
  first.sort();  // an overwritten row is a new row, so row order may change
  EXPECT_EQ(first, (QStringList{"a@5", "b@20"}));
  EXPECT_EQ(seen.value(2), QStringList{"a@30"});
  EXPECT_FALSE(seen.contains(9));

  const QVariantList dicts = GroupRead::allConvertToDictionaryWithTemplate({{"ignored", 1}});
  ASSERT_EQ(dicts.size(), 2);
  EXPECT_FALSE(dicts[0].toMap().contains("ignored"));
}
