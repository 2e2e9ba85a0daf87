#pragma once
// The data side of the chat list: the filter entries and their unread counts, the rows of each
// filter read from the account database, the expiry marks, the display order and the filter
// switching rules. Everything here works on values handed in (a snapshot of the filter state
// taken on the main thread); nothing keeps state of its own.
//
// Threads: the functions that read the database block their caller on the account's read-only
// pool (or write queue, where a room may have to be made), so they must never run on the main thread nor inside a block
// of that queue; ChatListLoader runs them on its serial queue. The pure functions (ordering, index rules, marks) run
// anywhere, on lists the caller owns.
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "core/chatlist/ChatListRow.h"
#include "core/chatlist/TagModel.h"
#include "core/database/Connection.h"

namespace chatlist {

// Log texts, exactly as the chat list writes them (debug level, durations in seconds).
extern const QString kLogLoadStart;
extern const QString kLogLoadDone;
extern const QString kLogDraftGroups;
extern const QString kLogDraftRooms;
extern const QString kLogFriendChats;

// Edition switches the chat list depends on; fromFeatureControl() reads the running edition's.
struct ChatListOptions {
  bool disableSB = false;         // no "secret chats" filter entry
  bool disableDraftSync = false;  // no draft-only rows, drafts ignored by the order
  static ChatListOptions fromFeatureControl();
};

// Room id (or group id) as decimal text -> count of the account's own messages whose sending
// expired.
using ExpiryTable = QMap<QString, int>;
struct ExpiryTables {
  ExpiryTable rooms;   // one-to-one rooms by chatRoomId
  ExpiryTable groups;  // groups by groupId
};

// The filter state a load works from, taken on the main thread. The entries are copies, so the
// main thread may change its own while a load runs.
struct ChatListFilterSnapshot {
  QString accountName;          // the signed-in account
  QList<TagModelPtr> tags;      // the filter entries (arrTags)
  std::optional<int> tagIndex;  // position of the current entry; empty means "All"
  ChatListOptions options;
  std::optional<ExpiryTables> expiry;  // empty until the expiry tables were fetched once
  // Above 0: a load of "All" first hands over this many top rows (getFirstRowsOfAll), then the
  // whole list.
  int firstRows = 0;
};

// Deep copies of the entries (tag and members shared: they are never changed in place).
QList<TagModelPtr> copyTagModels(const QList<TagModelPtr>& tags);

// ---------------------------------------------------------------------------------------------
// Filter entries
// ---------------------------------------------------------------------------------------------

// The new entry list (steps of getTagList before the index rule): All, Friend, groups, secret
// chats (unless disableSB), then one entry per tag of the account ordered by name, each with its
// members. Nothing is selected; counts are 0. Reads the read-only pool (blocks).
QList<TagModelPtr> buildTagEntries(const QString& accountName, const ChatListOptions& options);

// Where the current filter stands in the new list: the first selected old entry decides (All 0,
// Friend 1, groups 2, secret chats 3, a tag its position by tag_id in the new list); with none
// selected, or a tag that is gone, the old index stays; an index not below the new count is 0.
std::optional<int> findTagIndex(const QList<TagModelPtr>& oldTags, const QList<TagModelPtr>& newTags,
                                std::optional<int> oldTagIndex);

// The main thread's part of a rebuild: the current filter placed among the fresh entries
// (findTagIndex), that entry marked selected, and whether the rows must reload
// (tagListReloadNeedsRows).
struct TagListUpdate {
  QList<TagModelPtr> tags;
  std::optional<int> tagIndex;
  bool reloadRows = false;
};
TagListUpdate placeCurrentFilter(const QList<TagModelPtr>& oldTags, std::optional<int> oldTagIndex,
                                 const QList<TagModelPtr>& newTags);

// Marks the entry at tagIndex (0 when empty) selected and every other not.
void markSelectedTag(const QList<TagModelPtr>& tags, std::optional<int> tagIndex);
// Clears isSelected of every entry.
void unSelectAllTagModel(const QList<TagModelPtr>& tags);

// Sets unreadCount of every entry by its type (getTagUnreadCount). Reads on the handle.
void getTagUnreadCount(const QList<TagModelPtr>& tags, database::Connection& db);
// The same on the account's read-only pool (blocks).
void getTagUnreadCount(const QList<TagModelPtr>& tags, const QString& accountName);

// The entry of the current filter, or nullptr ("All") when tagIndex is empty or out of range.
TagModelPtr currentTagEntry(const QList<TagModelPtr>& tags, std::optional<int> tagIndex);

// didSelectTag's index rule: All 0, Friend 1, groups 2, secret chats 3, a tag the position of
// the entry with the same tag_id. Empty when nothing changes (a tag not in the list, any other
// type).
std::optional<int> tagIndexForChosenEntry(const QList<TagModelPtr>& tags, const TagModel& chosen);
// Whether rebuilding the entries with this index must reload the rows (groups, secret chats or a
// tag, i.e. an index of at least 2).
bool tagListReloadNeedsRows(std::optional<int> tagIndex);

// ---------------------------------------------------------------------------------------------
// Rows of a filter
// ---------------------------------------------------------------------------------------------

// The rows of the snapshot's current filter, with expiry marks applied and in display order
// (getChatRoomData without its main-queue part). Blocks on the account's database. Marking a
// chosen tag entry selected is the main thread's part (markSelectedTag).
QList<ChatListRow> getChatRoomData(const ChatListFilterSnapshot& snapshot);

// "All": not-joined groups, favourite rooms, favourite groups, groups, rooms; then draft-only
// groups and rooms not already listed (no drafts when disableDraftSync). One read transaction on
// the read-only pool; the write queue only while a favourite's room is still to be made.
QList<ChatListRow> getAllChats(const QString& accountName, const ChatListOptions& options);
// Whether the snapshot's current filter is "All".
bool isAllFilter(const ChatListFilterSnapshot& snapshot);
// The top `count` rows of "All", marked and in display order, read from the rooms whose stored
// last update is newest rather than from every room: what the screen shows first while the whole
// list is read. The rows equal the whole list's first rows as long as each room's stored last
// update is its last message's time (the whole list, which follows, settles any difference).
QList<ChatListRow> getFirstRowsOfAll(const ChatListFilterSnapshot& snapshot, int count);
// The shown list with the fresh first rows on top: each chat once, the fresh row in place of the
// shown one, the remaining shown rows in their order. A reload puts its first rows on screen this
// way while the whole list is still being read.
QList<ChatListRow> mergeFirstRows(const QList<ChatListRow>& shown, const QList<ChatListRow>& first);
// Friend: rooms with messages (favourites excluded), then the favourite rooms, read on the pool;
// the write queue only when a favourite's room is missing and must be created.
QList<ChatListRow> getAllFriendChat(const QString& accountName);
// Groups (groupType 0) or secret chats (1): not-joined, favourite, other groups of that type (one
// read transaction on the pool).
QList<ChatListRow> getGroupChats(const QString& accountName, qint64 groupType);
// A custom tag: the member groups that are joined, then the member persons' rooms (created when
// missing, on the write queue; read on the pool otherwise), with badge and expiry mark from the
// per-id tables.
QList<ChatListRow> getChatByTag(const TagModel& entry, const QString& accountName);

// Source lists, each on a handle the caller holds.
// Favourite contacts' rooms (created when missing, so a write handle), badge filled, marked
// favourite, a missing lastUpdateTime set to 0.
QList<ChatRoomPtr> getFavorContactChat(database::Connection& db, const QString& accountName);
// The same without writing, for a read-only handle: empty when a favourite's room would have to be
// created first (getFavorContactChat on a write handle then).
std::optional<QList<ChatRoomPtr>> readFavorContactChat(database::Connection& db, const QString& accountName);
QList<GroupInfoPtr> getFavorGroupChat(database::Connection& db);
QList<ChatRoomPtr> getContactChat(database::Connection& db, const QString& accountName);
// getContactChat of the `limit` rooms with the newest stored last update.
QList<ChatRoomPtr> getRecentContactChat(database::Connection& db, const QString& accountName, qint64 limit);
QList<GroupInfoPtr> getGroupChat(database::Connection& db);
// getGroupChat of the `limit` groups with the newest stored last update.
QList<GroupInfoPtr> getRecentGroupChat(database::Connection& db, qint64 limit);
QList<GroupInfoPtr> getUnJoinGroup(database::Connection& db);
QList<GroupInfoPtr> getHaveDraftJoinGroup(database::Connection& db);
QList<ChatRoomPtr> listHaveDraftChatroom(database::Connection& db);

// ---------------------------------------------------------------------------------------------
// Expiry, order, unread position
// ---------------------------------------------------------------------------------------------

// Both tables for the account, from the read-only pool (blocks); empty when nothing could be
// read.
std::optional<ExpiryTables> getExpiredMessageData(const QString& accountName);
// updateExpiredMessage: with tables, every room and group row gets haveExpiredMessages exactly
// when its id is in its table; other rows, and every row without tables, are left alone.
void updateExpiredMessage(const QList<ChatListRow>& rows, const std::optional<ExpiryTables>& tables);
// The same, writing only marks that change; answers whether any changed.
bool applyExpiryMarks(const QList<ChatListRow>& rows, const ExpiryTables& tables);

// sortChatRoom: favourite first, then draftServerTime descending (left out with
// disableDraftSync), then lastUpdateTime descending; a missing time orders after every present
// one. Rows equal in every key keep their order.
QList<ChatListRow> sortChatRoom(const QList<ChatListRow>& rows, bool disableDraftSync);
// A row's keys of that order, and their comparison: -1 when a orders first, 1 when b does, 0 when
// equal in every key (the order then follows the rows' places in the source lists).
struct RowSortKey {
  bool favorite = false;
  std::optional<double> draft;
  std::optional<double> last;
};
RowSortKey sortKeyOf(const ChatListRow& row);
int compareSortKeys(const RowSortKey& a, const RowSortKey& b, bool disableDraftSync);

// scrollToUnread's target: the first room or group row with a badge above 0; else row 0; empty
// for an empty list.
std::optional<int> scrollToUnreadRow(const QList<ChatListRow>& rows);

// The first row showing the same chat (kind and id), or -1.
int indexOfSameChat(const QList<ChatListRow>& rows, const ChatListRow& row);

}  // namespace chatlist
