#include "core/database/MessageSearchIndexer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>

#include "core/database/MessageSearchSegments.h"
#include "core/database/ResultSet.h"
#include "core/database/records/Chat.h"
#include "core/database/records/ChatSearch.h"
#include "core/foundation/ForegroundActivity.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"

using database::Connection;
using database::ResultSet;
using searchindex::IndexedTable;
using searchindex::statementFor;

namespace {

using Rows = QList<std::shared_ptr<MessageProtocol>>;

// The indexer's statements of one set, made once.
struct Statements {
  QString deleteEntry, insertEntry, pendingIds, pendingRows, pendingEntries, deletePending, below, backlogRows,
      backlogEntries, setBelow, above, newRows, newEntries, newest, setAbove;
};

const Statements& statementsOf(const IndexedTable& table) {
  auto make = [](const IndexedTable& t) {
    return Statements{
        statementFor("DELETE FROM %2 WHERE docid = ?", t),
        statementFor("INSERT INTO %2 (docid, grams, shard) VALUES (?, ?, ?)", t),
        statementFor("SELECT id FROM %3 ORDER BY id LIMIT ?", t),
        statementFor("SELECT * FROM %1 WHERE id IN (SELECT id FROM %3 ORDER BY id LIMIT ?)", t),
        // Which rows have an entry, read from the full-text table's own content table: most have
        // none, and a plain look-up costs far less than a full-text delete that finds nothing.
        statementFor("SELECT docid FROM %2_content WHERE docid IN (SELECT id FROM %3 ORDER BY id LIMIT ?)", t),
        statementFor("DELETE FROM %3 WHERE id IN (SELECT id FROM %3 ORDER BY id LIMIT ?)", t),
        statementFor("SELECT below FROM %4", t),
        // "+msg_type": the walk goes down the ids, never through the kind index.
        statementFor("SELECT * FROM %1 WHERE id <= ? AND +msg_type IN (%5) ORDER BY id DESC LIMIT ?", t),
        statementFor("SELECT docid FROM %2_content WHERE docid BETWEEN ? AND ?", t),
        statementFor("UPDATE %4 SET below = ?", t),
        statementFor("SELECT above FROM %4", t),
        statementFor("SELECT * FROM %1 WHERE id > ? AND +msg_type IN (%5) ORDER BY id LIMIT ?", t),
        statementFor("SELECT docid FROM %2_content WHERE docid > ? AND docid <= ?", t),
        statementFor("SELECT IFNULL(MAX(id), 0) FROM %1", t),
        statementFor("UPDATE %4 SET above = ?", t),
    };
  };
  static const Statements message = make(searchindex::kMessageTable);
  static const Statements group = make(searchindex::kGroupMessageTable);
  return qstrcmp(table.table, searchindex::kGroupMessageTable.table) == 0 ? group : message;
}

// The rows as the table's own record class reads them: its display text is what a search checks.
template <typename Record>
Rows readAs(ResultSet& rs) {
  Rows rows;
  for (const std::shared_ptr<Record>& record : records::readAll<Record>(rs)) rows.append(record);
  return rows;
}

Rows readRows(Connection& db, const IndexedTable& table, const QString& sql, const QVariantList& values, bool& ok) {
  ResultSet rs = db.executeQuery(sql, values);
  Rows rows =
      qstrcmp(table.table, searchindex::kGroupMessageTable.table) == 0 ? readAs<GroupChat>(rs) : readAs<Chat>(rs);
  if (rs.failed()) ok = false;
  return rows;
}

bool searchable(const MessageProtocol& record) {
  const int kind = record.messageType.value_or(-1);
  return std::find(std::begin(messagetable::kSearchableTypes), std::end(messagetable::kSearchableTypes), kind) !=
         std::end(messagetable::kSearchableTypes);
}

QSet<qint64> idsOf(Connection& db, const QString& sql, const QVariantList& values, bool& ok) {
  QSet<qint64> ids;
  ResultSet rs = db.executeQuery(sql, values);
  while (rs.next()) ids.insert(rs.longLongIntForColumn(0));
  if (rs.failed()) ok = false;
  return ids;
}

// The row's entry made anew; a row that is gone, or of a kind no search reads, keeps none.
bool writeEntry(Connection& db, const IndexedTable& table, qint64 id, const MessageProtocol* record, bool hadEntry) {
  const Statements& sql = statementsOf(table);
  if (hadEntry && !db.executeUpdate(sql.deleteEntry, {id})) return false;
  if (!record || !searchable(*record)) return true;
  const QString entry = messagetable::searchEntry(*record);
  if (entry.isEmpty()) return true;
  return db.executeUpdate(sql.insertEntry, {id, entry, searchindex::shardOf(id)});
}

// Pending ids, oldest first. Whether there were any.
bool indexPending(Connection& db, const IndexedTable& table, int rows, bool& ok) {
  const Statements& sql = statementsOf(table);
  QList<qint64> ids;
  {
    ResultSet rs = db.executeQuery(sql.pendingIds, {rows});
    while (rs.next()) ids.append(rs.longLongIntForColumn(0));
    if (rs.failed()) ok = false;
  }
  if (ids.isEmpty() || !ok) return false;
  QHash<qint64, std::shared_ptr<MessageProtocol>> byId;
  for (const auto& record : readRows(db, table, sql.pendingRows, {rows}, ok))
    if (record->chatId()) byId.insert(*record->chatId(), record);
  const QSet<qint64> entries = idsOf(db, sql.pendingEntries, {rows}, ok);
  for (qint64 id : ids) ok = ok && writeEntry(db, table, id, byId.value(id).get(), entries.contains(id));
  ok = ok && db.executeUpdate(sql.deletePending, {rows});
  return true;
}

qint64 singleNumber(Connection& db, const QString& sql, bool& ok) {
  ResultSet rs = db.executeQuery(sql);
  const qint64 value = rs.next() ? rs.longLongIntForColumn(0) : 0;
  if (rs.failed()) ok = false;
  return value;
}

// Rows inserted since the index last caught up, oldest first. Whether any is left after them.
bool indexNewRows(Connection& db, const IndexedTable& table, int rows, bool& ok) {
  const Statements& sql = statementsOf(table);
  const qint64 above = singleNumber(db, sql.above, ok);
  const qint64 newest = singleNumber(db, sql.newest, ok);
  if (newest <= above || !ok) return false;
  const Rows batch = readRows(db, table, sql.newRows, {above, rows}, ok);
  // A full batch covers the rows up to its last one; a short one every row there is.
  const qint64 covered = batch.size() < rows ? newest : batch.last()->chatId().value_or(newest);
  // A new row changed before it was indexed has an entry through the pending list already.
  const QSet<qint64> entries = idsOf(db, sql.newEntries, {above, covered}, ok);
  for (const auto& record : batch) {
    const qint64 id = record->chatId().value_or(0);
    ok = ok && writeEntry(db, table, id, record.get(), entries.contains(id));
  }
  ok = ok && db.executeUpdate(sql.setAbove, {covered});
  return covered < newest;
}

// The next rows of the backlog, newest first. Whether any is left after them.
bool indexBacklog(Connection& db, const IndexedTable& table, int rows, bool& ok) {
  const Statements& sql = statementsOf(table);
  qint64 below = 0;
  {
    ResultSet rs = db.executeQuery(sql.below);
    if (rs.next()) below = rs.longLongIntForColumn(0);
    if (rs.failed()) ok = false;
  }
  if (below <= 0 || !ok) return false;
  const Rows batch = readRows(db, table, sql.backlogRows, {below, rows}, ok);
  qint64 lowest = below + 1;
  for (const auto& record : batch) lowest = std::min(lowest, record->chatId().value_or(0));
  // Rows written while the backlog waited were indexed through the pending list already.
  const QSet<qint64> entries = idsOf(db, sql.backlogEntries, {lowest, below}, ok);
  // Written upwards: an entry below the one before makes SQLite write out what it holds as a
  // segment of its own, one segment per row.
  for (auto record = batch.rbegin(); record != batch.rend(); ++record) {
    const qint64 id = (*record)->chatId().value_or(0);
    ok = ok && writeEntry(db, table, id, record->get(), entries.contains(id));
  }
  const qint64 next = batch.size() < rows ? 0 : lowest - 1;
  ok = ok && db.executeUpdate(sql.setBelow, {next});
  return next > 0;
}

}  // namespace

