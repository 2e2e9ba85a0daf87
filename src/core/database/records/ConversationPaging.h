#pragma once
// The paging logic that the one-to-one conversation (table Message, id column chat_room_id) and
// the group conversation (table GroupMessage, id column group_id) share: the two tables are twins,
// so pages, windows around a message, the kind and period search, the own messages still on their
// way, and the first message of each local day are assembled and read by this one piece of code.
// Each side keeps its statement heads (table and id column) and passes them in.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/MessageProtocol.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/rooms/AlbumMedia.h"

namespace conversationpaging {

// A page never holds fewer rows than this.
inline constexpr int kMinimumPage = 15;

bool showNeedDecodeMsg();
bool showDeleteMsg();

// The count of a page: at least kMinimumPage.
qint64 pageOf(qint64 count);
// "?, ?, ?" for count values.
QString placeholders(qsizetype count);

// The instant a message sorts by: its server time, else its local time.
std::optional<double> sortInstant(const MessageProtocol& message);

// A statement and its values, and whether its rows are read in reverse.
struct Query {
  QString sql;
  QVariantList args;
  bool reversed = false;
};

// The newest shown message among kinds: head is "SELECT * FROM <table> WHERE <id> = ? AND ",
// scope the value of the id.
Query lastMessageQuery(const QString& head, const QVariant& scope, const QList<int>& kinds);
// A page of rows, newest first in the statement and read oldest first: the statement without its
// order and limit, with its values so far.
Query pageQuery(const QString& filtered, QVariantList args, qint64 offset, qint64 count);
// The window beside an anchor message: before it, the count rows that precede it (newest first in
// the statement, read reversed); else the count rows that follow it (oldest first). shown is the
// statement of the shown rows without the anchor's bounds, with its values so far.
Query windowQuery(const QString& shown, QVariantList args, const QVariant& serverTime, const QVariant& time,
                  bool before, const QVariant& count);
// The rows of the kind and period search, oldest first; count -1 reads them all.
Query typedQuery(const QString& filtered, QVariantList args, const QList<int>& types, qint64 offset, qint64 count);

// The values of a statement of own messages still on their way or failed: the id of the room or
// group, the account, the own device, then per kind its status value(s) and kind, then the start
// of the resend window (the network time less graceSeconds).
QVariantList ownPendingArguments(const QVariant& scope, const QString& accountName,
                                 std::initializer_list<QVariant> statusesAndKinds, double graceSeconds);

// Logs the zone's current UTC offset, minutes included.
void logLocalTimeZone();
// The text of a UTC offset, minutes included ("+08:00", "+05:30", "-03:30").
QString offsetText(int offsetSeconds);
// The local calendar day of a moment, with the zone's exact offset at that moment (half-hour
// zones and daylight saving included); a null QString for a moment that is no date (not finite,
// or beyond 64 bits of milliseconds).
QString localDayText(double seconds);

// The rows as records, in statement order or reversed; album messages get their shown photos from
// the same handle.
template <typename Record>
QList<std::shared_ptr<Record>> readRows(database::Connection& db, const QString& sql, const QVariantList& args,
                                        bool reversed, bool albumFill) {
  database::ResultSet rs = db.executeQuery(sql, args);
  QList<std::shared_ptr<Record>> rows = records::readAll<Record>(rs);
  if (reversed) std::reverse(rows.begin(), rows.end());
  if (albumFill) messagetable::attachAlbumPhotos<Record>(db, rows);
  return rows;
}

template <typename Record>
QList<std::shared_ptr<Record>> readRows(database::Connection& db, const Query& query, bool albumFill) {
  return readRows<Record>(db, query.sql, query.args, query.reversed, albumFill);
}

template <typename Record>
QList<std::shared_ptr<Record>> readRowsInPool(const QString& sql, const QVariantList& args, bool reversed,
                                              bool albumFill) {
  return records::fromReadPool<QList<std::shared_ptr<Record>>>(
      [&](database::Connection& db) { return readRows<Record>(db, sql, args, reversed, albumFill); });
}

template <typename Record>
QList<std::shared_ptr<Record>> readRowsInPool(const Query& query, bool albumFill) {
  return readRowsInPool<Record>(query.sql, query.args, query.reversed, albumFill);
}

// The first unread message: the statement's first unread row or the message of the first unread
// album photo, whichever sorts first (on equal instants the plain message wins).
template <typename Record>
std::shared_ptr<Record> firstUnread(database::Connection& db, const QString& sql, const QVariantList& args,
                                    bool isGroup, int id) {
  const QList<std::shared_ptr<Record>> first = readRows<Record>(db, sql, args, false, false);
  std::shared_ptr<Record> message = first.isEmpty() ? nullptr : first.first();
  std::shared_ptr<Record> album;
  if (AlbumMediaPtr media = AlbumMedia::getFirstUnreadMedia(isGroup, id, db))
    album = Record::readByUniqueID(media->album_id, 1, db);
  if (message && album) {
    return sortInstant(*message).value_or(0) > sortInstant(*album).value_or(0) ? album : message;
  }
  return message ? message : album;
}

// The first row seen of each local day, days in ascending order; rows without a time, or with
// one that is no date, are left out. Result has lists chats and days.
template <typename Result, typename Record>
Result firstOfEachDay(const QList<std::shared_ptr<Record>>& rows) {
  QMap<QString, std::shared_ptr<Record>> byDay;
  for (const std::shared_ptr<Record>& chat : rows) {
    const std::optional<double> when = sortInstant(*chat);
    if (!when) continue;
    const QString day = localDayText(*when);
    if (day.isNull()) continue;
    if (!byDay.contains(day)) byDay.insert(day, chat);
  }
  Result result;
  for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
    result.days.append(it.key());
    result.chats.append(it.value());
  }
  return result;
}

}  // namespace conversationpaging
