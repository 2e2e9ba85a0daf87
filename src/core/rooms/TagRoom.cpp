// A tag as a room of the chat list and the broadcast chat view: its answers over the list's
// broadcast messages (rows of BroadcastMessage whose group_id is the tag id).
#include <QDebug>
#include <QElapsedTimer>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/records/MessagePayload.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Tag.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {
using records::bindValue;

// Messages are ranked by server_time, and a row without one by its own time: a row with no
// server_time and time 50 comes before one with server_time 40 and time 60. Kinds outside the list
// never become the last message, though the page filter may show them.
const char kLastMessageSQL[] =
    "SELECT * FROM BroadcastMessage WHERE group_id = ? AND show = 1 AND msg_type IN (7, 1, 130, 8, 301, 2, 0, 33, 6, "
    "9, 3, 34) ORDER BY IFNULL(server_time, time) DESC, time DESC LIMIT 1";

// The rows a page shows, sender bound three times: not pins; other senders, the sender's rows
// from devices other than 0, notices whoever sent them, and the sender's device-0 rows once
// their kind's send has finished.
#define PAGE_FILTER                                                                                          \
  "group_id = ? AND show = 1 AND msg_type <> 30 AND (owner <> ? OR (owner = ? AND from_device <> 0) OR "     \
  "msg_type IN (5, 400, 401, 4, 101, 102, 103, 402) OR (owner = ? AND from_device = 0 AND ("                 \
  "(msg_type = 0 AND status <> 1) OR (msg_type = 2 AND status >= 3) OR (msg_type = 34 AND status >= 1) OR "  \
  "(msg_type = 301 AND status >= 2) OR (msg_type = 3 AND status >= 2) OR "                                   \
  "(msg_type = 6 AND status >= 4 AND status <> 404) OR (msg_type = 8 AND status >= 2 AND status <> 404) OR " \
  "(msg_type = 7 AND status <> -1) OR (msg_type = 33 AND status <> 0) OR (msg_type = 130 AND status <> 1))))"

// Newest first, so that LIMIT keeps the latest rows and OFFSET counts back from the newest. The
// values go in as the list id, the sender three times, the limit, then the offset.
const char kPageSQL[] = "SELECT * FROM BroadcastMessage WHERE " PAGE_FILTER
                        " ORDER BY IFNULL(server_time, time) DESC, time DESC LIMIT ? OFFSET ?";
// Descending order makes LIMIT keep the rows nearest the pivot. The comparison is inclusive, so
// the pivot itself comes back when it passes the page filter. A row without server_time is
// compared by its time instead.
const char kWindowBeforeSQL[] = "SELECT * FROM BroadcastMessage WHERE " PAGE_FILTER
                                " AND (server_time <= ? OR (server_time IS NULL AND time <= ?))"
                                " ORDER BY IFNULL(server_time, time) DESC, time DESC LIMIT ?";
// The mirror of the window before: ascending order keeps the rows nearest the pivot, again with
// the pivot included, and they already come oldest first.
const char kWindowAfterSQL[] = "SELECT * FROM BroadcastMessage WHERE " PAGE_FILTER
                               " AND (server_time >= ? OR (server_time IS NULL AND time >= ?))"
                               " ORDER BY IFNULL(server_time, time) ASC, time ASC LIMIT ?";
#undef PAGE_FILTER

// The sender's device-0 rows whose send has not finished, with limits that mirror the page filter:
// a kind 2 row with status 2 is found here, and at status 3 it moves to the page. A change to a
// limit in one query has to be matched in the other.
const char kExpiredSQL[] =
    "SELECT * FROM BroadcastMessage WHERE group_id = ? AND show = 1 AND owner = ? AND from_device = 0 AND ("
    "(msg_type = 0 AND status < 2) OR (msg_type = 2 AND status < 3) OR (msg_type = 3 AND status < 2) OR "
    "(msg_type = 6 AND (status < 4 OR status = 404)) OR (msg_type = 8 AND (status < 2 OR status = 404)) OR "
    "(msg_type = 7 AND status = -1) OR (msg_type = 33 AND status = 0)) "
    "ORDER BY IFNULL(server_time, time) ASC, time ASC";
// Ascending order with LIMIT keeps the oldest pictures, not the latest. The id settles the order
// of rows whose times are equal.
const char kPhotosSQL[] =
    "SELECT * FROM BroadcastMessage WHERE group_id = ? AND show = 1 AND (msg_type = 2 OR msg_type = 102) "
    "ORDER BY IFNULL(server_time, time) ASC, time ASC, id ASC LIMIT ?";
// EXISTS gives a tag once however many messages it has, where a join would repeat it for each
// message.
const char kTagsWithMessagesSQL[] =
    "SELECT * FROM Tag WHERE EXISTS(SELECT * FROM BroadcastMessage WHERE BroadcastMessage.group_id = Tag.tag_id AND "
    "show = 1)";

constexpr int kSmallestPage = 15;
constexpr int kSmallPageLimit = 16;

// The values are bound by position, so their order must follow the question marks in the
// statement.
QList<BroadcastChatPtr> rows(database::Connection& db, const char* sql, const QVariantList& values) {
  return messagestore::lookupAll<BroadcastChatPtr>(db, QString::fromLatin1(sql), values,
                                                   [] { return std::make_shared<BroadcastChat>(); });
}

// Works on its own copy of the list, so the caller's order is left alone.
QList<BroadcastChatPtr> reversed(QList<BroadcastChatPtr> list) {
  std::reverse(list.begin(), list.end());
  return list;
}

