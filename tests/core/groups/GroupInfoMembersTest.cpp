// The group's members and bots from member_list and bot_ids.
#include <gtest/gtest.h>

#include "GroupInfoTestSupport.h"
#include "core/foundation/BundleEx.h"

using database::Connection;
using namespace groupinfotest;

// Most tests work on a GroupInfo that has no row: they set memberList or bot_ids directly and ask
// for names, roles or contacts. Contact rows are what the database adds, and storeContact makes
// them when a test needs a known account to match against.
class GroupInfoMembersTest : public GroupInfoTest {
 protected:
  ContactPtr storeContact(const QString& name, std::optional<qint64> businessId = std::nullopt,
                          const QString& photoKey = {}) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->serverBusinessAccountID = businessId;
    contact->photoKey = photoKey;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this method
    // must return the contact.
    EXPECT_TRUE(contact->create());
    return contact;
  }
};

TEST_F(GroupInfoMembersTest, MembershipInBothFormsComparesWholeNamesExactly) {
  GroupInfo g;
  EXPECT_FALSE(g.checkUserIsInThisGroup(QStringLiteral("amy")));
  // "bobby" contains "bob", so the lookup of "bob" below fails unless whole names are compared.
  g.memberList = QStringLiteral("amy:1;bobby:3");
  EXPECT_TRUE(g.checkUserIsInThisGroup(QStringLiteral("amy")));
  EXPECT_TRUE(g.checkUserIsInThisGroup(QStringLiteral("bobby")));
  EXPECT_FALSE(g.checkUserIsInThisGroup(QStringLiteral("bob")));
  EXPECT_FALSE(g.checkUserIsInThisGroup(QStringLiteral("Amy")));

  // Three JSON members: one with the new key, one with the old key, and one with both where the
  // new key is empty.
  g.memberList =
      QStringLiteral("[{\"userName\":\"amy\"},{\"user_name\":\"old\"},{\"userName\":\"\",\"user_name\":\"x\"}]");
  EXPECT_TRUE(g.checkUserIsInThisGroup(QStringLiteral("amy")));
  EXPECT_TRUE(g.checkUserIsInThisGroup(QStringLiteral("old")));
  // The membership test takes "userName" whenever it is present.
  EXPECT_FALSE(g.checkUserIsInThisGroup(QStringLiteral("x")));
  EXPECT_TRUE(g.memberObjWithUserName(QStringLiteral("x")));  // the index skips the empty name
  // The opening bracket selects the JSON form. Text that then fails to parse means no members, and
  // is not tried as name:number pairs.
  g.memberList = QStringLiteral("[not json");
  EXPECT_FALSE(g.checkUserIsInThisGroup(QStringLiteral("amy")));
}

TEST_F(GroupInfoMembersTest, OldStyleMemberCountsButGivesANamelessContact) {
  GroupInfo g;
  g.memberList = QStringLiteral("[{\"user_name\":\"old\",\"displayName\":\"Old\"}]");
  EXPECT_TRUE(g.checkUserIsInThisGroup(QStringLiteral("old")));
  ASSERT_TRUE(g.memberObjWithUserName(QStringLiteral("old")));
  const QList<ContactPtr> members = g.getMemberUsers();
  ASSERT_EQ(members.size(), 1);
  // The old key is enough for membership and lookup, but the contact takes its account name from
  // "userName" alone. Code that walks the members must expect an empty name.
  EXPECT_TRUE(members.first()->accountName.isEmpty());
  EXPECT_EQ(members.first()->displayName, QStringLiteral("Old"));
}

TEST_F(GroupInfoMembersTest, RolesBansAndDisplayNames) {
  GroupInfo g;
  // Positions 11 and 0 separate admin from plain member, and "9" is text. The large ban times
  // check the width: as signed 32-bit numbers, 1700000000000 would become -807049216 and
  // 4294967296 would become 0.
  g.memberList = QStringLiteral(
      "[{\"userName\":\"own\",\"position\":11,\"displayName\":\"\",\"userId\":7},"
      "{\"userName\":\"mem\",\"position\":0,\"banExpiredTime\":1900000000},"
      "{\"userName\":\"txt\",\"position\":\"9\",\"banExpiredTime\":0},"
      "{\"userName\":\"wide\",\"banExpiredTime\":1700000000000},"
      "{\"userName\":\"low0\",\"banExpiredTime\":4294967296}]");
  EXPECT_TRUE(g.isAdmin(QStringLiteral("own")));
  EXPECT_FALSE(g.isAdmin(QStringLiteral("mem")));
  EXPECT_FALSE(g.isAdmin(QStringLiteral("txt")));  // not a number
  EXPECT_FALSE(g.isAdmin(QStringLiteral("nobody")));
  // Undefined keeps an unknown name apart from a member whose position is 0.
  EXPECT_TRUE(g.memberPositionWithUserName(QStringLiteral("nobody")).isUndefined());

  QStringList banned;
  // "own" has no ban time and "txt" has 0, so neither is listed; the others follow the order of
  // the member list.
  for (const ContactPtr& c : g.getBannedMemberUsers()) banned.append(c->accountName);
  // Bans beyond 32 bits count by their whole value, not by their low bits (negative, or 0).
  EXPECT_EQ(banned, QStringList({QStringLiteral("mem"), QStringLiteral("wide"), QStringLiteral("low0")}));
  EXPECT_EQ(g.getMemberAccountName(7), QStringLiteral("own"));
  EXPECT_TRUE(g.getMemberAccountName(8).isNull());

  // An empty display name still wins; without one the group type decides.
  EXPECT_EQ(g.getMemberDisplayName(QStringLiteral("own")), QStringLiteral(""));
  EXPECT_EQ(g.getMemberDisplayName(QStringLiteral("mem")), QStringLiteral("mem"));
  // Type 1 hides the account name of a member without a display name behind the localized "Ghost".
  // Passing false as the second argument brings the account name back.
  g.type = 1;
  const QString ghost = foundation::localized(QStringLiteral("Ghost"));
  EXPECT_EQ(ghost, QStringLiteral("Ghost"));  // the English table is in force in tests
  EXPECT_EQ(g.getMemberDisplayName(QStringLiteral("mem")), ghost);
  EXPECT_EQ(g.getMemberDisplayName(QStringLiteral("mem"), false), QStringLiteral("mem"));
}

