#pragma once
// The schema of an account database: creating a new file, migrating an older one up the ladder
// of versions, the tail of indices, and the one-time repairs.
//
// Where the code lives: the schema step in DatabaseSchema.cpp; the statements of a new file and
// the index tail in DatabaseSchemaTables.cpp; the migration ladder in DatabaseMigration.cpp and
// the one-time repairs in DatabaseRepairs.cpp.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"

class DatabaseSchema {
 public:
  // The current schema version.
  static QString currentVersion();  // "2701030_1"
  // Its date part (the newest ladder step) and version number.
  static constexpr int kCurrentDate = 2701030;
  static constexpr int kCurrentVersionNumber = 1;

  enum class StepResult {
    Ready,       // the file exists and holds the current schema
    MovedAside,  // the file did not open with the pass phrase, or is damaged: it was moved aside
    Failed,      // the file could not be opened or made current; nothing of the step was kept
    Unreadable,  // (on a caller's connection) the pass phrase does not open the file
    Malformed,   // (on a caller's connection) the file is damaged (SQLite's "malformed")
  };
  // The schema step of one account's file (created when missing), run by the database manager
  // under its lock before it opens the account's queue or pool. A move aside of the file that an
  // interrupted process left half-done is finished first.
  static StepResult runSchemaStep(const QString& accountName, const QString& path,
                                  const database::PassPhraseProvider& passPhrase);
  // The same step on a keyed read-write connection that the caller opened on the file (the
  // account's write connection, which saves deriving the key twice). The schema work is one
  // transaction: a file without tables (new, empty, or left by an install that never finished)
  // gets the whole schema, an older one the migration ladder, and every file ends with every
  // table and index of a new one; the version is stored only once that has committed. The
  // connection's statement caching is as before afterwards. Unreadable or Malformed: the caller
  // moves the file aside with moveAside while the connection is still open (closing it may fold
  // the log into the file and remove it), then closes it.
  static StepResult runSchemaStep(const QString& accountName, const QString& path, database::Connection& db);

  // Moves the file with its "-wal", "-shm" and "-journal" aside into a new folder beside it,
  // "<file>.unreadable-<ms>" or "<file>.malformed-<ms>" (as `why` says), and reports it; never
  // deletes. The folder is "<...>.partial" until everything is in it, logs first and the file
  // last, so that a file is never separated from its log for good: the next open finishes an
  // interrupted move (finishInterruptedMoveAside) before it touches the file.
  static bool moveAside(const QString& path, StepResult why);
  static bool moveAsideUnreadable(const QString& path) { return moveAside(path, StepResult::Unreadable); }
  // Finishes every move aside of the file that was left half-done. False when one could not be
  // finished: the file must not be opened then.
  static bool finishInterruptedMoveAside(const QString& path);
  // Tests: called before each step of a move aside with the number of steps done, and once when
  // the move is complete; answering false leaves the move there, as an interrupted process would.
  using MoveAsideProbe = std::function<bool(int stepsDone)>;
  static void setMoveAsideProbeForTesting(MoveAsideProbe probe);
  // Recreates the GroupInfo table when it is missing (run at start-up on the signed-in account's
  // queue); logs "Table GroupInfo recreate %@" then, nothing otherwise.
  static void checkAndCreateTableNotExist(database::Connection& db);
  // Executes the GroupInfo statement of a new file.
  static bool createGroupInfoTable(database::Connection& db);

  // One table of a new file, with the line logged when its creation fails (empty: none).
  struct TableStatement {
    QString table;
    QString sql;
    QString failLog;
  };
  // The tables of a new file, in creation order.
  static const std::vector<TableStatement>& firstInstallTables();
  // The indexes of a new file, in creation order.
  static const QStringList& firstInstallIndexes();
  // The statements every step runs once the key check has passed, in order.
  static const QStringList& indexTail();
  // Runs the new-file statement of one table (logging its failure line); false when it failed.
  static bool createTable(database::Connection& db, const QString& table);

  // The stored version text split at "_": a missing text gives 0 and 0, a text without "_"
  // gives version 0.
  static void splitVersion(const QString& text, int& date, int& version);

  // The schema date the file itself carries (its user_version); 0 for files that carry none.
  static int fileSchemaDate(database::Connection& db);

  // The version stored for the account in the preference store; a null QString when unset.
  static QString storedVersion(const QString& accountName);
  static void storeVersion(const QString& version, const QString& accountName);
};
