#pragma once
// One keyed SQLCipher connection: updates and queries with bound values, prepared statements
// cached per SQL text, results read by column name. A connection is used by one thread at a
// time (its queue or the pool that lent it).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace database {

class ResultSet;

class Connection {
 public:
  // SQLite's open flags.
  static constexpr int kOpenReadOnly = 0x00000001;
  static constexpr int kOpenReadWrite = 0x00000002;
  static constexpr int kOpenCreate = 0x00000004;
  static constexpr int kOpenNoMutex = 0x00008000;
  // Result codes the callers tell apart.
  static constexpr int kNotADatabase = 26;  // SQLITE_NOTADB: wrong key or not a database
  // The busy-retry time-out of every connection.
  static constexpr int kBusyTimeoutMs = 2000;
  // Page cache of each connection in KiB (PRAGMA cache_size = -n), set before its first
  // statement. The write connection stores every sent and received message: the pages of the
  // message tables and their indexes it touches stay decrypted from one write to the next (a send
  // took twice as long once another connection's commits had emptied it). Read-only connections
  // are one per concurrent reader (the chat list's whole loads among them, which decrypt their
  // pages again each time, off the write queue), so they keep SQLite's own 2,000 KiB.
  static constexpr int kWriteCacheKiB = 24 * 1024;
  static constexpr int kReadOnlyCacheKiB = 2000;
  // The size a connection opened with these flags gets, before its first statement.
  static constexpr int cacheKiBForFlags(int flags) {
    return (flags & kOpenReadOnly) ? kReadOnlyCacheKiB : kWriteCacheKiB;
  }

  explicit Connection(QString path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens the file with the flags and keys it right after opening, before any statement: with
  // the file's raw key, derived from the pass phrase (its UTF-8 bytes) once per process
  // (DatabaseKey), or with the pass phrase itself while the file has no salt yet; an already open connection reports
  // success. An empty pass phrase is refused (the file would be unencrypted). A failed open logs "error opening!: %d".
  bool open(int flags, const QByteArray& passPhrase);
  bool isOpen() const { return db_ != nullptr; }
  void close();
  const QString& path() const { return path_; }

  // Runs one statement with its values bound in order (null QVariant = NULL, integers and
  // booleans, doubles, texts, byte arrays as blobs); false on any error.
  bool executeUpdate(const QString& sql, const QVariantList& arguments = {});
  // Runs several statements without arguments (schema scripts).
  bool executeStatements(const QString& sql);
  // A query with bound values; an invalid result set (next() false, failed() true) on error.
  ResultSet executeQuery(const QString& sql, const QVariantList& arguments = {});

  bool tableExists(const QString& table);
  bool columnExists(const QString& column, const QString& table);
  qint64 lastInsertRowId() const;
  int changes() const;
  // Rows changed since the connection opened, by triggers too.
  int totalChanges() const;
  int lastErrorCode() const;
  QString lastErrorMessage() const;

  // Prepared statements are cached per SQL text (on by default).
  void setShouldCacheStatements(bool cache);
  bool shouldCacheStatements() const { return cacheStatements_; }

  bool beginTransaction();
  bool commit();
  bool rollback();
  bool inTransaction() const { return inTransaction_; }
  // True while no transaction is open on the file, however one was begun: each write then
  // stands on its own.
  bool autocommit() const;

  sqlite3* handle() const { return db_; }

  // What the connection holds in memory, in bytes: its page cache, the parsed schema and the
  // prepared statements.
  struct MemoryUse {
    qint64 cache = 0;
    qint64 schema = 0;
    qint64 statements = 0;
    MemoryUse& operator+=(const MemoryUse& other);
  };
  // Connections' memory before and after their page caches and cached statements were given back.
  struct MemoryRelease {
    int connections = 0;
    MemoryUse before;
    MemoryUse after;
    MemoryRelease& operator+=(const MemoryRelease& other);
  };
  MemoryUse memoryUse() const;
  // Gives back the page cache's pages that no statement holds and the cached statements that no
  // open result set uses. The cache keeps what it read, up to its size, until the connection
  // closes; the next reads decrypt those pages again and prepare their statements again.
  MemoryRelease releaseMemory();

  struct Statement;  // a prepared statement and its column names

 private:
  friend class ResultSet;
  std::shared_ptr<Statement> prepare(const QString& sql, const QVariantList& arguments);
  void release(const std::shared_ptr<Statement>& statement);
  void setCacheSizeOnce();

  QString path_;
  sqlite3* db_ = nullptr;
  bool cacheStatements_ = true;
  bool inTransaction_ = false;
  int cacheKiB_ = 0;
  bool cacheSizeSet_ = false;
  QByteArray keyId_;  // the raw key this connection holds (DatabaseKey), if any
  int lastError_ = 0;
  QString lastMessage_;
  QHash<QString, std::shared_ptr<Statement>> cache_;
};

}  // namespace database
