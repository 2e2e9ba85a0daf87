/*
 * Gathers the signed-in account's searchable records, matches them against a typed text in memory,
 * and groups message hits by conversation. Lists::load does its database reading up front and
 * writes the tag names onto the contact and group records, so filter never needs the tag index or
 * a connection. The message search runs separately: it collects hit ids, reads the rooms and
 * groups they belong to in one go, and returns results that carry only ids. readMessages turns
 * such ids into records later. The functions here keep no state between calls; what they share
 * travels in the lists and results.
 */
#include "core/search/GlobalSearchModel.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageSearchGrams.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessageSearchHits.h"
#include "core/database/records/RecordSupport.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupChatSearchHits.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "core/session/LoginManager.h"

namespace globalsearch {

namespace {

// A tag member with this contact_type has its user_id looked up among the groups; with another
// type, among the contacts.
constexpr int kGroupMember = 2;
constexpr qint64 kSecretChatType = 1;

// Names, tag names, account names and room keys are all matched through here, so one folding rule
// holds for every section.
bool contains(const QString& text, const QString& part) {
  return searchindex::foldedContains(text, part);
}

bool anyContains(const QStringList& names, const QString& part) {
  return std::any_of(names.begin(), names.end(), [&](const QString& name) { return contains(name, part); });
}

// Keeps the names unique when two tags share a name or a tag lists the same member twice.
void addTagName(QStringList& names, const QString& name) {
  if (!names.contains(name)) names.append(name);
}

// Tag names onto the contacts and groups the index names; bots never get any.
void fillTagNames(Lists& lists) {
  QHash<qint64, std::shared_ptr<GroupInfo>> groups;
  // Walking backwards makes the earliest entry the last one inserted, and so the one that stays.
  // As load puts groups not joined first, a group found in both lists gets its tag names on the
  // not-joined record only.
  for (auto it = lists.groups.crbegin(); it != lists.groups.crend(); ++it)
    if ((*it)->groupId) groups.insert(*(*it)->groupId, *it);  // the first of a duplicate id wins
  QHash<qint64, std::shared_ptr<Contact>> people;
  for (auto it = lists.contacts.crbegin(); it != lists.contacts.crend(); ++it)
    if ((*it)->userId) people.insert(*(*it)->userId, *it);
  for (const TagSearchObject& entry : lists.tags) {
    if (!entry.tag) continue;
    for (const auto& member : entry.tagContacts) {
      if (!member || !member->user_id) continue;
      const qint64 id = *member->user_id;
      if (member->contact_type == kGroupMember) {
        if (auto group = groups.value(id)) addTagName(group->tagNames, entry.tag->tag_name);
      } else if (auto person = people.value(id)) {
        addTagName(person->tagNames, entry.tag->tag_name);
      }
    }
  }
}

}  // namespace

Lists Lists::load() {
  Lists lists;
  // Remembered because the reads below take time: the name is compared again after them, and a
  // different account by then discards everything gathered.
  const QString login = LoginManager::instance().loginAccountName();
  if (login.isEmpty()) return lists;
  const QHash<QString, QList<ContactPtr>> split = Contact::listContactsAndBusinessAccounts();
  lists.contacts = split.value(QString::fromLatin1(Contact::kContactsKey));
  lists.businessAccounts = split.value(QString::fromLatin1(Contact::kBusinessAccountsKey));
  lists.groups = GroupInfo::listUnjoinGroups();
  lists.groups.append(GroupInfo::listGroups());
  for (const ChatRoomPtr& room : ChatRoom::listHaveMessageChatRoomsOfStrangersAndBlocked()) {
    const ContactPtr& peer = room ? room->ownContact : nullptr;
    if (!peer || peer->accountName == login) continue;
    // A blocked peer's room is listed even when that peer is still a friend.
    if (!peer->isFriend || peer->isBlock) lists.notFriendChatrooms.append(room);
  }
  // An account signed out meanwhile keeps its database closed.
  if (LoginManager::instance().loginAccountName() != login) return Lists();
  // Without a pool the tags stay empty and the lists are still returned, so names match but tag
  // names do not.
  if (auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(login)) {
    pool->inDatabase([&](database::Connection& db) {
      for (const TagPtr& tag : Tag::listAllWithDB(db)) {
        if (!tag || !tag->tag_id) continue;
        lists.tags.append({tag, TagContact::loadContactsWithTagID(*tag->tag_id, db)});
      }
    });
  }
  // Must come after contacts, groups and tags are all filled, since it joins the three by id.
  fillTagNames(lists);
  return lists;
}

Sections filter(const Lists& lists, const QString& text) {
  Sections sections;
  // An empty text leaves even the ID row out.
  if (text.isEmpty()) return sections;
  const bool longEnough = text.size() >= kMinimumMessageSearchLength;
  auto byNameOrTag = [&](const auto& record) {
    return contains(record->searchKey(), text) || anyContains(record->tagNames, text);
  };

  QList<Result>& contacts = sections[kContacts];
  contacts.append(Result::searchById());
  // Contacts already added, so the account-name pass below does not repeat them. That pass comes
  // second, which puts name and tag matches ahead: for "an", a contact named "Anna" precedes one
  // that has "an" only in its account name. For "a" the pass is skipped, one character being below
  // the minimum of 2.
  QList<ContactPtr> listed;
  for (const ContactPtr& contact : lists.contacts) {
    if (contact && byNameOrTag(contact)) {
      contacts.append(Result::of(contact));
      listed.append(contact);
    }
  }
  if (longEnough) {
    for (const ContactPtr& contact : lists.contacts) {
      if (contact && contains(contact->accountName, text) && !listed.contains(contact)) {
        contacts.append(Result::of(contact));
        listed.append(contact);
      }
    }
  }
  for (const ContactPtr& account : lists.businessAccounts)
    if (account && byNameOrTag(account)) sections[kBots].append(Result::of(account));
  for (const ChatRoomPtr& room : lists.notFriendChatrooms)
    if (room && contains(room->searchKey, text)) sections[kNotFriends].append(Result::of(room));
  for (const GroupInfoPtr& group : lists.groups) {
    if (!group || !byNameOrTag(group)) continue;
    sections[group->type == kSecretChatType ? kSecretChats : kGroups].append(Result::of(group));
  }
  return sections;
}

std::optional<QList<Result>> searchChatHistory(const QString& text, const std::function<bool()>& stop) {
  const messagesearch::Hits chats = messagesearch::searchChatHits(text, stop);
  // nullopt means stopped, which a caller can tell from an empty list, meaning nothing matched.
  if (chats.stopped) return std::nullopt;
  const messagesearch::Hits groupChats = messagesearch::searchGroupChatHits(text, stop);
  if (groupChats.stopped) return std::nullopt;
  // Each room and group in the order its first hit comes, read all at once: one read each cost
  // as much as the hits of a rare word.
  auto firstSeen = [](const messagesearch::Hits& found) {
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const messagesearch::Hit& hit : found.hits)
      if (!seen.contains(hit.roomId)) {
        seen.insert(hit.roomId);
        ids.append(hit.roomId);
      }
    return ids;
  };
  const QList<qint64> roomIds = firstSeen(chats);
  const QList<qint64> groupIds = firstSeen(groupChats);
  // Last time stop is asked; from here the work runs to its end. An empty function counts as never
  // stopping.
  if (stop && stop()) return std::nullopt;
  QHash<qint64, ChatRoomPtr> roomRecords;
  QHash<qint64, GroupInfoPtr> groupRecords;
  records::inReadPool([&](database::Connection& db) {
    // Both reads share one transaction, and an empty id list skips its read.
    db.beginTransaction();
    if (!roomIds.isEmpty()) roomRecords = ChatRoom::readByIDs(roomIds, db);
    if (!groupIds.isEmpty()) groupRecords = GroupInfo::readByGroupIDs(groupIds, db);
    db.commit();
  });
  // A message whose room is gone is left out.
  QList<Result> result;
  // One result per room or group in first-seen order, each with its hits' ids.
  auto append = [&result](const QList<qint64>& ids, const auto& records, const messagesearch::Hits& hits) {
    // Maps an id to its index in result, local to each call so that a room and a group with the
    // same id stay apart. With room ids 7 and 3 where 3 has no record, 7 maps to 0, the hits of 3
    // are dropped, and the groups start at index 1. Hits are walked in their given order, so
    // messageIds keeps it.
    QHash<qint64, qsizetype> at;
    for (qint64 id : ids)
      if (const auto record = records.value(id)) {
        at.insert(id, result.size());
        result.append(Result::of(record));
      }
    for (const messagesearch::Hit& hit : hits.hits)
      if (const auto it = at.constFind(hit.roomId); it != at.constEnd()) result[*it].messageIds.append(hit.id);
  };
  append(roomIds, roomRecords, chats);
  append(groupIds, groupRecords, groupChats);
  // Each name lower-cased once, not at every comparison.
  QList<std::pair<QString, qsizetype>> names;
  names.reserve(result.size());
  for (qsizetype i = 0; i < result.size(); ++i) {
    const Result& r = result.at(i);
    // Each result here holds either a room or a group, so a null room means the group is set. The
    // index is kept to find the result again after sorting: "Bob" and "ann" become ("bob", 0) and
    // ("ann", 1), and the sorted indexes read 1, 0.
    names.append({(r.room ? r.room->searchKey : r.group->searchKey()).toLower(), i});
  }
  // Stable, so equal names keep the order they were appended in, rooms before groups.
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
  QList<Result> sorted;
  sorted.reserve(result.size());
  // Each index occurs once in names, so no result is moved from twice.
  for (const auto& entry : std::as_const(names)) sorted.append(std::move(result[entry.second]));
  return sorted;
}

QList<Result> searchChatHistory(const QString& text) {
  return searchChatHistory(text, {}).value_or(QList<Result>());
}

// The flag chooses which kind of record the ids are read as; both kinds are handed back through
// their common base type.
QList<std::shared_ptr<MessageProtocol>> readMessages(bool group, const QList<qint64>& ids) {
  QList<std::shared_ptr<MessageProtocol>> records;
  if (group) {
    for (const GroupChatPtr& record : messagesearch::readGroupChats(ids)) records.append(record);
  } else {
    for (const ChatPtr& record : messagesearch::readChats(ids)) records.append(record);
  }
  return records;
}

}  // namespace globalsearch