std::shared_ptr<MessageSearchIndexer> MessageSearchIndexer::create(
    const std::shared_ptr<database::DatabaseQueue>& queue, database::PassPhraseProvider passPhrase) {
  std::shared_ptr<MessageSearchIndexer> indexer(new MessageSearchIndexer(queue, std::move(passPhrase)));
  std::weak_ptr<MessageSearchIndexer> weak = indexer;
  if (queue)
    queue->setChangeObserver([weak] {
      if (const auto self = weak.lock()) self->kick();
    });
  return indexer;
}

MessageSearchIndexer::MessageSearchIndexer(const std::shared_ptr<database::DatabaseQueue>& queue,
                                           database::PassPhraseProvider passPhrase)
    : queue_(queue),
      path_(queue ? queue->path() : QString()),
      passPhrase_(std::move(passPhrase)),
      worker_(platform::DispatchQueue::create(QStringLiteral("DNMR.Database.SearchIndex"))) {}

void MessageSearchIndexer::close() {
  std::lock_guard turn(turnMutex_);
  closed_ = true;
  checkpointer_.reset();
}

namespace {
// The index is derived data: a turn lost with its log's unsynced tail leaves its rows pending,
// above the mark or in the backlog, and the next run makes their entries again. So its commits do
// not wait for the disk; the next checkpoint, or any other writer's commit, syncs them.
class RelaxedSync {
 public:
  explicit RelaxedSync(Connection& db) : db_(db), level_(levelOf(db)) {
    if (level_ > 1) db_.executeUpdate(QStringLiteral("PRAGMA synchronous = NORMAL"));
  }
  ~RelaxedSync() {
    if (level_ > 1) db_.executeUpdate(QStringLiteral("PRAGMA synchronous = ") + QString::number(level_));
  }
  RelaxedSync(const RelaxedSync&) = delete;
  RelaxedSync& operator=(const RelaxedSync&) = delete;

