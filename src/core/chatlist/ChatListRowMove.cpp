#include "core/chatlist/ChatListRowMove.h"

#include "core/database/DataBaseManager.h"

namespace chatlist {

namespace {

using database::Connection;

// Rows of the newest-first reads beyond the favourites, which those reads also return and drop.
constexpr qint64 kRecentRows = 16;

template <typename Ptr>
Ptr findById(const QList<Ptr>& list, qint64 id, const std::function<std::optional<qint64>(const Ptr&)>& idOf) {
  for (const Ptr& item : list)
    if (item && idOf(item) == id) return item;
  return nullptr;
}

std::optional<qint64> roomIdOf(const ChatRoomPtr& room) {
  return room->chatRoomId();
}

std::optional<qint64> groupIdOf(const GroupInfoPtr& group) {
  return group->groupId;
}

std::optional<ChatListRow> readRoom(Connection& db, const QString& accountName, qint64 id) {
  const std::optional<QList<ChatRoomPtr>> favorites = readFavorContactChat(db, accountName);
  if (!favorites) return std::nullopt;
  if (ChatRoomPtr room = findById<ChatRoomPtr>(*favorites, id, roomIdOf)) return room;
  const QList<ChatRoomPtr> recent = getRecentContactChat(db, accountName, favorites->size() + kRecentRows);
  // A room listed only for its draft is placed by the whole load.
  if (ChatRoomPtr room = findById<ChatRoomPtr>(recent, id, roomIdOf); room && room->lastMessage) return room;
  return std::nullopt;
}

std::optional<ChatListRow> readGroup(Connection& db, qint64 id) {
  // A group not joined is listed among those first (and may be listed twice): the whole load's.
  if (findById<GroupInfoPtr>(getUnJoinGroup(db), id, groupIdOf)) return std::nullopt;
  const QList<GroupInfoPtr> favorites = getFavorGroupChat(db);
  GroupInfoPtr group = findById<GroupInfoPtr>(favorites, id, groupIdOf);
  if (!group) {
    group = findById<GroupInfoPtr>(getRecentGroupChat(db, favorites.size() + kRecentRows), id, groupIdOf);
    if (group && !group->lastMessage) return std::nullopt;
  }
  if (!group || group->isNotJoinGroup()) return std::nullopt;
  return group;
}

}  // namespace

std::optional<ChatListRow> readChangedRowOfAll(const ChatListFilterSnapshot& snapshot, RowKind kind, qint64 id) {
  if (!isAllFilter(snapshot) || (kind != RowKind::Room && kind != RowKind::Group)) return std::nullopt;
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(snapshot.accountName);
  if (!pool) return std::nullopt;
  std::optional<ChatListRow> row;
  pool->inDatabase([&](Connection& db) {
    const bool began = db.beginTransaction();
    row = kind == RowKind::Room ? readRoom(db, snapshot.accountName, id) : readGroup(db, id);
    if (began && !db.commit()) db.rollback();
  });
  if (row) updateExpiredMessage({*row}, snapshot.expiry);
  return row;
}

std::optional<QList<ChatListRow>> moveChangedRow(const QList<ChatListRow>& shown, const ChatListRow& fresh,
                                                 bool disableDraftSync) {
  if (rowIsNull(fresh) || !rowId(fresh)) return std::nullopt;
  QList<ChatListRow> rows;
  rows.reserve(shown.size());
  int found = 0;
  for (const ChatListRow& row : shown) {
    if (sameChat(row, fresh)) {
      ++found;
      continue;
    }
    rows.append(row);
  }
  if (found != 1) return std::nullopt;
  const RowSortKey key = sortKeyOf(fresh);
  // The place is after every row ordering first and before every row ordering after; a row equal
  // in every key, or a row ordering first after one ordering after, leaves it uncertain.
  qsizetype place = -1;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const int order = compareSortKeys(key, sortKeyOf(rows.at(i)), disableDraftSync);
    if (order == 0) return std::nullopt;
    if (order < 0 && place < 0) place = i;
    if (order > 0 && place >= 0) return std::nullopt;
  }
  rows.insert(place < 0 ? rows.size() : place, fresh);
  return rows;
}

}  // namespace chatlist
