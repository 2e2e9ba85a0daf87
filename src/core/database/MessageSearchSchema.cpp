#include "core/database/MessageSearchSchema.h"

#include <QStringList>
#include <limits>

#include "core/database/ResultSet.h"
#include "core/database/records/ChatSearch.h"
#include "core/foundation/Log.h"

using database::Connection;
using database::ResultSet;

namespace searchindex {

const IndexedTable kMessageTable = {"Message", "MessageSearchIndex", "MessageSearchPending", "MessageSearchBacklog"};
const IndexedTable kGroupMessageTable = {"GroupMessage", "GroupMessageSearchIndex", "GroupMessageSearchPending",
                                         "GroupMessageSearchBacklog"};

const std::vector<IndexedTable>& indexedTables() {
  static const std::vector<IndexedTable> tables = {kMessageTable, kGroupMessageTable};
  return tables;
}

namespace {

QString insertTrigger(const IndexedTable& t) {
  return QStringLiteral("%1SearchInsert").arg(QLatin1String(t.table));
}
QString updateTrigger(const IndexedTable& t) {
  return QStringLiteral("%1SearchUpdate").arg(QLatin1String(t.table));
}
QString deleteTrigger(const IndexedTable& t) {
  return QStringLiteral("%1SearchDelete").arg(QLatin1String(t.table));
}

// What the seen text of a row depends on: its payload, kind and whether it was decrypted (a
// send status of -2 shows the decoding-failure text). Other columns change without a new entry.
const char* const kCreateStatements[] = {
    // Entries in shards of consecutive ids (SQLite's language ids), whose segments are merged
    // apart: a common gram's list of rows in one segment never outgrows a shard, so no merge
    // writes more than about that at once while the write queue waits.
    "CREATE VIRTUAL TABLE %2 USING fts4(grams, tokenize=simple, languageid=\"shard\")",
    // No automerge: it merges inside whichever commit adds enough pages, as much as that commit
    // added times the levels; the indexer merges in bounded turns of its own instead.
    "CREATE TABLE %3 (id INTEGER PRIMARY KEY NOT NULL)",
    // "folded": the entries hold case-folded grams; a set made before has uppercased ones.
    // "wrapped": every shard is below kShards; a set made before gave ids from 2^35 larger ones.
    "CREATE TABLE %4 (below INTEGER NOT NULL, above INTEGER NOT NULL, folded INTEGER NOT NULL DEFAULT 1, "
    "wrapped INTEGER NOT NULL DEFAULT 1)",
    "INSERT INTO %4 (below, above) SELECT IFNULL(MAX(id), 0), IFNULL(MAX(id), 0) FROM %1",
    // No insert trigger: any trigger on an insert makes SQLite keep a statement journal, whose
    // pages SQLCipher encrypts, and that cost a third of the receive path. New rows get ids above
    // every stored one, so they are found above "above" instead.
    "CREATE TRIGGER %7 AFTER UPDATE OF id, msg, msg_type, status ON %1 WHEN OLD.id IS NOT NEW.id OR "
    "OLD.msg IS NOT NEW.msg OR OLD.msg_type IS NOT NEW.msg_type OR (OLD.status IS -2) IS NOT (NEW.status IS -2) "
    "BEGIN DELETE FROM %2 WHERE docid = OLD.id; "
    "INSERT OR IGNORE INTO %3 (id) SELECT NEW.id WHERE NEW.msg_type IN (%5); END",
    // Only rows of a searchable kind have an entry. With the newest rows gone, the next insert
    // takes an id at or below "above": it is lowered so that the new row still counts as new.
    "CREATE TRIGGER %8 AFTER DELETE ON %1 BEGIN DELETE FROM %2 WHERE docid = OLD.id AND OLD.msg_type IN (%5); "
    "DELETE FROM %3 WHERE id = OLD.id; "
    "UPDATE %4 SET above = IFNULL((SELECT MAX(id) FROM %1), 0) WHERE above > IFNULL((SELECT MAX(id) FROM %1), 0); "
    "END",
};

const char* const kDropStatements[] = {
    "DROP TRIGGER IF EXISTS %6", "DROP TRIGGER IF EXISTS %7", "DROP TRIGGER IF EXISTS %8",
    "DROP TABLE IF EXISTS %2",   "DROP TABLE IF EXISTS %3",   "DROP TABLE IF EXISTS %4",
};

bool exists(Connection& db, const QString& type, const QString& name) {
  ResultSet rs =
      db.executeQuery(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = ? AND name = ?"), {type, name});
  return rs.next() && rs.longLongIntForColumn(0) > 0;
}

// An index of an earlier form keeps all its entries in one shard.
bool sharded(Connection& db, const IndexedTable& t) {
  ResultSet rs = db.executeQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                 {QLatin1String(t.index)});
  return rs.next() && rs.stringForColumn(0).contains(QLatin1String("languageid=\"shard\""));
}

bool complete(Connection& db, const IndexedTable& t) {
  const QString table = QStringLiteral("table");
  const QString trigger = QStringLiteral("trigger");
  // A set of an earlier form still has an insert trigger; its backlog has no "above", or no
  // "folded" (its grams were uppercased, which a folded keyword does not meet).
  if (!sharded(db, t) || !exists(db, table, QLatin1String(t.pending)) || !exists(db, table, QLatin1String(t.backlog)) ||
      exists(db, trigger, insertTrigger(t)) || !exists(db, trigger, updateTrigger(t)) ||
      !exists(db, trigger, deleteTrigger(t)))
    return false;
  ResultSet rs = db.executeQuery(statementFor("SELECT count(above), count(folded), count(wrapped) FROM %4", t));
  return rs.next() && rs.longLongIntForColumn(0) == 1;
}

// A set made before the shards wrapped holds the same shards as now unless it has an entry of an
// id from 2^35: it is marked as it stands. One that has such an entry (whose merges may have mixed
// up the segments of two shards) is left unmarked, to be made anew.
bool markWrapped(Connection& db, const IndexedTable& t) {
  const QString backlog = QLatin1String(t.backlog);
  if (!sharded(db, t) || !db.tableExists(backlog) || db.columnExists(QStringLiteral("wrapped"), backlog)) return true;
  ResultSet rs = db.executeQuery(statementFor("SELECT EXISTS (SELECT 1 FROM %2_content WHERE docid >= ?)", t),
                                 {kShards << kShardBits});
  if (!rs.next() || rs.longLongIntForColumn(0) != 0) return !rs.failed();
  return db.executeUpdate(statementFor("ALTER TABLE %4 ADD COLUMN wrapped INTEGER NOT NULL DEFAULT 1", t));
}

}  // namespace

// Also %6 to %8: the names of the insert, update and delete triggers.
QString statementFor(const char* sql, const IndexedTable& t) {
  // Every marker is replaced by its name, whichever of them the statement uses.
  const QString names[] = {QLatin1String(t.table),   QLatin1String(t.index), QLatin1String(t.pending),
                           QLatin1String(t.backlog), searchableKindsSql(),   insertTrigger(t),
                           updateTrigger(t),         deleteTrigger(t),       everyShardSql(t)};
  QString out = QString::fromLatin1(sql);
  for (int i = 9; i >= 1; --i) out.replace(QLatin1Char('%') + QString::number(i), names[i - 1]);
  return out;
}

QString everyShardSql(const IndexedTable& table) {
  // From the lowest docid's run of ids to the next run that holds one, each a look-up in the
  // full-text table's content table (keyed by docid), then each run's shard as shardOf gives it.
  // The walk stops at the run of the largest id, whose next run's first id would overflow.
  const QString run = QStringLiteral("(MAX((SELECT MIN(docid) FROM %1_content%2), 0) >> %3)");
  const QString index = QLatin1String(table.index);
  const QString bits = QString::number(kShardBits);
  return QStringLiteral(
             "(WITH RECURSIVE runs(n) AS (SELECT %1 UNION ALL SELECT %2 FROM runs WHERE n < %3) "
             "SELECT DISTINCT n % %4 FROM runs WHERE n IS NOT NULL)")
      .arg(run.arg(index, QString(), bits),
           run.arg(index, QStringLiteral(" WHERE docid >= (n + 1) << %1").arg(bits), bits),
           QString::number(std::numeric_limits<qint64>::max() >> kShardBits), QString::number(kShards));
}

QString searchableKindsSql() {
  QStringList kinds;
  for (int kind : messagetable::kSearchableTypes) kinds.append(QString::number(kind));
  return kinds.join(QStringLiteral(", "));
}

void pendInsertedId(Connection& db, const IndexedTable& table, qint64 id) {
  if (!db.executeUpdate(statementFor("INSERT OR IGNORE INTO %3 (id) VALUES (?)", table), {id}))
    DLogError("DB search index of %s: an imported row was not marked: %@", table.table, db.lastErrorMessage());
}

bool ensureSchema(Connection& db) {
  for (const IndexedTable& t : indexedTables()) {
    if (!db.tableExists(QLatin1String(t.table))) continue;
    if (!markWrapped(db, t)) return false;
    if (complete(db, t)) continue;
    // Whatever is left of a set may have missed writes: the whole set is made anew.
    for (const char* sql : kDropStatements) {
      if (!db.executeUpdate(statementFor(sql, t))) return false;
    }
    for (const char* sql : kCreateStatements) {
      if (!db.executeUpdate(statementFor(sql, t))) {
        DLogError("DB search index of %s not made: %@", t.table, db.lastErrorMessage());
        return false;
      }
    }
    DLogDebug("DB search index of %s made, its rows are indexed in the background", t.table);
  }
  return true;
}

bool dropSchema(Connection& db) {
  bool ok = true;
  for (const IndexedTable& t : indexedTables()) {
    for (const char* sql : kDropStatements) ok = db.executeUpdate(statementFor(sql, t)) && ok;
  }
  return ok;
}

State stateOf(Connection& db, const IndexedTable& table) {
  ResultSet rs = db.executeQuery(statementFor("SELECT below FROM %4", table));
  if (!rs.next()) return State::Missing;
  return rs.longLongIntForColumn(0) > 0 ? State::Backfilling : State::Ready;
}

RoomPlan roomPlanFor(Connection& db, const IndexedTable& table, const char* roomColumn, qint64 roomId,
                     const QString& matchExpression) {
  // A term's entries are read one by one, so a count stopped early (LIMIT; -1 none) reads no more.
  const QString termEntries =
      statementFor("SELECT count(*) FROM (SELECT 1 FROM %2 WHERE %2 MATCH ? AND shard IN %9 LIMIT ?)", table);
  const QString roomRows = statementFor("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE ", table) +
                           QLatin1String(roomColumn) + QStringLiteral(" = ? LIMIT ?)");
  // Counted wholly, without the stop the row-by-row subquery costs.
  const QString allRoomRows =
      statementFor("SELECT count(*) FROM %1 WHERE ", table) + QLatin1String(roomColumn) + QStringLiteral(" = ?");
  const QString waitingRows = statementFor(
      "SELECT (SELECT count(*) FROM %3) + (SELECT count(*) FROM %1 WHERE id > (SELECT above FROM %4))", table);
  auto count = [&](const QString& sql, const QVariantList& values) -> qint64 {
    ResultSet rs = db.executeQuery(sql, values);
    return rs.next() ? rs.longLongIntForColumn(0) : -1;
  };
  qint64 rows = -1;
  for (const QString& term : matchExpression.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    qint64 entries = count(termEntries, {term, rows < 0 ? kFirstTermProbe : rows});
    // Unknown: the narrowed statement, as before.
    if (entries < 0) return RoomPlan::Walk;
    if (rows < 0) {
      // The rows without an up-to-date entry are candidates too; counting them costs less than
      // the narrowed statement's own reading of them.
      const qint64 waiting = count(waitingRows, {});
      if (waiting < 0) return RoomPlan::Walk;
      if (entries >= kFirstTermProbe) {
        // A common first term: its entries are counted only up to the room's rows, counted wholly
        // (a count stopped at where by id could first win read those rows again in a bigger
        // room): more entries than the room's rows rule out reading by id as well as the
        // narrowed statement.
        rows = count(allRoomRows, {roomId});
        if (rows < 0) return RoomPlan::Walk;
        entries = count(termEntries, {term, rows});
        if (entries < 0) return RoomPlan::Walk;
        if ((entries + waiting) * kRowsPerCandidateById < rows) return RoomPlan::ById;
      }
      if (rows < 0) {
        // The room's rows only up to what tells the plans apart.
        const qint64 byIdBelow = (entries + waiting) * kRowsPerCandidateById;
        rows = count(roomRows, {roomId, byIdBelow + 1});
        if (rows < 0) return RoomPlan::Walk;
        if (rows > byIdBelow) return RoomPlan::ById;
      }
    }
    if (entries < rows) return RoomPlan::Walk;
  }
  return rows >= 0 ? RoomPlan::Scan : RoomPlan::Walk;
}

QString narrowed(const char* scanSql, const IndexedTable& table, bool localized) {
  QString sql = QString::fromLatin1(scanSql);
  static const QString where = QStringLiteral(" WHERE ");
  const qsizetype at = sql.indexOf(where);
  if (at < 0) return sql;
  // First, so that the candidate test runs on each index entry before its row is read; the rows
  // then come in the scan's own order, ties included.
  const char* candidates =
      localized ? "id IN (SELECT docid FROM %2 WHERE %2 MATCH ? AND shard IN %9 UNION ALL SELECT docid FROM "
                  "%2 WHERE %2 MATCH ? AND shard IN %9 UNION ALL SELECT id FROM %3 UNION ALL SELECT id FROM %1 "
                  "WHERE id > (SELECT above FROM %4)) AND "
                : "id IN (SELECT docid FROM %2 WHERE %2 MATCH ? AND shard IN %9 UNION ALL SELECT id FROM %3 "
                  "UNION ALL SELECT id FROM %1 WHERE id > (SELECT above FROM %4)) AND ";
  sql.insert(at + where.size(), statementFor(candidates, table));
  return sql;
}

QVariantList narrowedValues(const QString& matchExpression, bool localized) {
  QVariantList values{matchExpression};
  if (localized) values.append(localizedEntry());
  return values;
}

}  // namespace searchindex
