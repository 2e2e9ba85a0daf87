// Chat: the class operations that select, count or hide many rows of table Message at once.
#include <QHash>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/IdChunks.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"

namespace {
using records::bindValue;

// Resend queues.
const char kUnPublishTextSQL[] =
    "SELECT * FROM Message WHERE status = 1 AND show=1 AND owner = ? AND msg_type = 0 AND from_uuid = ? AND time >= ?";
const char kUnPublishContactInfoSQL[] =
    "SELECT * FROM Message WHERE status = ? AND show = 1 AND owner = ? AND msg_type = ? AND from_uuid =? AND time >= ?";
const char kUnPublishByKindSQL[] =
    "SELECT * FROM Message WHERE status = ? AND show=1 AND owner = ? AND msg_type = ? AND from_uuid = ? AND time >= ?";
const char kUnUploadFileSQL[] =
    "SELECT * FROM Message WHERE status = 0 AND show=1 AND owner = ? AND msg_type = 8 AND from_uuid = ? AND time >= ?";
const char kUnPublishFileSQL[] =
    "SELECT * FROM Message WHERE status = 1 AND show=1 AND owner = ? AND msg_type = 8 AND from_uuid =? AND time >= ?";
const char kUnUploadPhotoSQL[] =
    "SELECT * FROM Message WHERE (status = 1 OR status = 0) AND show=1 AND owner = ? AND msg_type = 2 AND from_uuid =? "
    "AND time >= ?";
const char kUnPublishPhotoSQL[] =
    "SELECT * FROM Message WHERE status = 2 AND show=1 AND owner = ? AND msg_type = 2 AND from_uuid =? AND time >= ?";
const char kUnUploadVideoSQL[] =
    "SELECT * FROM Message WHERE (status = 1 OR status = 2) AND show=1 AND owner = ? AND msg_type = 6 AND from_uuid =? "
    "AND time >= ?";
const char kUnPublishVideoSQL[] =
    "SELECT * FROM Message WHERE status = 3 AND show=1 AND owner = ? AND msg_type = 6 AND from_uuid =? AND time >= ?";
const char kUnPublishFeedbackSQL[] =
    "SELECT * FROM Message WHERE status = 1 AND show = 1 AND from_uuid = ? AND owner = ? AND msg_type = ? AND time >= "
    "?";

// Other selections.
const char kUnConvertedVideoSQL[] =
    "SELECT * FROM Message WHERE status = 0 AND show=1 AND owner = ? AND msg_type = 6 AND from_uuid =?";
const char kUnDownloadVoiceSQL[] =
    "SELECT * FROM Message WHERE msg IS NOT NULL AND status = ? AND show = 1 AND msg_type = 3";
const char kUnDecodeSQL[] = "SELECT * FROM Message WHERE status = ?";
const char kUnDecodeHashIdSQL[] = "SELECT * FROM Message WHERE status = ? AND hash_id = ?";
const char kUnDecodeRoomSQL[] = "SELECT * FROM Message WHERE chat_room_id = ? AND status = ?";
const char kDuedateOverTimeSQL[] = "SELECT * FROM Message WHERE duedate < ? AND show=1 AND msg_type<>? AND msg_type<>?";
const char kUnReadByRoomSQL[] =
    "SELECT * FROM Message WHERE msg IS NOT NULL AND show = 1 AND owner <> ? AND (msg_type = 0 OR msg_type = 2 OR "
    "msg_type = 3 OR msg_type = 6 OR msg_type = ?) AND read_count = 0 AND chat_room_id = ?";
const char kUnplayVoiceSQL[] =
    "SELECT * FROM Message WHERE chat_room_id = ? AND show = 1 AND msg IS NOT NULL AND owner <> ? AND msg_type = 3 AND "
    "play_status = 0 AND server_time > ? ORDER BY IFNULL(server_time, time) DESC, time DESC";

// Hiding.
const char kHideByRoomAndTimeSQL[] =
    "SELECT id, msg, msg_type, show FROM Message WHERE chat_room_id=? AND ((server_time<?) OR (server_time IS NULL AND "
    "time<?)) AND show=1";
const char kHideByTimeSQL[] =
    "SELECT id, msg, msg_type, show, chat_room_id FROM Message WHERE ((server_time<?) OR (server_time IS NULL AND "
    "time<?)) AND show=1";
const char kHideByRoomSQL[] = "SELECT id, msg, msg_type, show FROM Message WHERE chat_room_id=? AND show=1";
const char kHideChatSQL[] = "UPDATE Message SET msg = ?, show = ? WHERE id = ?";

// Counts. The visibility fragments are fixed texts of this file, never outside input.
const char kUnreadAllSQL[] =
    "SELECT count(*) FROM Message WHERE read_count=0 AND (%@) AND chat_room_id IS NOT NULL AND owner<>?";
const char kUnreadByRoomSQL[] = "SELECT count(*) FROM Message WHERE chat_room_id=? AND read_count=0 AND (%@)";
const char kUnsendByRoomSQL[] =
    "SELECT count(*) FROM Message WHERE status=0 AND show=1 AND chat_room_id=? AND owner=? AND msg_type=0";
const char kCountAvoidRemovedSQL[] =
    "SELECT count(*) FROM Message WHERE msg_type<>? AND msg_type<>? AND chat_room_id = ?";
const char kUnreadByRoomsSQL[] =
    "SELECT chat_room_id, count(*) FROM Message WHERE chat_room_id IN %@ AND read_count=0 AND (%@) GROUP BY "
    "chat_room_id";
const char kUnreadGroupByRoomSQL[] =
    "SELECT chat_room_id, count(*) FROM Message WHERE read_count=0 AND (%@) GROUP BY chat_room_id";
const char kShownOrUndecodedFragment[] = "show=1 OR status=-2";
const char kShownFragment[] = "show=1";
const char kExpiredGroupByRoomSQL[] =
    "SELECT chat_room_id, count(*) AS message_count FROM Message WHERE owner=? AND from_device=? AND show=1 AND "
    "global_id IS NULL AND ((status = ? AND msg_type = ?) OR ((status < ? AND status >= ?) AND msg_type = ?) OR "
    "((status < ? AND status >= ?) AND msg_type = ?) OR ((status < ? AND status >= ?) AND msg_type = ?) OR (((status < "
    "? AND status >= ?) OR status = ?) AND msg_type = ?) OR (((status < ? AND status >= ?) OR status = ?) AND msg_type "
    "= ?) OR (status = ? AND msg_type = ?) OR (status = ? AND msg_type = ?)) AND time < ? GROUP BY chat_room_id";
constexpr int kStatusVoiceNotDownloaded = -1;
constexpr double kUnplayedVoiceSeconds = 86400;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}
double resendWindowStart() {
  return networkNow() - Chat::kSendingGraceSeconds;
}

