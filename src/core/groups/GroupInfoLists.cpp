// Group lookups by id, the lists of groups, the new-group highlight, the member-list checks
// and the reset of every group's last message; and the reads of the group's messages that
// fill the rows.
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/database/records/IdChunks.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groups/GroupInfoSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoomLastMessages.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;

namespace {

// Reads GroupInfo rows for the group lists and fills in what the row itself does not hold: the
// unread badge, the last message and the expired mark. readRows runs a query once held
// last-message writes are settled; the list builders then either just filter its rows or take one
// unread map and pass the rows through fillBadgeAndLastMessage. That step can correct a row's last
// message id in memory and queue the column write for later. List methods taking a Connection work
// on the caller's handle; those without one borrow a handle from the read pool.
const char kHilightCountSQL[] =
    "SELECT count(*) FROM GroupInfo WHERE last_msg_id <> ? AND group_name IS NOT NULL AND new_invite = ?";
// Same conditions as the count above, so the rows cleared are the rows counted. A row whose
// last_msg_id is NULL falls outside both, because NULL <> -2 is not true in SQL.
const char kClearHighlightSQL[] =
    "UPDATE GroupInfo SET new_invite = ? WHERE last_msg_id <> ? AND group_name IS NOT NULL AND new_invite = ?";
const char kHighlightSQL[] =
    "SELECT * FROM GroupInfo WHERE group_name IS NOT NULL AND confirm_date > ? ORDER BY LOWER(group_name)";
const char kGroupsSQL[] = "SELECT * FROM GroupInfo WHERE group_name IS NOT NULL ORDER BY LOWER(group_name)";
const char kUnjoinSQL[] = "SELECT * FROM GroupInfo WHERE relation <> ? ORDER BY LOWER(group_name)";
const char kFavoriteSQL[] = "SELECT * FROM GroupInfo WHERE favorite = ? AND status = ? ORDER BY LOWER(group_name)";
// A draft of 20 characters is left out and one of 21 is listed; a NULL input_text has no length
// and is left out too.
const char kDraftSQL[] =
    "SELECT * FROM GroupInfo WHERE length(input_text)>20 AND status = ? ORDER BY LOWER(group_name)";
// Per group, its stored last message first (the row the list reads next anyway), so the cost
// follows the number of groups, not of group messages.
const char kAvoidFavoriteSQL[] =
    "SELECT * FROM GroupInfo WHERE EXISTS(SELECT id FROM GroupMessage WHERE GroupMessage.id = GroupInfo.last_msg_id "
    "AND GroupMessage.group_id = GroupInfo.id AND GroupMessage.show=1) OR EXISTS(SELECT group_id FROM GroupMessage "
    "WHERE GroupMessage.group_id = GroupInfo.id AND GroupMessage.show=1) OR GroupInfo.show = 1";
// The limit counts rows before avoidFavoriteRows drops favourites, unnamed and not-joined groups,
// so the finished list can be shorter than the limit.
const char kRecentAvoidFavoriteSQL[] =
    "SELECT * FROM GroupInfo WHERE EXISTS(SELECT id FROM GroupMessage WHERE GroupMessage.id = GroupInfo.last_msg_id "
    "AND GroupMessage.group_id = GroupInfo.id AND GroupMessage.show=1) OR EXISTS(SELECT group_id FROM GroupMessage "
    "WHERE GroupMessage.group_id = GroupInfo.id AND GroupMessage.show=1) OR GroupInfo.show = 1 "
    "ORDER BY last_update_time DESC LIMIT ?";
// Needs at least one shown message; here the group's own show column is not enough, unlike in the
// two statements above.
const char kHaveMessageSQL[] =
    "SELECT * FROM GroupInfo WHERE EXISTS(SELECT msg_type, group_id, show FROM GroupMessage WHERE "
    "GroupMessage.group_id = GroupInfo.id AND GroupMessage.show=1) AND group_name IS NOT NULL";
const char kHaveMessageLimitSQL[] =
    "SELECT * FROM GroupInfo WHERE EXISTS(SELECT group_id, show FROM GroupMessage WHERE GroupMessage.group_id = "
    "GroupInfo.id AND GroupMessage.show=1) AND group_name IS NOT NULL ORDER BY last_update_time DESC LIMIT ?";
const char kUnCreateCompleteSQL[] = "SELECT id FROM GroupInfo WHERE last_msg_id = ? ORDER BY last_update_time DESC";
// The WHERE clause passes over rows that already hold the value, so just the rows that change are
// written.
const char kResetLastMessageSQL[] = "UPDATE GroupInfo SET last_msg_id = ? WHERE last_msg_id <>?";
const char kResetShowSQL[] = "UPDATE GroupInfo SET show = ? WHERE show <>?";
const char kRepairLastMessageSQL[] = "UPDATE GroupInfo SET last_msg_id = ? WHERE id = ?";

const char kSpendTimeLog[] = "trace group spend time %f";
const char kSpendTimeWithoutBadgeLog[] = "trace group listHaveMessageGroups spend time %f";

// This last_msg_id marks a group whose creation is not complete. Being negative, it also makes
// fillLastMessage return at once, so the mark survives the filling of a row.
constexpr qint64 kUnfinishedGroup = -2;

// Seconds with a fraction, the unit confirm_date is compared in: 1500 ms gives 1.5.
double localNow() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The console only, as the other clients report it.
void traceSpendTime(const char* format, const QElapsedTimer& timer) {
  qDebug().noquote() << platform::stringWithFormat(format, static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

// Settling comes first because updateLastMessageWithDB may have left a row's write in a hold; a
// query run before that would return the old last_msg_id and last_update_time.
QList<GroupInfoPtr> readRows(Connection& db, const char* sql, const QVariantList& args = {}) {
  rooms::LastMessageHold::settle(db);
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  return records::readAll<GroupInfo>(rs);
}

// A row without a last message id counts as finished, since the missing value is read as 0.
bool isUnfinished(const GroupInfo& group) {
  return group.lastReceiveMessageId.value_or(0) == kUnfinishedGroup;
}

// Badge from the unread map, then the last message with repair.
void fillBadgeAndLastMessage(GroupInfo& group, const QHash<QString, qint64>& unread, Connection& db) {
  // The map is keyed by the id as decimal text, so group 42 is looked up as "42"; a group with no
  // entry gets badge 0.
  group.badge = unread.value(QString::number(group.groupId.value_or(0)), 0);
  groupinfo::fillLastMessage(group, db, /*repair=*/true);
}

// The favourite and draft lists: time default; named rows only: badge, last message with
// repair; then the unfinished and not-joined groups are left out.
QList<GroupInfoPtr> chatListRows(Connection& db, const char* sql, const QVariantList& args) {
  // Read once for the whole list, so the badges cost one lookup per row instead of one count query
  // per group.
  const QHash<QString, qint64> unread = groupinfo::unreadMap(db);
  QList<GroupInfoPtr> list;
  for (const GroupInfoPtr& group : readRows(db, sql, args)) {
    // A starting value for a row that has no time; fillLastMessage replaces it with the message's
    // instant when it finds a last message.
    if (!group->lastUpdateTime) group->lastUpdateTime = 0.0;
    if (group->groupName.isNull()) continue;
    fillBadgeAndLastMessage(*group, unread, db);
    // Tested after the fill, which leaves negative ids alone, so -2 is still there to be
    // recognised.
    if (isUnfinished(*group) || group->isNotJoinGroup()) continue;
    list.append(group);
  }
  return list;
}

// For lists that show neither badge nor last message: the rows are filtered as read, with no
// message queries.
QList<GroupInfoPtr> joinedFinishedRows(Connection& db, const char* sql, const QVariantList& args = {}) {
  QList<GroupInfoPtr> list;
  for (const GroupInfoPtr& group : readRows(db, sql, args))
    if (!isUnfinished(*group) && !group->isNotJoinGroup()) list.append(group);
  return list;
}

QList<GroupInfoPtr> haveMessageGroupsWithDB(Connection& db) {
  const QHash<QString, qint64> unread = groupinfo::unreadMap(db);
  QList<GroupInfoPtr> list;
  for (const GroupInfoPtr& group : readRows(db, kHaveMessageSQL)) {
    fillBadgeAndLastMessage(*group, unread, db);
    group->haveExpiredMessages = groupinfo::haveExpiredMessages(*group, db);
    // The check follows the fill, so a not-joined group that is dropped here has still had its
    // last message id repaired.
    if (group->isNotJoinGroup()) continue;
    list.append(group);
  }
  return list;
}

// A pool read inside one read transaction, so that the unread map and the rows agree.
QList<GroupInfoPtr> inReadTransaction(const std::function<QList<GroupInfoPtr>(Connection&)>& form) {
  QList<GroupInfoPtr> list;
  records::inReadPool([&](Connection& db) {
    // When the transaction cannot begin, the list is still read, without the shared view of the
    // data, and there is nothing to commit.
    const bool began = db.beginTransaction();
    list = form(db);
    if (began) db.commit();
  });
  return list;
}

}  // namespace

namespace groupinfo {

std::optional<double> messageInstant(const GroupChat& chat) {
  return chat.server_time ? chat.server_time : chat.time;
}

GroupChatPtr readShownMessage(qint64 chatId, Connection& db) {
  return GroupChat::read(chatId, db);
}

GroupChatPtr latestMessage(GroupInfo& group, Connection& db) {
  return group.getLastMessageFromDBAndDataBase(db);
}

// GroupChat takes the group id as an int, so the id is narrowed here; a group without an id is
// counted as group 0.
qint64 unreadCount(const GroupInfo& group, Connection& db) {
  return GroupChat::unreadMessagesByGroup(static_cast<int>(group.groupId.value_or(0)), db);
}

qint64 unreadCountWithAlbums(const GroupInfo& group, Connection& db) {
  return unreadCount(group, db) +
         AlbumMedia::unreadMessagesCount(true, static_cast<int>(group.groupId.value_or(0)), db);
}

QHash<QString, qint64> unreadMap(Connection& db) {
  QHash<QString, qint64> map;
  const QMap<QString, int> counts = GroupChat::unreadMessagesGroupByGroupIDWithDataBase(db);
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) map.insert(it.key(), it.value());
  return map;
}

bool haveExpiredMessages(GroupInfo& group, Connection& db) {
  return group.haveExpiredMessage(LoginManager::instance().loginAccountName(), db);
}

void hideMessagesOfGroup(qint64 groupId) {
  GroupChat::hideByGroupid(static_cast<int>(groupId));
}

void hideMessagesOfGroup(qint64 groupId, Connection& db) {
  GroupChat::hideByGroupid(static_cast<int>(groupId), db);
}

void fillLastMessage(GroupInfo& group, Connection& db, bool repair) {
  // A negative id names no message: -1 is what the reset writes, -2 the unfinished mark. Such a
  // row keeps its lastMessage and lastUpdateTime as they were.
  if (!group.lastReceiveMessageId || static_cast<qint32>(*group.lastReceiveMessageId) < 0) return;
  GroupChatPtr last = readShownMessage(*group.lastReceiveMessageId, db);
  // The stored id can point to a message that is gone or belongs to another group. For example, if
  // last_msg_id is 70 and message 70 carries a different group id, the group's own newest message
  // is taken instead.
  if (!last || last->groupID().value_or(0) != group.groupId.value_or(0)) {
    last = latestMessage(group, db);
    if (last && last->chatId()) {
      group.lastReceiveMessageId = last->chatId();
      if (repair) {
        // The caller's handle never writes; the column is mended later in the write queue.
        std::shared_ptr<GroupInfo> held = group.weak_from_this().lock();
        // lock() gives null for a record that no shared_ptr owns. Such a record is corrected in
        // memory and the column is left as it is.
        if (held) {
          // The copied pointer keeps the record alive until the write has run. The id is read from
          // the record at that moment, so a newer one taken in the meantime is the one stored.
          platform::DispatchQueue::global()->async([held] {
            records::inWriteQueue([&held](Connection& writer) {
              writer.executeUpdate(QString::fromLatin1(kRepairLastMessageSQL),
                                   {bindValue(held->lastReceiveMessageId), bindValue(held->groupId)});
            });
          });
        }
      }
    }
  }
  // Assigned even when no message was found, so an old lastMessage does not linger; the id and the
  // time stay unchanged in that case.
  group.lastMessage = last;
  if (last) group.lastUpdateTime = messageInstant(*last);
}

}  // namespace groupinfo

// --- Lookup by id ---

GroupInfoPtr GroupInfo::readByGroupID(std::optional<qint64> groupId, Connection& db) {
  rooms::LastMessageHold::settle(db);
  ResultSet rs = db.executeQuery(QString::fromLatin1(groupinfo::kReadByIdSQL), {bindValue(groupId)});
  GroupInfoPtr group = records::readLast<GroupInfo>(rs);
  if (!group) return nullptr;
  group->badge = groupinfo::unreadCount(*group, db);
  // A plain lookup: if the message cannot be read, lastMessage stays empty, with neither the
  // search for the newest message nor the repair that fillLastMessage does.
  if (group->lastReceiveMessageId && static_cast<qint32>(*group->lastReceiveMessageId) > 0)
    group->lastMessage = groupinfo::readShownMessage(*group->lastReceiveMessageId, db);
  return group;
}

QHash<qint64, GroupInfoPtr> GroupInfo::readByGroupIDs(const QList<qint64>& groupIds, Connection& db) {
  rooms::LastMessageHold::settle(db);
  // One statement text serves each chunk, so the number of marks is fixed however few ids are left
  // for the last one.
  static const QString sql = QStringLiteral("SELECT * FROM GroupInfo WHERE id IN %1").arg(records::idChunkMarks());
  QHash<qint64, GroupInfoPtr> groups;
  records::forEachIdChunk(groupIds, {}, [&](const QVariantList& values) {
    ResultSet rs = db.executeQuery(sql, values);
    while (rs.next()) {
      auto group = std::make_shared<GroupInfo>();
      group->setDataWithDBResult(rs);
      // Keyed by the row's id, so an id asked for twice gives one entry, and an id without a row
      // is simply absent from the result.
      groups.insert(rs.longLongIntForColumn(QStringLiteral("id")), group);
    }
    rs.close();
  });
  QList<qint64> counted;
  for (const GroupInfoPtr& group : std::as_const(groups)) counted.append(group->groupId.value_or(0));
  // One call counts for all the groups found; a group missing from the answer gets 0.
  const QHash<qint64, int> badges = GroupChat::unreadMessagesByGroups(counted, db);
  for (const GroupInfoPtr& group : std::as_const(groups)) {
    group->badge = badges.value(group->groupId.value_or(0));
    if (group->lastReceiveMessageId && static_cast<qint32>(*group->lastReceiveMessageId) > 0)
      group->lastMessage = groupinfo::readShownMessage(*group->lastReceiveMessageId, db);
  }
  return groups;
}

GroupInfoPtr GroupInfo::readByGroupID(std::optional<qint64> groupId) {
  return records::fromReadPool<GroupInfoPtr>([&](Connection& db) { return readByGroupID(groupId, db); }, nullptr);
}

// --- New-group highlight ---

int GroupInfo::hilightGroupCounts() {
  return records::fromReadPool<int>(
      [](Connection& db) {
        ResultSet rs = db.executeQuery(QString::fromLatin1(kHilightCountSQL), {kUnfinishedGroup, 1});
        // count(*) returns one row even when nothing matches, so 0 means no highlighted group and
        // -1 means the count could not be read.
        int count = -1;
        if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
        rs.close();
        return count;
      },
      -1);
}

void GroupInfo::clearNewGroupHightlight() {
  records::inWriteQueue([](Connection& db) {
    db.executeUpdate(QString::fromLatin1(kClearHighlightSQL), {0, kUnfinishedGroup, 1});
  });
  // Posted after the write, so that whoever counts again on this notice finds the highlights
  // already cleared.
  MessageHooks::postMessageReadUpdate();
}

// --- Lists ---

QList<GroupInfoPtr> GroupInfo::listHighlightGroupsWithDB(Connection& db) {
  // A window of 24 hours in seconds: at 1000000.0, groups confirmed after 913600.0 are listed. A
  // NULL confirm_date does not pass the comparison.
  return joinedFinishedRows(db, kHighlightSQL, {localNow() - 86400.0});
}

QList<GroupInfoPtr> GroupInfo::listHighlightGroups() {
  return records::fromReadPool<QList<GroupInfoPtr>>([](Connection& db) { return listHighlightGroupsWithDB(db); });
}

QList<GroupInfoPtr> GroupInfo::listGroupsWithDB(Connection& db) {
  return joinedFinishedRows(db, kGroupsSQL);
}

QList<GroupInfoPtr> GroupInfo::listGroups() {
  return records::fromReadPool<QList<GroupInfoPtr>>([](Connection& db) { return listGroupsWithDB(db); });
}

// The rows come back unfiltered, so unfinished groups can be among them; a NULL relation does not
// pass the comparison with 1.
QList<GroupInfoPtr> GroupInfo::listUnjoinGroups(Connection& db) {
  return readRows(db, kUnjoinSQL, {1});
}

QList<GroupInfoPtr> GroupInfo::listUnjoinGroups() {
  return records::fromReadPool<QList<GroupInfoPtr>>([](Connection& db) { return listUnjoinGroups(db); });
}

QList<GroupInfoPtr> GroupInfo::listFavoriteGroupsWithDB(Connection& db) {
  return chatListRows(db, kFavoriteSQL, {true, 1});
}

QList<GroupInfoPtr> GroupInfo::listFavoriteGroups() {
  return records::fromReadPool<QList<GroupInfoPtr>>([](Connection& db) { return listFavoriteGroupsWithDB(db); });
}

QList<GroupInfoPtr> GroupInfo::listHaveDraftGroupMessageWithDB(Connection& db) {
  return chatListRows(db, kDraftSQL, {1});
}

namespace {
QList<GroupInfoPtr> avoidFavoriteRows(Connection& db, const char* sql, const QVariantList& args = {}) {
  const QHash<QString, qint64> unread = groupinfo::unreadMap(db);
  QList<GroupInfoPtr> list;
  for (const GroupInfoPtr& group : readRows(db, sql, args)) {
    // Tested before the fill, so no message reads are spent on groups that would be dropped
    // anyway.
    if (group->favorite || group->groupName.isNull()) continue;
    fillBadgeAndLastMessage(*group, unread, db);
    group->haveExpiredMessages = groupinfo::haveExpiredMessages(*group, db);
    if (group->isNotJoinGroup()) continue;
    list.append(group);
  }
  return list;
}
}  // namespace

QList<GroupInfoPtr> GroupInfo::listHaveMessageGroupsAvoidFavorite(Connection& db) {
  return avoidFavoriteRows(db, kAvoidFavoriteSQL);
}

QList<GroupInfoPtr> GroupInfo::listRecentGroupsAvoidFavorite(Connection& db, qint64 limit) {
  return avoidFavoriteRows(db, kRecentAvoidFavoriteSQL, {limit});
}

QList<GroupInfoPtr> GroupInfo::listHaveMessageGroupsAvoidFavorite() {
  QElapsedTimer timer;
  timer.start();
  QList<GroupInfoPtr> list = inReadTransaction([](Connection& db) { return listHaveMessageGroupsAvoidFavorite(db); });
  traceSpendTime(kSpendTimeLog, timer);
  return list;
}

QList<GroupInfoPtr> GroupInfo::listHaveMessageGroups() {
  QElapsedTimer timer;
  timer.start();
  QList<GroupInfoPtr> list = inReadTransaction([](Connection& db) { return haveMessageGroupsWithDB(db); });
  traceSpendTime(kSpendTimeLog, timer);
  return list;
}

// One query and no fill, so it needs no transaction. Not-joined groups stay in this list, whereas
// listHaveMessageGroups leaves them out.
QList<GroupInfoPtr> GroupInfo::listHaveMessageGroupsWithoutBadgeAndLastMessage() {
  QElapsedTimer timer;
  timer.start();
  QList<GroupInfoPtr> list =
      records::fromReadPool<QList<GroupInfoPtr>>([](Connection& db) { return readRows(db, kHaveMessageSQL); });
  traceSpendTime(kSpendTimeWithoutBadgeLog, timer);
  return list;
}

QList<GroupInfoPtr> GroupInfo::listHaveMessageGroupsWithLimit(int limit) {
  return inReadTransaction([limit](Connection& db) { return readRows(db, kHaveMessageLimitSQL, {limit}); });
}

QList<GroupInfoPtr> GroupInfo::listUnCreateCompleteGroups() {
  return records::fromReadPool<QList<GroupInfoPtr>>([](Connection& db) {
    QList<GroupInfoPtr> list;
    ResultSet rs = db.executeQuery(QString::fromLatin1(kUnCreateCompleteSQL), {kUnfinishedGroup});
    while (rs.next()) {
      auto group = std::make_shared<GroupInfo>();
      // Just the id is filled in; these records serve to name the groups, not to show them or to
      // be written back.
      group->groupId = rs.longLongIntForColumn(QStringLiteral("id"));
      list.append(group);
    }
    rs.close();
    return list;
  });
}

// --- Member-list checks ---

bool GroupInfo::checkGroupMemberList(const QString& memberList, const QString& name) {
  for (const QString& entry : memberList.split(QLatin1Char(';')))
    if (entry.section(QLatin1Char(':'), 0, 0) == name) return true;
  return false;
}

bool GroupInfo::checkMemberUserNoKey() const {
  if (memberList.isEmpty()) return false;
  // A bracket marks the JSON form of the list; without one the text is read in the older form
  // below.
  if (memberList.contains(QLatin1Char('['))) {
    const QJsonDocument document = MiscUtil::receiveJson(memberList);
    if (!document.isArray()) return false;
    for (const QJsonValue& member : document.array()) {
      if (!member.isObject()) continue;
      const QJsonValue status = member.toObject().value(QStringLiteral("status"));
      if (platform::checkedInt64(status) == 3) return true;  // the whole number: 2^32 + 3 is no 3
    }
    return false;
  }
  for (const QString& entry : memberList.split(QLatin1Char(';'))) {
    const QStringList parts = entry.split(QLatin1Char(':'));
    // In the older form the status is the second field: "u1:1;u2:3" gives true. An entry without a
    // colon has no status, and text that is no number reads as 0.
    if (parts.size() > 1 && parts.at(1).toInt() == 3) return true;
  }
  return false;
}

// --- Reset ---

bool GroupInfo::removeAllGroupMessageandDataBase(Connection& db) {
  // Held writes must land before the reset; one settled afterwards would put an old message id and
  // show value back.
  rooms::LastMessageHold::settle(db);
  // Rows at -2 are reset too and no longer count as unfinished afterwards. The messages themselves
  // are not touched here.
  db.executeUpdate(QString::fromLatin1(kResetLastMessageSQL), {-1, -1});
  return db.executeUpdate(QString::fromLatin1(kResetShowSQL), {0, 0});
}