 private:
  static qint64 levelOf(Connection& db) {
    ResultSet rs = db.executeQuery(QStringLiteral("PRAGMA synchronous"));
    return rs.next() ? rs.longLongIntForColumn(0) : 0;
  }
  Connection& db_;
  const qint64 level_;
};
}  // namespace

bool MessageSearchIndexer::indexRows(Connection& db, const IndexedTable& table, int rows, bool& ok) {
  return indexPending(db, table, rows, ok) || indexNewRows(db, table, rows, ok) || indexBacklog(db, table, rows, ok);
}

bool MessageSearchIndexer::indexTurn(Connection& db, bool& failed) {
  failed = false;
  std::vector<IndexedTable> tables;
  for (const IndexedTable& table : searchindex::indexedTables())
    if (searchindex::stateOf(db, table) != searchindex::State::Missing) tables.push_back(table);
  if (tables.empty()) return false;
  const RelaxedSync relaxed(db);
  if (!db.beginTransaction()) {
    failed = true;
    return false;
  }
  const auto started = std::chrono::steady_clock::now();
  bool ok = true;
  bool more = true;
  // Steps of a few rows until the turn's time or rows are spent: the commit's flush of the new
  // entries grows with the rows, so both bound the whole turn.
  for (int taken = 0; ok && more && taken < kTurnRows && std::chrono::steady_clock::now() - started < kTurnWork;
       taken += kBatchRows) {
    more = false;
    for (const IndexedTable& table : tables) more = indexRows(db, table, kBatchRows, ok) || more;
  }
  if (ok && db.commit()) return more;
  DLogError("DB search index: turn failed: %@", db.lastErrorMessage());
  db.rollback();
  failed = true;
  return false;
}

namespace {
// What a merge step changes: the segments' places and extents, and the hint of a merge under way.
QString segmentsOf(Connection& db, const IndexedTable& table) {
  ResultSet rs = db.executeQuery(
      statementFor("SELECT group_concat(level || ' ' || idx || ' ' || start_block || ' ' || leaves_end_block || ' ' || "
                   "end_block || ' ' || length(root), ';') || ' ' || IFNULL((SELECT quote(value) FROM %2_stat WHERE "
                   "id = 1), '') FROM %2_segdir",
                   table));
  return rs.next() ? rs.stringForColumn(0) : QString();
}
}  // namespace

bool MessageSearchIndexer::mergeTurn(Connection& db, bool& failed) {
  failed = false;
  const RelaxedSync relaxed(db);
  const QString merge =
      QStringLiteral("merge=") + QString::number(kMergeStepPages) + QLatin1Char(',') + QString::number(kMergeSegments);
  const auto started = std::chrono::steady_clock::now();
  for (const IndexedTable& table : searchindex::indexedTables()) {
    if (searchindex::stateOf(db, table) == searchindex::State::Missing) continue;
    if (!db.beginTransaction()) {
      failed = true;
      return false;
    }
    const QString segments = segmentsOf(db, table);
    const QString sql = searchindex::statementFor("INSERT INTO %2 (%2) VALUES (?)", table);
    bool merged = false;
    bool gathered = false;
    bool ok = true;
    // Small steps until the turn's pages or time are spent: SQLite counts a leaf of one list of
    // rows as one page however long the list, so one step of many pages could write every common
    // gram of a shard whole. The first step is taken whatever the time: on a loaded machine the
    // time could be spent before it, the turn would find nothing merged, and the rows' turns that
    // follow would fill a level.
    for (int pages = 0;
         ok && pages < kMergePages && (pages == 0 || std::chrono::steady_clock::now() - started < kMergeWork);
         pages += kMergeStepPages) {
      const int before = db.totalChanges();
      ok = db.executeUpdate(sql, {merge});
      // SQLite's own measure: fewer than two changes means the merge found nothing to do. Then a
      // sealed shard's segments are gathered for the next steps to merge, once a turn.
      if (ok && db.totalChanges() - before < 2) {
        if (gathered || !searchindex::gatherSealedShard(db, table, ok)) break;
        gathered = true;
      }
      merged = true;
    }
    if (!ok || !db.commit()) {
      DLogError("DB search index of %s: merge failed: %@", table.table, db.lastErrorMessage());
      db.rollback();
      failed = true;
      return false;
    }
    // One table's merge per turn. A merge that reports work but leaves the segments as they were
    // would be asked again forever: the next table goes on.
    if (!merged) continue;
    if (segmentsOf(db, table) != segments) return true;
    DLogError("DB search index of %s: a merge made no progress", table.table);
  }
  return false;
}

