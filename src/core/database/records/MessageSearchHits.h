#pragma once
// The global message search kept small: the rows of the records' text search (ChatSearch.h), in
// its order, each kept as its message id and room id instead of a record, read in batches between
// which the caller can stop the search (a search overtaken by a newer text), and sorted here from
// their keys; and the records of a few ids read back when their rows are shown.
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/database/records/ChatSearch.h"

class Chat;

namespace messagesearch {

struct Hit {
  qint64 id = 0;   // the message's row id
  int roomId = 0;  // its room (chat_room_id), or its group (group_id)
};

struct Hits {
  QList<Hit> hits;       // newest first, as the records' search orders them
  qint64 rowsRead = 0;   // candidate rows read, matching or not
  bool stopped = false;  // the stop check ended the search: the hits are incomplete
};

// Asked before the search and after each batch of rows; true stops it.
using StopCheck = std::function<bool()>;
inline constexpr qint64 kBatchRows = 256;

// The order of the global statements, which the hit search makes itself from each matching row's
// keys: SQLite sorts whole rows (for a word that every message holds, the whole table, in memory,
// as temporary files are kept there) and gives no row, nor a chance to stop, before its sort ends.
inline constexpr char kNewestFirst[] = " ORDER BY IFNULL(server_time, time) DESC, time DESC";

namespace detail {
struct Keyed {
  Hit hit;
  std::optional<double> first;   // IFNULL(server_time, time)
  std::optional<double> second;  // time
};
// -1 when a comes before b in descending order, as SQLite orders (NULL is the smallest), 1 after.
inline int descending(const std::optional<double>& a, const std::optional<double>& b) {
  if (a == b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  return *a > *b ? -1 : 1;
}

// The columns a candidate is read by, in the order Candidate::read takes them; %1 the room column.
inline constexpr char kHitColumns[] = "SELECT id, %1, msg, msg_type, status, server_time, time FROM ";

// What the seen-text check reads of a candidate (payload, kind, send status: what the seen text
// depends on) and the hit's keys. One object serves every row of a search: a whole record per
// candidate, its columns found by name, cost as much as the statement.
template <typename Record>
class Candidate : public Record {
 public:
  void read(const database::ResultSet& rs) {
    rowId = rs.longLongIntForColumn(0);
    // NULL numbers read as 0 and ids as 32 bits, as the record reads them.
    roomId = static_cast<int>(rs.longLongIntForColumn(1));
    this->setText(rs.stringForColumn(2));
    this->messageType = static_cast<int>(rs.longLongIntForColumn(3));
    this->sendStatus = static_cast<int>(rs.longLongIntForColumn(4));
    this->server_time = optionalDouble(rs, 5);
    this->time = optionalDouble(rs, 6);
  }
  qint64 rowId = 0;
  int roomId = 0;

 private:
  static std::optional<double> optionalDouble(const database::ResultSet& rs, int column) {
    if (rs.columnIsNull(column)) return std::nullopt;
    return rs.doubleForColumn(column);
  }
};
}  // namespace detail

// `sql` reads every column of the table (SELECT * FROM); `roomColumn` is its room's column.
template <typename Record>
Hits searchHits(const searchindex::IndexedTable& index, const char* sql, const char* roomColumn,
                const QVariantList& values, const QString& keyword, const StopCheck& stop) {
  Hits out;
  if (stop && stop()) {
    out.stopped = true;
    return out;
  }
  QString statement = QString::fromLatin1(sql);
  const bool sortHere = statement.endsWith(QLatin1String(kNewestFirst));
  if (sortHere) statement.chop(static_cast<qsizetype>(sizeof(kNewestFirst) - 1));
  const QString everyColumn = QStringLiteral("SELECT * FROM ");
  if (statement.startsWith(everyColumn))
    statement.replace(0, everyColumn.size(), QString::fromLatin1(detail::kHitColumns).arg(QLatin1String(roomColumn)));
  const QByteArray unordered = statement.toLatin1();
  const std::optional<QString> match = searchindex::matchExpressionFor(keyword);
  QList<detail::Keyed> keyed;
  records::inReadPool([&](database::Connection& db) {
    // Read as messagetable::forEachCandidate reads: the index's candidates once it is ready, else
    // the scan; then the seen-text check.
    db.beginTransaction();
    database::ResultSet rs = [&] {
      if (!match || searchindex::stateOf(db, index) != searchindex::State::Ready)
        return db.executeQuery(statement, values);
      const bool localized = messagetable::localizedSeenTextMayHold(keyword);
      QVariantList narrowedValues = searchindex::narrowedValues(*match, localized);
      narrowedValues.append(values);
      return db.executeQuery(searchindex::narrowed(unordered.constData(), index, localized), narrowedValues);
    }();
    detail::Candidate<Record> row;
    while (rs.next()) {
      row.read(rs);
      if (messagetable::seenTextMatches(row, keyword))
        keyed.append({{row.rowId, row.roomId}, row.server_time ? row.server_time : row.time, row.time});
      if (++out.rowsRead % kBatchRows == 0 && stop && stop()) {
        out.stopped = true;
        break;
      }
    }
    rs.close();
    db.commit();
  });
  messagetable::kickSearchIndex();
  if (out.stopped) return out;
  if (sortHere) {
    // Stable: rows of equal keys keep the scan's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const detail::Keyed& a, const detail::Keyed& b) {
      const int first = detail::descending(a.first, b.first);
      return first != 0 ? first < 0 : detail::descending(a.second, b.second) < 0;
    });
  }
  out.hits.reserve(keyed.size());
  for (const detail::Keyed& k : std::as_const(keyed)) out.hits.append(k.hit);
  return out;
}

// The records of those of the ids that still exist, in no particular order (pool).
template <typename Record>
QList<std::shared_ptr<Record>> readByIds(const searchindex::IndexedTable& index, const QList<qint64>& ids) {
  // Well under SQLite's limit of bound values.
  constexpr qsizetype kChunk = 500;
  QList<std::shared_ptr<Record>> records;
  for (qsizetype from = 0; from < ids.size(); from += kChunk) {
    const QList<qint64> chunk = ids.mid(from, kChunk);
    QStringList marks;
    QVariantList values;
    for (qint64 id : chunk) {
      marks << QStringLiteral("?");
      values << id;
    }
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(QString::fromLatin1(index.table), marks.join(u','));
    records.append(records::fromReadPool<QList<std::shared_ptr<Record>>>(
        [&](database::Connection& db) { return messagetable::queryAll<Record>(db, sql, values); }));
  }
  return records;
}

// One-to-one messages: the hits of Chat::searchTextMessage, and records by id.
Hits searchChatHits(const QString& keyword, const StopCheck& stop);
QList<std::shared_ptr<Chat>> readChats(const QList<qint64>& ids);

}  // namespace messagesearch
