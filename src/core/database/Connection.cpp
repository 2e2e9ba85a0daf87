#include "core/database/Connection.h"

#include <sqlite3.h>

#include "core/database/DatabaseKey.h"
#include "core/database/ResultSet.h"
#include "core/database/Statement.h"
#include "core/foundation/Log.h"

namespace database {

Connection::Connection(QString path) : path_(std::move(path)) {}

Connection::~Connection() {
  close();
}

bool Connection::open(int flags, const QByteArray& passPhrase) {
  if (db_) return true;
  // Without a pass phrase SQLCipher would read and write the file in the clear.
  if (passPhrase.isEmpty()) {
    lastError_ = SQLITE_MISUSE;
    lastMessage_ = QStringLiteral("no pass phrase");
    DLogDebug("%s refused: no pass phrase", __func__);
    return false;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    DLogDebug("error opening!: %d", rc);
    if (db) sqlite3_close(db);
    lastError_ = rc;
    return false;
  }
  // The key goes on before anything reads the file: the raw key derived once for the file's
  // salt, or, for a file without one yet, the pass phrase (SQLCipher derives it and makes the salt).
  DatabaseKey::Lease lease = DatabaseKey::acquire(path_, passPhrase);
  const QByteArray& key = lease.keyText.isEmpty() ? passPhrase : lease.keyText;
  if (sqlite3_key(db, key.constData(), static_cast<int>(key.size())) != SQLITE_OK) {
    lastError_ = sqlite3_errcode(db);
    lastMessage_ = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    DatabaseKey::release(lease.id);
    return false;
  }
  keyId_ = lease.id;
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  db_ = db;
  cacheKiB_ = cacheKiBForFlags(flags);
  cacheSizeSet_ = false;
  return true;
}

void Connection::setCacheSizeOnce() {
  // Not at open: the pragma reads the schema, which derives the key, and a pool opens
  // connections before anyone reads.
  if (cacheSizeSet_ || !db_) return;
  cacheSizeSet_ = true;
  const QByteArray pragma = "PRAGMA cache_size = -" + QByteArray::number(cacheKiB_);
  sqlite3_exec(db_, pragma.constData(), nullptr, nullptr, nullptr);
}

void Connection::close() {
  if (!db_) return;
  cache_.clear();  // finalizes the cached statements
  if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
  sqlite3_close_v2(db_);
  db_ = nullptr;
  DatabaseKey::release(keyId_);
  keyId_.clear();
}

std::shared_ptr<Connection::Statement> Connection::prepare(const QString& sql, const QVariantList& arguments) {
  if (!db_) {
    lastError_ = SQLITE_MISUSE;
    lastMessage_ = QStringLiteral("database not open");
    return nullptr;
  }
  setCacheSizeOnce();
  std::shared_ptr<Statement> statement;
  if (cacheStatements_) {
    const auto it = cache_.constFind(sql);
    if (it != cache_.constEnd() && !(*it)->inUse) statement = *it;
  }
  if (!statement) {
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &raw, nullptr);
    if (rc != SQLITE_OK) {
      lastError_ = rc;
      lastMessage_ = QString::fromUtf8(sqlite3_errmsg(db_));
      DLogDebug("%s prepare failed (%d): %@", __func__, rc, lastMessage_);
      sqlite3_finalize(raw);
      return nullptr;
    }
    statement = std::make_shared<Statement>(raw);
    // A statement in use by an open result set stays out of the cache; its copy is made fresh.
    if (cacheStatements_ && !cache_.contains(sql)) cache_.insert(sql, statement);
  }
  if (!statement->bind(arguments)) {
    lastError_ = sqlite3_errcode(db_);
    lastMessage_ = QString::fromUtf8(sqlite3_errmsg(db_));
    statement->reset();
    return nullptr;
  }
  statement->inUse = true;
  return statement;
}

void Connection::release(const std::shared_ptr<Statement>& statement) {
  if (!statement) return;
  statement->reset();
  statement->inUse = false;
}

