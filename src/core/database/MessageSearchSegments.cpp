#include "core/database/MessageSearchSegments.h"

#include <QList>
#include <utility>

#include "core/database/ResultSet.h"

using database::Connection;
using database::ResultSet;

namespace searchindex {

namespace {

// SQLite keeps a language id's segments at levels id * 1024 + level.
constexpr qint64 kLevels = 1024;

qint64 numberOf(Connection& db, const QString& sql, bool& ok) {
  ResultSet rs = db.executeQuery(sql);
  const qint64 value = rs.next() ? rs.longLongIntForColumn(0) : 0;
  if (rs.failed()) ok = false;
  return value;
}

}  // namespace

bool gatherSealedShard(Connection& db, const IndexedTable& table, bool& ok) {
  // A merge under way (SQLite's hint, the %_stat row 1) works on levels it named: none is moved.
  if (numberOf(db, statementFor("SELECT IFNULL((SELECT length(value) FROM %2_stat WHERE id = 1), 0)", table), ok) > 0 ||
      !ok)
    return false;
  const qint64 above = numberOf(db, statementFor("SELECT above FROM %4", table), ok);
  const qint64 below = numberOf(db, statementFor("SELECT below FROM %4", table), ok);
  if (!ok) return false;
  // Below the shard of "above" (the rows above it are indexed into it and the ones after), above
  // the backlog's; a shard taken wrongly (ids wrapped) is only gathered for nothing.
  const qint64 lowest = below > 0 ? shardOf(below) + 1 : 0;
  const qint64 highest = shardOf(above) - 1;
  if (highest < lowest) return false;
  qint64 shard = -1;
  qint64 top = 0;
  {
    ResultSet rs = db.executeQuery(
        statementFor("SELECT level / ?1 AS s, MAX(level) % ?1 FROM %2_segdir WHERE level >= ?2 * ?1 AND level < (?3 + "
                     "1) * ?1 GROUP BY s HAVING count(*) >= ?4 AND count(DISTINCT level) > 1 AND MAX(level) % ?1 < ?1 "
                     "- 2 ORDER BY s DESC LIMIT 1",
                     table),
        {kLevels, lowest, highest, kSealedSegments});
    if (rs.next()) {
      shard = rs.longLongIntForColumn(0);
      top = rs.longLongIntForColumn(1);
    }
    if (rs.failed()) ok = false;
  }
  if (shard < 0 || !ok) return false;
  // Oldest first: the highest level first, and in a level the lowest idx. Put at the level above
  // the highest in that order, the newest has the highest idx, as SQLite orders a level.
  QList<std::pair<qint64, qint64>> segments;
  {
    ResultSet rs = db.executeQuery(
        statementFor("SELECT level, idx FROM %2_segdir WHERE level >= ?1 AND level < ?2 ORDER BY level DESC, idx ASC",
                     table),
        {shard * kLevels, (shard + 1) * kLevels});
    while (rs.next()) segments.append({rs.longLongIntForColumn(0), rs.longLongIntForColumn(1)});
    if (rs.failed()) ok = false;
  }
  const QString move = statementFor("UPDATE %2_segdir SET level = ?, idx = ? WHERE level = ? AND idx = ?", table);
  const qint64 gathered = shard * kLevels + top + 1;
  for (qsizetype k = 0; ok && k < segments.size(); ++k)
    ok = db.executeUpdate(move, {gathered, k, segments[k].first, segments[k].second});
  return ok && !segments.isEmpty();
}

}  // namespace searchindex