QString loginAccountName() {
  return LoginManager::instance().loginAccountName();
}

QList<ChatPtr> select(database::Connection& db, const char* sql, const QVariantList& values) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(sql), values);
  return records::readAll<Chat>(rs);
}

// Which room types let a row through.
enum class RoomFilter { PersonOrBot, PersonOnly };

// Keeps the rows whose room exists and has a type the filter lets through.
QList<ChatPtr> filterByRoomType(database::Connection& db, const QList<ChatPtr>& rows, RoomFilter filter) {
  QHash<qint64, std::optional<qint64>> typeOfRoom;  // each room is read once per call
  QList<ChatPtr> kept;
  for (const ChatPtr& row : rows) {
    if (!row->chatroomId) continue;
    const qint64 roomId = *row->chatroomId;
    if (!typeOfRoom.contains(roomId)) {
      const ChatRoomPtr room = ChatRoom::simpleReadByID(roomId, db);
      typeOfRoom.insert(roomId, room ? std::optional<qint64>(room->type) : std::nullopt);
    }
    const std::optional<qint64> type = typeOfRoom.value(roomId);
    if (!type) continue;
    const bool passes =
        *type == ChatRoom::kTypePerson || (filter == RoomFilter::PersonOrBot && *type == ChatRoom::kTypeBusiness);
    if (passes) kept.append(row);
  }
  return kept;
}

// Shared with the group table.
using messagetable::attachAlbumPhotos;
using messagetable::countOf;
using messagetable::countsByRoom;
using messagetable::hideAsRemovedNow;
using messagetable::withoutRemovedKinds;

QList<ChatPtr> resendQueue(database::Connection& db, const char* sql, const QVariantList& values) {
  return filterByRoomType(db, select(db, sql, values), RoomFilter::PersonOrBot);
}

QString unreadVisibility() {
  return QString::fromLatin1(FeatureControl::instance().showNeedDecodeMsg() ? kShownOrUndecodedFragment
                                                                            : kShownFragment);
}

// Records holding only id, text, kind and show (and the room) of the selected rows.
QList<ChatPtr> lightRecords(database::Connection& db, const char* sql, const QVariantList& values,
                            std::optional<int> roomId) {
  return messagetable::lightRecords<Chat>(db, QString::fromLatin1(sql), values, roomId, QStringLiteral("chat_room_id"));
}
}  // namespace

