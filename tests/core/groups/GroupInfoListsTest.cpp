// Group lookups by id, the lists of groups, the new-group highlight, the member-list checks
// and the reset of every group's last message.
#include <gtest/gtest.h>

#include <QDateTime>

#include "GroupInfoTestSupport.h"
#include "TestSupport.h"
#include "core/groups/GroupChat.h"

using database::Connection;
using namespace groupinfotest;

namespace {

// Keeps the order of the list it is given, so comparing the result also checks the order a query
// returns. A group without an id shows up as 0.
QList<qint64> ids(const QList<GroupInfoPtr>& groups) {
  QList<qint64> list;
  for (const GroupInfoPtr& g : groups) list.append(g->groupId.value_or(0));
  return list;
}

// Seconds with a millisecond fraction, the unit in which these tests write confirmDate.
double localNow() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

// The five groups of storeMix differ from a plain joined group in one property each, so the ids a
// list returns show which of those properties it filters on. Tests then alter rows with exec,
// which changes the table but not the GroupInfo objects they still hold.
class GroupInfoListsTest : public GroupInfoTest {
 protected:
  // Joined group 1 "alpha", unfinished 2, not joined 3, unnamed 4, favourite 5.
  void storeMix() {
    store(group(1, QStringLiteral("alpha")));
    GroupInfoPtr unfinished = group(2, QStringLiteral("beta"));
    // -2 in the last-message id is the mark of an unfinished group: listUnCreateCompleteGroups
    // finds group 2 by nothing else that sets it apart. The relation stays 1, so this group is not
    // also a not-joined one.
    unfinished->lastReceiveMessageId = -2;
    store(unfinished);
    GroupInfoPtr notJoined = group(3, QStringLiteral("Gamma"));
    notJoined->relation = 0;
    store(notJoined);
    GroupInfoPtr unnamed = group(4);
    // group() fills in the name "Group" when none is passed, so the name has to be cleared by
    // hand.
    unnamed->groupName = QString();
    store(unnamed);
    GroupInfoPtr fav = group(5, QStringLiteral("Delta"));
    fav->favorite = true;
    store(fav);
  }
};

TEST_F(GroupInfoListsTest, ReadByIdAnswersNothingForAnUnknownGroup) {
  EXPECT_FALSE(GroupInfo::readByGroupID(99));
  GroupInfoPtr g = group(1);
  // No message is stored in this test, so the id leads nowhere; the group must still be read, just
  // without a lastMessage.
  g->lastReceiveMessageId = 0;
  store(g);
  GroupInfoPtr read = GroupInfo::readByGroupID(1);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->lastMessage);
  inDB([&](Connection& db) { EXPECT_TRUE(GroupInfo::readByGroupID(1, db)); });
}

TEST_F(GroupInfoListsTest, ListsLeaveOutUnfinishedAndNotJoinedGroupsAsTheirTableSays) {
  storeMix();
  // Group 1 is "alpha" and group 5 is "Delta". A plain byte order would put "D" (68) before "a"
  // (97) and give 5, 1.
  EXPECT_EQ(ids(GroupInfo::listGroups()), QList<qint64>({1, 5}));  // ordered by lower-case name
  EXPECT_EQ(ids(GroupInfo::listFavoriteGroups()), QList<qint64>({5}));
  EXPECT_EQ(ids(GroupInfo::listUnjoinGroups()), QList<qint64>({3}));
  inDB([&](Connection& db) {
    EXPECT_EQ(ids(GroupInfo::listGroupsWithDB(db)), QList<qint64>({1, 5}));
    EXPECT_EQ(ids(GroupInfo::listUnjoinGroups(db)), QList<qint64>({3}));
  });

  // Unfinished and unnamed favourites: left out; a favourite without a time reads time 0.
  exec(QStringLiteral("UPDATE GroupInfo SET favorite = 1, last_update_time = NULL"));
  // All five rows are favourites now. Group 3 drops out as well, because it is not joined, which
  // leaves 1 and 5.
  const QList<GroupInfoPtr> favorites = GroupInfo::listFavoriteGroups();
  EXPECT_EQ(ids(favorites), QList<qint64>({1, 5}));
  for (const GroupInfoPtr& g : favorites) EXPECT_EQ(g->lastUpdateTime, 0.0);
}