bool Connection::executeUpdate(const QString& sql, const QVariantList& arguments) {
  const std::shared_ptr<Statement> statement = prepare(sql, arguments);
  if (!statement) return false;
  int rc = sqlite3_step(statement->handle);
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement->handle);  // an update that returns rows
  const bool ok = rc == SQLITE_DONE;
  if (!ok) {
    lastError_ = rc;
    lastMessage_ = QString::fromUtf8(sqlite3_errmsg(db_));
  } else {
    lastError_ = SQLITE_OK;
    lastMessage_.clear();
  }
  release(statement);
  return ok;
}

Connection::MemoryUse& Connection::MemoryUse::operator+=(const MemoryUse& other) {
  cache += other.cache;
  schema += other.schema;
  statements += other.statements;
  return *this;
}

Connection::MemoryRelease& Connection::MemoryRelease::operator+=(const MemoryRelease& other) {
  connections += other.connections;
  before += other.before;
  after += other.after;
  return *this;
}

Connection::MemoryUse Connection::memoryUse() const {
  MemoryUse use;
  if (!db_) return use;
  auto figure = [this](int what) {
    int current = 0, highest = 0;
    return sqlite3_db_status(db_, what, &current, &highest, 0) == SQLITE_OK ? qint64(current) : qint64(0);
  };
  use.cache = figure(SQLITE_DBSTATUS_CACHE_USED);
  use.schema = figure(SQLITE_DBSTATUS_SCHEMA_USED);
  use.statements = figure(SQLITE_DBSTATUS_STMT_USED);
  return use;
}

Connection::MemoryRelease Connection::releaseMemory() {
  MemoryRelease release;
  if (!db_) return release;
  release.connections = 1;
  release.before = memoryUse();
  // Over a session's distinct queries the cached statements come to MiBs; preparing one again
  // when it is next used takes microseconds.
  for (auto it = cache_.begin(); it != cache_.end();) it = (*it)->inUse ? std::next(it) : cache_.erase(it);
  sqlite3_db_release_memory(db_);
  release.after = memoryUse();
  return release;
}

bool Connection::autocommit() const {
  return !db_ || sqlite3_get_autocommit(db_) != 0;
}

bool Connection::executeStatements(const QString& sql) {
  if (!db_) return false;
  setCacheSizeOnce();
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
  lastError_ = rc;
  lastMessage_ = message ? QString::fromUtf8(message) : QString();
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

ResultSet Connection::executeQuery(const QString& sql, const QVariantList& arguments) {
  std::shared_ptr<Statement> statement = prepare(sql, arguments);
  if (!statement) {
    ResultSet failed;
    failed.failed_ = true;
    return failed;
  }
  auto state = std::make_unique<ResultSet::State>();
  state->connection = this;
  state->statement = std::move(statement);
  return ResultSet(std::move(state));
}

bool Connection::tableExists(const QString& table) {
  ResultSet rs = executeQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = ?"),
                              {table.toLower()});
  return rs.next();
}

bool Connection::columnExists(const QString& column, const QString& table) {
  if (!tableExists(table)) return false;
  // The table name cannot be bound; it comes from sqlite_master, quoted as an identifier.
  QString quoted = table;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  ResultSet rs = executeQuery(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
  while (rs.next()) {
    if (rs.stringForColumn(QStringLiteral("name")).compare(column, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

qint64 Connection::lastInsertRowId() const {
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Connection::changes() const {
  return db_ ? sqlite3_changes(db_) : 0;
}

int Connection::totalChanges() const {
  return db_ ? sqlite3_total_changes(db_) : 0;
}

int Connection::lastErrorCode() const {
  return lastError_;
}

QString Connection::lastErrorMessage() const {
  return lastMessage_;
}

void Connection::setShouldCacheStatements(bool cache) {
  cacheStatements_ = cache;
  if (!cache) cache_.clear();
}

bool Connection::beginTransaction() {
  if (!executeUpdate(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"))) return false;
  inTransaction_ = true;
  return true;
}

bool Connection::commit() {
  const bool ok = executeUpdate(QStringLiteral("COMMIT TRANSACTION"));
  if (ok) inTransaction_ = false;
  return ok;
}

bool Connection::rollback() {
  const bool ok = executeUpdate(QStringLiteral("ROLLBACK TRANSACTION"));
  // A failed commit may already have rolled the transaction back.
  if (ok || (db_ && sqlite3_get_autocommit(db_))) inTransaction_ = false;
  return ok;
}

}  // namespace database
