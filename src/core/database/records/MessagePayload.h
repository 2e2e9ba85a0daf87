#pragma once
// What the one-to-one and the group message records share: reading the JSON payload for the
// interface, the checks on a message's state, the removal of the media files a payload names,
// and the runners of their one-statement writes. The records differ only in their tables, in
// a few kinds that pass their text through, and in the kinds that may be forwarded.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <initializer_list>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/MessageProtocol.h"
#include "core/database/records/RecordSupport.h"

namespace messagepayload {

bool kindIn(std::optional<int> kind, std::initializer_list<int> kinds);
// A JSON text value, or a null QString.
QString textOf(const QJsonValue& value);
// A JSON number (or numeric text) as a whole number under platform::checkedInt64: a fraction
// truncated, std::nullopt when absent, not a number or beyond 64 bits.
std::optional<qint64> numberOf(const QJsonValue& value);

// Display text: "msg_message_decode_fail" while not decoded; text and pin messages their
// "msg"; the kinds in `passThrough` their stored text; the media kinds their interface text;
// any other kind "".
QString messageString(const MessageProtocol& message, std::initializer_list<int> passThrough);
// getMessageString() with HTML tags removed when the parse mode is HTML; the first result is
// kept in `cache` and answered from then on.
QString htmlMessageWithoutTag(const MessageProtocol& message, QString& cache);

// Text messages only: a text of the payload's "quote".
QString quoteText(const MessageProtocol& message, const QString& key);
// Text messages and stickers: the quote's "qoute_global_id", else its "global_id".
std::optional<qint64> quoteGlobalID(const MessageProtocol& message);
// Text messages only: the payload's value (undefined otherwise).
QJsonValue textMessageValue(const MessageProtocol& message, const QString& key);
std::optional<QJsonObject> actionSheetInfo(const MessageProtocol& message);
std::optional<QJsonObject> pinInfo(const MessageProtocol& message);
int parseMode(const MessageProtocol& message);
// From a text payload already parsed: its parse mode (0 plain, 1 HTML, 2 custom style) from its
// "parse_mode" value, its "msg" as messageString() gives it, and that text without its tags when
// the mode is HTML.
int parseModeOf(const QJsonValue& mode);
QString textMessageString(const QJsonObject& payload);
QString shownTextMessage(const QJsonObject& payload);
std::optional<QJsonObject> customStyleInfo(const MessageProtocol& message);
// Any kind: a text of the payload (forward_from, forward_from_display_name).
QString payloadText(const MessageProtocol& message, const QString& key);

// The reaction summary as readers take it: nil for kind 400; an older comma-separated
// "feedback_value" turned into the object keyed "1", "2", "3"; else the stored text.
QString feedbackRecord(std::optional<int> kind, const QString& stored);

// --- Checks ---
bool isSending(const MessageProtocol& message);
// An own message at its kind's read status.
bool isReaded(const MessageProtocol& message);
bool isExpired(const MessageProtocol& message, double graceSeconds);
bool fileAliveByDays(const MessageProtocol& message, int days);
// May be forwarded: the kind is forwardable, not sending, its file alive for 30 days and not
// read-to-delete.
bool canForward(const MessageProtocol& message);
// May be kept in the safe box.
bool canKeep(const MessageProtocol& message);
QString readToDeleteCountString(std::optional<qint64> readToDeleteTime, std::optional<double> burnTime);

// --- Media files ---
// The file names a stored payload names for the kind, in removal order; `originalKey` is the
// key of a video's original file (left out when empty).
QStringList mediaFileNames(const QJsonObject& payload, int kind, const QString& originalKey);
// Hands the removal of each bare file name in the signed-in account's media folder to the media
// file manager; a name with a folder part, "..", or an absolute path is refused. `logId` goes
// into the success log line; without it (the one-to-one and album records), the file's path does.
void deleteMediaFiles(const QStringList& names, const QString& logId);
void deleteMediaFiles(const QStringList& names);

}  // namespace messagepayload

namespace messagestore {

// One statement whose outcome the one-column updates do not report.
inline void run(database::Connection& db, const QString& sql, const QVariantList& values) {
  db.executeUpdate(sql, values);
}
inline void runInWriteQueue(const QString& sql, const QVariantList& values) {
  records::inWriteQueue([&](database::Connection& db) { run(db, sql, values); });
}
inline bool exists(database::Connection& db, const QString& sql, const QVariantList& values) {
  database::ResultSet rs = db.executeQuery(sql, values);
  const bool found = rs.next();
  rs.close();
  return found;
}
// The last row of the query read into a record made by `make` (nullptr when none).
template <typename Ptr, typename Make>
Ptr lookup(database::Connection& db, const QString& sql, const QVariantList& values, Make make) {
  database::ResultSet rs = db.executeQuery(sql, values);
  Ptr record;
  while (rs.next()) {
    record = make();
    record->setDataWithDBResult(rs);
  }
  rs.close();
  return record;
}
template <typename Ptr, typename Make>
QList<Ptr> lookupAll(database::Connection& db, const QString& sql, const QVariantList& values, Make make) {
  database::ResultSet rs = db.executeQuery(sql, values);
  QList<Ptr> list;
  while (rs.next()) {
    Ptr record = make();
    record->setDataWithDBResult(rs);
    list.append(record);
  }
  rs.close();
  return list;
}
// A date column; nil for NULL.
std::optional<double> dateColumn(const database::ResultSet& rs, const QString& column);

}  // namespace messagestore
