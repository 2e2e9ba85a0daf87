// Who may be chosen for a new group, the warning about a group with the same members, the title
// made from the members' names, the disband date and the member search.
#include <gtest/gtest.h>

#include "CreateGroupTestSupport.h"
#include "core/database/records/RecordSupport.h"
#include "core/groupmanage/CreateGroupRules.h"
#include "platform/NetworkClock.h"

namespace {

using namespace creategroup;
using creategrouptest::CreateGroupTest;

QStringList names(const QList<ContactPtr>& contacts) {
  QStringList list;
  for (const ContactPtr& c : contacts) list << c->accountName;
  return list;
}

// Adds nothing to its base; it gives these tests a suite name of their own while they use the
// shared addFriend, person and storeGroup.
class CreateGroupRules : public CreateGroupTest {};

TEST_F(CreateGroupRules, FriendsWithoutBotsAndDeletedContactsAreTheCandidates) {
  addFriend("bob", "Bob");
  addFriend("carol", "carol");
  // No flag marks this entry as a bot, so it has to be recognised by its own text.
  addFriend("@helper", "Helper bot");
  addFriend("dave", "Dave", /*isDelete=*/true);
  EXPECT_EQ(names(candidates(kTypeNormal, nullptr)), (QStringList{"bob", "carol"}));
  EXPECT_EQ(names(candidates(kTypeTemp, nullptr)), (QStringList{"bob", "carol"}));
}

TEST_F(CreateGroupRules, ASubGroupOffersTheMainGroupsMembersWithoutTheUser) {
  addFriend("bob", "Bob");
  // The friend bob is not a member and is not offered, while carol and dave are offered without
  // having been added as friends. Alice is the user and drops out.
  const GroupInfoPtr main = storeGroup(70, {"carol", "alice", "dave"});
  EXPECT_EQ(names(candidates(kTypeSub, main)), (QStringList{"carol", "dave"}));
}

TEST_F(CreateGroupRules, APreselectedStrangerJoinsTheCandidatesChosen) {
  addFriend("bob", "Bob");
  addFriend("dave", "Dave");
  QList<ContactPtr> contacts = candidates(kTypeNormal, nullptr);
  const ContactPtr stranger = person("carol", "Carol");
  // Changes the list in place: a stranger is inserted at the sorted position and marked as
  // selected, so carol lands between bob and dave.
  setupDefaultSelectContact(contacts, stranger);
  EXPECT_EQ(names(contacts), (QStringList{"bob", "carol", "dave"}));  // by search key
  EXPECT_EQ(names(selectedContacts(contacts)), QStringList{"carol"});

  // A friend is marked on the entry already listed.
  auto bob = person("bob", "Bob");
  // A separate object with the same account as the listed friend. The match goes by account, not
  // by pointer: the listed entry gets the mark, this object stays unselected and the list keeps
  // its size.
  bob->isFriend = true;
  setupDefaultSelectContact(contacts, bob);
  EXPECT_EQ(contacts.size(), 3);
  EXPECT_FALSE(bob->selected);
  EXPECT_EQ(names(selectedContacts(contacts)), (QStringList{"bob", "carol"}));
}

TEST_F(CreateGroupRules, OnlyAGroupOfExactlyTheChosenPeopleOfTheSameKindWarns) {
  // The user is not among the chosen, yet each stored group counts alice as a member; the
  // comparison has to allow for that one person.
  const QList<ContactPtr> chosen{person("bob"), person("carol")};
  struct Case {
    const char* name;
    QStringList members;
    qint64 type;
    // 0 for an ordinary group, a time in milliseconds for a temporary one. A group warns only
    // against a new group of the same kind.
    qint64 disband;
    int creating;
    bool warns;
  };
  const QList<Case> cases{
      {"same members", {"alice", "bob", "carol"}, 0, 0, kTypeNormal, true},
      {"an extra member", {"alice", "bob", "carol", "dave"}, 0, 0, kTypeNormal, false},
      {"a chosen person missing", {"alice", "bob", "dave"}, 0, 0, kTypeNormal, false},
      {"anonymous group", {"alice", "bob", "carol"}, 1, 0, kTypeNormal, false},
      {"temporary against ordinary", {"alice", "bob", "carol"}, 0, 0, kTypeTemp, false},
      {"temporary against temporary", {"alice", "bob", "carol"}, 0, 1893456000000, kTypeTemp, true},
      {"ordinary against temporary", {"alice", "bob", "carol"}, 0, 1893456000000, kTypeNormal, false},
      {"a sub-group never", {"alice", "bob", "carol"}, 0, 0, kTypeSub, false},
  };
  qint64 id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroupInfoPtr group = storeGroup(++id, c.members, c.type, c.disband);
    ASSERT_TRUE(group);
    // The rule is checked on the group directly, then through the lookup over stored groups; both
    // must agree.
    EXPECT_EQ(compareGroupMembers(*group, chosen, c.creating), c.warns);
    const GroupInfoPtr found = findDuplicateGroup(chosen, c.creating);
    EXPECT_EQ(found != nullptr, c.warns);
    if (found) {
      EXPECT_EQ(found->groupId, id);
    }
    // Left, so that the next case's group is the only candidate.
    group->relation = 0;
    // Writes the change to the database, where the lookup finds its groups. Without it a matching
    // group from an earlier case could be found again in a later one.
    ASSERT_TRUE(records::inWriteQueue([&](database::Connection& db) { group->updateRelationWithDB(db); }));
  }
}

