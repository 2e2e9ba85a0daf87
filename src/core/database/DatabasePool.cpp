#include "core/database/DatabasePool.h"

#include "core/database/DatabaseCallers.h"

namespace database {

std::shared_ptr<DatabasePool> DatabasePool::create(const QString& path, PassPhraseProvider passPhrase, int flags) {
  return std::shared_ptr<DatabasePool>(new DatabasePool(path, std::move(passPhrase), flags));
}

DatabasePool::DatabasePool(QString path, PassPhraseProvider passPhrase, int flags)
    : path_(std::move(path)), passPhrase_(std::move(passPhrase)), flags_(flags) {}

DatabasePool::~DatabasePool() = default;

std::unique_ptr<Connection> DatabasePool::take(quint64& releases) {
  {
    std::lock_guard lock(mutex_);
    releases = releases_;
    if (closed_) return nullptr;
    if (!idle_.empty()) {
      std::unique_ptr<Connection> connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  // Opening (key derivation included) happens outside the lock, so readers do not queue behind it.
  auto connection = std::make_unique<Connection>(path_);
  if (!connection->open(flags_, passPhrase_ ? passPhrase_() : QByteArray())) return nullptr;
  std::lock_guard lock(mutex_);
  ++open_;
  return connection;
}

void DatabasePool::giveBack(std::unique_ptr<Connection> connection, quint64 releasesWhenLent) {
  std::unique_lock lock(mutex_);
  const bool releaseAsked = !closed_ && releases_ != releasesWhenLent;
  // After a release, one coming back to as many idle ones as a release keeps is closed.
  if (closed_ || (releaseAsked && idle_.size() >= static_cast<size_t>(kIdleKeptAfterRelease))) {
    --open_;
    lock.unlock();
    return;  // closes it, outside the lock
  }
  lock.unlock();
  // A release asked for while it was lent, done here on the thread that holds it.
  if (releaseAsked) connection->releaseMemory();
  lock.lock();
  if (closed_) {
    --open_;
    return;
  }
  idle_.push_back(std::move(connection));
}

bool DatabasePool::inDatabase(const std::function<void(Connection&)>& block) {
  callers::noteCall();
  quint64 releases = 0;
  std::unique_ptr<Connection> connection = take(releases);
  if (!connection) return false;
  block(*connection);
  giveBack(std::move(connection), releases);
  return true;
}

Connection::MemoryRelease DatabasePool::releaseMemory() {
  Connection::MemoryRelease release;
  std::vector<std::unique_ptr<Connection>> closing;
  {
    // Under the lock: an idle connection is nobody's, and giving back its pages takes microseconds.
    std::lock_guard lock(mutex_);
    ++releases_;
    while (idle_.size() > static_cast<size_t>(kIdleKeptAfterRelease)) {
      closing.push_back(std::move(idle_.front()));
      idle_.erase(idle_.begin());
      --open_;
    }
    for (const std::unique_ptr<Connection>& connection : idle_) release += connection->releaseMemory();
  }
  for (const std::unique_ptr<Connection>& connection : closing) {
    Connection::MemoryRelease closed;
    closed.connections = 1;
    closed.before = connection->memoryUse();
    release += closed;
  }
  return release;  // the closing ones close here, outside the lock
}

void DatabasePool::close() {
  std::vector<std::unique_ptr<Connection>> closing;
  std::lock_guard lock(mutex_);
  closed_ = true;
  open_ -= static_cast<int>(idle_.size());
  closing.swap(idle_);
}

int DatabasePool::openConnectionCount() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace database
