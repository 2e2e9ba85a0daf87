/*
 * Checks how message records and reminder JSON are gathered into one group per chat room key, and
 * how a group's sort number climbs as numbers are fed to it.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "core/schedule/BVMeDetailMessageUIModel.h"

namespace {

BVMeDetailMessageUIModel::Ptr record(const QString& key, std::optional<double> sort) {
  auto r = std::make_shared<BVMeDetailMessageUIModel>();
  r->chatRoomKey = key;
  r->sortNumber = sort;
  return r;
}

}  // namespace

TEST(ScheduleRecords, BiggerSortNumberComparesWholeParts) {
  BVMeChatroomUIModel group;
  group.updateBiggerSortNumber(std::nullopt);
  EXPECT_FALSE(group.sortNumber.has_value());
  for (double n : {5.0, 9.0, 7.0}) group.updateBiggerSortNumber(n);
  EXPECT_EQ(group.sortNumber, 9.0);
  // Only whole parts count: 9.5 is cut to 9, which does not beat the held 9.0, while 10.0 below
  // does.
  group.updateBiggerSortNumber(9.5);
  EXPECT_EQ(group.sortNumber, 9.0) << "a tie keeps the held value";
  group.updateBiggerSortNumber(10.0);
  EXPECT_EQ(group.sortNumber, 10.0);
  EXPECT_TRUE(group.messages().empty());
  // messages() hands out the group's own list, so the push shows in the next call.
  group.messages().push_back(record("a", 1));
  EXPECT_EQ(group.messages().size(), 1u);
}

TEST(ScheduleRecords, GroupsPerConversationInArrivalOrder) {
  const auto a1 = record("alice", 3), b = record("55", 20), a2 = record("alice", 30), loose1 = record(QString(), 1),
             loose2 = record(QString(), 2);
  const auto groups = BVMeChatroomUIModel::group({a1, b, loose1, a2, loose2});
  // The two "alice" records share a group though "55" arrives between them; "55" and the two
  // keyless records make three more. The assert stops the test before a short list is indexed.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0]->chatRoom, "alice");
  EXPECT_EQ(groups[0]->sortNumber, 30.0);
  ASSERT_EQ(groups[0]->messages().size(), 2u);
  // Compares pointers: the group holds the same record object, not a copy.
  EXPECT_EQ(groups[0]->messages()[0], a1);
  EXPECT_EQ(groups[0]->messages()[1], a2);
  EXPECT_EQ(groups[1]->chatRoom, "55");
  // Records without a key never share a group.
  EXPECT_EQ(groups[2]->messages().front(), loose2);
  EXPECT_EQ(groups[3]->messages().front(), loose1);
}

TEST(ScheduleRecords, RemindersGroupByChatRoom) {
  const QJsonObject r1{{"ChatRoom", "bob"}, {"CreateTimeNumber", 4}},
      r2{{"ChatRoom", "carol"}, {"CreateTimeNumber", 9}}, r3{{"ChatRoom", "bob"}, {"CreateTimeNumber", 12}};
  const auto groups = ReminderUIData::group({r1, r2, r3});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->chatRoom, "bob");
  // The larger of bob's 4 and 12.
  EXPECT_EQ(groups[0]->sortNumber, 12.0);
  EXPECT_EQ(groups[0]->reminders().size(), 2u);
  EXPECT_EQ(groups[1]->chatRoom, "carol");
}
