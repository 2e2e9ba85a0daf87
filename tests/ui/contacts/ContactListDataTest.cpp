// The contact tab's lists read from a real account database: which records land in which
// section and in what order, the new-contacts window, the hideout, the row layout and the loader
// that applies only its newest result.
#include <QSemaphore>
#include <atomic>

#include "ContactListTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/ChatRoom.h"
#include "ui/contacts/ContactListData.h"
#include "ui/contacts/ContactListLoader.h"

namespace {

using contactlisttest::ContactListTest;
using contactlisttest::Group;
using contactlisttest::Person;
using namespace contactlist;

// These overloads flatten a section into names in list order, so one comparison checks both who is
// in it and how it is sorted.
QStringList names(const QList<ContactPtr>& list) {
  QStringList out;
  for (const ContactPtr& c : list) out << c->accountName;
  return out;
}
QStringList names(const QList<GroupInfoPtr>& list) {
  QStringList out;
  for (const GroupInfoPtr& g : list) out << g->groupName;
  return out;
}
// For sections that mix contacts and groups. The "g:" prefix keeps a group apart from a contact of
// the same name. A variant holds one alternative, so at most one of the two branches adds a name.
QStringList names(const QList<Item>& list) {
  QStringList out;
  for (const Item& item : list) {
    if (const auto* c = std::get_if<ContactPtr>(&item)) out << (*c)->accountName;
    if (const auto* g = std::get_if<GroupInfoPtr>(&item)) out << QStringLiteral("g:") + (*g)->groupName;
  }
  return out;
}

// Each record differs from a plain friend or a joined group in the property that decides its
// section, and they are added out of order so that the sorting shows. A record missing from its
// expected list was filtered out or sent elsewhere.
TEST_F(ContactListTest, RecordsGoToTheirSectionsInNameOrder) {
  // The same time is given to the account's own row and to the load, so that row counts as
  // confirmed at this very moment and can be absent from the new contacts only because it is the
  // account itself.
  const double t = contactlisttest::now();
  addPerson({QStringLiteral("zed")});
  addPerson({QStringLiteral("amy"), true, /*favorite=*/true});
  addPerson({QStringLiteral("@helpbot")});
  addPerson({QStringLiteral("blocked"), true, true, /*block=*/true});
  addPerson({QStringLiteral("stranger"), /*isFriend=*/false});
  Person renamed{QStringLiteral("renamed")};
  renamed.editName = QStringLiteral("Bob");  // sorts by the edited name, before "zed-display"
  addPerson(renamed);
  addPerson({accountName, true, true, false, t});  // the login account's own row

  addGroup({QStringLiteral("Zoo")});
  // The lower-case name shows that case is ignored: a plain character comparison would put
  // "FavGroup" and "Zoo" ahead of "apple".
  addGroup({QStringLiteral("apple")});
  addGroup({QStringLiteral("Secret"), 1, /*type=*/1});
  addGroup({QStringLiteral("Official"), 1, 0, /*official=*/1});
  addGroup({QStringLiteral("Left"), /*relation=*/0});
  addGroup({QStringLiteral("Unfinished"), 1, 0, 0, /*lastMsg=*/-2});
  Group favourite{QStringLiteral("FavGroup")};
  favourite.favorite = true;
  addGroup(favourite);
  // A favourite without membership belongs to the groups not joined and must stay out of the
  // favourites.
  Group favouriteNotMember{QStringLiteral("FavLeft"), -1};
  favouriteNotMember.favorite = true;
  addGroup(favouriteNotMember);

  const Lists lists = loadContactListData(accountName, {}, t);
  // "blocked" is a friend and a favourite, yet the block keeps it out of both sections; "stranger"
  // fails for not being a friend. The renamed contact is listed by its account name, because that
  // is what names() prints.
  EXPECT_EQ(names(lists.contacts),
            (QStringList{QStringLiteral("amy"), QStringLiteral("renamed"), QStringLiteral("zed")}));
  EXPECT_EQ(names(lists.officeContacts), QStringList{QStringLiteral("@helpbot")});
  // Contacts come before groups here, and amy appears in the contacts as well: being a favourite
  // adds a section and does not move the record.
  EXPECT_EQ(names(lists.favorites), (QStringList{QStringLiteral("amy"), QStringLiteral("g:FavGroup")}));
  EXPECT_EQ(names(lists.groups),
            (QStringList{QStringLiteral("apple"), QStringLiteral("FavGroup"), QStringLiteral("Zoo")}));
  EXPECT_EQ(names(lists.anonymousGroups), QStringList{QStringLiteral("Secret")});
  EXPECT_EQ(names(lists.officialGroups), QStringList{QStringLiteral("Official")});
  // Relations 0 and -1 both count as not joined. "Unfinished", with its last message at -2,
  // appears in none of the group sections.
  EXPECT_EQ(names(lists.unJoinGroups), (QStringList{QStringLiteral("FavLeft"), QStringLiteral("Left")}));
  // The login account's own row is in none of them, also when confirmed just now.
  EXPECT_TRUE(lists.recentAddContacts.isEmpty());
}

// A record is new for less than 86400 seconds: confirmed 86399 seconds ago it is in, at exactly
// 86400 it is out. Blocked contacts and groups not joined stay out however recent they are.
TEST_F(ContactListTest, NewAddedHoldsTheLastDayByTheMachineClock) {
  // One fixed time serves both the stored dates and the load. Reading the clock again for the load
  // would move the one-second margin between "inside" and "edge".
  const double t = contactlisttest::now();
  addPerson({QStringLiteral("inside"), true, false, false, t - 86399});
  addPerson({QStringLiteral("edge"), true, false, false, t - 86400});
  addPerson({QStringLiteral("blockednew"), true, false, true, t - 10});
  Group joined{QStringLiteral("Joined today")};
  joined.confirmDate = t - 100;
  addGroup(joined);
  Group notJoined{QStringLiteral("Not joined"), 0};
  notJoined.confirmDate = t - 100;
  addGroup(notJoined);

  const Lists lists = loadContactListData(accountName, {}, t);
  // Friends first, then groups.
  EXPECT_EQ(names(lists.recentAddContacts), (QStringList{QStringLiteral("inside"), QStringLiteral("g:Joined today")}));
  // A record may sit in several sections.
  EXPECT_TRUE(names(lists.contacts).contains(QStringLiteral("inside")));
}

// The first load creates the hideout contact and its room, and the second has to find them again.
// Suggestions are handed in by the caller and passed through.
TEST_F(ContactListTest, TheHideoutIsCreatedWithItsRoomOnceAndSuggestionsComeThrough) {
  // This contact has no database row, so it can reach the result only by way of the argument.
  auto suggested = std::make_shared<Contact>();
  suggested->accountName = QStringLiteral("maybe");
  const Lists first = loadContactListData(accountName, {suggested}, contactlisttest::now());
  ASSERT_TRUE(first.secretBaseContact);
  EXPECT_EQ(first.secretBaseContact->accountName, QStringLiteral("#secretbase_") + accountName);
  EXPECT_TRUE(first.secretBaseContact->isSBAccount());
  EXPECT_TRUE(ChatRoom::readByAccountName(first.secretBaseContact->accountName, 0));
  EXPECT_EQ(names(first.suggestFriend), QStringList{QStringLiteral("maybe")});

  const Lists second = loadContactListData(accountName, {}, contactlisttest::now());
  ASSERT_TRUE(second.secretBaseContact);
  // The same id and a count of one row together show that the second load reused the record and
  // did not add another beside it.
  EXPECT_EQ(second.secretBaseContact->contactId(), first.secretBaseContact->contactId());
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Contact WHERE account_name = ?"),
                  {first.secretBaseContact->accountName})
                .toInt(),
            1);
  // The hideout is not a friend: it is in no section.
  EXPECT_TRUE(second.contacts.isEmpty());
}

