#pragma once
// Read connections of a database file, opened on demand (one per concurrent reader, keyed on
// open) and lent to one caller at a time; the block runs on the caller's thread.
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"

namespace database {

class DatabasePool {
 public:
  // A pool of connections opened with the flags (read-only without SQLite's mutex by default).
  static std::shared_ptr<DatabasePool> create(const QString& path, PassPhraseProvider passPhrase,
                                              int flags = Connection::kOpenReadOnly | Connection::kOpenNoMutex);
  ~DatabasePool();

  // Runs the block on a free connection; false when no connection could be opened.
  bool inDatabase(const std::function<void(Connection&)>& block);
  // Idle connections a release keeps open: a burst of reads side by side opens one each, and
  // every one kept holds its schema and statements (a quarter of a MiB in an account database).
  static constexpr int kIdleKeptAfterRelease = 4;

  // Gives back the unused page cache of every connection: the idle ones' now, on the caller's
  // thread (the figures are theirs), those lent out as they come back; idle connections beyond
  // kIdleKeptAfterRelease are closed (their figures count them as given back whole), and so is a
  // lent one coming back to as many idle ones. A later burst opens new ones on the held key.
  Connection::MemoryRelease releaseMemory();
  // Closes the idle connections; connections in use close when they come back.
  void close();
  int openConnectionCount() const;
  const QString& path() const { return path_; }

 private:
  DatabasePool(QString path, PassPhraseProvider passPhrase, int flags);
  // A connection and the count of releases when it was lent.
  std::unique_ptr<Connection> take(quint64& releases);
  void giveBack(std::unique_ptr<Connection> connection, quint64 releasesWhenLent);

  const QString path_;
  const PassPhraseProvider passPhrase_;
  const int flags_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;
  bool closed_ = false;
  quint64 releases_ = 0;  // releaseMemory calls so far
};

}  // namespace database
