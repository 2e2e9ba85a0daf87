#pragma once
// The schema of an account database: creating a new file, migrating an older one up the ladder
// of versions, the tail of indices, and the one-time repairs.
#include <QString>

#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"

class DatabaseSchema {
 public:
  // The current schema version.
  static QString currentVersion();  // "2507080_1"

  enum class StepResult {
    Ready,       // the file exists and holds the current schema
    MovedAside,  // the file did not open with the pass phrase: it was moved aside, not deleted
    Failed,      // the file could not be opened or made current
  };
  // The schema step of one account's file (created when missing), run by the database manager
  // under its lock before it opens the account's queue or pool.
  static StepResult runSchemaStep(const QString& accountName, const QString& path,
                                  const database::PassPhraseProvider& passPhrase);
  // Creates every table, index and tail statement of the current schema that is missing.
  static void checkAndCreateTableNotExist(database::Connection& db);
};