void MessageSearchIndexer::checkpointTurn(Connection& db) {
  // Passive: it copies what no reader still needs and never waits for one.
  ResultSet rs = db.executeQuery(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
  if (!rs.next() || rs.failed()) DLogError("DB search index: checkpoint failed: %@", db.lastErrorMessage());
}

namespace {
qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void MessageSearchIndexer::kick() {
  lastOutsideChangeMs_ = steadyMs();
  // Changes and deletes of indexed rows add segments too.
  mergeOwed_ = true;
  if (scheduled_.exchange(true)) return;
  scheduleAfter(kKickDelay.count());
}

qint64 MessageSearchIndexer::quietWaitMs() const {
  const qint64 last = std::max<qint64>(lastOutsideChangeMs_, foreground::lastActivityMs());
  const qint64 quiet = steadyMs() - last;
  return quiet >= kKickDelay.count() ? 0 : kKickDelay.count() - quiet;
}

void MessageSearchIndexer::scheduleAfter(qint64 ms) {
  std::weak_ptr<MessageSearchIndexer> weak = weak_from_this();
  worker_->after(std::chrono::milliseconds(ms), [weak] {
    if (const auto self = weak.lock()) self->runScheduled();
  });
}

bool MessageSearchIndexer::runOnce(bool& ran, bool& failed) {
  std::lock_guard turn(turnMutex_);
  ran = false;
  if (closed_) return false;
  const std::shared_ptr<database::DatabaseQueue> queue = queue_.lock();
  if (!queue) return false;
  // Segments merged in turns of their own before more rows are indexed, so that no level of the
  // index ever fills up: a full level is merged at once, inside whatever write meets it.
  const bool merging = mergeOwed_.load();
  bool more = false;
  bool wrote = false;
  // Its own writes are not another writer's: they do not kick it.
  ran = queue->inDatabaseUnobserved([&](Connection& db) {
    if (merging) {
      wrote = mergeTurn(db, failed);
      mergeOwed_ = wrote;
      more = true;
    } else {
      const int before = db.totalChanges();
      more = indexTurn(db, failed);
      wrote = !failed && db.totalChanges() != before;
      if (wrote) mergeOwed_ = true;
    }
  });
  if (ran && wrote) checkpoint(*queue);
  if (ran) {
    ++turns_;
    std::function<void()> observer;
    {
      std::lock_guard lock(observerMutex_);
      observer = turnObserver_;
    }
    if (observer) observer();
  }
  return ran && more && !failed;
}

void MessageSearchIndexer::checkpoint(database::DatabaseQueue& queue) {
  if (!checkpointer_ && passPhrase_) {
    auto db = std::make_unique<Connection>(path_);
    if (db->open(Connection::kOpenReadWrite, passPhrase_()))
      checkpointer_ = std::move(db);
    else
      DLogError("DB search index: no checkpoint connection: %@", db->lastErrorMessage());
  }
  if (checkpointer_)
    checkpointTurn(*checkpointer_);
  else
    queue.inDatabaseUnobserved([](Connection& db) { checkpointTurn(db); });
}

void MessageSearchIndexer::setTurnObserverForTesting(std::function<void()> observer) {
  std::lock_guard lock(observerMutex_);
  turnObserver_ = std::move(observer);
}

void MessageSearchIndexer::runScheduled() {
  // Other writes or the user's work still going on: wait for them to stop.
  if (const qint64 wait = quietWaitMs()) {
    ++deferrals_;
    scheduleAfter(wait);
    return;
  }
  // Kicks from now on schedule the next run.
  scheduled_ = false;
  bool ran = false;
  bool failed = false;
  while (runOnce(ran, failed)) {
    // Writes of others or the user's work came meanwhile: they go first, the rest follows once
    // they stop.
    if (const qint64 wait = quietWaitMs()) {
      ++deferrals_;
      if (!scheduled_.exchange(true)) scheduleAfter(wait);
      return;
    }
  }
}

bool MessageSearchIndexer::drain() {
  bool ran = false;
  bool failed = false;
  while (runOnce(ran, failed)) {
  }
  return ran && !failed;
}