// Works on lists built in memory, so it needs no database fixture. The layout turns the sections
// into one flat run of rows: a header for each section that has items, then the items if the
// section is open.
TEST(ContactListLayout, HeadersCountEveryItemAndClosedSectionsShowTheirHeaderOnly) {
  Lists lists;
  for (int i = 0; i < 3; ++i) {
    auto group = std::make_shared<GroupInfo>();
    group->groupName = QStringLiteral("g%1").arg(i);
    group->groupId = i + 1;
    lists.officialGroups.append(group);
  }
  // The contact goes into two sections, one open and one closed, so its item row appears once
  // although it is listed twice.
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("c");
  lists.contacts.append(contact);
  lists.recentAddContacts.append(Item(contact));

  const QSet<int> collapsed = firstLoadCollapsedSections();
  // Four rows: header and item of the new contacts, then one header each for the official groups
  // and the contacts. The three groups add no rows while their section is closed.
  const QList<Row> rows = layoutRows(lists, collapsed);
  // New added open (header + item), official groups and contacts closed; empty sections absent.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_TRUE(rows[0].header);
  EXPECT_EQ(rows[0].sectionKey, kNewAddedKey);
  EXPECT_FALSE(rows[1].header);
  // A plain contact is highlighted here because of its section; the next test has one in the
  // favourites that is not.
  EXPECT_TRUE(rowHighlighted(rows[1]));
  EXPECT_EQ(rows[2].sectionKey, kOfficialGroupKey);
  EXPECT_EQ(rows[3].sectionKey, kContactKey);
  EXPECT_EQ(headerText(*sectionByKey(kOfficialGroupKey), 3),
            foundation::localized(QStringLiteral("Official Groups")) + QStringLiteral(" (3)"));
  // A header whose localized title is the format carries the count in it.
  const QString contactsHeader = headerText(*sectionByKey(kContactKey), 1);
  EXPECT_TRUE(contactsHeader.contains(QStringLiteral("1"))) << contactsHeader.toStdString();
  // A percent sign left over would mean that the placeholder in the localized title was never
  // filled.
  EXPECT_FALSE(contactsHeader.contains(QStringLiteral("%"))) << contactsHeader.toStdString();

  QSet<int> open = collapsed;
  open.remove(kOfficialGroupKey);
  // Opening the official groups adds their three items to the four rows.
  EXPECT_EQ(layoutRows(lists, open).size(), 7);
}

