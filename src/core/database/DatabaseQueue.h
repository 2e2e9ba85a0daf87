#pragma once
// One read-write connection of a database file behind a serial queue: every block runs on the
// queue, one at a time, and the caller waits for it.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "core/database/Connection.h"
#include "platform/DispatchQueue.h"

namespace database {

// The pass phrase of a new connection, asked for every time one opens.
using PassPhraseProvider = std::function<QByteArray()>;

class DatabaseQueue {
 public:
  // Opens the file with the flags (read-write and create by default), keyed right after the
  // open; nullptr when it cannot be opened.
  static std::shared_ptr<DatabaseQueue> open(const QString& path, const PassPhraseProvider& passPhrase,
                                             int flags = Connection::kOpenReadWrite | Connection::kOpenCreate);
  ~DatabaseQueue();

  // Runs the block on the connection and waits. False when the block did not run: the queue is
  // closed, or the caller is already inside a block of this queue (waiting would dead-lock).
  bool inDatabase(const std::function<void(Connection&)>& block);
  // The same without telling the change observer: for the observer's own writes, so that waiting
  // for the queue it never misses another writer's change.
  bool inDatabaseUnobserved(const std::function<void(Connection&)>& block);
  // The same inside a transaction, committed unless the block sets rollback (or a statement of
  // the commit fails).
  bool inTransaction(const std::function<void(Connection&, bool& rollback)>& block);
  // Gives back the connection's unused page cache, on the queue, and waits; nothing (no
  // connection counted) when it did not run, as for inDatabase.
  Connection::MemoryRelease releaseMemory();
  void close();
  const QString& path() const { return path_; }
  // Called on the queue after each block that changed rows (nothing: no call). It must not
  // wait on the queue.
  void setChangeObserver(std::function<void()> observer);

 private:
  DatabaseQueue(QString path, std::unique_ptr<Connection> connection);
  bool run(const std::function<void(Connection&)>& block, bool observed);
  QString path_;
  std::unique_ptr<Connection> connection_;  // touched only on queue_
  platform::DispatchQueue::Ptr queue_;
  std::mutex observerMutex_;
  std::function<void()> observer_;
};

}  // namespace database