TEST_F(GroupInfoListsTest, ListsOfGroupsWithMessages) {
  storeMix();
  // Each group gets one shown message, so whatever a list leaves out below is left out for a
  // property of the group and not for want of a message.
  for (qint64 id : {1, 2, 3, 4, 5}) storeMessage(id, 1, 1700000000.0 + id);
  GroupInfoPtr shown = group(6, QStringLiteral("shown only"));
  // Group 6 has no message at all; the show mark alone must bring it into the list without
  // favourites.
  shown->showInChatroomList = true;
  store(shown);
  storeMessage(7, 1, 1700000000.0);  // a message of no stored group
  GroupInfoPtr hiddenOnly = group(8, QStringLiteral("hidden"));
  store(hiddenOnly);
  storeMessage(8, 0, 1700000000.0);

  QList<qint64> avoid;
  inDB([&](Connection& db) { avoid = ids(GroupInfo::listHaveMessageGroupsAvoidFavorite(db)); });
  // Sorting first means that only membership is compared here, not the order of the list.
  std::sort(avoid.begin(), avoid.end());
  EXPECT_EQ(avoid, QList<qint64>({1, 2, 6}));  // no favourite, unnamed or not joined; unfinished kept
  QList<qint64> avoidPool = ids(GroupInfo::listHaveMessageGroupsAvoidFavorite());
  std::sort(avoidPool.begin(), avoidPool.end());
  EXPECT_EQ(avoidPool, avoid);

  // Here the favourite 5 counts and the show mark does not, so 6 is missing. Group 8 has just a
  // hidden message, and message 7 belongs to no row.
  QList<qint64> have = ids(GroupInfo::listHaveMessageGroups());
  std::sort(have.begin(), have.end());
  EXPECT_EQ(have, QList<qint64>({1, 2, 5}));
  // This list also takes the not-joined group 3, while the unnamed group 4 still stays out.
  QList<qint64> raw = ids(GroupInfo::listHaveMessageGroupsWithoutBadgeAndLastMessage());
  std::sort(raw.begin(), raw.end());
  EXPECT_EQ(raw, QList<qint64>({1, 2, 3, 5}));

  // Times now equal the ids, so newest first means highest id first. Groups 8 and 6 have the
  // latest times but no shown message, and 4 has no name, so a limit of 2 yields 5 and 3.
  exec(QStringLiteral("UPDATE GroupInfo SET last_update_time = id"));
  EXPECT_EQ(ids(GroupInfo::listHaveMessageGroupsWithLimit(2)), QList<qint64>({5, 3}));
  EXPECT_TRUE(GroupInfo::listHaveMessageGroupsWithLimit(0).isEmpty());
  // A negative limit means no limit, as in SQLite: groups 1, 2, 3 and 5 make the 4.
  EXPECT_EQ(GroupInfo::listHaveMessageGroupsWithLimit(-1).size(), 4);
}

TEST_F(GroupInfoListsTest, DraftListNeedsMoreThanTwentyStoredCharacters) {
  // The limit is strict and applies to the stored text, not to the draft inside it. The stored
  // form {"type":0,"text":""} is exactly 20 characters long, so a draft with an empty text stays
  // out of the list.
  GroupInfoPtr twenty = group(1, QStringLiteral("a"));
  twenty->inputText = QString(20, QLatin1Char('x'));
  store(twenty);
  GroupInfoPtr longer = group(2, QStringLiteral("b"));
  longer->inputText = QString(21, QLatin1Char('x'));
  store(longer);
  inDB([&](Connection& db) { EXPECT_EQ(ids(GroupInfo::listHaveDraftGroupMessageWithDB(db)), QList<qint64>({2})); });
}

TEST_F(GroupInfoListsTest, HighlightListsGroupsJoinedWithinADay) {
  GroupInfoPtr recent = group(1, QStringLiteral("recent"));
  // A day is 86400 seconds, so the two groups lie one second either side of the limit. The list
  // must be read within that second, or the recent group ages out too.
  recent->confirmDate = localNow() - 86399;
  store(recent);
  GroupInfoPtr old = group(2, QStringLiteral("old"));
  old->confirmDate = localNow() - 86401;
  store(old);
  EXPECT_EQ(ids(GroupInfo::listHighlightGroups()), QList<qint64>({1}));
}

TEST_F(GroupInfoListsTest, NewGroupCountAndItsClearing) {
  storeMix();
  // Marks every row, so the count of 3 is made up of groups 1, 3 and 5: a group that is not joined
  // still counts.
  exec(QStringLiteral("UPDATE GroupInfo SET new_invite = 1"));
  // Unfinished and unnamed groups are not counted.
  EXPECT_EQ(GroupInfo::hilightGroupCounts(), 3);
  GroupInfo::clearNewGroupHightlight();
  EXPECT_EQ(GroupInfo::hilightGroupCounts(), 0);
  EXPECT_EQ(hub->readUpdates, 1);
  // The unfinished group is not part of the count, so the zero above says nothing about it; its
  // own row shows that clearing left its mark in place.
  EXPECT_EQ(groupRow(2).value("new_invite").toLongLong(), 1);
}

