#pragma once
// The tables and triggers of the full-text index that narrows message search, one set per
// message table (Message, GroupMessage):
//   <table>SearchIndex    FTS4, docid = message id, one entry of grams (MessageSearchGrams.h),
//                         its language id ("shard") the id's shard (kShardBits)
//   <table>SearchPending  ids whose entry may be out of date (written, changed, never indexed)
//   <table>SearchBacklog  one row: every searchable row with an id up to "below" still waits for
//                         its first entry (an upgraded file, or an index rebuilt; 0 when none),
//                         and every row with an id above "above" was written since the index
//                         last caught up; "folded" marks entries of case-folded grams
// Pure-SQL triggers keep the pending list in step with every change and delete from any
// connection; a plain insert takes an id above every stored one, so it needs no trigger. The
// indexer (MessageSearchIndexer.h) turns pending ids, the new rows and the backlog into entries.
// A search uses the index only once the backlog is done, and then takes the index's candidates
// together with every pending id and every new row, so that its answer never depends on the
// indexer having run.
#include <QString>
#include <algorithm>
#include <vector>

#include "core/database/Connection.h"

namespace searchindex {

struct IndexedTable {
  const char* table;
  const char* index;
  const char* pending;
  const char* backlog;
};

extern const IndexedTable kMessageTable;
extern const IndexedTable kGroupMessageTable;
const std::vector<IndexedTable>& indexedTables();

// An entry's shard is its id shifted right by this: the ids of a shard are consecutive, and each
// shard's segments are merged apart from the others', so the longest list of rows a merge writes
// at once is a common gram's in one shard (a few pages), however many rows the table holds.
inline constexpr int kShardBits = 14;
// SQLite keeps a language id's segments at levels id * 1024 + level, and some of its merge steps
// read a level back as a 32-bit number: past 2^21 language ids a merge moves another id's segments
// or fails. Ids below 0 share the first shard; shards wrap after kShards (ids 2^35 apart share
// one, each still a run of consecutive ids).
inline constexpr qint64 kShards = qint64(1) << 21;
inline constexpr qint64 shardOf(qint64 id) {
  return (std::max<qint64>(id, 0) >> kShardBits) % kShards;
}
// Every shard that holds an entry, as a SQL list (`shard IN %9`): a match reads one shard unless
// told which.
QString everyShardSql(const IndexedTable& table);

// The kinds a search looks at, as a SQL list: "0, 2, 8, 702, 902".
QString searchableKindsSql();
// A statement of the set: %1 the message table, %2 the index, %3 the pending list, %4 the
// backlog (with "below" and "above"), %5 the searchable kinds, %9 every shard of the index.
QString statementFor(const char* sql, const IndexedTable& table);

// A row inserted with an id of its own (an import) may sit at or below "above": it is put on the
// pending list. The schema step makes the list with the message table, so a failure is only logged.
void pendInsertedId(database::Connection& db, const IndexedTable& table, qint64 id);

// Inside the schema step's transaction: gives every message table that lacks any of its index
// tables or triggers (or the backlog row) a new, empty set of them, with the backlog covering
// every row it holds. A complete set is left alone. False when a statement failed.
bool ensureSchema(database::Connection& db);

// Drops every set (tables and triggers). A wipe of the message tables runs between this and
// ensureSchema: its statements then skip the per-row work of the triggers, and no fragment of a
// wiped text stays behind in the index's pages.
bool dropSchema(database::Connection& db);

enum class State {
  Missing,      // no usable index: search scans
  Backfilling,  // the backlog is not done: search scans
  Ready,        // entries for every row but the pending ones
};
State stateOf(database::Connection& db, const IndexedTable& table);

// How a search of one room reads its rows once the index is ready; each plan gives the same
// answer. What the index hands over (all rooms together) is bounded by the entries of each term
// of the match expression: every term with at least as many entries as the room holds rows makes
// the scan read less than the narrowed statement, which decodes each term's entries and collects
// them first; the first term's entries with the rows not indexed yet (pending, above the mark)
// far fewer than the room's rows make the candidates read by id (about a microsecond each)
// cheaper than the room's rows walked in order (about a tenth of that each). The counts stop at
// what the choice needs.
enum class RoomPlan {
  Walk,  // the narrowed statement: the room's rows in order, each tested against the candidates
  ById,  // the narrowed statement reading the candidates by id, then sorting them
  Scan,  // the scan statement: every row of the room
};
RoomPlan roomPlanFor(database::Connection& db, const IndexedTable& table, const char* roomColumn, qint64 roomId,
                     const QString& matchExpression);
// Room rows a candidate read by id must stand for.
inline constexpr qint64 kRowsPerCandidateById = 16;
// The first term's entries are counted up to this before the room's rows: a common term's
// entries need only be counted as far as the room's rows go.
inline constexpr qint64 kFirstTermProbe = 1024;

// The search statement narrowed to the index's candidates: the scan statement with one more
// condition first in its WHERE, which binds narrowedValues() before the statement's own: the
// match expression, and the localized entry when its rows are candidates too (`localized`; a
// keyword no interface text can hold leaves them out, one match of every shard fewer).
QString narrowed(const char* scanSql, const IndexedTable& table, bool localized);
QVariantList narrowedValues(const QString& matchExpression, bool localized);

}  // namespace searchindex