// The list id and the sender for the page filter.
QVariantList filterValues(const std::optional<int>& tagId, const QString& sender) {
  // The filter names the sender in three separate placeholders, and each takes a value of its own.
  // Callers append their limits, offsets or pivot times after these four.
  const QVariant owner = bindValue(sender);
  return {bindValue(tagId), owner, owner, owner};
}

void logSpendTime(const QElapsedTimer& timer) {
  // The console, as the other clients trace it.
  qDebug().noquote() << platform::stringWithFormat("trace group spend time %f", timer.nsecsElapsed() / 1e9);
}
}  // namespace

// Runs on the handle it is given, so that listHaveMessageBroadcast can call it for each tag
// without taking another connection. Gives nullptr when no row qualifies.
BroadcastChatPtr Tag::getLastMessageFromDBAndDataBase(database::Connection& db) const {
  const QList<BroadcastChatPtr> found = rows(db, kLastMessageSQL, {bindValue(tag_id)});
  return found.isEmpty() ? nullptr : found.first();
}

// Without a tag id no message is hidden, but the update flag is still raised.
void Tag::clearChat() {
  if (tag_id) BroadcastChat::hideByGroupid(*tag_id);
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

QList<BroadcastChatPtr> Tag::loadMessageswithOffsetAvoidInprogressAndExpired(int offset, int count,
                                                                             const QString& sender) const {
  // A request below 16 is widened to 15 rows: a count of 10 reads 15, while 16 stays 16. The next
  // offset must therefore move on by the rows received; after that first page an offset of 10
  // would repeat five of them.
  const int pageSize = count < kSmallPageLimit ? kSmallestPage : count;
  QVariantList values = filterValues(tag_id, sender);
  values << pageSize << offset;
  return reversed(records::fromReadPool<QList<BroadcastChatPtr>>(
      [&](database::Connection& db) { return rows(db, kPageSQL, values); }));
}

// The query sorts oldest first and the result is turned round, so callers get the newest
// unfinished message first.
QList<BroadcastChatPtr> Tag::loadExpiredMessages(const QString& sender) const {
  return reversed(records::fromReadPool<QList<BroadcastChatPtr>>([&](database::Connection& db) {
    return rows(db, kExpiredSQL, {bindValue(tag_id), bindValue(sender)});
  }));
}

QList<BroadcastChatPtr> Tag::loadPhotoMessages(qint64 limit) const {
  return records::fromReadPool<QList<BroadcastChatPtr>>([&](database::Connection& db) {
    return rows(db, kPhotosSQL, {bindValue(tag_id), limit});
  });
}

// Reads one side of the pivot only: when both counts are given, upperCount wins and lowerCount is
// ignored. std::nullopt means that there was nothing to look up, while an empty list means that
// the query ran and found no rows.
std::optional<QList<BroadcastChatPtr>> Tag::loadChatsWithSender(const QString& sender, const BroadcastChatPtr& fromChat,
                                                                int upperCount, int lowerCount) const {
  if (upperCount == 0 && lowerCount == 0) return std::nullopt;
  if (!fromChat) return std::nullopt;
  // A comparison with NULL matches nothing in SQL, so a pivot without server_time would lose every
  // row that has one. The fallback is written into the caller's object and stays there after the
  // call.
  if (!fromChat->server_time) fromChat->server_time = fromChat->time;
  QVariantList values = filterValues(tag_id, sender);
  // The server time is compared with rows that have one, the local time with those that do not, so
  // both are bound, in that order and before the limit.
  values << bindValue(fromChat->server_time) << bindValue(fromChat->time);
  const bool before = upperCount != 0;
  values << (before ? upperCount : lowerCount);
  QList<BroadcastChatPtr> window = records::fromReadPool<QList<BroadcastChatPtr>>(
      [&](database::Connection& db) { return rows(db, before ? kWindowBeforeSQL : kWindowAfterSQL, values); });
  // The window before arrives newest first and is turned round, so both directions give oldest
  // first.
  return before ? reversed(window) : window;
}

std::optional<QList<BroadcastChatPtr>> Tag::loadChatsWithSender(const QString& sender, qint64 fromGlobalID,
                                                                int upperCount, int lowerCount) const {
  const BroadcastChatPtr pivot = BroadcastChat::readByGlobalID(fromGlobalID, 1);
  // No window around a message this list does not show.
  if (!pivot) return std::nullopt;
  return loadChatsWithSender(sender, pivot, upperCount, lowerCount);
}

// The tags are read into a list before further queries run on the same handle. Each tag then costs
// its own lookups for the last message and the expired state, so the time grows with the number of
// tags.
QList<TagPtr> Tag::listHaveMessageBroadcast(database::Connection& db) {
  QElapsedTimer timer;
  timer.start();
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kTagsWithMessagesSQL));
  const QList<TagPtr> tags = records::readAll<Tag>(rs);
  const QString account = LoginManager::instance().loginAccountName();
  for (const TagPtr& tag : tags) {
    tag->lastMessage = tag->getLastMessageFromDBAndDataBase(db);
    // A tag can pass the query and still have no last message, for example when its only shown row
    // is of kind 30. Its update time is then emptied.
    tag->lastUpdateTime = tag->lastMessage ? tag->lastMessage->time : std::nullopt;
    tag->haveExpiredMessages = tag->haveExpiredMessage(account, db);
  }
  logSpendTime(timer);
  return tags;
}

// The whole listing runs on one pooled connection. This timer also covers the wait for that
// connection, so a call logs two times, the inner one for the queries alone.
QList<TagPtr> Tag::listHaveMessageBroadcast() {
  QElapsedTimer timer;
  timer.start();
  const QList<TagPtr> tags =
      records::fromReadPool<QList<TagPtr>>([](database::Connection& db) { return listHaveMessageBroadcast(db); });
  logSpendTime(timer);
  return tags;
}
