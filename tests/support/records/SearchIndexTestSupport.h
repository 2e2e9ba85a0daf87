#pragma once
// Helpers of the message search index tests: a bare connection on the signed-in account's file
// (as another program or a benchmark writes it), the write queue held shut so that the indexer
// cannot run, the state of an index set, and the scan the search made before it had an index.
#include <gtest/gtest.h>

#include <QList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/ResultSet.h"
#include "core/database/records/ChatSearch.h"

namespace searchtest {

inline std::unique_ptr<database::Connection> bareConnection(const QString& accountName) {
  auto db = std::make_unique<database::Connection>(DataBaseManager::databasePathForAccount(accountName));
  if (!db->open(database::Connection::kOpenReadWrite, DataBaseManager::getSecureUUID().toUtf8())) return nullptr;
  return db;
}

inline qint64 number(database::Connection& db, const QString& sql, const QVariantList& values = {}) {
  database::ResultSet rs = db.executeQuery(sql, values);
  return rs.next() ? rs.longLongIntForColumn(0) : -1;
}

// Rows of a table of the index set (%2 index, %3 pending, %4 backlog ...).
inline qint64 number(database::Connection& db, const char* sql, const searchindex::IndexedTable& table) {
  return number(db, searchindex::statementFor(sql, table));
}

// Rows without an up-to-date entry: the pending ids and the searchable rows inserted since the
// index last caught up.
inline qint64 waiting(database::Connection& db, const searchindex::IndexedTable& table) {
  return number(db,
                "SELECT count(*) FROM (SELECT id FROM %3 UNION SELECT id FROM %1 WHERE id > (SELECT above FROM %4) AND "
                "msg_type IN (%5))",
                table);
}

// Holds the queue inside a block of its own until destroyed: nothing else runs on it meanwhile.
class QueueHold {
 public:
  explicit QueueHold(std::shared_ptr<database::DatabaseQueue> queue) {
    thread_ = std::thread([this, queue] {
      queue->inDatabase([this](database::Connection&) {
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      });
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  ~QueueHold() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
  std::thread thread_;
};

inline void drain() {
  const auto indexer = DataBaseManager::instance().getSearchIndexer();
  ASSERT_TRUE(indexer);
  ASSERT_TRUE(indexer->drain());
}

template <typename Record>
QList<qint64> ids(const QList<std::shared_ptr<Record>>& rows) {
  QList<qint64> list;
  for (const auto& row : rows) list.append(row->chatId().value_or(-1));
  return list;
}

// The search as it ran before the index: the statement over every row, then the literal check.
template <typename Record>
QList<qint64> scanned(const char* sql, const QVariantList& values, const QString& keyword) {
  QList<std::shared_ptr<Record>> rows;
  EXPECT_TRUE(
      records::inReadPool([&](database::Connection& db) { rows = messagetable::queryAll<Record>(db, sql, values); }));
  QList<std::shared_ptr<Record>> kept;
  for (const auto& row : rows)
    if (messagetable::seenTextMatches(*row, keyword)) kept.append(row);
  return ids(kept);
}

}  // namespace searchtest
