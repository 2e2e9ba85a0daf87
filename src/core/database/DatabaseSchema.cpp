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

DatabaseSchema::StepResult DatabaseSchema::runSchemaStep(const QString& accountName, const QString& path,
                                                         const database::PassPhraseProvider& passPhrase) {
  QDir().mkpath(QFileInfo(path).absolutePath());

  const QString stored = storedVersion(accountName);
  const bool outdated = stored.isNull() || stored != currentVersion();
  if (outdated) DLogDebug("DB so old %@", stored.isNull() ? QStringLiteral("(null)") : stored);

  const bool existed = QFileInfo::exists(path);

  // Without a pass phrase the file would be written unencrypted.
  const QByteArray key = passPhrase ? passPhrase() : QByteArray();
  if (key.isEmpty()) {
    DLogDebug("Could not open db.");
    return StepResult::Failed;
  }
  Connection db(path);
  db.setShouldCacheStatements(false);  // every statement of the step runs once
  if (!db.open(Connection::kOpenReadWrite | Connection::kOpenCreate, key)) {
    // Nothing of the step can run on it; storing the version now would skip a needed migration.
    DLogDebug("Could not open db.");
    return StepResult::Failed;
  }

  sendPragma(db, QStringLiteral("PRAGMA journal_mode = WAL"));
  sendPragma(db, QStringLiteral("PRAGMA synchronous = normal"));
  qInfo().noquote() << QStringLiteral("db error %1").arg(db.lastErrorMessage().isEmpty()
                                                              ? QStringLiteral("not an error")
                                                              : db.lastErrorMessage());

  if (db.lastErrorCode() == Connection::kNotADatabase) {
    db.close();
    return moveAside(path) ? StepResult::MovedAside : StepResult::Failed;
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
  db.close();
  return StepResult::Ready;
}
