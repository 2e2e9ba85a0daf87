// GroupChat: hiding a group's messages, read marks with the read-to-delete timers, and the
// group's last message after a removal.
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace {
using records::bindValue;

// Hiding.
const char kHideByGroupAndTimeSQL[] =
    "SELECT id, msg, msg_type, show FROM GroupMessage WHERE group_id=? AND ((server_time<?) OR (server_time IS NULL "
    "AND time<?)) AND show=1";
const char kHideByTimeSQL[] =
    "SELECT id, msg, msg_type, show, group_id FROM GroupMessage WHERE ((server_time<?) OR (server_time IS NULL AND "
    "time<?)) AND show=1";
const char kHideByGroupSQL[] = "SELECT id, msg, msg_type, show FROM GroupMessage WHERE group_id=? AND show=1";

// Marking a group read, in this order.
const char kReadKindSQL[] = "UPDATE GroupMessage SET read_count=1 WHERE group_id=? AND msg_type = ?";
const char kReadMediaKindsSQL[] =
    "UPDATE GroupMessage SET read_count=1 WHERE group_id=? AND (msg_type = 2 OR msg_type = 5 OR msg_type = 3 OR "
    "msg_type = 6 OR msg_type = 7 OR msg_type = 8 OR msg_type = ? OR msg_type = ? OR msg_type = ?)";
const char kReadFinishedKindsSQL[] =
    "UPDATE GroupMessage SET read_count=1 WHERE group_id=? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR "
    "msg_type = ?) AND status = ?";
const char kReadTextSQL[] =
    "UPDATE GroupMessage SET read_count=1 WHERE group_id=? AND msg_type = 0 AND msg IS NOT NULL AND show =1";
const char kReadShownKindSQL[] =
    "UPDATE GroupMessage SET read_count=1 WHERE group_id=? AND msg_type = ? AND msg IS NOT NULL AND show =1";
const char kReadAnyKindSQL[] = "UPDATE GroupMessage SET read_count = 1 WHERE group_id = ? AND msg_type = ?";
const int kReadShownKindsFirst[] = {foundation::kTypeContactCard, foundation::kTypePostCommented,
                                    foundation::kTypePostAdded,   foundation::kTypePostShared,
                                    foundation::kTypeConference,  foundation::kTypeUnsupported};
const int kReadShownKindsLast[] = {
    foundation::kTypeKanbanCardMoved,     foundation::kTypeKanbanDueSoon,   foundation::kTypeKanbanOverdue,
    foundation::kTypeKanbanCardEvent,     foundation::kTypeKanbanCardAdded, foundation::kTypeKanbanCardShared,
    foundation::kTypeKanbanAllCardsMoved, foundation::kTypeAlbumPosted,     foundation::kTypeAlbumItemsAdded,
    foundation::kTypeAlbumItemsDeleted,   foundation::kTypeAlbumDeleted,    foundation::kTypeAlbumRenamed,
    foundation::kTypeAlbumCoverChanged,   foundation::kTypeAnnouncement,    foundation::kTypeKanbanDueDateAdded};

// Read up to a time on another device.
const char kReadToDeleteNotStartedSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND owner <> ? AND (server_time <= ? OR (server_time ISNULL AND "
    "time <= ?)) AND burn_time IS NULL AND read_to_delete_second <>0";
const char kReadUpToSQL[] =
    "UPDATE GroupMessage SET read_count = 1 WHERE group_id = ? AND read_count = 0 AND owner <> ? AND (server_time <= ? "
    "OR (server_time ISNULL AND time <= ?))";
const char kUnreadBurnByTimeSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id=? AND show =1 AND owner = ? AND (server_time <= ? OR (server_time "
    "ISNULL AND time <= ?)) AND read_to_delete_second <>0 AND burn_time IS NULL ";

constexpr int kStatusFinishedForNotices = 0;

QList<GroupChatPtr> hideCandidates(database::Connection& db, const char* sql, const QVariantList& values,
                                   std::optional<int> groupId, const QString& groupColumn) {
  return messagetable::lightRecords<GroupChat>(db, QString::fromLatin1(sql), values, groupId, groupColumn);
}

// Candidates read on the read-only pool: the caller's handle is only written through.
QList<GroupChatPtr> hideCandidatesInPool(const char* sql, const QVariantList& values, std::optional<int> groupId,
                                         const QString& groupColumn) {
  return records::fromReadPool<QList<GroupChatPtr>>(
      [&](database::Connection& db) { return hideCandidates(db, sql, values, groupId, groupColumn); });
}

using messagestore::run;
}  // namespace

// --- Hiding ---

void GroupChat::hideByGroupid(int groupId, double deleteTime, bool needNotify, database::Connection& db) {
  messagetable::hideAsRemovedNow(
      db, hideCandidatesInPool(kHideByGroupAndTimeSQL, {groupId, deleteTime, deleteTime}, groupId, QString()),
      needNotify);
}

void GroupChat::hideByDeleteTime(double deleteTime, bool needNotify, database::Connection& db) {
  messagetable::hideAsRemovedNow(
      db, hideCandidatesInPool(kHideByTimeSQL, {deleteTime, deleteTime}, std::nullopt, QStringLiteral("group_id")),
      needNotify);
}

void GroupChat::hideByGroupid(int groupId, database::Connection& db) {
  messagetable::hideAsRemoved(db, hideCandidates(db, kHideByGroupSQL, {groupId}, std::nullopt, QString()));
  AlbumMedia::hideByChatRoomid(groupId, true, db);
}

void GroupChat::hideByGroupid(int groupId) {
  for (const GroupChatPtr& record : hideCandidatesInPool(kHideByGroupSQL, {groupId}, std::nullopt, QString())) {
    record->show = 0;
    record->clear();
    record->messageType = kTypeHidden;
    record->updateMsgTypeAndTextAndShow();
  }
  records::inWriteQueue([groupId](database::Connection& db) { AlbumMedia::hideByChatRoomid(groupId, true, db); });
}

// --- Read state ---

void GroupChat::readGroupChatByGroupID(int groupId) {
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (queue) {
    queue->inTransaction([groupId](database::Connection& db, bool& /*rollback*/) {
      run(db, kReadKindSQL, {groupId, kTypeDecodeFailed});
      run(db, kReadMediaKindsSQL, {groupId, kTypeHidden, kTypeRemovedByTimer, kTypeSticker});
      run(db, kReadFinishedKindsSQL,
          {groupId, 105, foundation::kTypeAnnouncementFile, 101, foundation::kTypeAnnouncementPhoto,
           kStatusFinishedForNotices});
      run(db, kReadTextSQL, {groupId});
      for (int kind : kReadShownKindsFirst) run(db, kReadShownKindSQL, {groupId, kind});
      run(db, kReadAnyKindSQL, {groupId, foundation::kTypeStatusNotice});
      for (int kind : kReadShownKindsLast) run(db, kReadShownKindSQL, {groupId, kind});
    });
  }
  platform::DispatchQueue::main()->async(
      [] { platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification); });
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

void GroupChat::updateMsgReadCountByTime(double readTime, int groupId, const QString& dbOwner,
                                         bool avoidBurnTimeMessage, database::Connection& db) {
  messagetable::readUpTo<GroupChat>(db, QString::fromLatin1(kReadToDeleteNotStartedSQL),
                                    QString::fromLatin1(kReadUpToSQL),
                                    {groupId, bindValue(dbOwner), readTime, readTime}, readTime, avoidBurnTimeMessage);
}

QList<GroupChatPtr> GroupChat::userUnreadBurnMsgByTime(double time, int groupId, const QString& owner,
                                                       database::Connection& db) {
  database::ResultSet rs =
      db.executeQuery(QString::fromLatin1(kUnreadBurnByTimeSQL), {groupId, bindValue(owner), time, time});
  return records::readAll<GroupChat>(rs);
}
