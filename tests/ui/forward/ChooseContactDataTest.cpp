/*
 * Checks the functions that turn contacts, groups and chat rooms into what the chooser shows, with
 * entries built in the tests themselves. The cases follow the data: when two entries are the same,
 * how groups are split, which entries become favourites or recent chats, what a search finds, and
 * how the lists become rows. Options passed to the calls decide what is left out. Results are
 * mostly compared as short names, an account name for a contact and "g" plus the id for a group,
 * so the order of entries is checked too.
 */
#include <gtest/gtest.h>

#include "ChooserTestSupport.h"
#include "ui/forward/ChooseContactData.h"

using namespace choose;
using choosertest::group;
using choosertest::names;
using choosertest::person;
using choosertest::room;

TEST(ChooseContactData, EntriesAreEqualByAccountNameOrGroupIdAndNeverAcrossKinds) {
  const auto alice = person("alice");
  const auto aliceAgain = person("alice", "Another Alice");
  const auto g7 = group(7, "seven");
  const auto g7Again = group(7, "renamed");
  auto sameIdContact = person("7");
  EXPECT_TRUE(sameEntry(alice, aliceAgain));
  EXPECT_TRUE(sameEntry(g7, g7Again));
  EXPECT_FALSE(sameEntry(alice, g7));
  // The contact's account name and the group's id both read 7, so comparing identifiers alone
  // would wrongly match them.
  EXPECT_FALSE(sameEntry(sameIdContact, g7));
  EXPECT_FALSE(sameEntry(person("alice"), person("bob")));
  // Two empty entries are not the same entry, so one missing contact never matches another.
  EXPECT_FALSE(sameEntry(ContactEntry(), ContactEntry()));
}

TEST(ChooseContactData, GroupsSplitByTypeAndSecretGroupsCanBeHidden) {
  // The third value is the group's type: 0 goes to the groups and 1 to the anonymous groups. Group
  // 3 has type 2 and lands in neither list.
  const QList<GroupEntry> all{group(1, "a", 0), group(2, "b", 1), group(3, "c", 2), group(4, "d", 0)};
  QList<Entry> groups, anonymous;
  splitGroups(all, {}, groups, anonymous);
  EXPECT_EQ(names(groups), (QStringList{"g1", "g4"}));
  EXPECT_EQ(names(anonymous), (QStringList{"g2"}));

  Options hideSecret;
  hideSecret.hideSecretGroup = true;
  // The results come back through these two lists, so they are emptied to keep the first call's
  // entries out of the second check.
  groups.clear();
  anonymous.clear();
  splitGroups(all, hideSecret, groups, anonymous);
  EXPECT_EQ(names(groups), (QStringList{"g1", "g4"}));
  EXPECT_TRUE(anonymous.isEmpty());
}

