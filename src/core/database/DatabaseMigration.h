#pragma once
// The ladder of schema versions: brings an account database whose stored schema date is older
// than the current one up to the current schema, one dated step at a time.
#include <QList>

#include "core/database/Connection.h"

class DatabaseMigration {
 public:
  // The step keys (dates compared as plain integers), ascending.
  static QList<int> stepKeys();
  // Runs every step whose key is at least the stored date, in ascending order, on the connection
  // (inside the schema step's transaction). A failing statement never stops the ones after it.
  static void migrate(database::Connection& db, int storedDate);
};
