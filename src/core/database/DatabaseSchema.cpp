// The schema step: key check, one transaction of first install or migration ladder, completion and
// index tail, then the repairs; and moving an unreadable or damaged file aside.
#include "core/database/DatabaseSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>
#include <optional>

#include "core/database/DatabaseMigration.h"
#include "core/database/DatabaseRepairs.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"

using database::Connection;
using database::ResultSet;

namespace {

// SQLite's "malformed" (the extended codes keep it in their low byte).
constexpr int kDamaged = 11;
bool isDamaged(int code) {
  return (code & 0xff) == kDamaged;
}

// A pragma is sent as a query whose one result row is stepped once.
void sendPragma(Connection& db, const QString& pragma) {
  ResultSet rs = db.executeQuery(pragma);
  rs.next();
  rs.close();
}

// The file records its own schema date, so that a lost preference store cannot make the ladder
// run its data-changing statements again on a current file.
bool stampFile(Connection& db) {
  const bool ok = db.executeStatements(QStringLiteral("PRAGMA user_version = %1").arg(DatabaseSchema::kCurrentDate));
  if (!ok) DLogDebug("DB stamp schema date failed: %@", db.lastErrorMessage());
  return ok;
}

// The tables of the file by lower-case name; nothing when they cannot be read.
std::optional<QSet<QString>> tableNames(Connection& db) {
  ResultSet rs = db.executeQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
  QSet<QString> names;
  while (rs.next()) names.insert(rs.stringForColumn(0).toLower());
  if (rs.failed()) return std::nullopt;
  return names;
}

// Every table and index of a new file that the file lacks; false when a table could not be made.
bool completeSchema(Connection& db, const QSet<QString>& tables, bool firstInstall) {
  for (const DatabaseSchema::TableStatement& table : DatabaseSchema::firstInstallTables()) {
    if (tables.contains(table.table.toLower())) continue;
    if (!firstInstall) DLogDebug("DB table %@ missing, created", table.table);
    // The step is rolled back then; stopping keeps the cause in the connection's last error.
    if (!DatabaseSchema::createTable(db, table.table)) return false;
  }
  static const QString plain = QStringLiteral("CREATE INDEX ");
  static const QString guarded = QStringLiteral("CREATE INDEX IF NOT EXISTS ");
  for (QString sql : DatabaseSchema::firstInstallIndexes()) {
    if (!sql.startsWith(guarded)) sql.replace(0, plain.size(), guarded);
    db.executeUpdate(sql);  // an index on a column an odd file lacks is left out
  }
  return true;
}

// Logs when the account's stored schema version is missing or older; true then.
bool logOutdated(const QString& accountName) {
  const QString stored = DatabaseSchema::storedVersion(accountName);
  const bool outdated = stored.isNull() || stored != DatabaseSchema::currentVersion();
  if (outdated) DLogDebug("DB so old %@", stored.isNull() ? QStringLiteral("(null)") : stored);
  return outdated;
}

void runIndexTail(Connection& db) {
  for (const QString& sql : DatabaseSchema::indexTail()) db.executeUpdate(sql);
}

// The schema work of the step, inside its transaction; false when the file cannot be made current.
bool buildSchema(const QString& accountName, bool outdated, Connection& db) {
  const std::optional<QSet<QString>> tables = tableNames(db);
  if (!tables) return false;
  // Only a file without any table gets the whole schema: a file that merely exists may be one
  // whose first install never committed.
  const bool firstInstall = tables->isEmpty();
  const int fileDate = DatabaseSchema::fileSchemaDate(db);
  if (firstInstall) {
    DLogDebug("Table First Install");
  } else if (outdated || (fileDate > 0 && fileDate < DatabaseSchema::kCurrentDate)) {
    // The file's own date, when it carries one, decides over the stored version.
    DLogDebug("update DB schema");
    int oldDate = 0;
    int oldVersion = 0;
    DatabaseSchema::splitVersion(DatabaseSchema::storedVersion(accountName), oldDate, oldVersion);
    int newDate = 0;
    int newVersion = 0;
    DatabaseSchema::splitVersion(DatabaseSchema::currentVersion(), newDate, newVersion);
    DLogDebug("old db date %d and version %d", oldDate, oldVersion);
    DLogDebug("new db date %d and version %d", newDate, newVersion);
    if (fileDate >= DatabaseSchema::kCurrentDate) {
      DLogDebug("DB file already at schema date %d, ladder skipped", fileDate);
    } else {
      DatabaseMigration::migrate(db, fileDate > 0 ? fileDate : oldDate);
    }
  }
  const std::optional<QSet<QString>> now = firstInstall ? tables : tableNames(db);
  if (!now || !completeSchema(db, *now, firstInstall)) return false;
  // Search works without its index (it scans then): a file whose index could not be made opens.
  if (!searchindex::ensureSchema(db)) DLogError("DB search index not made: %@", db.lastErrorMessage());
  // The file now holds the current schema (a newer client's file keeps its own date).
  if (DatabaseSchema::fileSchemaDate(db) < DatabaseSchema::kCurrentDate && !stampFile(db)) return false;
  runIndexTail(db);
  return true;
}

bool moveFile(const QString& from, const QString& to) {
  if (!QFileInfo::exists(from)) return true;
  return QFile::rename(from, to);
}

DatabaseSchema::MoveAsideProbe& moveAsideProbe() {
  static DatabaseSchema::MoveAsideProbe probe;
  return probe;
}

// A file's logs go before the file itself: a file left behind without its log would open as an
// older file, and SQLite removes a log that it finds beside an empty new file.
const char* const kMovedInOrder[] = {"-wal", "-shm", "-journal", ""};
const QString kPartialSuffix = QStringLiteral(".partial");

}  // namespace

