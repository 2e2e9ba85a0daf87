#include "ui/contacts/ContactListData.h"

#include "core/database/records/RecordSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Format.h"

namespace contactlist {

namespace {

constexpr double kNewWindowSeconds = 86400.0;

// Step 4's rules: named, joined (relation neither 0 nor -1), creation finished.
bool joinedAndFinished(const GroupInfo& group) {
  return !group.groupName.isNull() && !group.isNotJoinGroup() && group.lastReceiveMessageId.value_or(0) != -2;
}

bool isLogin(const Contact& contact, const QString& login) {
  return contact.accountName.compare(login, Qt::CaseInsensitive) == 0;
}

bool recent(const std::optional<double>& confirmDate, double now) {
  return confirmDate && *confirmDate > now - kNewWindowSeconds;
}

}  // namespace

const QList<Section>& sections() {
  static const QList<Section> table = {
      {kSuggestedKey, "title_suggested_friend", true, ItemMark::None},
      {kNewAddedKey, "New Added", true, ItemMark::Highlighted},
      {kFavoriteKey, "section_favorite", true, ItemMark::None},
      {kBotKey, "section_bot", false, ItemMark::None},
      {kOfficialGroupKey, "Official Groups", true, ItemMark::None},
      {kUnjoinKey, "title_unjoin_group", false, ItemMark::None},
      {kGroupKey, "section_group", false, ItemMark::NewInvitation},
      {kSecretKey, "Secret Chat", true, ItemMark::NewInvitation},
      {kContactKey, "section_contact", false, ItemMark::None},
  };
  return table;
}

const Section* sectionByKey(int key) {
  for (const Section& section : sections())
    if (section.key == key) return &section;
  return nullptr;
}

template <typename T>
static QList<Item> asItems(const QList<T>& list) {
  QList<Item> items;
  items.reserve(list.size());
  for (const T& record : list) items.append(Item(record));
  return items;
}

QList<Item> Lists::itemsOf(int key) const {
  switch (key) {
    case kSuggestedKey:
      return asItems(suggestFriend);
    case kNewAddedKey:
      return recentAddContacts;
    case kFavoriteKey:
      return favorites;
    case kBotKey:
      return asItems(officeContacts);
    case kOfficialGroupKey:
      return asItems(officialGroups);
    case kUnjoinKey:
      return asItems(unJoinGroups);
    case kGroupKey:
      return asItems(groups);
    case kSecretKey:
      return asItems(anonymousGroups);
    case kContactKey:
      return asItems(contacts);
    default:
      return {};
  }
}

QString secretBaseAccountName(const QString& loginAccountName) {
  return platform::stringWithFormat("%@secretbase_%@", QStringLiteral("#"), loginAccountName);
}

namespace {

ContactPtr loadSBContact(const QString& loginAccountName) {
  const QString name = secretBaseAccountName(loginAccountName);
  ContactPtr contact;
  records::inWriteQueue([&](database::Connection& db) {
    contact = Contact::readByAccountName(name, db);
    if (!contact) {
      contact = std::make_shared<Contact>();
      contact->accountName = name;
      if (!contact->createWithDB(db)) contact.reset();
    }
    if (!ChatRoom::readByAccountName(name, 0, db)) ChatRoom::initWithAccount(name, 0, db);
  });
  return contact;
}

}  // namespace

Lists loadContactListData(const QString& loginAccountName, const QList<ContactPtr>& suggested, double now) {
  Lists lists;
  lists.secretBaseContact = loadSBContact(loginAccountName);

  QList<GroupInfoPtr> joined;
  QList<ContactPtr> friends;
  QList<ContactPtr> favoriteFriends;
  QList<GroupInfoPtr> favoriteGroups;
  records::inReadPool([&](database::Connection& db) {
    lists.unJoinGroups = GroupInfo::listUnjoinGroups(db);
    for (const GroupInfoPtr& group : GroupInfo::listGroupsWithDB(db))
      if (joinedAndFinished(*group)) joined.append(group);
    friends = Contact::listContactsEvenNewContactsWithDB(db);
    favoriteFriends = Contact::listFavoriteContactsWithAliveStautsWithDB(db);
    favoriteGroups = GroupInfo::listFavoriteGroupsWithDB(db);
    // The summaries leave out a bot's business id, by which the row menu's requests name it.
    for (const QList<ContactPtr>* list : {&friends, &favoriteFriends}) {
      for (const ContactPtr& contact : *list) {
        if (!contact->isBotAccount() || contact->serverBusinessAccountID) continue;
        if (const ContactPtr stored = Contact::readByContactDBId(contact->contactId(), db))
          contact->serverBusinessAccountID = stored->serverBusinessAccountID;
      }
    }
  });

  for (const GroupInfoPtr& group : joined) {
    if (group->type.value_or(0) != 0) {
      lists.anonymousGroups.append(group);
    } else if (group->official_group.value_or(0) == 1) {
      lists.officialGroups.append(group);
    } else {
      lists.groups.append(group);
    }
  }

  // New added: friends, then groups, confirmed within the last day of the machine clock.
  for (const ContactPtr& contact : friends)
    if (recent(contact->confirmDate, now) && !isLogin(*contact, loginAccountName))
      lists.recentAddContacts.append(Item(contact));
  for (const GroupInfoPtr& group : joined)
    if (recent(group->confirmDate, now)) lists.recentAddContacts.append(Item(group));

  lists.suggestFriend = suggested;

  for (const ContactPtr& contact : favoriteFriends)
    if (!isLogin(*contact, loginAccountName)) lists.favorites.append(Item(contact));
  for (const GroupInfoPtr& group : favoriteGroups)
    if (joinedAndFinished(*group) && group->joinStaus.value_or(0) == 1) lists.favorites.append(Item(group));

  for (const ContactPtr& contact : friends) {
    if (contact->accountName.startsWith(QLatin1Char('@')) || contact->isTempCsdAccount()) {
      lists.officeContacts.append(contact);
    } else if (!isLogin(*contact, loginAccountName)) {
      lists.contacts.append(contact);
    }
  }
  return lists;
}

QSet<int> firstLoadCollapsedSections() {
  return {kNoSectionKey, kSuggestedKey, kContactKey, kBotKey,          kGroupKey,
          kFavoriteKey,  kUnjoinKey,    kSecretKey,  kOfficialGroupKey};
}

QList<Row> layoutRows(const Lists& lists, const QSet<int>& collapsedSections) {
  QList<Row> rows;
  for (const Section& section : sections()) {
    const QList<Item> items = lists.itemsOf(section.key);
    if (items.isEmpty()) continue;
    rows.append(Row{section.key, true, Item()});
    if (collapsedSections.contains(section.key)) continue;
    for (const Item& item : items) rows.append(Row{section.key, false, item});
  }
  return rows;
}

QString headerText(const Section& section, int count) {
  const QString title = BundleEx::localizedStringForKey(QString::fromLatin1(section.titleKey));
  if (section.titleWithCount) return QStringLiteral("%1 (%2)").arg(title).arg(count);
  return platform::stringWithFormat(title, count);
}

bool rowHighlighted(const Row& row) {
  if (row.header) return false;
  const Section* section = sectionByKey(row.sectionKey);
  if (!section) return false;
  switch (section->mark) {
    case ItemMark::Highlighted:
      return true;
    case ItemMark::NewInvitation: {
      const auto* group = std::get_if<GroupInfoPtr>(&row.item);
      return group && *group && (*group)->highlight.value_or(0) == 1;
    }
    case ItemMark::None:
      return false;
  }
  return false;
}

bool itemIsNull(const Item& item) {
  return std::visit([](const auto& record) { return !record; }, item);
}

bool sameItem(const Item& a, const Item& b) {
  if (a.index() != b.index() || itemIsNull(a) || itemIsNull(b)) return false;
  if (const auto* contact = std::get_if<ContactPtr>(&a))
    return (*contact)->contactId() == std::get<ContactPtr>(b)->contactId();
  return std::get<GroupInfoPtr>(a)->groupId == std::get<GroupInfoPtr>(b)->groupId;
}

}  // namespace contactlist