TEST_F(GroupInfoListsTest, UnfinishedGroupsCarryOnlyTheirId) {
  storeMix();
  // The row holds the name "beta", yet the returned object has a null name. Callers that need more
  // than the id must read the group again.
  const QList<GroupInfoPtr> list = GroupInfo::listUnCreateCompleteGroups();
  ASSERT_EQ(ids(list), QList<qint64>({2}));
  EXPECT_TRUE(list.first()->groupName.isNull());
}

TEST_F(GroupInfoListsTest, MemberListChecks) {
  // The text form is name:number pairs joined by semicolons. The name is compared with its case,
  // and the number after the colon is not taken for a name.
  EXPECT_TRUE(GroupInfo::checkGroupMemberList(QStringLiteral("amy:1;bob:2"), QStringLiteral("bob")));
  EXPECT_FALSE(GroupInfo::checkGroupMemberList(QStringLiteral("amy:1;bob:2"), QStringLiteral("Bob")));
  EXPECT_FALSE(GroupInfo::checkGroupMemberList(QStringLiteral("amy:1;bob:2"), QStringLiteral("1")));

  struct Case {
    const char* memberList;
    bool expected;
  };
  // The value looked for is 3, as a JSON number, as a JSON string or after the colon in the text
  // form. 4294967299 has 3 in its low 32 bits and must not match. An element without a number,
  // such as "amy", does not stop the search from reaching "bob:3".
  const Case cases[] = {
      {"", false},
      {"[]", false},
      {"[{\"status\":3}]", true},
      {"[{\"status\":\"3\"}]", true},
      {"[{\"status\":4294967299}]", false},  // 2^32 + 3
      {"[1,{\"status\":2}]", false},
      {"[broken", false},
      {"amy;bob:3", true},
      {"amy:1;bob:2", false},
  };
  // A new record for each case, so nothing kept from one member list can reach the next.
  for (const Case& c : cases) {
    GroupInfo g;
    g.memberList = QString::fromUtf8(c.memberList);
    EXPECT_EQ(g.checkMemberUserNoKey(), c.expected) << c.memberList;
  }
}

TEST_F(GroupInfoListsTest, ResetClearsEveryLastMessageAndShowFlagButNoMessage) {
  GroupInfoPtr a = group(1);
  // Group 1 starts with values that differ from the expected ones, so it shows the reset at work;
  // group 2 already starts at -1.
  a->lastReceiveMessageId = 5;
  a->showInChatroomList = true;
  store(a);
  store(group(2));
  const qint64 message = storeMessage(1, 1, 1700000000.0);
  inDB([&](Connection& db) { EXPECT_TRUE(GroupInfo::removeAllGroupMessageandDataBase(db)); });
  for (qint64 id : {1, 2}) {
    const QVariantMap values = groupRow(id);
    EXPECT_EQ(values.value("last_msg_id").toLongLong(), -1);
    EXPECT_EQ(values.value("show").toLongLong(), 0);
  }
  // The reset changes the group rows alone: the message itself must still be marked as shown.
  inDB([&](Connection& db) {
    EXPECT_EQ(row(db, QStringLiteral("GroupMessage"), message).value("show").toLongLong(), 1);
  });
}