QString DatabaseSchema::currentVersion() {
  return QStringLiteral("2701030_1");
}

QString DatabaseSchema::storedVersion(const QString& accountName) {
  return AccountPreferenceManager::instance().getSQLTableVersion(accountName);
}

void DatabaseSchema::storeVersion(const QString& version, const QString& accountName) {
  AccountPreferenceManager::instance().setSQLTableVersion(version, accountName);
}

void DatabaseSchema::splitVersion(const QString& text, int& date, int& version) {
  date = 0;
  version = 0;
  if (text.isEmpty()) return;
  const QStringList parts = text.split(QLatin1Char('_'));
  date = parts.value(0).toInt();
  if (parts.size() > 1) version = parts.value(1).toInt();
}

int DatabaseSchema::fileSchemaDate(Connection& db) {
  ResultSet rs = db.executeQuery(QStringLiteral("PRAGMA user_version"));
  return rs.next() ? static_cast<int>(rs.longLongIntForColumn(0)) : 0;
}

bool DatabaseSchema::createGroupInfoTable(Connection& db) {
  for (const TableStatement& table : firstInstallTables()) {
    if (table.table == QLatin1String("GroupInfo")) return db.executeUpdate(table.sql);
  }
  return false;
}

bool DatabaseSchema::createTable(Connection& db, const QString& name) {
  for (const TableStatement& table : firstInstallTables()) {
    if (table.table != name) continue;
    const bool ok =
        table.sql.count(QLatin1Char(';')) > 0 ? db.executeStatements(table.sql) : db.executeUpdate(table.sql);
    if (!ok && !table.failLog.isEmpty()) DLogDebug("%@", table.failLog);
    return ok;
  }
  return false;
}

void DatabaseSchema::checkAndCreateTableNotExist(Connection& db) {
  if (db.tableExists(QStringLiteral("GroupInfo"))) return;
  const bool ok = createGroupInfoTable(db);
  DLogDebug("Table GroupInfo recreate %@", ok ? "success" : "failed");
}

bool DatabaseSchema::moveAside(const QString& path, StepResult why) {
  if (!finishInterruptedMoveAside(path)) return false;
  if (!QFileInfo::exists(path)) return true;
  const char* reason = why == StepResult::Malformed ? "malformed" : "unreadable";
  const QString target =
      path + QStringLiteral(".%1-%2").arg(QLatin1String(reason)).arg(QDateTime::currentMSecsSinceEpoch());
  const QString partial = target + kPartialSuffix;
  const QString name = QFileInfo(path).fileName();
  int done = 0;
  auto next = [&done] { return !moveAsideProbe() || moveAsideProbe()(done++); };
  if (!next()) return false;
  if (!QDir().mkdir(partial)) {
    DLogError("DB %s, could not make %@", reason, partial);
    return false;
  }
  for (const char* suffix : kMovedInOrder) {
    if (!next()) return false;
    const QString from = path + QLatin1String(suffix);
    if (!moveFile(from, partial + QLatin1Char('/') + name + QLatin1String(suffix))) {
      DLogError("DB %s, could not move %@ aside; the next open finishes the move", reason, from);
      return false;
    }
  }
  if (!next()) return false;
  if (!QDir().rename(partial, target)) {
    DLogError("DB %s, could not name %@; the next open finishes the move", reason, partial);
    return false;
  }
  next();
  DLogError("DB %s, moved aside to %@", reason, target);
  return true;
}

