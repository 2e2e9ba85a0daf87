// A group's conversation in table GroupMessage: its last message, the unread position, pages and
// windows for the chat view, the gallery, own messages still on their way or failed, the lists of
// the summary pages, and the application of a changed message delete timer.
#include <algorithm>

#include "core/database/MessageHooks.h"
#include "core/database/records/ConversationPaging.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groups/GroupInfoSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;
using namespace conversationpaging;

namespace {

// Kinds that can stand as the group's last message.
const QList<int> kLastMessageKinds = {foundation::kTypeText,
                                      foundation::kTypeCall,
                                      foundation::kTypeImage,
                                      foundation::kTypeVoice,
                                      foundation::kTypeAnnouncement,
                                      foundation::kTypeVideo,
                                      foundation::kTypeGif,
                                      foundation::kTypeFile,
                                      foundation::kTypeAlbum,
                                      foundation::kTypeSticker,
                                      foundation::kTypeContactCard,
                                      foundation::kTypeConference,
                                      foundation::kTypeStatusNotice,
                                      foundation::kTypePostAdded,
                                      foundation::kTypePostShared,
                                      foundation::kTypePostCommented,
                                      foundation::kTypeKanbanCardAdded,
                                      foundation::kTypeKanbanCardMoved,
                                      foundation::kTypeKanbanCardEvent,
                                      foundation::kTypeKanbanDueSoon,
                                      foundation::kTypeKanbanOverdue,
                                      foundation::kTypeKanbanCardShared,
                                      foundation::kTypeKanbanAllCardsMoved,
                                      foundation::kTypeKanbanDueDateAdded};

// Sorts by server time, with the local time standing in for rows that have none. Rows that share
// that value are ordered by local time, latest first.
const char kFirstUnreadSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND show = ? AND read_count = ? ORDER BY IFNULL(server_time, time) "
    "ASC, time DESC LIMIT 1";
// The oldest unread row is the one stored first.
const char kOldestUnreadTimeSQL[] =
    "SELECT time FROM GroupMessage WHERE group_id = ? AND read_count = 0 AND show = 1 ORDER BY id ASC LIMIT 1";
// Finds the message an album hangs on: the caller binds the album id of a media row to unique_id.
// A hidden message gives no row, so its album has no position.
const char kAlbumMessageTimeSQL[] =
    "SELECT time FROM GroupMessage WHERE group_id = ? AND show = 1 AND unique_id = ? ORDER BY id ASC LIMIT 1";
// Counts by local time alone, unlike the lists that sort by server time first, so the time bound
// here must come from the time column, as firstTime delivers it.
const char kRowNumberSQL[] = "SELECT count(*) FROM GroupMessage WHERE group_id = ? AND show = 1 AND time >= ?";
// The order is oldest first and the limit applies after it, so a group with more pictures than the
// limit yields its oldest ones.
const char kPhotosSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND (msg_type = ? OR msg_type = ? OR msg_type = ?) AND show=1 ORDER "
    "BY IFNULL(server_time, time) ASC, time ASC, id ASC LIMIT ?";
// Takes 24 values: group, owner and device, then 20 for the nine kinds, then the time bound. Video
// and file take three values each, the other kinds two. Changing an alternative here means
// changing inprogressArguments at the same position, since the values are matched by order alone.
const char kInprogressSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id=? AND owner=? AND from_device=? AND show=1 AND global_id IS NULL AND ( "
    "(status = ? AND msg_type = ?) OR (status < ? AND msg_type = ?) OR (status < ? AND msg_type = ?) OR (status < ? "
    "AND "
    "msg_type = ?) OR (((status < ?) OR (status =?)) AND msg_type = ?) OR (((status < ?) OR (status =?)) AND msg_type "
    "= "
    "?) OR (status = ? AND msg_type = ?) OR (status = ? AND msg_type = ?) OR (status = ? AND msg_type = ?) ) AND time "
    "> "
    "?  ORDER BY IFNULL(server_time, time) ASC, time ASC";
// Same shape as the in-progress statement but with seven kinds: contact cards and conferences are
// not listed as expired. The time test points the other way, so for one and the same time bound no
// row can be in both lists.
const char kExpiredSQL[] =
    "SELECT * FROM GroupMessage WHERE group_id=? AND owner=? AND from_device=? AND show=1 AND global_id IS NULL AND ( "
    "(status = ? AND msg_type = ?) OR (status < ? AND msg_type = ?) OR (status < ? AND msg_type = ?) OR (((status < ?) "
    "OR (status =?)) AND msg_type = ?) OR (((status < ?) OR (status =?)) AND msg_type = ?) OR (status = ? AND msg_type "
    "= ?) OR (status = ? AND msg_type = ?) ) AND time < ? ORDER BY IFNULL(server_time, time) ASC, time ASC";
// Server time decides, and local time counts just for rows without one. The two excluded kinds
// keep rows that already carry the removed mark from being cleared and marked again.
const char kRemovedByTimerSQL[] =
    "SELECT * FROM GroupMessage WHERE msg_type<>? AND msg_type<>? AND group_id = ? AND (server_time <= ? OR "
    "(server_time ISNULL AND time <= ?))";
// The counterpart of the removal statement, with the placeholders in the same order because both
// are run with one argument list. With a bound of 100, a message at 100 is removed and one at 101
// is kept.
const char kKeptByTimerSQL[] =
    "SELECT * FROM GroupMessage WHERE msg_type<>? AND msg_type<>? AND group_id = ? AND (server_time > ? OR "
    "(server_time ISNULL AND time > ?))";
const char kMarkRemovedByTimerSQL[] = "UPDATE GroupMessage SET msg_type = ?, msg = ?, show = ? WHERE id = ?";
const char kUpdateDuedateSQL[] = "UPDATE GroupMessage SET duedate = ? WHERE id = ?";

// The local time of the first row, when there is one.
std::optional<double> firstTime(Connection& db, const char* sql, const QVariantList& args) {
  // A missing row and a row with a NULL time both end as nullopt, so callers need one test and
  // never count from a made-up time.
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  std::optional<double> time;
  if (rs.next() && !rs.columnIsNull(QStringLiteral("time"))) time = rs.doubleForColumn(QStringLiteral("time"));
  rs.close();
  return time;
}

// Shown messages of the group at or after the time (the newest is row 1).
qint32 rowNumberAt(Connection& db, qint64 groupId, double time) {
  // The bound is inclusive, so the message itself is counted, as are others with the same time.
  // With shown messages at 10, 20 and 30, the time 20 gives 2 and the time 30 gives 1.
  ResultSet rs = db.executeQuery(QString::fromLatin1(kRowNumberSQL), {groupId, time});
  qint32 number = 0;
  if (rs.next()) number = static_cast<qint32>(rs.longLongIntForColumn(0));
  rs.close();
  return number;
}

// The statement values of the in-progress list: scope, then status value(s) and kind per kind.
QVariantList inprogressArguments(qint64 groupId, const QString& accountName) {
  // The values follow the alternatives of kInprogressSQL from left to right. For example 3 with
  // the image kind fills "status < ? AND msg_type = ?", so an image with status 2 is listed and
  // one with status 3 is not. For video and file the second value is the cancelled status, which
  // is accepted besides the range below the first.
  return ownPendingArguments(groupId, accountName,
                             {1,
                              GroupChat::kTypeText,
                              1,
                              GroupChat::kTypeContactCard,
                              3,
                              GroupChat::kTypeImage,
                              2,
                              GroupChat::kTypeVoice,
                              4,
                              GroupChat::kStatusUploadCancelled,
                              GroupChat::kTypeVideo,
                              2,
                              GroupChat::kStatusUploadCancelled,
                              GroupChat::kTypeFile,
                              -1,
                              GroupChat::kTypeGif,
                              0,
                              GroupChat::kTypeSticker,
                              1,
                              GroupChat::kTypeConference},
                             GroupChat::kSendingGraceSeconds);
}

// Must stay in step with kExpiredSQL, not with the in-progress list: 16 values for seven kinds.
// Where a kind is in both lists its status values are the same, so a pending message moves from
// one list to the other by its age.
QVariantList expiredArguments(qint64 groupId, const QString& accountName) {
  return ownPendingArguments(
      groupId, accountName,
      {1, GroupChat::kTypeText, 3, GroupChat::kTypeImage, 2, GroupChat::kTypeVoice, 4,
       GroupChat::kStatusUploadCancelled, GroupChat::kTypeVideo, 2, GroupChat::kStatusUploadCancelled,
       GroupChat::kTypeFile, -1, GroupChat::kTypeGif, 0, GroupChat::kTypeSticker},
      GroupChat::kSendingGraceSeconds);
}

}  // namespace

// --- Last message ---

GroupChatPtr GroupInfo::getLastMessageFromDBAndDataBase(Connection& db) const {
  // The text stops after "AND " because the helper completes the condition from the list of kinds.
  // A message of a kind missing from that list therefore never becomes the last message.
  const Query query = lastMessageQuery(QStringLiteral("SELECT * FROM GroupMessage WHERE group_id = ? AND "),
                                       bindValue(groupId), kLastMessageKinds);
  const QList<GroupChatPtr> rows = readRows<GroupChat>(db, query, false);
  // A group without a fitting message gives a null pointer, which callers have to test for.
  return rows.isEmpty() ? nullptr : rows.first();
}

// For callers without a connection of their own; code that already holds one uses the other method
// directly.
GroupChatPtr GroupInfo::getLastMessageFromDB() const {
  return records::fromReadPool<GroupChatPtr>([this](Connection& db) { return getLastMessageFromDBAndDataBase(db); },
                                             nullptr);
}

// --- Unread position ---

qint32 GroupInfo::getLastUnreadMessageRowNum() const {
  // The id is copied into the lambda as a plain number. A group without an id is looked up as 0
  // here, while the page queries bind the optional itself.
  const qint64 id = groupId.value_or(0);
  return records::fromReadPool<qint32>(
      [id](Connection& db) {
        // Stays 0 when nothing is unread, which cannot be mistaken for a position because the
        // newest message is row 1.
        qint32 result = 0;
        if (std::optional<double> time = firstTime(db, kOldestUnreadTimeSQL, {id})) result = rowNumberAt(db, id, *time);
        // An album's message can be read while one of its media is not, so the media are checked
        // separately. The larger row number wins because it lies further back: an unread message
        // in row 3 and an unread picture in the album at row 8 give 8.
        if (AlbumMediaPtr media = AlbumMedia::getFirstUnreadMedia(true, static_cast<int>(id), db)) {
          if (std::optional<double> time = firstTime(db, kAlbumMessageTimeSQL, {id, bindValue(media->album_id)}))
            result = std::max(result, rowNumberAt(db, id, *time));
        }
        return result;
      },
      0);
}

GroupChatPtr GroupInfo::getFirstUnreadMessageWithDB(Connection& db) const {
  const qint64 id = groupId.value_or(0);
  // The 1 and 0 fill show and read_count, so the search is for shown messages not yet read.
  return firstUnread<GroupChat>(db, QString::fromLatin1(kFirstUnreadSQL), {id, 1, 0}, true, static_cast<int>(id));
}

// --- Pages ---

QList<GroupChatPtr> GroupInfo::loadMessageswithOffset(qint32 offset, qint32 count) const {
  const Query query = pageQuery(
      QStringLiteral("SELECT * FROM GroupMessage WHERE group_id = ? AND show = 1 AND msg_type "
                     "NOT IN (?, ?, ?)"),
      {bindValue(groupId), GroupChat::kTypePin, foundation::kTypeReaction, GroupChat::kTypeHidden}, offset, count);
  // Fetched once before the query, then compared with the sender of each row.
  const QString account = LoginManager::instance().loginAccountName();
  return records::fromReadPool<QList<GroupChatPtr>>([&](Connection& db) {
    QList<GroupChatPtr> rows = readRows<GroupChat>(db, query, true);
    for (const GroupChatPtr& chat : rows) {
      // The contact is read on the connection already held, one lookup per message from somebody
      // else. For own messages ownContact is left as it was.
      if (chat->sender != account) chat->ownContact = Contact::readByAccountName(chat->sender, db);
    }
    return rows;
  });
}

QList<GroupChatPtr> GroupInfo::loadMessageswithOffsetAvoidInprogressAndExpired(qint32 offset, qint32 count,
                                                                               const QString& sender) const {
  Q_UNUSED(sender);  // own messages on their way are part of the pages like any other
  // The group is compared once, outside the alternatives, so that the group's page index gives
  // the rows in order (see ChatRoom's page).
  QString where = QStringLiteral("group_id = ? AND ((show = 1 AND msg_type NOT IN (?, ?, ?))");
  // These values belong to the first alternative and must precede those of the optional second
  // one.
  QVariantList args = {bindValue(groupId), GroupChat::kTypePin, foundation::kTypeReaction,
                       GroupChat::kTypeDecodeFailed};
  // The second alternative does not test show, so messages not yet decoded appear even when their
  // row is hidden. It also brings back the decode-failed kind that the first alternative leaves
  // out, but still bars pins, reactions and the hidden kind.
  if (showNeedDecodeMsg()) {
    where += QStringLiteral(" OR ((status = ? OR msg_type = ?) AND msg_type NOT IN (?, ?, ?))");
    args << foundation::kSendStatusNotDecoded << GroupChat::kTypeDecodeFailed << GroupChat::kTypePin
         << foundation::kTypeReaction << GroupChat::kTypeHidden;
  }
  where += QLatin1Char(')');
  // Both alternatives sit inside one pair of parentheses, closed whether or not the second was
  // added. Without them the OR would escape the group condition and fetch rows of other groups.
  return readRowsInPool<GroupChat>(
      pageQuery(QStringLiteral("SELECT * FROM GroupMessage WHERE ") + where, args, offset, count), true);
}

// --- Windows around a message ---

std::optional<QList<GroupChatPtr>> GroupInfo::loadChatsWithSender(const QString& sender, const GroupChatPtr& fromChat,
                                                                  quint64 upperCount, quint64 lowerCount) const {
  Q_UNUSED(sender);
  // nullopt means there was no window to load, either because both counts are zero or because
  // there is no anchor message. An empty list means the query ran and found nothing.
  if (upperCount == 0 && lowerCount == 0) return std::nullopt;
  if (!fromChat) return std::nullopt;
  // This changes the caller's object in memory, not the database. A message without a server time
  // is placed by its local time, so both bounds of the window have a value.
  if (!fromChat->server_time) fromChat->server_time = fromChat->time;
  const QString shown = QStringLiteral(
      "SELECT * FROM GroupMessage WHERE group_id = ? AND show = 1 AND msg_type <> ? "
      "AND msg_type <> ?");
  const QVariantList args = {bindValue(groupId), GroupChat::kTypePin, foundation::kTypeReaction};
  // One call loads one side, and the upper count takes precedence: 20 and 10 load up to 20
  // messages before the anchor and ignore the 10. For both sides, call twice with one count zero
  // each time.
  const bool before = upperCount != 0;
  return readRowsInPool<GroupChat>(windowQuery(shown, args, bindValue(fromChat->server_time), bindValue(fromChat->time),
                                               before, before ? upperCount : lowerCount),
                                   true);
}

std::optional<QList<GroupChatPtr>> GroupInfo::loadChatsWithSender(const QString& sender, qint64 fromGlobalID,
                                                                  quint64 upperCount, quint64 lowerCount) const {
  // A null anchor needs no test here, since the overload answers it with nullopt.
  const GroupChatPtr anchor = GroupChat::readByGlobalID(fromGlobalID, 1);
  return loadChatsWithSender(sender, anchor, upperCount, lowerCount);
}

// --- Gallery ---

QList<GroupChatPtr> GroupInfo::loadPhotoMessages(qint64 limit) const {
  return readRowsInPool<GroupChat>(
      QString::fromLatin1(kPhotosSQL),
      {bindValue(groupId), GroupChat::kTypeImage, foundation::kTypeAnnouncementPhoto, GroupChat::kTypeAlbum, limit},
      false, true);
}

// --- Own messages on their way or failed ---

QList<GroupChatPtr> GroupInfo::loadInprogressMessages(const QString& accountName) const {
  return readRowsInPool<GroupChat>(QString::fromLatin1(kInprogressSQL),
                                   inprogressArguments(groupId.value_or(0), accountName), true, true);
}

QList<GroupChatPtr> GroupInfo::loadExpiredMessages(const QString& accountName) const {
  return readRowsInPool<GroupChat>(QString::fromLatin1(kExpiredSQL), expiredArguments(groupId.value_or(0), accountName),
                                   true, true);
}

// Runs the very statement and values of loadExpiredMessages, so the answer agrees with that list,
// but stops at the first row and builds no records. It uses the caller's connection instead of
// taking one from the pool.
bool GroupInfo::haveExpiredMessage(const QString& accountName, Connection& db) const {
  ResultSet rs = db.executeQuery(QString::fromLatin1(kExpiredSQL), expiredArguments(groupId.value_or(0), accountName));
  const bool found = rs.next();
  rs.close();
  return found;
}

// --- Summary pages ---

QList<GroupChatPtr> GroupInfo::loadMessagesWithTypes(const QList<int>& types, double startDate, double endDate,
                                                     int show, const QString& sender, qint64 offset, qint64 count,
                                                     bool toAdapter) const {
  Q_UNUSED(toAdapter);  // the message engine wraps the records for the views
  // The start is included and the end is not, so adjoining ranges do not report a message twice:
  // 100 to 200 takes a message at 100 and leaves one at 200 to the next range. Messages without a
  // server time match no range.
  const Query query =
      typedQuery(QStringLiteral("SELECT * FROM GroupMessage WHERE group_id = ? AND show = ? AND owner "
                                "= ? AND server_time >= ? AND server_time < ?"),
                 {bindValue(groupId), show, bindValue(sender), startDate, endDate}, types, offset, count);
  return records::fromWriteQueue<QList<GroupChatPtr>>(
      [&](Connection& db) { return readRows<GroupChat>(db, query, true); });
}

namespace {

// The first shown message of each local day, of one owner when one is given.
GroupInfo::FirstChatsByDay firstChatsByDay(std::optional<qint64> groupId, const std::optional<QString>& owner) {
  logLocalTimeZone();
  QString sql = QStringLiteral("SELECT * FROM GroupMessage WHERE group_id = ? AND show = 1");
  QVariantList args = {bindValue(groupId)};
  // The filter depends on whether an owner was passed, not on its content: an empty name still
  // restricts the rows, and just nullopt covers all owners.
  if (owner) {
    sql += QStringLiteral(" AND owner = ?");
    args.append(bindValue(*owner));
  }
  // Oldest first, so the first row seen of a day stands for it.
  sql += QStringLiteral(" ORDER BY IFNULL(server_time, time) ASC, time ASC");
  // The grouping relies on the sort order above and does its work on the loaded records, so the
  // whole shown history of the group, or of the one owner, is read.
  return firstOfEachDay<GroupInfo::FirstChatsByDay>(readRowsInPool<GroupChat>(sql, args, false, false));
}

}  // namespace

GroupInfo::FirstChatsByDay GroupInfo::getAllFirstChat() const {
  return firstChatsByDay(groupId, std::nullopt);
}

GroupInfo::FirstChatsByDay GroupInfo::getAllFirstChatWithSender(const QString& sender) const {
  return firstChatsByDay(groupId, sender);
}

// --- Search results ---

QList<std::shared_ptr<MessageProtocol>>& GroupInfo::searchMessageList() {
  // The list is created on first use and then kept. Callers get a reference to the member itself,
  // so what they add or clear is seen by the next caller, and the reference must not outlive this
  // object.
  if (!searchMessageList_) searchMessageList_.emplace();
  return *searchMessageList_;
}

// --- Delete timer ---

QList<GroupChatPtr> GroupInfo::updateDeleteTime(double deleteTime, qint64 newDeleteTime, Connection& db,
                                                const QString& loginAccountName) {
  Q_UNUSED(loginAccountName);  // the due-date list registered is the signed-in account's
  // Shared by the removal and the keeping statement. deleteTime appears twice, once for the server
  // time and once for the local time that replaces it.
  const QVariantList args = {GroupChat::kTypeHidden, GroupChat::kTypeRemovedByTimer, bindValue(groupId), deleteTime,
                             deleteTime};
  // The rows are collected before any is marked, since marking changes the kind that the statement
  // filters on.
  const QList<GroupChatPtr> removed =
      readRows<GroupChat>(db, QString::fromLatin1(kRemovedByTimerSQL), args, false, false);
  for (const GroupChatPtr& chat : removed) {
    // Clearing comes first because the update below stores the text the record holds afterwards.
    // The record's kind and show flag are set along with the row, so the returned list matches the
    // table.
    chat->clearWithDB(db);
    chat->messageType = GroupChat::kTypeRemovedByTimer;
    chat->show = 0;
    db.executeUpdate(QString::fromLatin1(kMarkRemovedByTimerSQL),
                     {GroupChat::kTypeRemovedByTimer, bindValue(chat->text()), 0, bindValue(chat->chatId())});
  }
  const qint32 seconds = static_cast<qint32>(newDeleteTime);
  for (const GroupChatPtr& chat : readRows<GroupChat>(db, QString::fromLatin1(kKeptByTimerSQL), args, false, false)) {
    // The new due date counts from the message's own time, not from the moment the timer was
    // changed: a message at 1000 with a timer of 60 is due at 1060.
    const double dueDate = groupinfo::messageInstant(*chat).value_or(0) + seconds;
    // A due date can be brought forward but not put off. With 1060 computed, a stored 1200 becomes
    // 1060, while a stored 1030 stays and its row is not written.
    if (!chat->dueDate || *chat->dueDate >= dueDate) {
      chat->dueDate = dueDate;
      db.executeUpdate(QString::fromLatin1(kUpdateDuedateSQL), {dueDate, bindValue(chat->chatId())});
    }
    // Done for each kept message, including those whose earlier due date was left alone, so the
    // registered entry carries whichever date now holds.
    MessageHooks::autoDelete_AddDuedateMessage(chat);
  }
  // Holds the cleared messages alone; those that merely got a new due date are not reported to the
  // caller.
  return removed;
}