TEST(ChooseContactData, FavoritesFollowBotGroupAndSecretOptions) {
  auto deleted = person("gone");
  deleted->isDelete = true;
  const QList<ContactEntry> contacts{person("alice"), person("@bot"), deleted};
  const QList<GroupEntry> groups{group(1, "team", 0), group(2, "hush", 1)};
  struct Case {
    const char* name;
    Options options;
    QStringList expected;
  };
  // Each option set turns on a single flag, so a failing case points at one option.
  Options hideBot;
  hideBot.hideBot = true;
  Options hideGroup;
  hideGroup.hideGroup = true;
  Options hideSecret;
  hideSecret.hideSecretGroup = true;
  const Case cases[] = {
      {"defaults: contacts first, deleted left out", {}, {"alice", "@bot", "g1", "g2"}},
      {"hideBot", hideBot, {"alice", "g1", "g2"}},
      {"hideGroup", hideGroup, {"alice", "@bot"}},
      {"hideSecretGroup", hideSecret, {"alice", "@bot", "g1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(favoriteEntries(contacts, groups, c.options)), c.expected) << c.name;
  }
}

TEST(ChooseContactData, RecentChatsAreTheLatestTenSkippingHideoutAndDeletedContacts) {
  QList<ChatRoomPtr> rooms;
  // The hideout and a deleted contact have the latest messages of all.
  rooms << room(person("#secretbase_me"), 5000);
  auto deleted = person("gone");
  deleted->isDelete = true;
  // The last of these rooms has no contact at all. It is left out like the hideout and the deleted
  // contact.
  rooms << room(deleted, 4999) << room(nullptr, 4998);
  for (int i = 0; i < 9; ++i) rooms << room(person(QStringLiteral("p%1").arg(i)), 4000 - i);
  QList<GroupEntry> groups;
  // Group 100 alone is anonymous, so it is the one hideSecretGroup removes. The half seconds avoid
  // ties: g100 at 3995.5 falls between p4 at 3996 and p5 at 3995.
  for (int i = 0; i < 12; ++i) groups << group(100 + i, "g", i == 0 ? 1 : 0, 3995.5 - i);

  const QList<Entry> recent = recentEntries(rooms, groups, {});
  // Rooms are cut to their first ten (p0..p6 survive), groups too; sorted by time, ten taken.
  EXPECT_EQ(names(recent), (QStringList{"p0", "p1", "p2", "p3", "p4", "g100", "p5", "g101", "p6", "g102"}));

  Options hideSecret;
  hideSecret.hideSecretGroup = true;
  const QStringList withoutSecret = names(recentEntries(rooms, groups, hideSecret));
  EXPECT_FALSE(withoutSecret.contains("g100"));
  // Still ten entries without g100, as g103 moves up into the free place.
  EXPECT_EQ(withoutSecret.size(), kRecentLimit);

  Options hideGroup;
  hideGroup.hideGroup = true;
  // Only seven remain. The cut to ten rooms comes before the three unusable ones are dropped, so
  // p7 and p8 do not move up.
  EXPECT_EQ(names(recentEntries(rooms, groups, hideGroup)), (QStringList{"p0", "p1", "p2", "p3", "p4", "p5", "p6"}));
}

TEST(ChooseContactData, SearchMatchesNamesIgnoringCaseAndAccountNamesOfContactsOnly) {
  Lists lists;
  // Account names and display names differ on purpose, so a hit shows which of the two was
  // matched.
  lists.contacts = QList<Entry>{person("zed", "Ünal Kaya"), person("carol", "Other"), person("mika", "سارة")};
  lists.groups = {group(1, "Carol's Club"), group(2, "Quiet")};
  lists.anonymousGroups = {group(3, "carol hideaway", 1)};
  lists.favorites = {person("carol", "Other"), group(1, "Carol's Club")};
  lists.recentContacts = {person("carol", "Other")};

  const SearchResults results = search(lists, "CAROL");
  EXPECT_EQ(names(results.contacts), (QStringList{"carol"}));  // by account name
  EXPECT_EQ(names(results.groups), (QStringList{"g1"}));
  EXPECT_EQ(names(results.anonymousGroups), (QStringList{"g3"}));
  // Favourites and recent chats match by name only.
  EXPECT_EQ(names(results.favorites), (QStringList{"g1"}));
  EXPECT_TRUE(results.recentContacts.isEmpty());

  // Case is ignored beyond ASCII as well, and part of an Arabic name is enough to find it.
  EXPECT_EQ(names(search(lists, "ünal").contacts), (QStringList{"zed"}));
  EXPECT_EQ(names(search(lists, "سار").contacts), (QStringList{"mika"}));
}

TEST(ChooseContactData, RowLayoutHasHeadersOnlyForFilledSectionsAndHonoursCollapse) {
  Lists lists;
  lists.sbContact = person("#secretbase_me");
  lists.favorites = {person("a")};
  lists.groups = {group(1, "g"), group(2, "h")};
  lists.contacts = QList<Entry>{person("a"), person("b"), person("c")};

  // The arguments are the full lists, the search results, whether a search is on, and the
  // collapsed sections.
  QList<Row> rows = layoutRows(lists, {}, false, {});
  // The hideout has no header. Favourites, groups and contacts each add a header to their one, two
  // and three entries, which makes ten rows.
  ASSERT_EQ(rows.size(), 1 + 2 + 3 + 4);
  EXPECT_EQ(rows[0].section, kSectionSecretBase);
  EXPECT_FALSE(rows[0].header);
  EXPECT_TRUE(rows[1].header);
  EXPECT_EQ(rows[1].section, kSectionFavorite);
  EXPECT_TRUE(rows[3].header);
  EXPECT_EQ(rows[3].section, kSectionGroup);  // no recent or anonymous header
  EXPECT_TRUE(rows[6].header);
  EXPECT_EQ(rows[6].section, kSectionContact);

  rows = layoutRows(lists, {}, false, {kSectionGroup});
  // A collapsed section keeps its header and loses its entries, so the contact header moves from
  // row 6 to row 4.
  ASSERT_EQ(rows.size(), 1 + 2 + 1 + 4);
  EXPECT_TRUE(rows[3].header);
  EXPECT_EQ(rows[4].section, kSectionContact);

  // While searching there is no hideout row and the results are laid out.
  SearchResults results;
  results.contacts = {person("b")};
  rows = layoutRows(lists, results, true, {});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].section, kSectionContact);
  EXPECT_EQ(names({*rows[1].entry}), (QStringList{"b"}));
}
