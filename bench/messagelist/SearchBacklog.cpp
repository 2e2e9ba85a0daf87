/*
 * Puts an account's search index back to the state where its stored rows all wait, and counts how
 * many still do. The restart is one transaction on the account's queue; then the indexer is kicked
 * and the count polled until it falls. NotedInput stands apart: a thread that notes user activity
 * for as long as the object lives.
 */
#include "SearchBacklog.h"

#include <QElapsedTimer>
#include <QThread>

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/ResultSet.h"
#include "core/foundation/ForegroundActivity.h"

namespace bench {

namespace {

// Callers take a negative answer as a failure, so an empty table has to answer 0: count(*) does so
// by itself, MAX(id) needs its IFNULL.
qint64 number(database::Connection& db, const char* sql, const searchindex::IndexedTable& table) {
  database::ResultSet rs = db.executeQuery(searchindex::statementFor(sql, table));
  return rs.next() ? rs.longLongIntForColumn(0) : -1;
}

}  // namespace

qint64 searchBacklogLeft(const QString& account) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  qint64 left = -1;
  if (!queue) return left;
  // On the write queue: between two of the indexer's batches, never inside one.
  queue->inDatabase([&](database::Connection& db) {
    left = 0;
    for (const auto& table : searchindex::indexedTables()) {
      const qint64 n = number(db, "SELECT count(*) FROM %1 WHERE id <= (SELECT below FROM %4)", table);
      // One unreadable table makes the sum -1 for good: 40 and then -1 give -1, not 39.
      left = n < 0 || left < 0 ? -1 : left + n;
    }
  });
  return left;
}

bool restartSearchBacklog(const QString& account, QString& problem) {
  DataBaseManager& manager = DataBaseManager::instance();
  const auto queue = manager.getDBQueueWithAccountName(account);
  const auto indexer = manager.searchIndexerWithAccountName(account);
  if (!queue || !indexer) {
    problem = QStringLiteral("backlog: the account is not open");
    return false;
  }
  bool ok = queue->inTransaction([&](database::Connection& db, bool& rollback) {
    for (const auto& table : searchindex::indexedTables()) {
      const qint64 newest = number(db, "SELECT IFNULL(MAX(id), 0) FROM %1", table);
      // After a first failure the remaining statements are skipped and the transaction rolls back.
      // With a newest id of 500, below and above both become 500, so the count of ids up to below
      // takes in the whole table.
      rollback =
          rollback || newest < 0 || !db.executeUpdate(searchindex::statementFor("DELETE FROM %2", table)) ||
          !db.executeUpdate(searchindex::statementFor("DELETE FROM %3", table)) ||
          !db.executeUpdate(searchindex::statementFor("UPDATE %4 SET below = ?, above = ?", table), {newest, newest});
    }
  });
  // Read before the kick and required to be above 0, since the wait below knows the first batch
  // only by this count falling.
  const qint64 total = searchBacklogLeft(account);
  if (!ok || total <= 0) {
    problem = QStringLiteral("backlog: the index was not put back");
    return false;
  }
  indexer->kick();
  QElapsedTimer waited;
  waited.start();
  while (searchBacklogLeft(account) == total && waited.elapsed() < 10000) QThread::msleep(5);
  if (searchBacklogLeft(account) >= total) {
    problem = QStringLiteral("backlog: the indexer never began");
    return false;
  }
  return true;
}

// The thread reads stop_ at once, so stop_ has to stay declared before thread_.
NotedInput::NotedInput()
    : thread_([this] {
        while (!stop_) {
          foreground::noteActivity();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }) {}

NotedInput::~NotedInput() {
  stop_ = true;
  thread_.join();
}

}  // namespace bench
