// What the members page of a secret chat offers, from the record alone: the row menus by role,
// which rows each tab lists and in what order, and the choosers' candidates.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/anongroup/AnonymousGroupMemberRules.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"

namespace {

using namespace anongroupmembers;

// The userId is 1 in each entry, so the tests tell members apart by userName alone.
QJsonObject entry(const char* name, int position, qint64 ban = 0) {
  return {{"userName", name},
          {"displayName", QStringLiteral("nick of %1").arg(name)},
          {"position", position},
          {"banExpiredTime", ban},
          {"userId", 1}};
}

// A secret chat seen by "anon_me" with the given member entries and bots.
std::shared_ptr<GroupInfo> group(const QJsonArray& members, const QJsonArray& bots = {}) {
  // Both lists are written as compact JSON text because the record keeps them as strings, so the
  // rules under test have to parse them as they would a stored record. The anonymous name is fixed
  // to "anon_me": an entry with that userName is the viewer's own row.
  auto g = std::make_shared<GroupInfo>();
  g->groupId = 7;
  g->type = 1;
  g->anonymous_name = QStringLiteral("anon_me");
  g->memberList = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
  g->bot_ids = QString::fromUtf8(QJsonDocument(bots).toJson(QJsonDocument::Compact));
  return g;
}

// Keeps the order of the list, so comparing the result checks the order as well as the members.
QStringList names(const QList<ContactPtr>& contacts) {
  QStringList out;
  for (const ContactPtr& c : contacts) out << c->accountName;
  return out;
}

QStringList keys(const QList<MenuItem>& items) {
  QStringList out;
  for (const MenuItem& item : items) out << item.key;
  return out;
}

TEST(AnonymousGroupMemberRulesTest, RowMenusFollowTheRoles) {
  struct Case {
    const char* what;
    // The six values are, in order: own row, bot, the viewer's role, whether the group has a
    // manager, the row's role, banned. Roles are 0 for a plain member, 9 for an admin, 10 for the
    // creator and 11 for the owner.
    RowFacts facts;
    QStringList expected;
  };
  const QStringList leave{"Leave"};
  const Case cases[] = {
      {"own row, plain member, group without any manager",
       {true, false, 0, false, 0, false},
       {"Make Group Admin", "Leave"}},
      {"own row, plain member, group with a manager", {true, false, 0, true, 0, false}, leave},
      {"own row, admin", {true, false, 9, true, 9, false}, {"Dismiss As Admin", "Leave"}},
      {"own row, owner", {true, false, 11, true, 11, false}, leave},
      {"own row, creator, no other manager counts as having one", {true, false, 10, true, 10, false}, leave},
      {"bot without role", {false, true, 9, true, 0, false}, {"Make Group Admin", "Remove From Group"}},
      {"bot admin", {false, true, 11, true, 9, false}, {"Dismiss As Admin", "Remove From Group"}},
      {"bot of another role", {false, true, 11, true, 10, false}, {"Remove From Group"}},
      {"member seen by the owner",
       {false, false, 11, true, 0, false},
       {"Transfer owner permissions", "Make Group Admin", "Banned", "Remove From Group"}},
      {"banned admin seen by the owner",
       {false, false, 11, true, 9, true},
       {"Transfer owner permissions", "Dismiss As Admin", "Banned release", "Remove From Group"}},
      {"member seen by an admin: no hand-over",
       {false, false, 9, true, 0, false},
       {"Make Group Admin", "Banned", "Remove From Group"}},
  };
  // The whole key list is compared, so an extra, missing or moved item fails. EXPECT lets the
  // remaining cases run, and the text names the one that failed.
  for (const Case& c : cases) EXPECT_EQ(keys(rowMenuItems(c.facts)), c.expected) << c.what;
}

// An own row has the button even with role 0. For another row two things count: the viewer needs a
// role, and the row must not be the creator's or the owner's. Viewer 9 on row 0 gets it, while
// viewer 11 on row 10 does not.
TEST(AnonymousGroupMemberRulesTest, MenuButtonOnOwnRowAlwaysAndOnOthersOnlyForRoleHolders) {
  EXPECT_TRUE(rowShowsMenuButton({true, false, 0, false, 0, false})) << "a plain member's own row";
  EXPECT_FALSE(rowShowsMenuButton({false, false, 0, true, 0, false})) << "another row for a plain member";
  EXPECT_TRUE(rowShowsMenuButton({false, false, 9, true, 0, false}));
  EXPECT_TRUE(rowShowsMenuButton({false, true, 9, true, 9, false})) << "a bot admin";
  EXPECT_FALSE(rowShowsMenuButton({false, false, 9, true, 11, false})) << "the owner's row";
  EXPECT_FALSE(rowShowsMenuButton({false, false, 11, true, 10, false})) << "the creator's row";
  EXPECT_TRUE(rowShowsMenuButton({true, false, 11, true, 11, false})) << "the owner's own row";
}

TEST(AnonymousGroupMemberRulesTest, TabsListMembersInListOrderAndAdminsByRole) {
  // The entries are sorted neither by name nor by role, so a sort would show. "@helper" has
  // position 0 here and 9 in the bot list, where its name stands without the "@", so the lookup
  // has to bridge the two spellings.
  const auto g = group({entry("zed", 0), entry("anon_me", 9), entry("amy", 11), entry("@helper", 0), entry("bo", 10)},
                       QJsonArray{QJsonObject{{"name", "helper"}, {"position", 9}}});
  EXPECT_EQ(names(rowsForSource(*g, kSourceMembers)), (QStringList{"zed", "anon_me", "amy", "@helper", "bo"}))
      << "no sorting";
  EXPECT_EQ(names(rowsForSource(*g, kSourceAdmins)), (QStringList{"anon_me", "amy", "@helper", "bo"}))
      << "a bot's role comes from the bot list";
  // A source other than the two tabs gives an empty list.
  EXPECT_TRUE(rowsForSource(*g, 0).isEmpty());
  EXPECT_TRUE(rowsForSource(*g, 3).isEmpty());
  // Only members with role 0 can be made admin. "@helper" drops out through its 9 from the bot
  // list, which leaves "zed".
  EXPECT_EQ(names(addAdminCandidates(*g)), QStringList{"zed"});
  // Only the present owner, "amy" with 11, is left out. The viewer and the bot stay in.
  EXPECT_EQ(names(ownerCandidates(*g)), (QStringList{"zed", "anon_me", "@helper", "bo"}));
}

TEST(AnonymousGroupMemberRulesTest, OwnIdentityIsTheAnonymousNameAndDecidesTheOwnRole) {
  const auto g = group({entry("anon_me", 9), entry("other", 0)});
  EXPECT_EQ(ownIdentity(*g), QStringLiteral("anon_me"));
  EXPECT_EQ(positionOf(*g, ownIdentity(*g)), 9);
  // An unknown name gives 0, the same as a plain member, so the result does not tell whether the
  // name is in the list.
  EXPECT_EQ(positionOf(*g, QStringLiteral("absent")), 0);
}

TEST(AnonymousGroupMemberRulesTest, HaveAdminFromAnyManagerOrTheOwnRole) {
  EXPECT_FALSE(haveAdmin(*group({entry("anon_me", 0), entry("x", 0)}), 0));
  EXPECT_TRUE(haveAdmin(*group({entry("anon_me", 0), entry("x", 10)}), 0));
  EXPECT_TRUE(haveAdmin(*group({entry("anon_me", 0), entry("x", 11)}), 0));
  // Nobody in this list has a role, so the true result can come only from the second argument, the
  // viewer's own role.
  EXPECT_TRUE(haveAdmin(*group({entry("x", 0)}), 9)) << "own role not 0";
}

TEST(AnonymousGroupMemberRulesTest, HeaderInitials) {
  // The first two characters are taken as they stand, not one letter per word: "Night owls" gives
  // "Ni", not "No". Shorter names come back whole.
  EXPECT_EQ(headerInitials(QStringLiteral("Night owls")), QStringLiteral("Ni"));
  EXPECT_EQ(headerInitials(QStringLiteral("N")), QStringLiteral("N"));
  EXPECT_EQ(headerInitials(QString()), QString());
}

}  // namespace
