/*
 * Assembles the SQL text and bound values for reading pages, windows and typed lists of a
 * conversation, and turns offsets and moments into text. Callers pass a statement head with its
 * values so far; each builder appends clauses and values in step, because the placeholders are
 * bound by position. The resulting Query goes to the readRows templates, which run it and reverse
 * the rows when its flag says so. Ordering uses the server time, or the local time where there is
 * none, with the local time breaking ties.
 */
#include "core/database/records/ConversationPaging.h"

#include <QDateTime>
#include <QDebug>
#include <QTimeZone>
#include <cstdlib>

#include "core/foundation/MessageKinds.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace conversationpaging {

namespace {
// Own messages are written by this client with from_device 1; that is what the lists look for.
constexpr int kOwnDevice = 1;

const char kNewestFirst[] = " ORDER BY IFNULL(server_time, time) DESC, time DESC";
const char kTimeZoneLog[] = "localTimeZone: %@";

}  // namespace

bool showNeedDecodeMsg() {
  return FeatureControl::instance().showNeedDecodeMsg();
}
bool showDeleteMsg() {
  return FeatureControl::instance().showDeleteMsg();
}

// A request for 5 rows, or for zero or fewer, becomes 15, while 40 stays 40.
qint64 pageOf(qint64 count) {
  return std::max<qint64>(count, kMinimumPage);
}

QString placeholders(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) marks.append(QStringLiteral("?"));
  return marks.join(QStringLiteral(", "));
}

// The counterpart in code of IFNULL(server_time, time) in the statements. The two must agree, or
// firstUnread would compare messages by another order than the one they were read in.
std::optional<double> sortInstant(const MessageProtocol& message) {
  return message.server_time ? message.server_time : message.time;
}

Query lastMessageQuery(const QString& head, const QVariant& scope, const QList<int>& kinds) {
  QList<int> shownKinds = kinds;
  if (showDeleteMsg()) shownKinds.append(foundation::kTypeHidden);
  Query query{head, {scope}, false};
  if (showNeedDecodeMsg()) {
    // The parentheses keep the OR inside the conversation: AND binds tighter, so without them
    // undecoded rows of other rooms would match. The status value is added before the kinds
    // because its placeholder comes first.
    query.sql += QStringLiteral("(show = 1 OR status = ?)");
    query.args.append(foundation::kSendStatusNotDecoded);
  } else {
    query.sql += QStringLiteral("show = 1");
  }
  query.sql += QStringLiteral(" AND msg_type IN (%1)").arg(placeholders(shownKinds.size()));
  for (int kind : shownKinds) query.args.append(kind);
  query.sql += QString::fromLatin1(kNewestFirst) + QStringLiteral(" LIMIT 1");
  return query;
}

Query pageQuery(const QString& filtered, QVariantList args, qint64 offset, qint64 count) {
  // An offset counts back from the newest row. A request for 5 rows at offset 0 binds LIMIT 15
  // OFFSET 0.
  args << pageOf(count) << offset;
  return {filtered + QString::fromLatin1(kNewestFirst) + QStringLiteral(" LIMIT ? OFFSET ?"), args, true};
}

Query windowQuery(const QString& shown, QVariantList args, const QVariant& serverTime, const QVariant& time,
                  bool before, const QVariant& count) {
  // Both directions have six time placeholders in this same order, then the limit, so one list
  // serves both. With a null server time only the ISNULL branch can match, as a comparison with
  // NULL is never true.
  args << serverTime << serverTime << time << serverTime << time << serverTime << count;
  // Sorting newest first makes LIMIT keep the rows nearest the anchor; ascending order would keep
  // the oldest of the conversation instead. The flag restores reading order afterwards.
  if (before) {
    return {shown +
                QStringLiteral(
                    " AND (server_time < ? OR (server_time = ? AND time < ?) OR (server_time = ? AND time = ?) OR "
                    "(server_time ISNULL AND time < ?))") +
                QString::fromLatin1(kNewestFirst) + QStringLiteral(" LIMIT ?"),
            args, true};
  }
  return {shown + QStringLiteral(
                      " AND (server_time > ? OR (server_time = ? AND time > ?) OR (server_time = ? AND time = ?) OR "
                      "(server_time ISNULL AND time > ?)) ORDER BY IFNULL(server_time, time), time LIMIT ?"),
          args, false};
}

Query typedQuery(const QString& filtered, QVariantList args, const QList<int>& types, qint64 offset, qint64 count) {
  QString sql = filtered;
  if (!types.isEmpty()) {
    sql += QStringLiteral(" AND msg_type IN (%1)").arg(placeholders(types.size()));
    for (int kind : types) args.append(kind);
  }
  sql += QStringLiteral(" ORDER BY IFNULL(server_time, time) ASC, time ASC");
  // With -1 the offset is ignored along with the limit.
  if (count != -1) {
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    args << count << offset;
  }
  return {sql, args, false};
}

QVariantList ownPendingArguments(const QVariant& scope, const QString& accountName,
                                 std::initializer_list<QVariant> statusesAndKinds, double graceSeconds) {
  QVariantList args = {scope, records::bindValue(accountName), kOwnDevice};
  for (const QVariant& value : statusesAndKinds) args.append(value);
  // A grace of 60 seconds at network time 1000 binds 940. The network clock is used, so a wrong
  // device clock doesn't shift the window.
  args.append(platform::NetworkClock::sharedNetworkClock().networkDate() - graceSeconds);
  return args;
}

void logLocalTimeZone() {
  qDebug().noquote() << platform::stringWithFormat(kTimeZoneLog,
                                                   offsetText(QDateTime::currentDateTime().offsetFromUtc()));
}

QString offsetText(int offsetSeconds) {
  // The sign is taken apart from the digits: -1800 seconds is 30 minutes, and 30 / 60 is 0, which
  // alone would lose the minus of "-00:30".
  const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
  const int minutes = std::abs(offsetSeconds) / 60;
  return platform::stringWithFormat("%@%02d:%02d", QString(sign), minutes / 60, minutes % 60);
}

// The moment 57600 is 16:00 UTC on 1 January 1970, so at +08:00 it gives "1970-01-02". Year-first,
// zero-padded text sorts by date, which firstOfEachDay needs for its map keys.
QString localDayText(double seconds) {
  const std::optional<qint64> ms = platform::checkedInt64(seconds * 1000.0);
  if (!ms) return QString();
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::systemTimeZone());
  if (!local.isValid()) return QString();
  return local.date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace conversationpaging