TEST_F(GroupInfoMembersTest, MemberCountDropsTheAccountWhenNotJoined) {
  struct Case {
    qint64 stored;
    int relation;
    int expected;
  };
  // With relation 0 or -1 one is taken off, so 5 becomes 4. A stored 0 stays 0 and does not turn
  // into -1.
  for (const Case& c : {Case{5, 0, 4}, Case{5, -1, 4}, Case{5, 1, 5}, Case{0, 0, 0}, Case{0, 1, 0}}) {
    GroupInfo g;
    g.memberCount = c.stored;
    g.relation = c.relation;
    EXPECT_EQ(g.getMemberCount(), c.expected) << c.stored << " " << c.relation;
  }
}

TEST_F(GroupInfoMembersTest, MemberPhotoUpdatesOnlyAStoredContact) {
  storeContact(QStringLiteral("amy"), std::nullopt, QStringLiteral("old"));
  GroupInfo g;
  g.memberList = QStringLiteral(
      "[{\"userName\":\"amy\",\"photoKey\":\"new\"},{\"userName\":\"zed\",\"photoKey\":\"z\"},"
      "{\"userName\":\"nul\",\"photoKey\":null}]");
  // This getter also writes: the key from the member list replaces "old" in the stored contact, as
  // the next line reads back. For "zed" the key is returned but no contact is created.
  EXPECT_EQ(g.getMemberPhoto(QStringLiteral("amy")), QStringLiteral("new"));
  EXPECT_EQ(Contact::readByAccountName(QStringLiteral("amy"))->photoKey, QStringLiteral("new"));
  EXPECT_EQ(g.getMemberPhoto(QStringLiteral("zed")), QStringLiteral("z"));
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("zed")));
  // A JSON null compares equal to an empty string; QString equality does not tell null from empty.
  EXPECT_EQ(g.getMemberPhoto(QStringLiteral("nul")), QStringLiteral(""));
}

TEST_F(GroupInfoMembersTest, BotsAreFoundByNameWithOrWithoutAtAndByBusinessId) {
  storeContact(QStringLiteral("@one"), 100);
  storeContact(QStringLiteral("@two"), 200);
  GroupInfo g;
  // The list mixes a bare id, a name without "@", a name with it and an entry whose id is null.
  // Names are looked up with the "@", so "two" answers to "@two".
  g.bot_ids = QStringLiteral(
      "[100,{\"id\":200,\"name\":\"two\",\"position\":9},{\"id\":300,\"name\":\"@three\"},{\"id\":null}]");
  ASSERT_TRUE(g.memberObjWithUserName(QStringLiteral("@two")));
  ASSERT_TRUE(g.memberObjWithUserName(QStringLiteral("@three")));
  EXPECT_TRUE(g.isAdmin(QStringLiteral("@two")));
  QStringList bots;
  for (const ContactPtr& c : g.getBotUsers()) bots.append(c->accountName);
  // Bots become contacts through their business id. No contact is stored for 300, so it can be
  // looked up by name but is missing here and from the count.
  EXPECT_EQ(bots, QStringList({QStringLiteral("@one"), QStringLiteral("@two")}));
  EXPECT_EQ(g.getBotCount(), 2);
  // The bot list is kept until the record is refreshed.
  g.bot_ids = QStringLiteral("[]");
  EXPECT_EQ(g.getBotCount(), 2);
}

TEST_F(GroupInfoMembersTest, MemberContactsUseStoredFriendsAndStayCached) {
  auto amy = std::make_shared<Contact>();
  amy->accountName = QStringLiteral("amy");
  amy->isFriend = true;
  amy->email = QStringLiteral("a@example.org");
  ASSERT_TRUE(amy->create());
  GroupInfo g;
  // "bob" has no stored contact and still gets one in the result, so the dictionary holds two.
  g.memberList = QStringLiteral("[{\"userName\":\"amy\",\"displayName\":\"A\"},{\"userName\":\"bob\"}]");
  const QHash<QString, ContactPtr> byName = g.memberContactDict();
  ASSERT_EQ(byName.size(), 2);
  EXPECT_EQ(byName.value(QStringLiteral("amy"))->email, QStringLiteral("a@example.org"));
  // The two sources are merged: the email comes from the stored friend, the display name from the
  // member list.
  EXPECT_EQ(byName.value(QStringLiteral("amy"))->displayName, QStringLiteral("A"));
  g.memberList = QStringLiteral("[]");
  // getMemberUsers answers from the contacts that memberContactDict built, so the emptied list has
  // no effect until the caches are dropped.
  EXPECT_EQ(g.getMemberUsers().size(), 2);
  // The group id is unset here and is written as 0.
  EXPECT_EQ(g.getServerChatroomFormat(), QStringLiteral("chatroom#0"));
}
