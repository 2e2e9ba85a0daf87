// What a one-to-one room asks of its messages: the last message to list, the unread position,
// pages around a position, own messages still being sent or failed, photos, announcements,
// search by kinds and period, days with own messages; and the room lists of the chat list.
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/records/ConversationPaging.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;
using namespace conversationpaging;

namespace {

// Kinds that can be a room's last message.
const QList<int> kLastMessageKinds = {foundation::kTypeGif,
                                      foundation::kTypeCall,
                                      foundation::kTypeConference,
                                      foundation::kTypeFile,
                                      foundation::kTypeStatusNotice,
                                      foundation::kTypeImage,
                                      foundation::kTypeText,
                                      foundation::kTypeSticker,
                                      foundation::kTypeVideo,
                                      foundation::kTypeVoice,
                                      foundation::kTypeAlbum,
                                      foundation::kTypeContactCard,
                                      foundation::kTypePostAdded,
                                      foundation::kTypePostShared,
                                      foundation::kTypePostCommented,
                                      foundation::kTypeTransferPoint,
                                      foundation::kTypeKanbanDueSoon,
                                      foundation::kTypeKanbanOverdue,
                                      foundation::kTypeKanbanCardMoved,
                                      foundation::kTypeKanbanCardEvent,
                                      foundation::kTypeKanbanCardAdded,
                                      foundation::kTypeKanbanCardShared,
                                      foundation::kTypeKanbanDueDateAdded,
                                      foundation::kTypeKanbanAllCardsMoved};

// The placeholders are room id, show and read_count. A row the server has not timed yet sorts by
// its local time.
const char kFirstUnreadSQL[] =
    "SELECT * FROM Message WHERE chat_room_id = ? AND show = ? AND read_count = ? ORDER BY IFNULL(server_time, time) "
    "ASC, time DESC LIMIT 1";
// Row number of a row: the room's shown rows at or after its time (the newest is 1). Of several
// unread rows the oldest is taken, the one furthest up.
const char kUnreadRowNumSQL[] =
    "SELECT A.id, A.time, (SELECT count(*) FROM Message B WHERE B.chat_room_id = ? AND B.show = 1 AND B.time >= "
    "A.time) AS row_num FROM Message A WHERE A.chat_room_id = ? AND A.show = 1 AND A.read_count = 0 ORDER BY A.time "
    "ASC LIMIT 1";
// Only the searched row must be of the given kind; the count covers shown rows of all kinds. An
// unread text with four newer shown messages gets 5, its place in the whole conversation, whatever
// kinds those four are.
const char kUnreadPrivateRowNumSQL[] =
    "SELECT A.id, A.time, (SELECT count(*) FROM Message B WHERE B.chat_room_id = ? AND B.show = 1 AND B.time >= "
    "A.time) AS row_num FROM Message A WHERE A.chat_room_id = ? AND A.show = 1 AND A.read_count = 0 AND A.msg_type = ? "
    "ORDER BY A.time ASC LIMIT 1";
// Finds the message that carries an album by its unique_id. There is no test of read_count,
// because the unread item is a photo of the album while the message row itself may already be
// read.
const char kAlbumRowNumSQL[] =
    "SELECT A.id, A.time, (SELECT count(*) FROM Message B WHERE B.chat_room_id = ? AND B.show = 1 AND B.time >= "
    "A.time) AS row_num FROM Message A WHERE A.chat_room_id = ? AND A.show = 1 AND A.unique_id = ? ORDER BY A.time "
    "ASC LIMIT 1";
// The id as last sort key keeps photos with equal times in a fixed order, so a limit cuts at the
// same place each time.
const char kPhotosSQL[] =
    "SELECT * FROM Message WHERE chat_room_id=? AND (msg_type = ? OR msg_type = ?) AND show=1 ORDER BY "
    "IFNULL(server_time, time) ASC, time ASC, id ASC LIMIT ?";
// Own messages from this device that have no global id yet, with a status test per kind, and newer
// than the cutoff in the last placeholder. The twenty values between from_device and the cutoff
// are bound by position from the list in loadInprogressMessages(), so a kind added here must be
// added there at the same place.
const char kInprogressSQL[] =
    "SELECT * FROM Message WHERE chat_room_id=? AND owner=? AND from_device=? AND show=1 AND global_id IS NULL AND "
    "((status = ? AND msg_type = ?)OR(status = ? AND msg_type = ?)OR(status < ? AND msg_type = ?)OR(status < ? AND "
    "msg_type = ?)OR(((status < ?) OR (status =?)) AND msg_type = ?)OR(((status < ?) OR (status =?)) AND msg_type = "
    "?) OR (status = ? AND msg_type = ?)OR(status < ? AND msg_type = ?) OR(status < ? AND msg_type = ?)) AND time > ? "
    "ORDER BY IFNULL(server_time, time) ASC, time ASC";
// The counterpart of the statement above for rows older than the cutoff. Its kinds come in another
// order, some comparisons differ and status notices are missing, so the two value lists cannot be
// exchanged.
const char kExpiredSQL[] =
    "SELECT * FROM Message WHERE chat_room_id=? AND owner=? AND from_device=? AND show=1 AND global_id IS NULL AND "
    "((status = ? AND msg_type = ?)OR(status < ? AND msg_type = ?)OR(status < ? AND msg_type = ?)OR(status < ? AND "
    "msg_type = ?)OR(((status < ?) OR (status =?)) AND msg_type = ?)OR(((status < ?) OR (status =?)) AND msg_type = "
    "?) OR (status = ? AND msg_type = ?) OR (status = ? AND msg_type = ?)) AND time < ? ORDER BY IFNULL(server_time, "
    "time) ASC, time ASC";
// These rows have show = 0, which keeps them out of the queries that ask for shown rows.
const char kUndecodedSQL[] = "SELECT * FROM Message WHERE status = ? AND show = 0 AND chat_room_id = ? ";
// Announcements are ranked by start_date, the newest being 1. The oldest unread one is taken, so
// its number reaches back over all the unread ones.
const char kUnreadAnnounceRowNumSQL[] =
    "SELECT A.id, (SELECT count(*) FROM Announce B WHERE B.chat_room_id = ? AND B.start_date >= A.start_date) AS "
    "row_num FROM Announce A WHERE A.chat_room_id = ? AND A.read_count = 0 ORDER BY A.start_date ASC LIMIT 1";
// Pages count from the newest announcement; readAnnouncesInPool() then turns each page round.
const char kAnnouncePageSQL[] =
    "SELECT * FROM Announce WHERE chat_room_id = ? AND status = ? ORDER BY start_date DESC LIMIT ? OFFSET ?";
// The same page without the status test, so announcements of any status count towards the offset.
const char kAnnounceAllPageSQL[] =
    "SELECT * FROM Announce WHERE chat_room_id = ? ORDER BY start_date DESC LIMIT ? OFFSET ?";
// Sorted by server_time alone, without the fallback to time that other queries use: in SQLite's
// descending order rows without a server time come last.
const char kOwnShownSQL[] =
    "SELECT * FROM Message WHERE chat_room_id = ? AND show = 1 AND owner = ? ORDER BY server_time DESC";

// Both tables have an id column, so the star alone would leave two columns of that name; the
// aliases CID and RoomID keep the contact's id and the room's id apart. Only shown Message rows
// qualify a room here, so one that has nothing but announcements is not found.
const char kRoomsOfTypeSQL[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND A2.type = ? "
    "AND EXISTS(SELECT chat_room_id FROM Message WHERE Message.chat_room_id = A2.id AND Message.show=1) ORDER BY "
    "A2.last_update_time DESC LIMIT ?";
// A draft is stored as JSON, and the empty one, {"type":0,"text":""}, is exactly 20 characters
// long. A draft of one letter has 21 and passes. A NULL draft has a NULL length and does not
// match.
const char kDraftRoomsSQL[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND "
    "length(input_text)>20 ";
// The room's stored last message answers "has a shown message" first: it is the row the list
// reads next anyway, where a search of the room's messages would read pages of its own.
const char kRoomsAvoidFavoriteSQL[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND "
    "((EXISTS(SELECT id FROM Message WHERE Message.id = A2.last_msg_id AND Message.chat_room_id = A2.id AND "
    "Message.show=1) OR EXISTS(SELECT chat_room_id, show FROM Message WHERE Message.chat_room_id = A2.id AND "
    "Message.show=1) OR EXISTS(SELECT chat_room_id FROM Announce WHERE Announce.chat_room_id = A2.id)) OR (A2.show = "
    "1))";
// The statement above, newest first and limited; served by chatroom_last_update_time_idx.
const char kRecentRoomsAvoidFavoriteSQL[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND "
    "((EXISTS(SELECT id FROM Message WHERE Message.id = A2.last_msg_id AND Message.chat_room_id = A2.id AND "
    "Message.show=1) OR EXISTS(SELECT chat_room_id, show FROM Message WHERE Message.chat_room_id = A2.id AND "
    "Message.show=1) OR EXISTS(SELECT chat_room_id FROM Announce WHERE Announce.chat_room_id = A2.id)) OR (A2.show = "
    "1)) ORDER BY A2.last_update_time DESC LIMIT ?";
// Unlike the two statements above, this one ignores A2.show: a room needs a shown message or an
// announcement to be listed.
const char kRoomsSQL[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND "
    "(EXISTS(SELECT chat_room_id, show FROM Message WHERE Message.chat_room_id = A2.id AND Message.show=1) OR "
    "EXISTS(SELECT chat_room_id FROM Announce WHERE Announce.chat_room_id = A2.id))";
// The rooms above whose contact is no friend or is blocked, as the records' flags read them (a
// NULL or 0 is false): the global search lists these rooms, and reading all 10,000 of a large
// account to keep a few built and dropped megabytes of records at every showing.
const char kStrangerRoomsSQL[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND "
    "(EXISTS(SELECT chat_room_id, show FROM Message WHERE Message.chat_room_id = A2.id AND Message.show=1) OR "
    "EXISTS(SELECT chat_room_id FROM Announce WHERE Announce.chat_room_id = A2.id)) AND "
    "(IFNULL(CAST(A1.friend AS INTEGER), 0) = 0 OR IFNULL(CAST(A1.block AS INTEGER), 0) != 0)";
// Corrects the id only; the stored last_update_time stays as it was.
const char kCorrectLastMsgSQL[] = "UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?";

const char kListSpendLog[] = "trace spend time %f";
const char kFastListSpendLog[] = "trace listHaveMessageChatRooms spend time %f";

// The number in column row_num of the first result row, or 0.
qint64 firstRowNumber(Connection& db, const char* sql, const QVariantList& args) {
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  qint64 number = 0;
  // A row with a time counts itself, so positions start at 1 and 0 is left to mean that nothing
  // matched.
  if (rs.next()) number = rs.longLongIntForColumn(QStringLiteral("row_num"));
  rs.close();
  return number;
}

// Builds an announcement from the current row, keeping NULL apart from 0: a NULL column leaves the
// optional property empty.
AnnouncePtr announceFromRow(const ResultSet& rs) {
  auto announce = std::make_shared<Announce>();
  auto optionalInt = [&](const char* column) -> std::optional<int> {
    const QString name = QString::fromLatin1(column);
    // Has to be asked before the value is read, since the number alone would not tell a NULL from
    // a stored 0.
    if (rs.columnIsNull(name)) return std::nullopt;
    return rs.intForColumn(name);
  };
  auto optionalDate = [&](const char* column) -> std::optional<double> {
    const QString name = QString::fromLatin1(column);
    if (rs.columnIsNull(name)) return std::nullopt;
    return rs.doubleForColumn(name);
  };
  announce->setID(rs.longLongIntForColumn(QStringLiteral("id")));
  announce->sender = rs.stringForColumn(QStringLiteral("owner"));
  announce->chatroomId = optionalInt("chat_room_id");
  announce->subject = rs.stringForColumn(QStringLiteral("subject"));
  announce->content = rs.stringForColumn(QStringLiteral("content"));
  announce->time = optionalDate("start_date");
  announce->endDate = optionalDate("end_date");
  announce->readCount = optionalInt("read_count");
  announce->status = optionalInt("status");
  announce->type = optionalInt("announce_type");
  // announceId is set only from a real value; on NULL it keeps the default of a new Announce.
  if (std::optional<int> id = optionalInt("announce_id")) announce->announceId = *id;
  announce->messageType = optionalInt("msg_type");
  return announce;
}

// The statements deliver the newest row first and each row is put in front of the list, so the
// result runs from oldest to newest: rows 9, 8, 7 become 7, 8, 9.
QList<AnnouncePtr> readAnnouncesInPool(const char* sql, const QVariantList& args) {
  QList<AnnouncePtr> list;
  records::inReadPool([&](Connection& db) {
    ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
    while (rs.next()) list.prepend(announceFromRow(rs));
    rs.close();
  });
  return list;
}

}  // namespace

// --- Last message and unread position ---

ChatPtr ChatRoom::getLastMessageFromDBAndDataBase(Connection& db) const {
  // The text ends in "AND " because lastMessageQuery() appends the condition on the kinds. Kinds
  // missing from kLastMessageKinds, such as reactions, never become the answer.
  const Query query = lastMessageQuery(QStringLiteral("SELECT * FROM Message WHERE chat_room_id = ? AND "),
                                       bindValue(chatRoomId_), kLastMessageKinds);
  QList<ChatPtr> chats = readRows<Chat>(db, query, false);
  return chats.isEmpty() ? nullptr : chats.first();
}

ChatPtr ChatRoom::getLastMessageFromDB() const {
  return records::fromReadPool<ChatPtr>([this](Connection& db) { return getLastMessageFromDBAndDataBase(db); });
}

// Tells how many rows, counted from the newest, must be loaded to reach the oldest unread item.
// Unread messages and unread album photos are looked up separately and the larger number wins, as
// it lies further up: a message at 4 and an album at 9 give 9. With nothing unread the result is
// 0.
qint64 ChatRoom::getLastUnreadMessageRowNum() const {
  const int roomId = static_cast<int>(chatRoomId_.value_or(0));
  return records::fromReadPool<qint64>([&](Connection& db) {
    qint64 result = 0;
    const qint64 unread = firstRowNumber(db, kUnreadRowNumSQL, {roomId, roomId});
    if (unread > result) result = unread;
    if (AlbumMediaPtr media = AlbumMedia::getFirstUnreadMedia(false, roomId, db)) {
      // The photo belongs to an album, not directly to a message, so its album id leads to the
      // message whose position counts. If no shown message carries that album, this gives 0 and
      // the first number stands.
      const qint64 album = firstRowNumber(db, kAlbumRowNumSQL, {roomId, roomId, bindValue(media->album_id)});
      if (album > result) result = album;
    }
    return result;
  });
}

// Looks at unread text messages only; unread albums and other kinds do not move the result,
// although they count as rows in the position.
qint64 ChatRoom::getLastUnreadPrivateMessageRowNum() const {
  const int roomId = static_cast<int>(chatRoomId_.value_or(0));
  return records::fromReadPool<qint64>([&](Connection& db) {
    const qint64 unread = firstRowNumber(db, kUnreadPrivateRowNumSQL, {roomId, roomId, Chat::kTypeText});
    return std::max<qint64>(unread, 0);
  });
}

// Runs on the caller's handle, so it can be part of a larger read. The 1 and 0 ask for shown and
// unread rows.
ChatPtr ChatRoom::getFirstUnreadMessageWithDB(Connection& db) const {
  const int roomId = static_cast<int>(chatRoomId_.value_or(0));
  return firstUnread<Chat>(db, QString::fromLatin1(kFirstUnreadSQL), {roomId, 1, 0}, false, roomId);
}

// --- Pages ---

QList<ChatPtr> ChatRoom::loadMessageswithOffset(qint64 offset, qint64 count) const {
  // Pins, reactions and messages of the hidden kind are left out even when their rows have show =
  // 1, so they do not use up places of the page or shift the offset.
  const Query query =
      pageQuery(QStringLiteral("SELECT * FROM Message WHERE chat_room_id = ? AND show = 1 AND msg_type "
                               "NOT IN (?, ?, ?)"),
                {bindValue(chatRoomId_), Chat::kTypePin, foundation::kTypeReaction, Chat::kTypeHidden}, offset, count);
  return readRowsInPool<Chat>(query, true);
}

// Differs from loadMessageswithOffset() in what it lets through: rows of kind kTypeHidden are kept
// while those of kTypeDecodeFailed are dropped, unless showNeedDecodeMsg() brings them back.
QList<ChatPtr> ChatRoom::loadMessageswithOffsetAvoidInprogressAndExpired(qint64 offset, qint64 count,
                                                                         const QString& sender) const {
  Q_UNUSED(sender);  // the page is every shown row; the chat view merges the own pending lists
  // The room is compared once, outside the alternatives: only then can the room's page index
  // give the rows in order instead of every row of the room being read and sorted.
  QString where = QStringLiteral("chat_room_id = ? AND ((show = 1 AND msg_type NOT IN (?, ?, ?))");
  QVariantList args = {bindValue(chatRoomId_), Chat::kTypePin, foundation::kTypeReaction, Chat::kTypeDecodeFailed};
  // The second alternative has no test of show, so undecoded rows stored with show = 0 come in as
  // well. Its five placeholders and the five values must change together, and both alternatives
  // stay inside the bracket opened after chat_room_id: outside it, the OR would let in rows of
  // other rooms.
  if (showNeedDecodeMsg()) {
    where += QStringLiteral(" OR ((status = ? OR msg_type = ?) AND msg_type NOT IN (?, ?, ?))");
    args << foundation::kSendStatusNotDecoded << Chat::kTypeDecodeFailed << Chat::kTypePin << foundation::kTypeReaction
         << Chat::kTypeHidden;
  }
  where += QLatin1Char(')');
  return readRowsInPool<Chat>(pageQuery(QStringLiteral("SELECT * FROM Message WHERE ") + where, args, offset, count),
                              true);
}

// Loads in one direction per call. A non-zero upperCount asks for rows before the anchor and
// lowerCount is then ignored: 20 and 20 give only the 20 before it, 0 and 20 the 20 after it.
std::optional<QList<ChatPtr>> ChatRoom::loadChatsWithSender(const QString& sender, const ChatPtr& fromChat,
                                                            qint64 upperCount, qint64 lowerCount) const {
  Q_UNUSED(sender);
  // Tells a call that asked for nothing from one that found nothing, which answers an empty list.
  if (upperCount == 0 && lowerCount == 0) return std::nullopt;
  double serverTime = 0;
  double time = 0;
  // Without an anchor both times stay 0, so the window is taken from instant 0.
  if (fromChat) {
    // This changes the caller's object, not just a local copy. It gives an anchor without a server
    // time the same sort position the queries give its row through IFNULL(server_time, time).
    if (!fromChat->server_time) fromChat->server_time = fromChat->time;
    serverTime = fromChat->server_time.value_or(0);
    time = fromChat->time.value_or(0);
  }
  QString sql = QStringLiteral(
      "SELECT * FROM Message WHERE chat_room_id = ? AND show = 1 AND msg_type <> ? AND "
      "msg_type <> ?");
  QVariantList args = {bindValue(chatRoomId_), Chat::kTypePin, foundation::kTypeReaction};
  // The condition and its value are added together, so the placeholders keep matching the
  // arguments in both cases.
  if (!showDeleteMsg()) {
    sql += QStringLiteral(" AND msg_type <> ?");
    args.append(Chat::kTypeHidden);
  }
  // Also selects the count, so the direction and the number of rows cannot come from different
  // parameters.
  const bool before = upperCount != 0;
  return readRowsInPool<Chat>(windowQuery(sql, args, serverTime, time, before, before ? upperCount : lowerCount), true);
}

std::optional<QList<ChatPtr>> ChatRoom::loadChatsWithSender(const QString& sender, qint64 fromGlobalID,
                                                            qint64 upperCount, qint64 lowerCount) const {
  // If no message comes back for the id, the null anchor is passed on and stands for instant 0.
  ChatPtr anchor = Chat::readByGlobalID(fromGlobalID, 1);
  return loadChatsWithSender(sender, anchor, upperCount, lowerCount);
}

// The limit is bound straight into LIMIT, where SQLite reads a negative number as no limit; that
// is how the default -1 loads the whole gallery.
QList<ChatPtr> ChatRoom::loadPhotoMessages(qint64 limit) const {
  return readRowsInPool<Chat>(QString::fromLatin1(kPhotosSQL),
                              {bindValue(chatRoomId_), Chat::kTypeImage, Chat::kTypeAlbum, limit}, false, true);
}

// Own messages still within the sending grace period. What counts as unfinished depends on the
// kind, since kinds pass through different numbers of sending steps.
QList<ChatPtr> ChatRoom::loadInprogressMessages(const QString& accountName) const {
  // Values go in statement order, status bound first and kind after it; video and file have the
  // cancelled status in between. An image with status 2 passes "status < 3" and one with 3 does
  // not; a video passes with 3 or with the cancelled status, but not with 4. A value out of place
  // would still be valid SQL and silently compare a status with a kind.
  const QVariantList args = ownPendingArguments(bindValue(chatRoomId_), accountName,
                                                {0,
                                                 Chat::kTypeContactCard,
                                                 1,
                                                 Chat::kTypeText,
                                                 3,
                                                 Chat::kTypeImage,
                                                 2,
                                                 Chat::kTypeVoice,
                                                 4,
                                                 Chat::kStatusUploadCancelled,
                                                 Chat::kTypeVideo,
                                                 2,
                                                 Chat::kStatusUploadCancelled,
                                                 Chat::kTypeFile,
                                                 -1,
                                                 Chat::kTypeGif,
                                                 2,
                                                 foundation::kTypeStatusNotice,
                                                 1,
                                                 Chat::kTypeSticker},
                                                Chat::kSendingGraceSeconds);
  return readRowsInPool<Chat>(QString::fromLatin1(kInprogressSQL), args, true, false);
}

// The same kind of search on the other side of the grace period: rows that are still unfinished
// although their time lies before the cutoff.
QList<ChatPtr> ChatRoom::loadExpiredMessages(const QString& accountName) const {
  // Follows kExpiredSQL, not the list above. Here a contact card needs a status below 1 and a
  // sticker exactly 0, while the statement for messages in progress uses "=" for the card and "<"
  // for the sticker.
  const QVariantList args =
      ownPendingArguments(bindValue(chatRoomId_), accountName,
                          {1, Chat::kTypeText, 1, Chat::kTypeContactCard, 3, Chat::kTypeImage, 2, Chat::kTypeVoice, 4,
                           Chat::kStatusUploadCancelled, Chat::kTypeVideo, 2, Chat::kStatusUploadCancelled,
                           Chat::kTypeFile, -1, Chat::kTypeGif, 0, Chat::kTypeSticker},
                          Chat::kSendingGraceSeconds);
  return readRowsInPool<Chat>(QString::fromLatin1(kExpiredSQL), args, true, false);
}

// Selects by status, show and room alone: the kind is not tested, and no order is set, so callers
// cannot rely on one.
QList<ChatPtr> ChatRoom::unDecodeFileTypeMessages() const {
  return readRowsInPool<Chat>(QString::fromLatin1(kUndecodedSQL),
                              {foundation::kSendStatusNotDecoded, bindValue(chatRoomId_)}, false, false);
}

// --- Announcements ---

qint64 ChatRoom::getLastUnreadAnnounceRowNum() const {
  // The room id is bound twice, once for the rows being counted and once for the unread one being
  // sought.
  return records::fromReadPool<qint64>([this](Connection& db) {
    return firstRowNumber(db, kUnreadAnnounceRowNumSQL, {bindValue(chatRoomId_), bindValue(chatRoomId_)});
  });
}

// Only announcements with status 0, in pages of the fixed size kMinimumPage.
QList<AnnouncePtr> ChatRoom::loadAnnounceswithOffset(qint64 offset) const {
  return readAnnouncesInPool(kAnnouncePageSQL, {bindValue(chatRoomId_), 0, kMinimumPage, offset});
}

// Takes announcements of any status, so an offset counted in one form does not fit the other. The
// count passes through pageOf() before it becomes the limit.
QList<AnnouncePtr> ChatRoom::loadAnnounceswithOffset(qint64 offset, qint64 count) const {
  return readAnnouncesInPool(kAnnounceAllPageSQL, {bindValue(chatRoomId_), pageOf(count), offset});
}

// --- Search and days ---

QList<ChatPtr> ChatRoom::loadMessagesWithTypes(const QList<int>& types, double startDate, double endDate, int show,
                                               const QString& sender, qint64 offset, qint64 count,
                                               bool toAdapter) const {
  Q_UNUSED(toAdapter);  // wrapping for the views belongs to the message adapter
  // The period includes startDate and excludes endDate, so two periods that meet at one instant
  // never both return the same row. A row without server_time fails both comparisons and is not
  // found, whatever its local time.
  const Query query =
      typedQuery(QStringLiteral("SELECT * FROM Message WHERE chat_room_id = ? AND show = ? AND owner = "
                                "? AND server_time >= ? AND server_time < ?"),
                 {bindValue(chatRoomId_), show, bindValue(sender), startDate, endDate}, types, offset, count);
  return records::fromWriteQueue<QList<ChatPtr>>([&](Connection& db) { return readRows<Chat>(db, query, true); });
}

// Reads all shown messages of the sender in the room, without a limit, and leaves the choice of
// one per day to firstOfEachDay(), which gets them newest first.
ChatRoom::FirstChatsByDay ChatRoom::getAllFirstChatWithSender(const QString& sender) const {
  logLocalTimeZone();
  // Each row's day uses the offset in force at its own moment, so half-hour zones and rows from the
  // other side of a daylight-saving change land on the right day.
  const QList<ChatPtr> rows = readRowsInPool<Chat>(QString::fromLatin1(kOwnShownSQL),
                                                   {bindValue(chatRoomId_), bindValue(sender)}, false, false);
  return firstOfEachDay<FirstChatsByDay>(rows);
}

// --- Room lists ---

namespace {

// Rooms of the joined rows, each read with its contact; rooms without contact are left out.
QList<ChatRoomPtr> readJoinedRooms(Connection& db, const char* sql, const QVariantList& args) {
  // Must come before the query: while a LastMessageHold is open on this handle, the newest
  // last_msg_id and last_update_time may exist only in the hold, and the rows would still show the
  // previous ones.
  rooms::LastMessageHold::settle(db);
  QList<ChatRoomPtr> rooms;
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  while (rs.next()) {
    auto room = std::make_shared<ChatRoom>();
    // The flag true tells the room to read the join, so ownContact and searchKey are filled from
    // the same row without a query of their own.
    room->setDataWithDBResult(rs, true);
    if (!room->contactId) continue;
    rooms.append(room);
  }
  rs.close();
  return rooms;
}

// Hidden and announcement rooms are not part of the chat list.
bool isChatListType(const ChatRoom& room) {
  return room.type == ChatRoom::kTypePerson || room.type == ChatRoom::kTypeBusiness;
}

// In an announcement room last_msg_id names an Announce row, so looking it up in Message could
// fetch an unrelated message with the same number.
bool readsLastMessage(const ChatRoom& room) {
  return room.lastReceiveMessageId != ChatRoom::kNoLastMessage && room.type != ChatRoom::kTypeAnnounce;
}

// The rooms' stored last messages, read as Chat::read reads one, but a batch of ids to a
// statement: a list of many rooms would otherwise run a statement per room.
class StoredLastMessages {
 public:
  // Loads the messages of all ids at once, for 230 ids in three statements, the last with 30 ids
  // and 70 NULLs. A NULL in the IN list matches no row, so the padding adds nothing. An empty list
  // runs no statement.
  StoredLastMessages(Connection& db, const QList<qint64>& ids) {
    // Built on first use and kept, as each batch uses the same text.
    static const QString sql = [] {
      QStringList marks;
      for (int i = 0; i < kBatch; ++i) marks.append(QStringLiteral("?"));
      return QStringLiteral("SELECT * FROM Message WHERE id IN (%1) AND show=1").arg(marks.join(QStringLiteral(", ")));
    }();
    for (qsizetype at = 0; at < ids.size(); at += kBatch) {
      QVariantList args;
      args.reserve(kBatch);
      for (qsizetype i = at; i < at + kBatch; ++i) args.append(i < ids.size() ? QVariant(ids.at(i)) : QVariant());
      // Rows with show = 0 are filtered by the statement, so their ids end up in no map and take()
      // answers null for them.
      for (const ChatPtr& chat : readRows<Chat>(db, sql, args, false, false))
        if (chat->chatId()) byId_.insert(*chat->chatId(), chat);
    }
  }
  // Chat::read(id, db): each room gets a record of its own, so an id that two rooms name is read
  // again for the second.
  ChatPtr take(qint64 id, Connection& db) {
    // The first caller gets the loaded object itself, which leaves the map so that no second room
    // can share and change it.
    if (const auto it = byId_.find(id); it != byId_.end()) {
      ChatPtr chat = *it;
      byId_.erase(it);
      taken_.insert(id);
      return chat;
    }
    // An id taken before is read afresh. One that was never loaded had no shown row in the batch,
    // so null is returned without asking the database again.
    return taken_.contains(id) ? Chat::read(id, db) : nullptr;
  }

 private:
  static constexpr int kBatch = 100;  // one statement text; places past the last id are NULL
  QHash<qint64, ChatPtr> byId_;
  QSet<qint64> taken_;
};

// The last message's author is the room's peer or the account itself: one text shared with the
// peer's name or among the rooms instead of a copy of it in every room's record.
class SharedSenders {
 public:
  // QString shares its data on assignment, so replacing a text by an equal one changes no content
  // but lets the separate copy be freed.
  void share(Chat& message, const Contact* peer) {
    // Leaves a null sender null, which stands for NULL and differs from an empty text.
    if (message.sender.isNull()) return;
    if (peer && message.sender == peer->accountName) {
      message.sender = peer->accountName;
      return;
    }
    // QSet::insert() returns the element already in the set when an equal one exists, so later
    // messages of the same sender all take the first one's text.
    message.sender = *others_.insert(message.sender);
  }

 private:
  QSet<QString> others_;
};

// Shared path of the chat lists: counts unread messages once for all rooms, reads the joined rows,
// loads the last messages in batches and then completes each room. Rooms come out in the order of
// the statement, which only some statements fix.
QList<ChatRoomPtr> chatListRooms(Connection& db, const char* sql, bool avoidFavorite, const QVariantList& args = {}) {
  // One grouped count serves all rooms, where listAll() asks for each room separately.
  const QMap<QString, int> unread = Chat::unreadMessagesGroupByRoomIDWithDataBase(db);
  SharedSenders senders;
  QList<ChatRoomPtr> listed;
  QList<qint64> lastIds;
  for (const ChatRoomPtr& room : readJoinedRooms(db, sql, args)) {
    // Dropped before the ids are collected, so no last message is read for a favourite. With a
    // limited statement this means fewer rooms than the limit may come back: 50 rows with 8
    // favourites leave at most 42.
    if (avoidFavorite && room->favorite()) continue;
    listed.append(room);
    if (readsLastMessage(*room)) lastIds.append(room->lastReceiveMessageId);
  }
  StoredLastMessages stored(db, lastIds);
  QList<ChatRoomPtr> rooms;
  for (const ChatRoomPtr& room : listed) {
    const qint64 roomId = room->chatRoomId().value_or(0);
    if (readsLastMessage(*room)) {
      room->lastMessage = stored.take(room->lastReceiveMessageId, db);
      // The stored id can be out of date: its message may be gone or no longer shown, or belong to
      // another room. Then the room's messages are searched for the real last one. The room id is
      // narrowed because the message keeps its own as int.
      if (!room->lastMessage || room->lastMessage->chatroomId.value_or(0) != static_cast<int>(roomId)) {
        if (ChatPtr last = room->getLastMessageFromDBAndDataBase(db)) {
          room->lastMessage = last;
          const qint64 lastId = last->chatId().value_or(ChatRoom::kNoLastMessage);
          // The object is corrected at once, so the caller sees the right id even though the row
          // is updated later.
          room->lastReceiveMessageId = lastId;
          // The stored id follows later, outside this read.
          platform::DispatchQueue::global()->async([lastId, roomId] {
            // The block holds two numbers and not the room, so it does not matter whether the list
            // still exists when it runs. Waiting for the write queue here would hold up the read
            // and its handle.
            records::inWriteQueue([&](Connection& writer) {
              writer.executeUpdate(QString::fromLatin1(kCorrectLastMsgSQL), {lastId, roomId});
            });
          });
        }
      }
      if (room->lastMessage) {
        // Changes the object only, nothing is stored. The message's own instant replaces the row's
        // last_update_time, so a list sorted by the property can differ from the order of the
        // statement; without an instant the stored time stays.
        if (std::optional<double> when = sortInstant(*room->lastMessage)) room->lastUpdateTime = when;
        senders.share(*room->lastMessage, room->ownContact.get());
      }
    }
    const QString key = QString::number(roomId);
    // The map is keyed by the room id as text. A room missing from it has nothing unread and keeps
    // badge 0.
    if (unread.contains(key)) room->badge = unread.value(key);
    if (room->ownContact) room->searchKey = room->ownContact->searchKey();
    // Tested last, so a hidden room is not returned but still has a wrong stored last message id
    // corrected above.
    if (!isChatListType(*room)) continue;
    rooms.append(room);
  }
  return rooms;
}

double secondsSince(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

// Returns rooms with their contacts but without last message, badge or unsent count. The limit
// applies in the statement, before hidden rooms without a last message are skipped, so fewer than
// limit rooms may be returned.
QList<ChatRoomPtr> ChatRoom::listHaveMessageChatRoomsWithChatroomType(qint64 type, qint64 limit) {
  QList<ChatRoomPtr> rooms;
  records::inReadPool([&](Connection& db) {
    for (const ChatRoomPtr& room : readJoinedRooms(db, kRoomsOfTypeSQL, {type, limit})) {
      if (room->type == kTypeHiddenPerson && room->lastReceiveMessageId == kNoLastMessage) continue;
      rooms.append(room);
    }
  });
  return rooms;
}

// Favourites are included, unlike in the two lists below.
QList<ChatRoomPtr> ChatRoom::listHaveDraftChatRoomsWithDB(Connection& db) {
  return chatListRooms(db, kDraftRoomsSQL, false);
}

QList<ChatRoomPtr> ChatRoom::listHaveMessageChatRoomsAvoidFavorite(Connection& db) {
  return chatListRooms(db, kRoomsAvoidFavoriteSQL, true);
}

QList<ChatRoomPtr> ChatRoom::listRecentChatRoomsAvoidFavorite(Connection& db, qint64 limit) {
  // The limit fills the statement's only placeholder.
  return chatListRooms(db, kRecentRoomsAvoidFavoriteSQL, true, {limit});
}

// Gets a handle from the read pool for the form above; code that already has one should call that
// form.
QList<ChatRoomPtr> ChatRoom::listHaveMessageChatRoomsAvoidFavorite() {
  QList<ChatRoomPtr> rooms;
  records::inReadPool([&](Connection& db) { rooms = listHaveMessageChatRoomsAvoidFavorite(db); });
  return rooms;
}

QList<ChatRoomPtr> ChatRoom::listHaveMessageChatRooms() {
  QElapsedTimer timer;
  timer.start();
  QList<ChatRoomPtr> rooms;
  records::inReadPool([&](Connection& db) {
    // One consistent read of the rooms, the unread map and the last messages.
    const bool began = db.beginTransaction();
    rooms = chatListRooms(db, kRoomsSQL, false);
    // Ends only a transaction that was really begun. If beginning failed the list is still read,
    // but its statements may then see different states of the database.
    if (began) db.commit();
  });
  qDebug().noquote() << platform::stringWithFormat(kListSpendLog, secondsSince(timer));
  return rooms;
}

QList<ChatRoomPtr> ChatRoom::listHaveMessageChatRoomsOfStrangersAndBlocked() {
  QList<ChatRoomPtr> rooms;
  records::inReadPool([&](Connection& db) {
    // The rooms and their unread counts come from several statements; the transaction lets them
    // see one state, as in listHaveMessageChatRooms().
    const bool began = db.beginTransaction();
    rooms = chatListRooms(db, kStrangerRoomsSQL, false);
    if (began) db.commit();
  });
  return rooms;
}

// The quick form of listHaveMessageChatRooms(): one statement, with no unread count and no
// messages read. The rooms have badge 0 and no lastMessage, and their last message id and update
// time are the stored ones, without the correction chatListRooms() makes.
QList<ChatRoomPtr> ChatRoom::listHaveMessageChatRoomsWithoutBadgeAndLastMessage() {
  QElapsedTimer timer;
  timer.start();
  QList<ChatRoomPtr> rooms;
  records::inReadPool([&](Connection& db) {
    for (const ChatRoomPtr& room : readJoinedRooms(db, kRoomsSQL, {})) {
      // The statement also finds hidden and announcement rooms, so the types are filtered here as
      // in the full list.
      if (isChatListType(*room)) rooms.append(room);
    }
  });
  qDebug().noquote() << platform::stringWithFormat(kFastListSpendLog, secondsSince(timer));
  return rooms;
}