// Highlighting depends on the section as well as on the mark: a marked group shows it among groups
// and secret chats but not among official groups. A header is never highlighted, even that of the
// new contacts, whose items are.
TEST(ContactListLayout, OnlyGroupsMarkedNewAreHighlightedInTheirSections) {
  auto marked = std::make_shared<GroupInfo>();
  marked->highlight = 1;
  auto plain = std::make_shared<GroupInfo>();
  auto contact = std::make_shared<Contact>();
  EXPECT_TRUE(rowHighlighted(Row{kGroupKey, false, Item(marked)}));
  EXPECT_TRUE(rowHighlighted(Row{kSecretKey, false, Item(marked)}));
  EXPECT_FALSE(rowHighlighted(Row{kGroupKey, false, Item(plain)}));
  EXPECT_FALSE(rowHighlighted(Row{kOfficialGroupKey, false, Item(marked)}));
  EXPECT_FALSE(rowHighlighted(Row{kFavoriteKey, false, Item(contact)}));
  EXPECT_FALSE(rowHighlighted(Row{kNewAddedKey, true, Item()}));
}

// Holds the first load between its read and its delivery, changes the data, asks for a second load
// and then lets the first go. Its outdated result must not reach the callback.
TEST_F(ContactListTest, AnOlderLoadFinishingLateIsNeverApplied) {
  addPerson({QStringLiteral("kept")});
  ContactListLoader loader;
  // firstRead tells the test that the older load has its data; release keeps that load waiting
  // until the test is ready.
  QSemaphore firstRead;
  QSemaphore release;
  // exchange(false) returns true for the first caller alone, so the newer load passes the hook
  // without stopping. It is atomic because the hook runs on another thread while the test waits.
  std::atomic<bool> holdFirst{true};
  loader.setAfterLoadForTesting([&](quint64) {
    if (holdFirst.exchange(false)) {
      firstRead.release();
      release.acquire();
    }
  });
  QList<quint64> applied;
  QStringList seen;
  const quint64 older = loader.requestLoad(accountName, [&](const Lists& lists, quint64 generation) {
    applied << generation;
    seen = names(lists.contacts);
  });
  // Without this wait the update below could come before the older read. Both loads would then see
  // the same data and the final check could not tell them apart.
  ASSERT_TRUE(firstRead.tryAcquire(1, 5000));
  // The older load has read "kept" as a friend; the contact is unfriended meanwhile.
  inDB([&](database::Connection& db) { db.executeUpdate(QStringLiteral("UPDATE Contact SET friend = 0")); });
  const quint64 newer = loader.requestLoad(accountName, [&](const Lists& lists, quint64 generation) {
    applied << generation;
    seen = names(lists.contacts);
  });
  // Let go only after the newer request has been made, so the older result is already outdated
  // when it could be delivered.
  release.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return applied.contains(newer); }));
  // The condition is never true, so this simply runs the event loop for 100 ms and gives a late
  // result the chance to show up.
  testsupport::spinUntil([] { return false; }, 100);
  EXPECT_FALSE(applied.contains(older));
  // The newer load found no friends. "kept" in here would mean that the older data was applied.
  EXPECT_TRUE(seen.isEmpty()) << seen.join(QLatin1Char(',')).toStdString();
}

// Installs the suggestion hook and checks that one load asks it once and carries its answer into
// the suggested section.
TEST_F(ContactListTest, TheSuggestedFriendHookIsAskedOnEveryLoad) {
  // Atomic so that the count holds on whichever thread the load calls the hook.
  std::atomic<int> asked{0};
  contactlistlater::Later later;
  later.getSuggestedFriendList = [&] {
    ++asked;
    auto c = std::make_shared<Contact>();
    c->accountName = QStringLiteral("suggested");
    return QList<ContactPtr>{c};
  };
  // Installed before the request, since the load may call the hook as soon as it starts.
  contactlistlater::setLater(later);
  ContactListLoader loader;
  QStringList got;
  bool done = false;
  loader.requestLoad(accountName, [&](const Lists& lists, quint64) {
    got = names(lists.suggestFriend);
    done = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
  EXPECT_EQ(asked.load(), 1);
  EXPECT_EQ(got, QStringList{QStringLiteral("suggested")});
}

}  // namespace
