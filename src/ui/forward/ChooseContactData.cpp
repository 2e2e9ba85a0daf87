/*
 * Turns contact, group and room records into the lists and rows a chooser shows. A load reads the
 * database, passes the records through the splitting and filtering rules and returns them in one
 * Lists value. A search derives a second set from that value, and the row layout picks one of the
 * two sets by the searching flag. The rules keep no state between calls, so only the load depends
 * on the database and has to stay off the GUI thread.
 */
#include "ui/forward/ChooseContactData.h"

#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Format.h"

namespace choose {

ContactEntry contactOf(const Entry& entry) {
  const auto* contact = std::get_if<ContactEntry>(&entry);
  return contact ? *contact : nullptr;
}

GroupEntry groupOf(const Entry& entry) {
  const auto* group = std::get_if<GroupEntry>(&entry);
  return group ? *group : nullptr;
}

bool sameEntry(const Entry& a, const Entry& b) {
  // The kinds are compared first, so past this line both sides are contacts or both are groups. A
  // null contact then falls through to the group lookup, which yields null too, and the answer is
  // false.
  if (a.index() != b.index()) return false;
  if (const ContactEntry ca = contactOf(a)) {
    const ContactEntry cb = contactOf(b);
    return cb && ca->accountName == cb->accountName;
  }
  const GroupEntry ga = groupOf(a);
  const GroupEntry gb = groupOf(b);
  return ga && gb && ga->groupId == gb->groupId;
}

QString secretBaseAccountName(const QString& loginAccountName) {
  return platform::stringWithFormat("%@secretbase_%@", QStringLiteral("#"), loginAccountName);
}

namespace {

// A group without a type counts as -1, which is neither normal nor anonymous: splitGroups drops
// it, while groupKept lets it through unless hideSecretGroup is set.
qint64 groupType(const GroupEntry& group) {
  return group->type.value_or(-1);
}

bool contactKept(const ContactEntry& contact, const Options& options) {
  return contact && !contact->isDelete && (!options.hideBot || !contact->isBotAccount());
}

// A favourite or recent group: anonymous groups go with hideSecretGroup.
bool groupKept(const GroupEntry& group, const Options& options) {
  return group && (!options.hideSecretGroup || groupType(group) == kGroupTypeNormal);
}

}  // namespace

// Appends to the two output lists without clearing them, so the caller passes empty ones for a
// fresh split.
void splitGroups(const QList<GroupEntry>& all, const Options& options, QList<Entry>& groups,
                 QList<Entry>& anonymousGroups) {
  for (const GroupEntry& group : all) {
    if (!group) continue;
    if (groupType(group) == kGroupTypeNormal) {
      groups.append(group);
    } else if (groupType(group) == kGroupTypeAnonymous && !options.hideSecretGroup) {
      anonymousGroups.append(group);
    }
  }
}

QList<Entry> favoriteEntries(const QList<ContactEntry>& contacts, const QList<GroupEntry>& groups,
                             const Options& options) {
  QList<Entry> entries;
  for (const ContactEntry& contact : contacts) {
    if (contactKept(contact, options)) entries.append(contact);
  }
  if (options.hideGroup) return entries;
  for (const GroupEntry& group : groups) {
    if (groupKept(group, options)) entries.append(group);
  }
  return entries;
}

QList<Entry> recentEntries(const QList<std::shared_ptr<ChatRoom>>& rooms, const QList<GroupEntry>& groups,
                           const Options& options) {
  struct Candidate {
    double time;
    std::shared_ptr<ChatRoom> room;
    GroupEntry group;
  };
  QList<Candidate> joined;
  // The limit counts positions in the source list, so a null record among the first ten uses one
  // up. A missing update time becomes 0 and sorts behind later times.
  for (qsizetype i = 0; i < rooms.size() && i < kRecentLimit; ++i) {
    if (rooms[i]) joined.append({rooms[i]->lastUpdateTime.value_or(0), rooms[i], nullptr});
  }
  for (qsizetype i = 0; i < groups.size() && i < kRecentLimit; ++i) {
    if (groups[i]) joined.append({groups[i]->lastUpdateTime.value_or(0), nullptr, groups[i]});
  }
  // The stable sort keeps rooms ahead of groups with the same time, as the rooms were joined
  // first.
  std::stable_sort(joined.begin(), joined.end(),
                   [](const Candidate& a, const Candidate& b) { return a.time > b.time; });
  QList<Entry> entries;
  for (const Candidate& candidate : joined) {
    // Skipped candidates do not count towards the limit. With 10 rooms and 10 groups there are 20
    // candidates; if 3 of the newest 10 are dropped, the walk goes on to the 13th, provided the
    // next 3 pass.
    if (entries.size() >= kRecentLimit) break;
    if (candidate.room) {
      const ContactEntry& contact = candidate.room->ownContact;
      if (!contact || contact->isDelete || contact->isSBAccount()) continue;
      entries.append(contact);
    } else if (!options.hideGroup && groupKept(candidate.group, options)) {
      entries.append(candidate.group);
    }
  }
  return entries;
}

QList<Entry> livingContacts(const QList<ContactEntry>& contacts, const Options& options) {
  QList<Entry> entries;
  for (const ContactEntry& contact : contacts) {
    if (contactKept(contact, options)) entries.append(contact);
  }
  return entries;
}

QList<Entry> filterEntries(const QList<Entry>& entries, const QString& text, bool matchAccountName) {
  QList<Entry> result;
  for (const Entry& entry : entries) {
    bool match = false;
    if (const ContactEntry contact = contactOf(entry)) {
      // An empty text is contained in any key, so it would match every non-null record; the
      // controller leaves search mode instead of searching for it.
      match = contact->searchKey().contains(text, Qt::CaseInsensitive) ||
              (matchAccountName && contact->accountName.contains(text, Qt::CaseInsensitive));
    } else if (const GroupEntry group = groupOf(entry)) {
      match = group->searchKey().contains(text, Qt::CaseInsensitive);
    }
    if (match) result.append(entry);
  }
  return result;
}

SearchResults search(const Lists& lists, const QString& text) {
  SearchResults results;
  // Only this list is also matched by account name. Contacts that are not loaded count as an empty
  // list.
  results.contacts = filterEntries(lists.contacts.value_or(QList<Entry>{}), text, true);
  results.groups = filterEntries(lists.groups, text, false);
  results.anonymousGroups = filterEntries(lists.anonymousGroups, text, false);
  results.recentContacts = filterEntries(lists.recentContacts, text, false);
  results.favorites = filterEntries(lists.favorites, text, false);
  return results;
}

// Returns a reference into the arguments, so the lists and results must outlive its use. kNone is
// static so that the empty answer can be returned by reference as well.
const QList<Entry>& sectionEntries(const Lists& lists, const SearchResults& results, bool searching, int section) {
  static const QList<Entry> kNone;
  switch (section) {
    case kSectionFavorite:
      return searching ? results.favorites : lists.favorites;
    case kSectionRecent:
      return searching ? results.recentContacts : lists.recentContacts;
    case kSectionGroup:
      return searching ? results.groups : lists.groups;
    case kSectionAnonymousGroup:
      return searching ? results.anonymousGroups : lists.anonymousGroups;
    case kSectionContact:
      if (searching) return results.contacts;
      return lists.contacts ? *lists.contacts : kNone;
    default:
      return kNone;
  }
}

QList<Row> layoutRows(const Lists& lists, const SearchResults& results, bool searching, const QSet<int>& collapsed) {
  QList<Row> rows;
  if (!searching && lists.sbContact) rows.append({kSectionSecretBase, false, Entry(lists.sbContact)});
  // Walks the section numbers 1 to 5, so their order in the enum is the display order. Two
  // favourites and three contacts with the contact section collapsed give four rows: header, two
  // entries, header.
  for (int section = kSectionFavorite; section <= kSectionContact; ++section) {
    const QList<Entry>& entries = sectionEntries(lists, results, searching, section);
    if (entries.isEmpty()) continue;
    rows.append({section, true, std::nullopt});
    if (collapsed.contains(section)) continue;
    for (const Entry& entry : entries) rows.append({section, false, entry});
  }
  return rows;
}

namespace {

ContactEntry loadSecretBase(const QString& loginAccountName) {
  const QString name = secretBaseAccountName(loginAccountName);
  auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return nullptr;
  ContactEntry contact;
  // The result is captured by reference, so the block must have finished before the return below.
  queue->inDatabase([&](database::Connection& db) {
    contact = Contact::readByAccountName(name, db);
    if (!contact) {
      contact = std::make_shared<Contact>();
      contact->accountName = name;
      // A failed store is only logged: the caller still gets the new contact, which then exists in
      // memory alone.
      if (!contact->createWithDB(db)) DLogWarn("choose contact: the hideout contact could not be stored");
    }
    // Runs for a contact that was found as well, so that its room is made if it is missing.
    ChatRoom::getOrCreateChatRoomByAccountName(name, 0, db);
  });
  return contact;
}

}  // namespace

Lists ChooseContactLoader::load(const Options& options, const QString& loginAccountName, bool loadContacts) {
  Lists lists;
  if (options.showSBcontact) lists.sbContact = loadSecretBase(loginAccountName);
  // With kChooseTypeContactsOnly the recent, group and favourite lists stay empty; the secret base
  // and the contacts have switches of their own.
  if (options.chooseType != kChooseTypeContactsOnly && options.chooseType != kChooseTypeSharedGroups) {
    if (!options.hideRecent) {
      lists.recentContacts = recentEntries(ChatRoom::listHaveMessageChatRoomsWithChatroomType(0, kRecentLimit),
                                           GroupInfo::listHaveMessageGroupsWithLimit(kRecentLimit), options);
    }
    if (!options.hideGroup) splitGroups(GroupInfo::listGroups(), options, lists.groups, lists.anonymousGroups);
    if (!options.hideFavorite) {
      // With hideGroup the favourite groups are not even queried; favoriteEntries would drop them
      // anyway.
      const QList<GroupEntry> favoriteGroups =
          options.hideGroup ? QList<GroupEntry>{} : GroupInfo::listFavoriteGroups();
      lists.favorites = favoriteEntries(Contact::listFavoriteContactsWithAliveStauts(), favoriteGroups, options);
    }
  }
  if (loadContacts) lists.contacts = livingContacts(Contact::listContactsWithAliveStauts(), options);
  return lists;
}

}  // namespace choose
