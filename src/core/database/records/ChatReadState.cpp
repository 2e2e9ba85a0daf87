// Chat: read marking, read receipts, the room's last message after a removal, and removal at
// the due date.
#include <chrono>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace {
using records::bindValue;

// Marking a conversation read.
const char kReadMediaKindsSQL[] =
    "UPDATE Message SET read_count=1 WHERE chat_room_id=? AND (msg_type = 1 OR msg_type = 2 OR msg_type = 3 OR "
    "msg_type = 6 OR msg_type = 8 OR msg_type = ? OR msg_type = ? OR msg_type = 300 OR msg_type = 7)";
const char kReadKindSQL[] = "UPDATE Message SET read_count = 1 WHERE chat_room_id = ? AND msg_type = ?";
const char kReadTextSQL[] =
    "UPDATE Message SET read_count=1 WHERE chat_room_id=? AND msg_type = 0 AND msg IS NOT NULL AND show =1";
const char kReadShownKindSQL[] = "UPDATE Message SET read_count=1 WHERE chat_room_id=? AND msg_type = ? AND show =1";
const int kReadKinds[] = {foundation::kTypeSticker,          foundation::kTypeAlbum,
                          foundation::kTypeAnnouncement,     foundation::kTypeStatusNotice,
                          foundation::kTypePostShared,       foundation::kTypePostCommented,
                          foundation::kTypePostAdded,        foundation::kTypeKanbanCardAdded,
                          foundation::kTypeKanbanCardEvent,  foundation::kTypeKanbanOverdue,
                          foundation::kTypeKanbanDueSoon,    foundation::kTypeKanbanCardMoved,
                          foundation::kTypeKanbanCardShared, foundation::kTypeKanbanAllCardsMoved,
                          foundation::kTypeContactCard,      foundation::kTypeUnsupported};
const int kReadShownKinds[] = {3000, foundation::kTypeDecodeFailed};

// The peer's read receipt.
const char kSelfReadGenericSQL[] =
    "UPDATE Message SET status = ? WHERE chat_room_id=? AND msg_type = ? AND status >=? AND status < ? AND owner = ? "
    "AND (server_time <= ? OR (server_time ISNULL AND time <= ?)) AND show =1";
const char kSelfReadImageSQL[] =
    "UPDATE Message SET status = 5 WHERE chat_room_id=? AND msg_type = 2 AND status >=3 AND status < 5 AND owner = ? "
    "AND (server_time <= ? OR (server_time ISNULL AND time <= ?)) AND show =1";
const char kSelfReadVideoSQL[] =
    "UPDATE Message SET status = 6 WHERE chat_room_id=? AND msg_type = 6 AND status >=4 AND status < 6 AND owner = ? "
    "AND (server_time <= ? OR (server_time ISNULL AND time <= ?)) AND show =1";
const char kSelfReadTextVoiceFileSQL[] =
    "UPDATE Message SET status = 4 WHERE chat_room_id=? AND (msg_type = 0 OR msg_type = 3 OR msg_type = 8) AND status "
    ">=2 AND status < 4 AND owner = ? AND (server_time <= ? OR (server_time ISNULL AND time <= ?)) AND show =1";
const char kSelfReadAlbumSQL[] =
    "UPDATE Message SET status = 5 WHERE chat_room_id=? AND msg_type = ? AND status >=3 AND status < 5 AND owner = ? "
    "AND (server_time <= ? OR (server_time ISNULL AND time <= ?)) AND show =1";
const int kSelfReadNoticeKinds[] = {
    foundation::kTypeKanbanCardEvent,    foundation::kTypeKanbanCardAdded, foundation::kTypeKanbanCardShared,
    foundation::kTypeKanbanDueDateAdded, foundation::kTypeKanbanCardMoved, foundation::kTypeKanbanAllCardsMoved,
    foundation::kTypePostShared,         foundation::kTypePostAdded,       foundation::kTypePostCommented};
const char kSelfUnreadListSQL[] =
    "SELECT * FROM Message WHERE chat_room_id=? AND (( msg_type = 2 AND status >=3 AND status < 5) OR (msg_type = 6 "
    "AND "
    "status >=4 AND status < 6) OR ((msg_type = 0 OR msg_type = 3 OR msg_type = 8 OR msg_type = 701 OR msg_type = 702 "
    "OR msg_type = 703) AND status >=2 AND status < 4) OR (msg_type = 7 AND status >= 0 AND status < 2)OR (msg_type = "
    "? "
    "AND status >= ? AND status < ?) OR (msg_type = ? AND status >= ? AND status < ?) OR ( msg_type = ? AND status >=3 "
    "AND status < 5)) AND owner = ? AND (server_time <= ? OR (server_time ISNULL AND time <= ?)) AND show =1";