TEST_F(GroupInfoListsTest, LastMessageIsOnlyAShownMessageOfTheGroupItself) {
  GroupInfoPtr own = group(1, QStringLiteral("own"));
  own->favorite = true;
  store(own);
  GroupInfoPtr hidden = group(2, QStringLiteral("hidden"));
  hidden->favorite = true;
  store(hidden);
  GroupInfoPtr foreign = group(3, QStringLiteral("foreign"));
  foreign->favorite = true;
  store(foreign);
  const qint64 shownId = storeMessage(1, 1, 1700000100.0);
  const qint64 hiddenId = storeMessage(2, 0, 1700000200.0);
  // Group 9 has no row of its own; its message serves as the foreign one for group 3.
  const qint64 otherId = storeMessage(9, 1, 1700000300.0);
  // The time 5 is far from every message time, so lastUpdateTime reveals below whether it came
  // from the row or from the message.
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ?, last_update_time = 5 WHERE id = 1"), {shownId});
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ?, last_update_time = 5 WHERE id = 2"), {hiddenId});
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ?, last_update_time = 5 WHERE id = 3"), {otherId});

  GroupInfoPtr read = GroupInfo::readByGroupID(1);
  ASSERT_TRUE(read && read->lastMessage);
  EXPECT_EQ(read->lastMessage->chatId(), shownId);
  read = GroupInfo::readByGroupID(2);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->lastMessage);

  QHash<qint64, GroupInfoPtr> byId;
  for (const GroupInfoPtr& g : GroupInfo::listFavoriteGroups()) byId.insert(g->groupId.value_or(0), g);
  ASSERT_EQ(byId.size(), 3);
  ASSERT_TRUE(byId.value(1)->lastMessage);
  // With a usable last message the time is the message's own, 1700000100, and the row's 5 is
  // dropped.
  EXPECT_EQ(byId.value(1)->lastUpdateTime, 1700000100.0);
  // Never another group's message; without a message of its own the row's time stays.
  EXPECT_FALSE(byId.value(3)->lastMessage);
  EXPECT_EQ(byId.value(3)->lastUpdateTime, 5.0);
  EXPECT_FALSE(byId.value(2)->lastMessage);
  // Neither group has a shown message to put in place of the stored id, so both rows keep the id
  // they had.
  EXPECT_EQ(groupRow(3).value("last_msg_id").toLongLong(), otherId);
  EXPECT_EQ(groupRow(2).value("last_msg_id").toLongLong(), hiddenId);
}

TEST_F(GroupInfoListsTest, BadgesCountTheGroupsUnreadMessages) {
  GroupInfoPtr g = group(1, QStringLiteral("unread"));
  g->favorite = true;
  store(g);
  GroupInfoPtr quiet = group(2, QStringLiteral("quiet"));
  quiet->favorite = true;
  store(quiet);
  // The last argument is the read count, and 0 means unread. Group 1 has three unread messages,
  // one of them hidden, which gives a badge of 2.
  storeMessage(1, 1, 1700000000.0, 0);
  storeMessage(1, 1, 1700000001.0, 0);
  storeMessage(1, 0, 1700000002.0, 0);  // hidden
  storeMessage(2, 1, 1700000003.0, 1);  // read

  EXPECT_EQ(GroupInfo::readByGroupID(1)->badge, 2);
  EXPECT_EQ(GroupInfo::readByGroupID(2)->badge, 0);
  QHash<qint64, qint64> badges;
  for (const GroupInfoPtr& each : GroupInfo::listFavoriteGroups())
    badges.insert(each->groupId.value_or(0), each->badge);
  EXPECT_EQ(badges.value(1), 2);
  EXPECT_EQ(badges.value(2), 0);
  // This object was made before the messages were stored, so the badge of 2 has to come from the
  // refresh.
  g->updateNewPropertyFromDB();
  EXPECT_EQ(g->badge, 2);
}

TEST_F(GroupInfoListsTest, AStaleLastMessageIsRepairedFromTheGroupsNewestMessage) {
  GroupInfoPtr g = group(1, QStringLiteral("stale"));
  g->favorite = true;
  store(g);
  const qint64 own = storeMessage(1, 1, 1700000100.0);
  // This message is 800 seconds newer than the group's own, so a search by time that ignored the
  // group would pick it.
  const qint64 foreign = storeMessage(2, 1, 1700000900.0);
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = 1"), {foreign});

  const QList<GroupInfoPtr> list = GroupInfo::listFavoriteGroups();
  ASSERT_EQ(list.size(), 1);
  ASSERT_TRUE(list.first()->lastMessage);
  EXPECT_EQ(list.first()->lastMessage->chatId(), own);
  EXPECT_EQ(list.first()->lastReceiveMessageId, own);
  EXPECT_EQ(list.first()->lastUpdateTime, 1700000100.0);
  // The list already carries the repaired id, but the row is written later. Waiting here also
  // matters for the next step: a late write would replace the foreign id set there and break the
  // last check.
  EXPECT_TRUE(testsupport::spinUntil([&] { return groupRow(1).value("last_msg_id").toLongLong() == own; }));

  // The refresh takes the same message but writes nothing.
  exec(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ? WHERE id = 1"), {foreign});
  g->updateNewPropertyFromDB();
  EXPECT_EQ(g->lastReceiveMessageId, own);
  ASSERT_TRUE(g->lastMessage);
  EXPECT_EQ(groupRow(1).value("last_msg_id").toLongLong(), foreign);
}
