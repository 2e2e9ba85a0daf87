#pragma once
// The contact tab's lists and sections: what one load reads (the hideout, the nine section
// lists), the fixed section table (keys, header title keys, header formats, item marks) and the
// row layout over it (a header per non-empty section, then its items unless it is collapsed).
//
// loadContactListData blocks on the account's database queue and read-only pool: call it off the
// GUI thread. Everything else is plain data, usable on any thread.
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"

namespace contactlist {

// One item of a section: a contact or a group.
using Item = std::variant<ContactPtr, GroupInfoPtr>;

// Section keys (collapsedSections holds them; 0 belongs to no section).
enum SectionKey : int {
  kNoSectionKey = 0,
  kSuggestedKey = 1,
  kNewAddedKey = 2,
  kFavoriteKey = 3,
  kGroupKey = 4,
  kBotKey = 5,
  kContactKey = 6,
  kUnjoinKey = 7,
  kSecretKey = 8,
  kOfficialGroupKey = 9,
};

// How a section's rows are marked: never, every item row, or a group row whose highlight is 1.
enum class ItemMark { None, Highlighted, NewInvitation };

struct Section {
  int key = 0;
  const char* titleKey = "";
  // "%@ (%lu)"-style: the title and the count; else the localized title is the format itself.
  bool titleWithCount = true;
  ItemMark mark = ItemMark::None;
};

// The nine sections in table order.
const QList<Section>& sections();

struct Lists {
  QList<ContactPtr> suggestFriend;
  QList<Item> recentAddContacts;
  QList<Item> favorites;
  QList<ContactPtr> officeContacts;
  QList<GroupInfoPtr> officialGroups;
  QList<GroupInfoPtr> unJoinGroups;
  QList<GroupInfoPtr> groups;
  QList<GroupInfoPtr> anonymousGroups;
  QList<ContactPtr> contacts;
  ContactPtr secretBaseContact;

  // The items of the section with that key, in list order.
  QList<Item> itemsOf(int key) const;
};

// The hideout's account name: "#secretbase_" + the login account name.
QString secretBaseAccountName(const QString& loginAccountName);

// One full load for the account: the hideout (read, or created with its room), then every list.
// `suggested` is the suggested-friend list as it comes. `now` is the machine clock's present
// (seconds since 1970), against which the 24-hour window of New added is measured.
Lists loadContactListData(const QString& loginAccountName, const QList<ContactPtr>& suggested, double now);

// The keys put into collapsedSections at the first load: every section but New added starts
// closed, and key 0 (no header) keeps the set from ever being empty again.
QSet<int> firstLoadCollapsedSections();

// One row of the table: a section header, or an item of a section.
struct Row {
  int sectionKey = 0;
  bool header = false;
  Item item;
};

QList<Row> layoutRows(const Lists& lists, const QSet<int>& collapsedSections);

// The header text of a section: the localized title and the count of all its items.
QString headerText(const Section& section, int count);
const Section* sectionByKey(int key);

// Whether a row is marked highlighted in its row view.
bool rowHighlighted(const Row& row);

// Same record: same class and same contactId / groupId.
bool sameItem(const Item& a, const Item& b);
bool itemIsNull(const Item& item);

}  // namespace contactlist
