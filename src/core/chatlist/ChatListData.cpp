/*
 * Loads, marks and orders the rows of the chat list from an account's database. A snapshot of the
 * filter entries selects a loader; its rows get their expiry marks and then pass through a stable
 * sort. Loaders read through the read-only pool and turn to the write queue when that read is
 * incomplete, chiefly because a chat room must first be created. Rows point to room and group
 * objects, so badges and marks are written on those objects. The code also builds the filter
 * entries, keeps the chosen one across a rebuild and counts unread messages for each.
 */
#include "core/chatlist/ChatListData.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <set>
#include <vector>

#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "core/rooms/Contact.h"
#include "core/shell/FeatureControl.h"

namespace chatlist {

namespace {

using database::Connection;

double secondsSince(const QElapsedTimer& timer) {
  // The cast comes before the division so that fractions survive: 1,500,000 ns gives 0.0015.
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Counts answer -1 when their statement yields no row; that adds nothing.
qint64 nonNegative(int count) {
  return count > 0 ? count : 0;
}

// False means that there was no queue or that the database call failed, so the block may not have
// run. Callers capture local variables by reference and read them right afterwards, which relies
// on the block being finished when this returns.
bool inWriteQueue(const QString& accountName, const std::function<void(Connection&)>& block) {
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  return queue && queue->inDatabase(block);
}

// For blocks that only read; anything that may create a room belongs in inWriteQueue. On false,
// the caller's variables may still have their initial values.
bool inReadPool(const QString& accountName, const std::function<void(Connection&)>& block) {
  auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName);
  return pool && pool->inDatabase(block);
}

// Account names are compared without regard to letter case. The list builders use this to leave
// out the account's own chat.
bool sameAccount(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

TagModelPtr fixedEntry(int type) {
  auto entry = std::make_shared<TagModel>();
  entry->type = type;
  return entry;
}

// Position of the entry whose tag has the same present tag_id; -1 when none.
int positionOfTag(const QList<TagModelPtr>& tags, const TagPtr& tag) {
  // A tag without an ID matches nothing, not even another tag without one.
  if (!tag || !tag->tag_id) return -1;
  for (int i = 0; i < tags.size(); ++i) {
    const TagModelPtr& entry = tags.at(i);
    if (entry && entry->type == TagModel::kTypeTag && entry->tag && entry->tag->tag_id &&
        *entry->tag->tag_id == *tag->tag_id)
      return i;
  }
  return -1;
}

// The fixed position of a fixed entry type; -1 for other types.
int fixedPosition(int type) {
  // These positions follow the order in which buildTagEntries adds its fixed entries, so a change
  // there needs a change here.
  switch (type) {
    case TagModel::kTypeAll:
      return 0;
    case TagModel::kTypeFriends:
      return 1;
    case TagModel::kTypeGroups:
      return 2;
    case TagModel::kTypeSecretChats:
      return 3;
    default:
      return -1;
  }
}

// The unread and expiry maps are keyed by the ID as decimal text, so ID 42 is looked up as "42".
QString idText(const std::optional<qint64>& id) {
  return id ? QString::number(*id) : QString();
}

// No value means that the row has no draft time or is of no known kind; the sort then puts it
// after rows that have one.
std::optional<double> rowDraftServerTime(const ChatListRow& row) {
  if (const auto room = rowRoom(row)) return room->draftServerTime;
  if (const auto group = rowGroup(row)) return group->draftServerTime;
  if (const auto tag = rowTag(row)) return tag->draftServerTime;
  return std::nullopt;
}

std::optional<double> rowLastUpdateTime(const ChatListRow& row) {
  if (const auto room = rowRoom(row)) return room->lastUpdateTime;
  if (const auto group = rowGroup(row)) return group->lastUpdateTime;
  if (const auto tag = rowTag(row)) return tag->lastUpdateTime;
  return std::nullopt;
}

// Descending with a missing time after every present one: -1 when a orders first, 1 when b does.
int compareTimesDescending(const std::optional<double>& a, const std::optional<double>& b) {
  // Example: 20 against 10 gives -1, 10 against 20 gives 1. A missing time against 0.0 also gives
  // 1, because 0.0 is a present time.
  if (a && b) {
    if (*a > *b) return -1;
    if (*a < *b) return 1;
    return 0;
  }
  if (a) return -1;
  if (b) return 1;
  return 0;
}

}  // namespace

// Reads the switches once into a plain value, so one load works with the same settings from the
// first query to the sort.
ChatListOptions ChatListOptions::fromFeatureControl() {
  const FeatureControl& features = FeatureControl::instance();
  ChatListOptions options;
  options.disableSB = features.disableSB();
  options.disableDraftSync = features.disableDraftSync();
  return options;
}

// Each entry becomes a new object, so changing isSelected or unreadCount on a copy leaves the
// original alone. Null entries are kept as null so that positions stay the same.
QList<TagModelPtr> copyTagModels(const QList<TagModelPtr>& tags) {
  QList<TagModelPtr> out;
  out.reserve(tags.size());
  for (const TagModelPtr& entry : tags) out.append(entry ? std::make_shared<TagModel>(*entry) : nullptr);
  return out;
}

// --- Filter entries ---

QList<TagModelPtr> buildTagEntries(const QString& accountName, const ChatListOptions& options) {
  QList<TagModelPtr> entries{fixedEntry(TagModel::kTypeAll), fixedEntry(TagModel::kTypeFriends),
                             fixedEntry(TagModel::kTypeGroups)};
  // Without this entry the tags start at position 3 instead of 4.
  if (!options.disableSB) entries.append(fixedEntry(TagModel::kTypeSecretChats));
  // If the pool cannot run the block, the fixed entries are still returned, just without tags.
  inReadPool(accountName, [&](Connection& db) {
    for (const TagPtr& tag : Tag::listAllWithDB(db)) {
      auto entry = fixedEntry(TagModel::kTypeTag);
      entry->tag = tag;
      // A tag without an ID gets no contacts and therefore an unread count of 0.
      if (tag->tag_id) entry->tagContacts = TagContact::loadContactsWithTagID(*tag->tag_id, db);
      entries.append(entry);
    }
  });
  return entries;
}

// The old index is only the starting value; an entry marked as selected in the old list takes
// precedence. For example, a selected tag that moved from position 5 to 4 gives 4. With no old
// index and no selection the result stays empty.
std::optional<int> findTagIndex(const QList<TagModelPtr>& oldTags, const QList<TagModelPtr>& newTags,
                                std::optional<int> oldTagIndex) {
  std::optional<int> index = oldTagIndex;
  const auto selected =
      std::find_if(oldTags.begin(), oldTags.end(), [](const TagModelPtr& e) { return e && e->isSelected; });
  if (selected != oldTags.end()) {
    const TagModel& entry = **selected;
    const int fixed = fixedPosition(entry.type);
    if (fixed >= 0) {
      index = fixed;
    } else if (entry.type == TagModel::kTypeTag) {
      const int position = positionOfTag(newTags, entry.tag);
      if (position >= 0) index = position;  // a tag that is gone keeps the old position
    }
  }
  // With five entries the valid positions are 0 to 4, so a kept position of 5 falls back to 0. A
  // tag that was removed from position 4 of a list that still has five entries leaves 4, now
  // another entry.
  if (index && (*index >= newTags.size() || *index < 0)) index = 0;
  return index;
}

void markSelectedTag(const QList<TagModelPtr>& tags, std::optional<int> tagIndex) {
  // Without an index the first entry is marked. Each non-null entry is written, so an earlier
  // selection is cleared in the same pass.
  const int selected = tagIndex.value_or(0);
  for (int i = 0; i < tags.size(); ++i)
    if (tags.at(i)) tags.at(i)->isSelected = (i == selected);
}

void unSelectAllTagModel(const QList<TagModelPtr>& tags) {
  for (const TagModelPtr& entry : tags)
    if (entry) entry->isSelected = false;
}

TagListUpdate placeCurrentFilter(const QList<TagModelPtr>& oldTags, std::optional<int> oldTagIndex,
                                 const QList<TagModelPtr>& newTags) {
  TagListUpdate update;
  update.tags = newTags;
  // The index is worked out before anything is marked. The entries are shared through pointers, so
  // markSelectedTag also changes the caller's newTags, and if the old list shared entries with it
  // the old selection would be lost.
  update.tagIndex = findTagIndex(oldTags, newTags, oldTagIndex);
  markSelectedTag(update.tags, update.tagIndex);
  update.reloadRows = tagListReloadNeedsRows(update.tagIndex);
  return update;
}

void getTagUnreadCount(const QList<TagModelPtr>& tags, Connection& db) {
  // Both grouped maps are read once up front, so that a tag with many members needs a map lookup
  // for each one instead of its own counting query.
  const QMap<QString, int> roomUnread = Chat::unreadMessagesGroupByRoomIDWithDataBase(db);
  const QMap<QString, int> groupUnread = GroupChat::unreadMessagesGroupByGroupIDWithDataBase(db);
  for (const TagModelPtr& entry : tags) {
    if (!entry) continue;
    qint64 count = 0;
    switch (entry->type) {
      case TagModel::kTypeAll:
        count = nonNegative(Chat::unreadMessagesWithDB(db)) + nonNegative(GroupChat::unreadMessagesWithDB(db)) +
                nonNegative(Announce::unreadAnnouncesWithDB(db)) + nonNegative(AlbumMedia::unreadMessagesWithDB(db));
        break;
      case TagModel::kTypeFriends:
        count = nonNegative(Chat::unreadMessagesWithDB(db)) + nonNegative(AlbumMedia::unreadMessagesWithDB(db));
        break;
      case TagModel::kTypeGroups:
        // The 0 here and the 1 for secret chats are the same values that getChatRoomData passes to
        // getGroupChats for these two filters.
        count = nonNegative(GroupChat::unreadMessagesWithDB(db)) +
                nonNegative(AlbumMedia::groupUnreadMessagesWithDB(db, 0));
        break;
      case TagModel::kTypeSecretChats:
        count = nonNegative(GroupChat::unreadAnonymousMessagesWithDB(db)) +
                nonNegative(AlbumMedia::groupUnreadMessagesWithDB(db, 1));
        break;
      case TagModel::kTypeTag:
        for (const TagContactPtr& member : entry->tagContacts) {
          if (!member || !member->contact_type) continue;
          if (*member->contact_type == TagContact::kTypeContact) {
            // Nothing is created while counting: a contact without a room adds 0.
            if (ChatRoomPtr room = ChatRoom::readByAccountName(member->user_name, ChatRoom::kTypePerson, db))
              count += roomUnread.value(idText(room->chatRoomId()), 0);
          } else if (*member->contact_type == TagContact::kTypeGroup && member->user_id) {
            if (GroupInfoPtr group = GroupInfo::readByGroupID(qint64(*member->user_id), db))
              count += groupUnread.value(idText(group->groupId), 0);
          }
        }
        break;
      default:
        break;
    }
    // The count is replaced, not added to, so the function can be run again on the same entries.
    // An unknown type gets 0.
    entry->unreadCount = count;
  }
}

void getTagUnreadCount(const QList<TagModelPtr>& tags, const QString& accountName) {
  // If the pool cannot run, the entries keep their earlier counts.
  inReadPool(accountName, [&](Connection& db) { getTagUnreadCount(tags, db); });
}

// Null means no index or one outside the list. isAllFilter and getChatRoomData both treat that as
// the "All" filter.
TagModelPtr currentTagEntry(const QList<TagModelPtr>& tags, std::optional<int> tagIndex) {
  if (!tagIndex || *tagIndex < 0 || *tagIndex >= tags.size()) return nullptr;
  return tags.at(*tagIndex);
}

// Tags are matched by ID, so the chosen entry may come from an older copy of the list. Unlike
// findTagIndex this has no fallback: a tag that is gone gives no index.
std::optional<int> tagIndexForChosenEntry(const QList<TagModelPtr>& tags, const TagModel& chosen) {
  const int fixed = fixedPosition(chosen.type);
  if (fixed >= 0) return fixed;
  if (chosen.type == TagModel::kTypeTag) {
    const int position = positionOfTag(tags, chosen.tag);
    if (position >= 0) return position;
  }
  return std::nullopt;
}

bool tagListReloadNeedsRows(std::optional<int> tagIndex) {
  // True for position 2 and above, so for groups, secret chats and tags; false for "All", friends
  // and a missing index.
  return tagIndex && *tagIndex >= 2;
}

// --- Source lists ---

namespace {

// The favourite contacts' rows, each room got by `roomOf` (a room it cannot give is skipped).
QList<ChatRoomPtr> favorContactRooms(Connection& db, const QString& accountName,
                                     const std::function<ChatRoomPtr(const ContactPtr&, qint64)>& roomOf) {
  QList<ChatRoomPtr> rooms;
  for (const ContactPtr& contact : Contact::listFavoriteContactsInculdeBlockWithDB(db)) {
    // The account itself may be among its own favourites and must not appear as a chat.
    if (!contact || sameAccount(contact->accountName, accountName)) continue;
    const qint64 type = Contact::checkAccountNameIsBusinessAccount(contact->accountName) ? ChatRoom::kTypeBusiness
                                                                                         : ChatRoom::kTypePerson;
    ChatRoomPtr room = roomOf(contact, type);
    if (!room || !room->chatRoomId()) continue;  // could not be read or created
    const int roomId = static_cast<int>(*room->chatRoomId());
    // Announcement rooms count unread announcements; the others add unread messages and unread
    // album media, such as 3 and 2 for a badge of 5.
    if (room->type == ChatRoom::kTypeAnnounce)
      room->badge = nonNegative(Announce::unreadAnnouncesByRoom(roomId, db));
    else
      room->badge = nonNegative(Chat::unreadMessagesByRoom(roomId, db)) +
                    nonNegative(AlbumMedia::unreadMessagesCount(false, roomId, db));
    // The sort reads the favourite state from the row, so it is set here for each room in this
    // list.
    room->setFavorite(true);
    // 0.0 counts as a present time, so such a favourite sorts after dated favourites but before
    // one with no time.
    if (!room->lastUpdateTime) room->lastUpdateTime = 0.0;
    rooms.append(room);
  }
  return rooms;
}

}  // namespace

// May store a room, so it needs a connection from the write queue. readFavorContactChat is the
// variant for the pool.
QList<ChatRoomPtr> getFavorContactChat(Connection& db, const QString& accountName) {
  return favorContactRooms(db, accountName, [&db](const ContactPtr& contact, qint64 type) {
    return ChatRoom::getOrCreateChatRoomByAccountName(contact->accountName, type, db);
  });
}

// An empty optional means that at least one favourite needs a write first; the partial list is
// then thrown away and the caller repeats the work with getFavorContactChat. An empty list, by
// contrast, is a complete answer.
std::optional<QList<ChatRoomPtr>> readFavorContactChat(Connection& db, const QString& accountName) {
  bool wouldWrite = false;
  QList<ChatRoomPtr> rooms = favorContactRooms(db, accountName, [&](const ContactPtr& contact, qint64 type) {
    // Getting the room would store a contact (a name not in lower case) or the room itself.
    if (contact->accountName != contact->accountName.toLower()) wouldWrite = true;
    // Once a write is known to be needed, the remaining contacts are no longer looked up, since
    // the result is discarded anyway.
    ChatRoomPtr room = wouldWrite ? nullptr : ChatRoom::readByAccountName(contact->accountName, type, db);
    if (!room) wouldWrite = true;
    return room;
  });
  if (wouldWrite) return std::nullopt;
  return rooms;
}

QList<GroupInfoPtr> getFavorGroupChat(Connection& db) {
  return GroupInfo::listFavoriteGroupsWithDB(db);
}

QList<ChatRoomPtr> getContactChat(Connection& db, const QString& accountName) {
  QList<ChatRoomPtr> rooms;
  // A room without a contact is left out, and so is the account's chat with itself.
  for (const ChatRoomPtr& room : ChatRoom::listHaveMessageChatRoomsAvoidFavorite(db))
    if (room && room->ownContact && !sameAccount(room->ownContact->accountName, accountName)) rooms.append(room);
  return rooms;
}

QList<ChatRoomPtr> getRecentContactChat(Connection& db, const QString& accountName, qint64 limit) {
  QList<ChatRoomPtr> rooms;
  // The limit applies in the query, before this filter, so fewer than the limit may come back
  // although more rooms exist. allChats allows for that with a larger limit and a second read.
  for (const ChatRoomPtr& room : ChatRoom::listRecentChatRoomsAvoidFavorite(db, limit))
    if (room && room->ownContact && !sameAccount(room->ownContact->accountName, accountName)) rooms.append(room);
  return rooms;
}

QList<GroupInfoPtr> getGroupChat(Connection& db) {
  QList<GroupInfoPtr> groups;
  // A group without a last message stays only if it is flagged to show in the list.
  for (const GroupInfoPtr& group : GroupInfo::listHaveMessageGroupsAvoidFavorite(db))
    if (group && (group->lastMessage || group->showInChatroomList)) groups.append(group);
  return groups;
}

QList<GroupInfoPtr> getRecentGroupChat(Connection& db, qint64 limit) {
  QList<GroupInfoPtr> groups;
  // Filtered after the limited query, as in getRecentContactChat, so the result can be shorter
  // than the limit.
  for (const GroupInfoPtr& group : GroupInfo::listRecentGroupsAvoidFavorite(db, limit))
    if (group && (group->lastMessage || group->showInChatroomList)) groups.append(group);
  return groups;
}

QList<GroupInfoPtr> getUnJoinGroup(Connection& db) {
  return GroupInfo::listUnjoinGroups(db);
}

QList<GroupInfoPtr> getHaveDraftJoinGroup(Connection& db) {
  QElapsedTimer timer;
  timer.start();
  QList<GroupInfoPtr> groups = GroupInfo::listHaveDraftGroupMessageWithDB(db);
  DLogDebug(kLogDraftGroups, secondsSince(timer));
  return groups;
}

QList<ChatRoomPtr> listHaveDraftChatroom(Connection& db) {
  QElapsedTimer timer;
  timer.start();
  QList<ChatRoomPtr> rooms = ChatRoom::listHaveDraftChatRoomsWithDB(db);
  DLogDebug(kLogDraftRooms, secondsSince(timer));
  return rooms;
}

// --- Rows of a filter ---

namespace {

// "All" from its source lists; with a room limit, only the rooms whose stored last update is
// newest (enough for the top of the list) instead of every room with messages.
QList<ChatListRow> allChats(const QString& accountName, const ChatListOptions& options, std::optional<int> roomLimit) {
  QList<GroupInfoPtr> draftGroups, favorGroups, groups, unjoined;
  QList<ChatRoomPtr> draftRooms, favorRooms, rooms;
  const auto contactChats = [&](Connection& db) {
    if (!roomLimit) return getContactChat(db, accountName);
    // Favourites and rooms the list leaves out come back from the limited read too; ask for
    // more once when they crowd out the rooms the screen needs.
    qint64 limit = *roomLimit + favorRooms.size() + 16;
    QList<ChatRoomPtr> recent = getRecentContactChat(db, accountName, limit);
    // Worked example: 30 rows wanted and 5 favourites give a limit of 30 + 5 + 16 = 51. If fewer
    // than 30 rooms are left after filtering, a second read asks for 204. There is no third, so an
    // account with few chats returns fewer than 30.
    if (recent.size() < *roomLimit) recent = getRecentContactChat(db, accountName, limit * 4);
    return recent;
  };
  const auto groupChats = [&](Connection& db) {
    if (!roomLimit) return getGroupChat(db);
    // As for rooms: favourites and groups the list leaves out come back from the limited read.
    const qint64 limit = *roomLimit + favorGroups.size() + 16;
    QList<GroupInfoPtr> recent = getRecentGroupChat(db, limit);
    if (recent.size() < *roomLimit) recent = getRecentGroupChat(db, limit * 4);
    return recent;
  };
  // Returns false when a favourite's room is missing and may only be made on the write queue.
  const auto readLists = [&](Connection& db, bool mayCreate) {
    if (mayCreate) {
      favorRooms = getFavorContactChat(db, accountName);
    } else {
      std::optional<QList<ChatRoomPtr>> read = readFavorContactChat(db, accountName);
      if (!read) return false;
      favorRooms = std::move(*read);
    }
    // With draft sync disabled both draft lists stay empty, so chats that exist only through a
    // draft are not added below.
    if (!options.disableDraftSync) {
      draftGroups = getHaveDraftJoinGroup(db);
      draftRooms = listHaveDraftChatroom(db);
    }
    // The favourites must be loaded before groupChats and contactChats run, because both limits
    // include the number of favourites.
    favorGroups = getFavorGroupChat(db);
    groups = groupChats(db);
    rooms = contactChats(db);
    unjoined = getUnJoinGroup(db);
    return true;
  };
  // One transaction: the lists agree with each other, and the many reads share one snapshot. It
  // is a read of the pool, so sends and received pages never wait behind it; only a favourite
  // whose room is still to be made takes the write queue (once: the room then exists).
  bool complete = false;
  // complete also stays false when the pool cannot run the block, so the write queue is tried in
  // that case too.
  inReadPool(accountName, [&](Connection& db) {
    const bool began = db.beginTransaction();
    complete = readLists(db, false);
    // Commit only a transaction that was really begun here. If the commit fails, the rollback
    // keeps the connection from staying inside an open transaction.
    if (began && !db.commit()) db.rollback();
  });
  if (!complete) {
    inWriteQueue(accountName, [&](Connection& db) {
      const bool began = db.beginTransaction();
      // The first pass stops at the favourites before it fills the other lists; this pass assigns
      // every list it loads afresh, so nothing is doubled.
      readLists(db, true);
      if (began && !db.commit()) db.rollback();
    });
  }

  QList<ChatListRow> rows;
  // Groups and rooms need separate sets because a group and a room can have the same number as ID.
  QSet<qint64> groupIds, roomIds;
  auto addGroup = [&](const GroupInfoPtr& group) {
    if (!group) return;
    rows.append(group);
    if (group->groupId) groupIds.insert(*group->groupId);
  };
  auto addRoom = [&](const ChatRoomPtr& room) {
    if (!room) return;
    rows.append(room);
    if (room->chatRoomId()) roomIds.insert(*room->chatRoomId());
  };
  // The order of these loops decides the order of rows whose sort keys are equal, since
  // sortChatRoom is stable.
  for (const auto& g : unjoined) addGroup(g);
  for (const auto& r : favorRooms) addRoom(r);
  for (const auto& g : favorGroups) addGroup(g);
  for (const auto& g : groups) addGroup(g);
  for (const auto& r : rooms) addRoom(r);
  // Rooms that exist only because of an unsent draft; a chat already listed stays listed once.
  for (const auto& g : draftGroups)
    if (g && !g->lastMessage && !(g->groupId && groupIds.contains(*g->groupId))) addGroup(g);
  // addRoom records the ID at once, so a room that occurs twice among the drafts is added once. A
  // room without an ID cannot be matched and is added.
  for (const auto& r : draftRooms)
    if (r && !r->lastMessage && !(r->chatRoomId() && roomIds.contains(*r->chatRoomId()))) addRoom(r);
  return rows;
}

}  // namespace

QList<ChatListRow> getAllChats(const QString& accountName, const ChatListOptions& options) {
  return allChats(accountName, options, std::nullopt);
}

bool isAllFilter(const ChatListFilterSnapshot& snapshot) {
  const TagModelPtr entry = currentTagEntry(snapshot.tags, snapshot.tagIndex);
  // No current entry counts as "All", the same choice that getChatRoomData makes.
  return !entry || entry->type == TagModel::kTypeAll;
}

QList<ChatListRow> getFirstRowsOfAll(const ChatListFilterSnapshot& snapshot, int count) {
  // The count limits rooms and groups separately, so for 20 up to 20 recent rooms and 20 recent
  // groups, or more, can come back along with the favourites. Only after sorting them together is
  // it known which 20 belong at the top, so the cut comes last.
  QList<ChatListRow> rows = allChats(snapshot.accountName, snapshot.options, count);
  updateExpiredMessage(rows, snapshot.expiry);
  rows = sortChatRoom(rows, snapshot.options.disableDraftSync);
  if (rows.size() > count) rows.resize(count);
  return rows;
}

// Puts the fresh rows in front and then the shown rows that are not among them, in their old
// order. Shown A, B, C, D with first C, E gives C, E, A, B, D. Nothing is sorted again here.
QList<ChatListRow> mergeFirstRows(const QList<ChatListRow>& shown, const QList<ChatListRow>& first) {
  // As sameChat: a row without kind or id is never the same as another.
  const auto key = [](const ChatListRow& row) -> std::optional<std::pair<int, qint64>> {
    // The kind is part of the key, so group 5 does not replace room 5.
    const RowKind kind = rowKind(row);
    const std::optional<qint64> id = rowId(row);
    if (kind == RowKind::None || !id) return std::nullopt;
    return std::pair(static_cast<int>(kind), *id);
  };
  std::set<std::pair<int, qint64>> fresh;
  for (const ChatListRow& row : first)
    if (const auto k = key(row)) fresh.insert(*k);
  QList<ChatListRow> merged = first;
  merged.reserve(first.size() + shown.size());
  for (const ChatListRow& row : shown) {
    const auto k = key(row);
    // A row without a key cannot be recognised as a duplicate, so it is kept.
    if (!k || !fresh.contains(*k)) merged.append(row);
  }
  return merged;
}

QList<ChatListRow> getAllFriendChat(const QString& accountName) {
  QElapsedTimer timer;
  timer.start();
  QList<ChatListRow> rows;
  inReadPool(accountName, [&](Connection& db) {
    for (const ChatRoomPtr& room : getContactChat(db, accountName)) rows.append(room);
  });
  // The favourite rooms are read on the pool; one still to be made takes the write queue.
  std::optional<QList<ChatRoomPtr>> favorites;
  inReadPool(accountName, [&](Connection& db) { favorites = readFavorContactChat(db, accountName); });
  // Runs as well when the pool could not execute the block, because favorites is empty in both
  // cases.
  if (!favorites) inWriteQueue(accountName, [&](Connection& db) { favorites = getFavorContactChat(db, accountName); });
  // If the write queue fails too, the friends without favourites are still returned. Favourites
  // are appended last; the sort in getChatRoomData moves them to the front.
  for (const ChatRoomPtr& room : favorites.value_or(QList<ChatRoomPtr>())) rows.append(room);
  DLogDebug(kLogFriendChats, secondsSince(timer));
  return rows;
}

QList<ChatListRow> getGroupChats(const QString& accountName, qint64 groupType) {
  QList<GroupInfoPtr> favorGroups, groups, unjoined;
  // Reads only: the pool, in one transaction so the three lists agree.
  inReadPool(accountName, [&](Connection& db) {
    const bool began = db.beginTransaction();
    favorGroups = getFavorGroupChat(db);
    groups = getGroupChat(db);
    unjoined = getUnJoinGroup(db);
    if (began && !db.commit()) db.rollback();
  });
  QList<ChatListRow> rows;
  // A group without a type counts as type 0 and so appears under groups, not under secret chats.
  for (const QList<GroupInfoPtr>* list : {&unjoined, &favorGroups, &groups})
    for (const GroupInfoPtr& group : *list)
      if (group && group->type.value_or(0) == groupType) rows.append(group);
  return rows;
}

QList<ChatListRow> getChatByTag(const TagModel& entry, const QString& accountName) {
  // The marks set from these tables last only when the snapshot has no expiry tables; otherwise
  // updateExpiredMessage in getChatRoomData overwrites them.
  ExpiryTables expiry;
  inReadPool(accountName, [&](Connection& db) {
    expiry.rooms = Chat::expiredMessagesCountGroupByRoomID(accountName, db);
    expiry.groups = GroupChat::expiredMessagesCountGroupByGroupId(accountName, db);
  });
  QList<ChatListRow> groups, rooms;
  // Answers false, having stopped, when a member's contact or room is still to be made.
  const auto readMembers = [&](Connection& db, bool mayCreate) {
    // The read on the pool can stop halfway with rows already collected. Without clearing, the
    // second run on the write queue would list those members twice.
    groups.clear();
    rooms.clear();
    const QMap<QString, int> roomUnread = Chat::unreadMessagesGroupByRoomIDWithDataBase(db);
    const QMap<QString, int> groupUnread = GroupChat::unreadMessagesGroupByGroupIDWithDataBase(db);
    for (const TagContactPtr& member : entry.tagContacts) {
      if (!member || !member->contact_type) continue;
      if (*member->contact_type == TagContact::kTypeContact) {
        ChatRoomPtr room;
        if (mayCreate) {
          room = ChatRoom::getOrCreateChatRoomByAccountName(member->user_name, ChatRoom::kTypePerson, db);
        } else {
          // Both the contact and its room must exist. If either is missing the pass stops, and the
          // write queue repeats it with creation allowed.
          if (Contact::readByAccountName(member->user_name, db))
            room = ChatRoom::readByAccountName(member->user_name, ChatRoom::kTypePerson, db);
          if (!room) return false;
        }
        if (!room || !room->chatRoomId()) continue;
        const QString key = idText(room->chatRoomId());
        if (expiry.rooms.contains(key)) room->haveExpiredMessages = true;
        room->badge = roomUnread.value(key, 0);
        rooms.append(room);
      } else if (*member->contact_type == TagContact::kTypeGroup && member->user_id) {
        GroupInfoPtr group = GroupInfo::readByGroupID(qint64(*member->user_id), db);
        // A group that cannot be read or is no longer joined gets no row, though it remains a
        // member of the tag.
        if (!group || group->isNotJoinGroup()) continue;
        const QString key = idText(group->groupId);
        if (expiry.groups.contains(key)) group->haveExpiredMessages = true;
        group->badge = groupUnread.value(key, 0);
        groups.append(group);
      }
    }
    return true;
  };
  // A read of the pool; only a member whose room is missing takes the write queue, which makes it.
  bool complete = false;
  inReadPool(accountName, [&](Connection& db) {
    const bool began = db.beginTransaction();
    complete = readMembers(db, false);
    if (began && !db.commit()) db.rollback();
  });
  if (!complete) inWriteQueue(accountName, [&](Connection& db) { readMembers(db, true); });
  // Groups come before rooms when their sort keys are equal.
  return groups + rooms;
}

QList<ChatListRow> getChatRoomData(const ChatListFilterSnapshot& snapshot) {
  QElapsedTimer timer;
  timer.start();
  QList<ChatListRow> rows;
  const TagModelPtr entry = currentTagEntry(snapshot.tags, snapshot.tagIndex);
  const int type = entry ? entry->type : TagModel::kTypeAll;
  switch (type) {
    case TagModel::kTypeAll:
      rows = getAllChats(snapshot.accountName, snapshot.options);
      break;
    case TagModel::kTypeTag:
      // The entry cannot be null here: without one, type is kTypeAll.
      rows = getChatByTag(*entry, snapshot.accountName);
      break;
    case TagModel::kTypeFriends:
      rows = getAllFriendChat(snapshot.accountName);
      break;
    case TagModel::kTypeGroups:
      rows = getGroupChats(snapshot.accountName, 0);
      break;
    case TagModel::kTypeSecretChats:
      rows = getGroupChats(snapshot.accountName, 1);
      break;
    // An unknown type gives an empty list instead of falling back to "All".
    default:
      break;
  }
  updateExpiredMessage(rows, snapshot.expiry);
  rows = sortChatRoom(rows, snapshot.options.disableDraftSync);
  DLogDebug(kLogLoadDone, secondsSince(timer));
  return rows;
}

// --- Expiry, order, unread position ---

std::optional<ExpiryTables> getExpiredMessageData(const QString& accountName) {
  ExpiryTables tables;
  const bool ran = inReadPool(accountName, [&](Connection& db) {
    tables.rooms = Chat::expiredMessagesCountGroupByRoomID(accountName, db);
    tables.groups = GroupChat::expiredMessagesCountGroupByGroupId(accountName, db);
  });
  // Empty tables and no tables differ: empty tables clear the marks of the rows, while no tables
  // make updateExpiredMessage leave them as they are.
  if (!ran) return std::nullopt;
  return tables;
}

void updateExpiredMessage(const QList<ChatListRow>& rows, const std::optional<ExpiryTables>& tables) {
  if (tables) applyExpiryMarks(rows, *tables);
}

// Only the presence of an ID in the tables matters, not the count stored with it. Marks are both
// set and cleared, and the result says whether any of them changed. Rows that are neither room nor
// group are skipped.
bool applyExpiryMarks(const QList<ChatListRow>& rows, const ExpiryTables& tables) {
  bool changed = false;
  for (const ChatListRow& row : rows) {
    if (const auto room = rowRoom(row)) {
      const bool expired = room->chatRoomId() && tables.rooms.contains(idText(room->chatRoomId()));
      if (room->haveExpiredMessages != expired) {
        room->haveExpiredMessages = expired;
        changed = true;
      }
    } else if (const auto group = rowGroup(row)) {
      const bool expired = group->groupId && tables.groups.contains(idText(group->groupId));
      if (group->haveExpiredMessages != expired) {
        group->haveExpiredMessages = expired;
        changed = true;
      }
    }
  }
  return changed;
}

RowSortKey sortKeyOf(const ChatListRow& row) {
  return {rowIsFavorite(row), rowDraftServerTime(row), rowLastUpdateTime(row)};
}

// Favourites come first, then the draft time, then the last update. A favourite last updated at
// 100 precedes an ordinary chat from 900; of two ordinary chats, one with a draft from 50 precedes
// one without a draft from 900, unless draft sync is disabled.
int compareSortKeys(const RowSortKey& a, const RowSortKey& b, bool disableDraftSync) {
  if (a.favorite != b.favorite) return a.favorite ? -1 : 1;
  if (!disableDraftSync) {
    const int draft = compareTimesDescending(a.draft, b.draft);
    if (draft != 0) return draft;
  }
  return compareTimesDescending(a.last, b.last);
}

QList<ChatListRow> sortChatRoom(const QList<ChatListRow>& rows, bool disableDraftSync) {
  // The keys are read once per row: a list of 10,000 chats compares some 140,000 times.
  struct Keyed {
    RowSortKey key;
    qsizetype index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(rows.size()));
  for (qsizetype i = 0; i < rows.size(); ++i) keyed.push_back({sortKeyOf(rows.at(i)), i});
  // The comparison must be strictly "less than 0"; treating equal keys as less would break the
  // ordering that the sort requires. Being stable, it leaves equal rows in the order in which they
  // were loaded.
  std::stable_sort(keyed.begin(), keyed.end(), [disableDraftSync](const Keyed& a, const Keyed& b) {
    return compareSortKeys(a.key, b.key, disableDraftSync) < 0;
  });
  QList<ChatListRow> sorted;
  sorted.reserve(rows.size());
  // Only the small key records were moved during the sort; the index leads back to the original
  // row.
  for (const Keyed& k : keyed) sorted.append(rows.at(k.index));
  return sorted;
}

// Gives the first row with a badge above 0: badges 0, 0, 3 give 2. If nothing is unread the answer
// is the top row, 0, and only an empty list has no answer.
std::optional<int> scrollToUnreadRow(const QList<ChatListRow>& rows) {
  if (rows.isEmpty()) return std::nullopt;
  for (int i = 0; i < rows.size(); ++i) {
    const ChatListRow& row = rows.at(i);
    if (const auto room = rowRoom(row); room && room->badge > 0) return i;
    if (const auto group = rowGroup(row); group && group->badge > 0) return i;
  }
  return 0;
}

int indexOfSameChat(const QList<ChatListRow>& rows, const ChatListRow& row) {
  for (int i = 0; i < rows.size(); ++i)
    if (sameChat(rows.at(i), row)) return i;
  // A row without kind or ID is not the same as any other, so looking for one ends here.
  return -1;
}

}  // namespace chatlist

namespace chatlist {

// Priority 101 makes these strings initialise before static objects of default priority, so code
// that runs during start-up can already log with them.
[[gnu::init_priority(101)]] const QString kLogLoadStart = QStringLiteral("Chat start load new dataSourece");
// The %f in this and the following texts takes the elapsed seconds from secondsSince, a double.
[[gnu::init_priority(101)]] const QString kLogLoadDone =
    QStringLiteral("Chat start load new dataSourece load DB done %f");
[[gnu::init_priority(101)]] const QString kLogDraftGroups = QStringLiteral("TRACE Loaddata getHaveDraftJoinGroup %f");
[[gnu::init_priority(101)]] const QString kLogDraftRooms = QStringLiteral("TRACE Loaddata listHaveDraftChatroom %f");
[[gnu::init_priority(101)]] const QString kLogFriendChats = QStringLiteral("TRACE Loaddata getContactChat %f");

}  // namespace chatlist