// Past a mark: the room's rows newer than its time (the page index's range) and the rows added
// since its last row (the primary key's range), so that a long room is not walked again.
const char kSelfUnreadPastMarkSQL[] =
    " AND id IN (SELECT id FROM Message WHERE chat_room_id = ? AND IFNULL(server_time, time) > ? UNION ALL SELECT id "
    "FROM Message WHERE id > ?)";
const char kLastRowIdSQL[] = "SELECT MAX(id) FROM Message";

// The account's read state from another device.
const char kReadToDeleteNotStartedSQL[] =
    "SELECT * FROM Message WHERE chat_room_id = ? AND owner = ? AND (server_time <= ? OR (server_time ISNULL AND time "
    "<= ?)) AND burn_time IS NULL AND read_to_delete_second <>0";
const char kPeerReadUpToSQL[] =
    "UPDATE Message SET read_count = 1 WHERE chat_room_id = ? AND read_count = 0 AND owner = ? AND (server_time <= ? "
    "OR (server_time ISNULL AND time <= ?))";

const char kUpdateHashTypeSQL[] = "UPDATE Message SET hash_type = ? WHERE id = ?";

using messagestore::run;
using messagetable::networkNow;

// The removal at the due date, on the shared background queue.
void removeAtDueDate(const ChatPtr& chat, bool updateImmediately) {
  const ChatRoomPtr room =
      ChatRoom::readByID(chat->chatroomId ? std::optional<qint64>(*chat->chatroomId) : std::nullopt);
  if (room && room->type == ChatRoom::kTypeHiddenPerson) {
    chat->hide();
    return;
  }
  // An expired message keeps no files either.
  chat->clear();
  if (chat->sender == LoginManager::instance().loginAccountName()) {
    chat->show = 0;
    chat->setText(QString());
  } else {
    chat->messageType = Chat::kTypeHidden;
    chat->setText(QString(""));
  }
  chat->updateMsgTypeAndTextAndShow();
  if (updateImmediately) {
    chat->updateChatRoomLastMessageid();
    MessageHooks::pushMessageNeedUpdateInQueue(chat);
  }
}
}  // namespace

// --- Read state ---

void Chat::readConversationByChatRoomID(int roomId) {
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (queue) {
    queue->inTransaction([roomId](database::Connection& db, bool& /*rollback*/) {
      run(db, kReadMediaKindsSQL, {roomId, kTypeHidden, kTypeRemovedByTimer});
      for (int kind : kReadKinds) run(db, kReadKindSQL, {roomId, kind});
      run(db, kReadTextSQL, {roomId});
      for (int kind : kReadShownKinds) run(db, kReadShownKindSQL, {roomId, kind});
      run(db, kReadKindSQL, {roomId, foundation::kTypeKanbanDueDateAdded});
    });
  }
  platform::DispatchQueue::main()->async(
      [] { platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification); });
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

void Chat::updateSelfMsgReadStatusByTime(double readTime, int roomId, const QString& owner, database::Connection& db) {
  const QVariant self = bindValue(owner);
  auto generic = [&](int newStatus, int kind, int from, int below) {
    run(db, kSelfReadGenericSQL, {newStatus, roomId, kind, from, below, self, readTime, readTime});
  };
  generic(2, kTypeGif, 0, 2);
  generic(3, kTypeSticker, 1, 3);
  run(db, kSelfReadImageSQL, {roomId, self, readTime, readTime});
  run(db, kSelfReadVideoSQL, {roomId, self, readTime, readTime});
  run(db, kSelfReadTextVoiceFileSQL, {roomId, self, readTime, readTime});
  run(db, kSelfReadAlbumSQL, {roomId, kTypeAlbum, self, readTime, readTime});
  generic(3, kTypeContactCard, 1, 3);
  for (int kind : kSelfReadNoticeKinds) generic(4, kind, 2, 4);
}

