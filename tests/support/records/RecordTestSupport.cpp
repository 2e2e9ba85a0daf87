/*
 * Builds the two database fixtures and the checked helper both send their blocks through. One
 * fixture makes a keyed file with the schema step and opens its own queue on it; the other signs
 * an account in and borrows the database manager's queue. Both take account names from one
 * counter.
 */
#include "RecordTestSupport.h"
#include "support/account/AccountTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"

namespace recordtest {

namespace {
// Handed to the schema step and to the queue alike: the queue must open the file with the key it
// was made with.
const QByteArray kPassPhrase = "5fec0c06a1bde73e2d912b364bba5c90a1c751e9";

// Raised before each use and shared by both fixtures, so names never repeat within a process:
// records1, then signedin2.
int accountCounter = 0;
}  // namespace

// A failed assertion returns from this function only; the caller carries on with whatever its
// block left unset.
void run(database::DatabaseQueue& queue, const std::function<void(database::Connection&)>& block) {
  ASSERT_TRUE(queue.inDatabase(block));
}

void RecordTest::SetUp() {
  path = testsupport::freshDir(QStringLiteral("records")) + QStringLiteral("/account.sqlite");
  // The account schema exactly as the schema step makes a new file.
  accountName = QStringLiteral("records%1").arg(++accountCounter);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(accountName, path, [] { return kPassPhrase; }),
            DatabaseSchema::StepResult::Ready);
  queue = database::DatabaseQueue::open(path, [] { return kPassPhrase; });
  ASSERT_TRUE(queue);
}

void RecordTest::TearDown() {
  // Null when an assertion stopped SetUp early, since TearDown still runs then.
  if (queue) queue->close();
}

int RecordTest::count(const QString& table) {
  // Stays -1 when no row was read, which keeps a failed query apart from an empty table's 0.
  int n = -1;
  inDB([&](database::Connection& db) {
    // Table names come from the tests themselves, never from outside.
    database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) AS n FROM ") + table);
    if (rs.next()) n = rs.intForColumn(QStringLiteral("n"));
  });
  return n;
}

void SignedInTest::SetUp() {
  accountName = QStringLiteral("signedin%1").arg(++accountCounter);
  accounttest::signInFresh(accountName);
  ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
}

void SignedInTest::TearDown() {
  // These three are process-wide, so anything left in them would reach the next test.
  DataBaseManager::instance().resetForTesting();
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  platform::Keychain::resetForTesting();
}

void SignedInTest::inDB(const std::function<void(database::Connection&)>& block) {
  auto queue = DataBaseManager::instance().getDBQueue();
  ASSERT_TRUE(queue);
  run(*queue, block);
}

QStringList asideCopies(const QString& path) {
  const QFileInfo file(path);
  // With the dot, account.sqlite.old matches, while account.sqlite itself and account.sqlite-wal
  // do not.
  const QString prefix = file.fileName() + QLatin1Char('.');
  QStringList copies;
  const QFileInfoList entries = QDir(file.absolutePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (!name.startsWith(prefix)) continue;
    if (entry.isDir()) {
      const QString inside = entry.absoluteFilePath() + QLatin1Char('/') + file.fileName();
      // A folder counts only if it holds the file under its original name, as in
      // account.sqlite.old/account.sqlite.
      if (QFileInfo(inside).isFile()) copies << inside;
    } else if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")) &&
               !name.endsWith(QLatin1String("-journal"))) {
      copies << entry.absoluteFilePath();
    }
  }
  return copies;
}

}  // namespace recordtest
