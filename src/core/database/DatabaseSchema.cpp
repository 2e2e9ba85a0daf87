// The schema step: key check, pragmas, first install or migration ladder, index tail, repairs.
#include "core/database/DatabaseSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include "core/database/DatabaseMigration.h"
#include "core/database/DatabaseRepairs.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"

using database::Connection;
using database::ResultSet;

namespace {

// A pragma is sent as a query whose one result row is stepped once.
void sendPragma(Connection& db, const QString& pragma) {
  ResultSet rs = db.executeQuery(pragma);
  rs.next();
  rs.close();
}

// The file records its own schema date, so that a lost preference store cannot make the ladder
// run its data-changing statements again on a current file.
void stampFile(Connection& db) {
  if (!db.executeStatements(QStringLiteral("PRAGMA user_version = %1").arg(DatabaseSchema::kCurrentDate)))
    DLogDebug("DB stamp schema date failed: %@", db.lastErrorMessage());
}

bool moveFile(const QString& from, const QString& to) {
  if (!QFileInfo::exists(from)) return true;
  return QFile::rename(from, to);
}

// Moves an unreadable file (and its journal files) aside under a time-stamped name; never deletes.
bool moveAside(const QString& path) {
  const QString target =
      path + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  if (!moveFile(path, target)) {
    DLogDebug("DB unreadable, could not move aside %@", path);
    return false;
  }
  // The journal files belong to the old file; a new file must not pick them up.
  const bool wal = moveFile(path + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
  const bool shm = moveFile(path + QStringLiteral("-shm"), target + QStringLiteral("-shm"));
  if (!wal || !shm) DLogDebug("DB unreadable, journal files of %@ could not be moved", path);
  DLogDebug("DB unreadable with the stored pass phrase, moved aside to %@", target);
  return wal && shm;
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

}  // namespace

QString DatabaseSchema::currentVersion() { return QStringLiteral("2507080_1"); }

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
    const bool ok = table.sql.count(QLatin1Char(';')) > 0 ? db.executeStatements(table.sql) : db.executeUpdate(table.sql);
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

bool DatabaseSchema::moveAsideUnreadable(const QString& path) { return moveAside(path); }

DatabaseSchema::StepResult DatabaseSchema::runSchemaStep(const QString& accountName, const QString& path,
                                                         const database::PassPhraseProvider& passPhrase) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const bool existed = QFileInfo::exists(path);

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
  const StepResult result = runSchemaStep(accountName, path, existed, db);
  db.close();
  if (result != StepResult::Unreadable) return result;
  return moveAside(path) ? StepResult::MovedAside : StepResult::Failed;
}

DatabaseSchema::StepResult DatabaseSchema::runSchemaStep(const QString& accountName, const QString& path,
                                                         bool existed, Connection& db) {
  Q_UNUSED(path);
  const bool outdated = logOutdated(accountName);
  const QString stored = storedVersion(accountName);

  // Every statement of the step runs once; the connection's own settings come back afterwards.
  const bool cacheStatements = db.shouldCacheStatements();
  db.setShouldCacheStatements(false);
  int synchronous = -1;
  {
    ResultSet rs = db.executeQuery(QStringLiteral("PRAGMA synchronous"));
    if (rs.next()) synchronous = static_cast<int>(rs.longLongIntForColumn(0));
    rs.close();
  }
  struct Restore {
    Connection& db;
    bool cache;
    int synchronous;
    ~Restore() {
      if (synchronous >= 0 && db.isOpen())
        db.executeStatements(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous));
      db.setShouldCacheStatements(cache);
    }
  } restore{db, cacheStatements, synchronous};

  sendPragma(db, QStringLiteral("PRAGMA journal_mode = WAL"));
  sendPragma(db, QStringLiteral("PRAGMA synchronous = normal"));
  qInfo().noquote() << QStringLiteral("db error %1").arg(db.lastErrorMessage().isEmpty()
                                                              ? QStringLiteral("not an error")
                                                              : db.lastErrorMessage());

  if (db.lastErrorCode() == Connection::kNotADatabase) {
    restore.synchronous = -1;
    return StepResult::Unreadable;
  }

  if (!existed) {
    DLogDebug("Table First Install");
    for (const TableStatement& table : firstInstallTables()) {
      if (table.table == QLatin1String("GroupInfo")) {
        if (!createGroupInfoTable(db)) DLogDebug("%@", table.failLog);
      } else {
        createTable(db, table.table);
      }
    }
    for (const QString& sql : firstInstallIndexes()) db.executeUpdate(sql);
    stampFile(db);
    storeVersion(currentVersion(), accountName);
  } else if (outdated) {
    DLogDebug("update DB schema");
    int oldDate = 0;
    int oldVersion = 0;
    splitVersion(stored, oldDate, oldVersion);
    int newDate = 0;
    int newVersion = 0;
    splitVersion(currentVersion(), newDate, newVersion);
    DLogDebug("old db date %d and version %d", oldDate, oldVersion);
    DLogDebug("new db date %d and version %d", newDate, newVersion);
    const int fileDate = fileSchemaDate(db);
    if (fileDate >= kCurrentDate) {
      DLogDebug("DB file already at schema date %d, ladder skipped", fileDate);
    } else {
      // The file's own date, when it carries one, is written in the same step as its schema.
      DatabaseMigration::migrate(db, fileDate > 0 ? fileDate : oldDate);
      stampFile(db);
    }
    storeVersion(currentVersion(), accountName);
  } else if (fileSchemaDate(db) == 0) {
    stampFile(db);  // a current file from before files carried their date
  }

  runIndexTail(db);
  DatabaseRepairs::fixContacts(accountName, db);
  DatabaseRepairs::fixServerDefaultKeySetError(accountName, db);
  return StepResult::Ready;
}
