/*
 * Funnels every use of the connection through run(), which hands the block to the serial queue
 * with sync() and reports whether it really ran. Transactions are layered on inDatabase(), so the
 * change observer is called only after the commit or rollback is done. Once close() has dropped
 * the connection, later calls find none and return false.
 */
#include "core/database/DatabaseQueue.h"

#include <QFileInfo>

#include "core/database/DatabaseCallers.h"

namespace database {

std::shared_ptr<DatabaseQueue> DatabaseQueue::open(const QString& path, const PassPhraseProvider& passPhrase,
                                                   int flags) {
  auto connection = std::make_unique<Connection>(path);
  if (!connection->open(flags, passPhrase ? passPhrase() : QByteArray())) return nullptr;
  return std::shared_ptr<DatabaseQueue>(new DatabaseQueue(path, std::move(connection)));
}

DatabaseQueue::DatabaseQueue(QString path, std::unique_ptr<Connection> connection)
    : path_(std::move(path)),
      connection_(std::move(connection)),
      queue_(platform::DispatchQueue::create(QStringLiteral("DNMR.Database.") + QFileInfo(path_).fileName())) {}

DatabaseQueue::~DatabaseQueue() {
  // The last holder may be a block of this very queue; then close right here.
  if (queue_->isCurrent()) {
    // sync() does not run a block when called from its own queue, so close() would do nothing
    // here.
    connection_.reset();
    return;
  }
  close();
}

bool DatabaseQueue::inDatabase(const std::function<void(Connection&)>& block) {
  return run(block, true);
}

bool DatabaseQueue::inDatabaseUnobserved(const std::function<void(Connection&)>& block) {
  return run(block, false);
}

bool DatabaseQueue::run(const std::function<void(Connection&)>& block, bool observed) {
  callers::noteCall();
  // Stays false when the queue accepts the block but the connection is already gone.
  bool ran = false;
  const bool waited = queue_->sync([&] {
    if (!connection_ || !connection_->isOpen()) return;
    const int before = connection_->totalChanges();
    block(*connection_);
    ran = true;
    if (!observed || !connection_ || connection_->totalChanges() == before) return;
    std::function<void()> observer;
    {
      // Copied under the lock but called outside it, so an observer may itself call
      // setChangeObserver() without locking the mutex twice.
      std::lock_guard lock(observerMutex_);
      observer = observer_;
    }
    if (observer) observer();
  });
  return waited && ran;
}

void DatabaseQueue::setChangeObserver(std::function<void()> observer) {
  std::lock_guard lock(observerMutex_);
  observer_ = std::move(observer);
}

bool DatabaseQueue::inTransaction(const std::function<void(Connection&, bool& rollback)>& block) {
  bool committed = false;
  const bool ran = inDatabase([&](Connection& db) {
    if (!db.beginTransaction()) return;
    bool rollback = false;
    block(db, rollback);
    if (rollback) {
      db.rollback();
    } else if (!db.commit()) {
      // A failed commit can leave the transaction open, and the next block would then start inside
      // it.
      db.rollback();
    } else {
      committed = true;
    }
  });
  // False also covers a rollback the block asked for and a transaction that could not begin.
  return ran && committed;
}

Connection::MemoryRelease DatabaseQueue::releaseMemory() {
  callers::noteCall();
  Connection::MemoryRelease release;
  queue_->sync([&] {
    if (connection_) release = connection_->releaseMemory();
  });
  return release;
}

void DatabaseQueue::close() {
  queue_->sync([&] { connection_.reset(); });
}

}  // namespace database