// --- Resend queues ---

QList<ChatPtr> Chat::unPublishToServerMessagesWithDB(database::Connection& db, const QString& owner,
                                                     const QString& uuID) {
  return resendQueue(db, kUnPublishTextSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unPublishToServerContactInfoMessagesWithDB(database::Connection& db, const QString& owner,
                                                                const QString& uuID) {
  return resendQueue(db, kUnPublishContactInfoSQL,
                     {0, bindValue(owner), kTypeContactCard, bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unPublishToServerGIFMessagesWithDB(database::Connection& db, const QString& owner,
                                                        const QString& uuID) {
  return resendQueue(db, kUnPublishByKindSQL, {-1, bindValue(owner), kTypeGif, bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unPublishToServerStickerMessagesWithDB(database::Connection& db, const QString& owner,
                                                            const QString& uuID) {
  return resendQueue(db, kUnPublishByKindSQL,
                     {0, bindValue(owner), kTypeSticker, bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unUploadFileToServerFileMessagesWithDB(database::Connection& db, const QString& owner,
                                                            const QString& uuID) {
  return resendQueue(db, kUnUploadFileSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unPublishToServerFileMessagesWithDB(database::Connection& db, const QString& owner,
                                                         const QString& uuID) {
  return resendQueue(db, kUnPublishFileSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unUploadPhotoToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                              const QString& uuID) {
  return resendQueue(db, kUnUploadPhotoSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unPublishToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                          const QString& uuID) {
  return resendQueue(db, kUnPublishPhotoSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unUploadToServerVideoMessagesWithDB(database::Connection& db, const QString& owner,
                                                         const QString& uuID) {
  return resendQueue(db, kUnUploadVideoSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unPublishToServerVideoMessagesWithDB(database::Connection& db, const QString& owner,
                                                          const QString& uuID) {
  return resendQueue(db, kUnPublishVideoSQL, {bindValue(owner), bindValue(uuID), resendWindowStart()});
}

QList<ChatPtr> Chat::unPublishToServerFeedbackMessagesWithDB(database::Connection& db, const QString& owner,
                                                             const QString& uuID) {
  return resendQueue(db, kUnPublishFeedbackSQL,
                     {bindValue(uuID), bindValue(owner), foundation::kTypeReaction, resendWindowStart()});
}

// --- Other selections ---

QList<ChatPtr> Chat::unConvertedToMp4VideoMessages() {
  const QString owner = loginAccountName();
  const QString uuid = LoginManager::instance().loginUUID();
  return records::fromReadPool<QList<ChatPtr>>([&](database::Connection& db) {
    return filterByRoomType(db, select(db, kUnConvertedVideoSQL, {bindValue(owner), bindValue(uuid)}),
                            RoomFilter::PersonOrBot);
  });
}

QList<ChatPtr> Chat::unDownloadVoiceMessagesWithDB(database::Connection& db) {
  return select(db, kUnDownloadVoiceSQL, {kStatusVoiceNotDownloaded});
}

QList<ChatPtr> Chat::unDecodeMessagesWithDB(database::Connection& db) {
  return withoutRemovedKinds(
      filterByRoomType(db, select(db, kUnDecodeSQL, {foundation::kSendStatusNotDecoded}), RoomFilter::PersonOrBot));
}

QList<ChatPtr> Chat::unDecodeMessagesWithHashID(qint64 hashId, database::Connection& db) {
  return withoutRemovedKinds(filterByRoomType(
      db, select(db, kUnDecodeHashIdSQL, {foundation::kSendStatusNotDecoded, hashId}), RoomFilter::PersonOnly));
}

QList<ChatPtr> Chat::unDecodeMessagesWithRoomID(std::optional<int> roomId, database::Connection& db) {
  if (!roomId) return {};
  return withoutRemovedKinds(filterByRoomType(
      db, select(db, kUnDecodeRoomSQL, {*roomId, foundation::kSendStatusNotDecoded}), RoomFilter::PersonOnly));
}

QList<ChatPtr> Chat::listDuedateOverTimeMessages(double date, database::Connection& db) {
  QList<ChatPtr> rows = select(db, kDuedateOverTimeSQL, {date, kTypeRemovedByTimer, kTypeHidden});
  attachAlbumPhotos(db, rows);
  return rows;
}

QList<ChatPtr> Chat::listUnReadMessagesByChatRoonID(int roomId) {
  const QString owner = loginAccountName();
  return records::fromReadPool<QList<ChatPtr>>([&](database::Connection& db) -> QList<ChatPtr> {
    const ChatRoomPtr room = ChatRoom::simpleReadByID(roomId, db);
    if (!room || room->type != ChatRoom::kTypePerson) return {};
    return select(db, kUnReadByRoomSQL, {bindValue(owner), kTypeSticker, roomId});
  });
}

QList<ChatPtr> Chat::listUnplayVoiceMessage(int roomId) {
  const QString owner = loginAccountName();
  const double since = networkNow() - kUnplayedVoiceSeconds;
  return records::fromReadPool<QList<ChatPtr>>([&](database::Connection& db) {
    return select(db, kUnplayVoiceSQL, {roomId, bindValue(owner), since});
  });
}

// --- Hiding ---

void Chat::hideByChatRoomid(int roomId, double deleteTime, bool needNotify, database::Connection& db) {
  hideAsRemovedNow(db, lightRecords(db, kHideByRoomAndTimeSQL, {roomId, deleteTime, deleteTime}, roomId), needNotify);
}

void Chat::hideByDeleteTime(double deleteTime, bool needNotify, database::Connection& db) {
  hideAsRemovedNow(db, lightRecords(db, kHideByTimeSQL, {deleteTime, deleteTime}, std::nullopt), needNotify);
}

void Chat::hideByChatRoomid(int roomId, database::Connection& db) {
  messagetable::hideAsRemoved(db, lightRecords(db, kHideByRoomSQL, {roomId}, roomId));
}

void Chat::hideByChatRoomid(int roomId) {
  records::inWriteQueue([roomId](database::Connection& db) { hideByChatRoomid(roomId, db); });
}

void Chat::hideChat(qint64 chatId) {
  records::inWriteQueue([chatId](database::Connection& db) {
    // A hidden row keeps no files: they go first, named by the row as still stored.
    if (const ChatPtr stored = read(chatId, db)) stored->deleteFileWithDB(db);
    db.executeUpdate(QString::fromLatin1(kHideChatSQL), {QVariant(), 0, chatId});
  });
}

// --- Counts ---

int Chat::unreadMessagesWithDB(database::Connection& db) {
  return countOf(db, platform::stringWithFormat(kUnreadAllSQL, unreadVisibility()), {bindValue(loginAccountName())});
}

int Chat::unreadMessagesByRoom(int roomId) {
  return records::fromReadPool<int>([roomId](database::Connection& db) { return unreadMessagesByRoom(roomId, db); },
                                    -1);
}

int Chat::unreadMessagesByRoom(int roomId, database::Connection& db) {
  return countOf(db, platform::stringWithFormat(kUnreadByRoomSQL, unreadVisibility()), {roomId});
}

QHash<qint64, int> Chat::unreadMessagesByRooms(const QList<qint64>& roomIds, database::Connection& db) {
  return messagetable::countsByIds(
      db, platform::stringWithFormat(kUnreadByRoomsSQL, records::idChunkMarks(), unreadVisibility()), roomIds);
}

int Chat::unsendMessagesByRoom(int roomId, database::Connection& db) {
  return countOf(db, QString::fromLatin1(kUnsendByRoomSQL), {roomId, bindValue(loginAccountName())});
}

int Chat::getMessageCountAvoidChatroom(int roomId, database::Connection& db) {
  return countOf(db, QString::fromLatin1(kCountAvoidRemovedSQL), {kTypeHidden, kTypeRemovedByTimer, roomId});
}

QMap<QString, int> Chat::unreadMessagesGroupByRoomIDWithDataBase(database::Connection& db) {
  QMap<QString, int> counts =
      countsByRoom(db, platform::stringWithFormat(kUnreadGroupByRoomSQL, unreadVisibility()), {});
  const QMap<QString, int> photos = AlbumMedia::unreadMessagesGroupByRoomID(false, db);
  for (auto it = photos.cbegin(); it != photos.cend(); ++it) counts[it.key()] += it.value();
  return counts;
}

QMap<QString, int> Chat::expiredMessagesCountGroupByRoomID(const QString& owner, database::Connection& db) {
  const QVariantList values = {bindValue(owner),
                               1,
                               1,
                               kTypeText,
                               1,
                               0,
                               kTypeContactCard,
                               3,
                               0,
                               kTypeImage,
                               2,
                               0,
                               kTypeVoice,
                               4,
                               0,
                               kStatusUploadCancelled,
                               kTypeVideo,
                               2,
                               0,
                               kStatusUploadCancelled,
                               kTypeFile,
                               -1,
                               kTypeGif,
                               0,
                               kTypeSticker,
                               resendWindowStart()};
  return countsByRoom(db, QString::fromLatin1(kExpiredGroupByRoomSQL), values);
}