bool DatabaseSchema::finishInterruptedMoveAside(const QString& path) {
  const QFileInfo file(path);
  const QString name = file.fileName();
  const QFileInfoList entries = file.absoluteDir().entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  bool finished = true;
  for (const QFileInfo& entry : entries) {
    const QString entryName = entry.fileName();
    if (!entryName.startsWith(name + QLatin1Char('.')) || !entryName.endsWith(kPartialSuffix)) continue;
    const QString partial = entry.absoluteFilePath();
    bool complete = true;
    for (const char* suffix : kMovedInOrder) {
      const QString from = path + QLatin1String(suffix);
      const QString to = partial + QLatin1Char('/') + name + QLatin1String(suffix);
      if (!QFileInfo::exists(from)) continue;
      // Both places hold one: which belongs to which is unknown, so neither is touched.
      if (QFileInfo::exists(to) || !QFile::rename(from, to)) {
        DLogError("DB could not finish moving %@ aside into %@", from, partial);
        complete = false;
        break;
      }
    }
    const QString target = partial.left(partial.size() - kPartialSuffix.size());
    if (complete && !QDir().rename(partial, target)) complete = false;
    if (complete) {
      DLogError("DB finished an interrupted move aside to %@", target);
    } else {
      finished = false;
    }
  }
  return finished;
}

void DatabaseSchema::setMoveAsideProbeForTesting(MoveAsideProbe probe) {
  moveAsideProbe() = std::move(probe);
}

DatabaseSchema::StepResult DatabaseSchema::runSchemaStep(const QString& accountName, const QString& path,
                                                         const database::PassPhraseProvider& passPhrase) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!finishInterruptedMoveAside(path)) {
    logOutdated(accountName);
    return StepResult::Failed;
  }

  // Without a pass phrase the file would be written unencrypted.
  const QByteArray key = passPhrase ? passPhrase() : QByteArray();
  if (key.isEmpty()) {
    logOutdated(accountName);
    DLogDebug("Could not open db.");
    return StepResult::Failed;
  }
  Connection db(path);
  if (!db.open(Connection::kOpenReadWrite | Connection::kOpenCreate, key)) {
    // Nothing of the step can run on it; storing the version now would skip a needed migration.
    logOutdated(accountName);
    DLogDebug("Could not open db.");
    return StepResult::Failed;
  }
  const StepResult result = runSchemaStep(accountName, path, db);
  if (result != StepResult::Unreadable && result != StepResult::Malformed) return result;
  // Moved while still open: closing first could fold the log into the file and remove it.
  const bool moved = moveAside(path, result);
  db.close();
  return moved ? StepResult::MovedAside : StepResult::Failed;
}

DatabaseSchema::StepResult DatabaseSchema::runSchemaStep(const QString& accountName, const QString& path,
                                                         Connection& db) {
  Q_UNUSED(path);
  const bool outdated = logOutdated(accountName);

  // Every statement of the step runs once; the connection's own caching comes back afterwards.
  // Its durability stays as it is: the version is stored only after a commit that is on disk.
  const bool cacheStatements = db.shouldCacheStatements();
  db.setShouldCacheStatements(false);
  struct Restore {
    Connection& db;
    bool cache;
    ~Restore() { db.setShouldCacheStatements(cache); }
  } restore{db, cacheStatements};

  sendPragma(db, QStringLiteral("PRAGMA journal_mode = WAL"));
  qInfo().noquote() << QStringLiteral("db error %1")
                           .arg(db.lastErrorMessage().isEmpty() ? QStringLiteral("not an error")
                                                                : db.lastErrorMessage());
  if (db.lastErrorCode() == Connection::kNotADatabase) return StepResult::Unreadable;

  auto failed = [&db](const char* what) {
    const int code = db.lastErrorCode();
    DLogError("DB schema step %s failed (%d): %@", what, code, db.lastErrorMessage());
    return isDamaged(code) ? StepResult::Malformed : StepResult::Failed;
  };
  if (isDamaged(db.lastErrorCode())) return failed("first read");

  // One transaction: a step that fails or is cut short leaves the file as it found it.
  if (!db.beginTransaction()) return failed("begin");
  if (!buildSchema(accountName, outdated, db)) {
    const StepResult result = failed("schema");
    db.rollback();
    return result;
  }
  if (!db.commit()) {
    const StepResult result = failed("commit");
    db.rollback();
    return result;
  }
  if (outdated) storeVersion(currentVersion(), accountName);

  DatabaseRepairs::fixContacts(accountName, db);
  DatabaseRepairs::fixServerDefaultKeySetError(accountName, db);
  return StepResult::Ready;
}