TEST_F(CreateGroupRules, AnEmptyNameBecomesTheMembersNames) {
  const QList<ContactPtr> chosen{person("ann", "Ann"), person("bo", "Bo")};
  // Null and empty are different states of a QString, so both are tried. The user's own name comes
  // first, then the chosen in their order, joined by a comma and a blank.
  EXPECT_EQ(groupTitle(QString(), "Me", chosen), "Me, Ann, Bo");
  EXPECT_EQ(groupTitle(QStringLiteral(""), "Me", chosen), "Me, Ann, Bo");
  EXPECT_EQ(groupTitle("Team", "Me", chosen), "Team");
}

TEST_F(CreateGroupRules, TheDisbandDateIsOneCalendarMonthOnByTheNetworkClock) {
  // Read before the call under test, so the two dates differ by the time in between; the check
  // allows two seconds for it.
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const QDateTime date = defaultDisbandDate();
  // The clock gives seconds, hence the factor 1000. addMonths() keeps to the calendar and falls
  // back to the last day of a shorter month: 31 March becomes 30 April.
  const QDateTime expected = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000)).addMonths(1);
  EXPECT_LE(std::llabs(date.toMSecsSinceEpoch() - expected.toMSecsSinceEpoch()), 2000);
  EXPECT_EQ(date.date(), expected.date());
  // The fraction of a second is dropped.
  EXPECT_EQ(disbandTimestamp(QDateTime::fromMSecsSinceEpoch(1893456000999)), 1893456000000);
}

TEST_F(CreateGroupRules, SearchMatchesNameAccountOrCustomIdIgnoringCase) {
  auto ann = person("ann01", "Ann Lee");
  auto bo = person("bo", "Bo");
  bo->customID = "XYZ-Lee";
  auto cy = person("cy", "Cy");
  const QList<ContactPtr> all{ann, bo, cy};
  // "lee" finds one contact by name and the other by custom id, "XYZ-Lee". "N01" then matches the
  // end of the account "ann01", so a match need not be at the start.
  EXPECT_EQ(names(searchContacts(all, "lee")), (QStringList{"ann01", "bo"}));
  EXPECT_EQ(names(searchContacts(all, "N01")), QStringList{"ann01"});
  EXPECT_TRUE(searchContacts(all, "zz").isEmpty());
}

}  // namespace