namespace {
QList<ChatPtr> selfUnreadRows(database::ResultSet rs, database::Connection& db) {
  QList<ChatPtr> rows = records::readAll<Chat>(rs);
  for (const ChatPtr& row : rows) {
    if (row->messageType == Chat::kTypeAlbum) row->medias = AlbumMedia::loadMediaByAlbumId(row->unique_id, 1, db);
  }
  return rows;
}
}  // namespace

QList<ChatPtr> Chat::userUnreadMsgByTime(double readTime, int roomId, const QString& owner, database::Connection& db) {
  return selfUnreadRows(
      db.executeQuery(QString::fromLatin1(kSelfUnreadListSQL), {roomId, kTypeContactCard, 1, 3, kTypeSticker, 1, 3,
                                                                kTypeAlbum, bindValue(owner), readTime, readTime}),
      db);
}

QList<ChatPtr> Chat::userUnreadMsgByTime(double readTime, int roomId, const QString& owner,
                                         const ReadReceiptMark& after, database::Connection& db) {
  return selfUnreadRows(
      db.executeQuery(QString::fromLatin1(kSelfUnreadListSQL) + QString::fromLatin1(kSelfUnreadPastMarkSQL),
                      {roomId, kTypeContactCard, 1, 3, kTypeSticker, 1, 3, kTypeAlbum, bindValue(owner), readTime,
                       readTime, roomId, after.readTime, after.lastRowId}),
      db);
}

qint64 Chat::lastRowIdWithDB(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLastRowIdSQL));
  return rs.next() ? rs.longLongIntForColumn(0) : 0;
}

void Chat::updateMsgReadCountByTime(double readTime, const QString& owner, int roomId, const QString& /*dbOwner*/,
                                    bool avoidBurnTimeMessage, database::Connection& db) {
  messagetable::readUpTo<Chat>(db, QString::fromLatin1(kReadToDeleteNotStartedSQL),
                               QString::fromLatin1(kPeerReadUpToSQL), {roomId, bindValue(owner), readTime, readTime},
                               readTime, avoidBurnTimeMessage);
}

// --- Single rows ---

void Chat::updateHashType() {
  records::inWriteQueue([this](database::Connection& db) { updateHashTypeWithDB(db); });
}

void Chat::updateHashTypeWithDB(database::Connection& db) {
  run(db, kUpdateHashTypeSQL, {bindValue(hash_type), bindValue(chatId_)});
}

void Chat::updateChatRoomLastMessageid() {
  records::inWriteQueue([this](database::Connection& db) { updateChatRoomLastMessageidWithDB(db); });
}

void Chat::updateChatRoomLastMessageidWithDB(database::Connection& db) {
  if (!chatroomId || !chatId_) return;
  const ChatRoomPtr room = ChatRoom::simpleReadByID(static_cast<qint64>(*chatroomId), db);
  if (!room || room->lastReceiveMessageId != *chatId_) return;
  if (const ChatPtr last = room->getLastMessageFromDBAndDataBase(db)) {
    room->lastReceiveMessageId = last->chatId().value_or(ChatRoom::kNoLastMessage);
    room->lastUpdateTime = last->server_time ? last->server_time : last->time;
  } else {
    room->lastReceiveMessageId = ChatRoom::kNoLastMessage;
  }
  room->updateLastMsgIDAndTimeWithDB(db);
}

void Chat::checkDueDateAndDelete(const ChatPtr& toDeleteChat, bool updateImmediately) {
  const platform::DispatchQueue::Ptr background = platform::DispatchQueue::global();
  const char* const operation = __func__;
  background->async([toDeleteChat, updateImmediately, background, operation] {
    if (!toDeleteChat) {
      DLogDebug("%s -- toDeleteChat == nil", operation);
      return;
    }
    if (!toDeleteChat->dueDate) {
      DLogDebug("%s -- toDeleteChat.dueDate == nil", operation);
      return;
    }
    // The due date is the sender's choice. The timers count nanoseconds of the steady clock
    // (about 292 years): a due date more than a century away is not reached while we run.
    constexpr double kLongestWaitSeconds = 100.0 * 365 * 86400;
    const double left = *toDeleteChat->dueDate - networkNow();
    if (left > kLongestWaitSeconds) return;
    const qint64 delay = platform::checkedInt64(left).value_or(0);
    if (delay <= 0) {
      removeAtDueDate(toDeleteChat, updateImmediately);
      return;
    }
    background->after(std::chrono::seconds(delay),
                      [toDeleteChat, updateImmediately] { removeAtDueDate(toDeleteChat, updateImmediately); });
  });
}
