/*
 * Runs DatabaseSchema::runSchemaStep over files in many states and checks its three outcomes:
 * Ready for a complete file, MovedAside for one that cannot be read, Failed when it cannot be
 * opened or keyed. The tests prepare a file, close it, run the step and reopen the file to look at
 * its schema, rows and stored version. After a move aside a second step must start a fresh file,
 * while the old one keeps its bytes and its log. Stored versions belong to an account name, so
 * each test uses names of its own. The full-disk test runs in a child process because it changes
 * limits of the whole process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <csignal>
#include <functional>

#include <sys/resource.h>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/DatabaseRepairs.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/ResultSet.h"
#include "platform/UserDefaults.h"

using database::Connection;
using database::ResultSet;
using Step = DatabaseSchema::StepResult;

namespace {

const QByteArray kKey = "00112233445566778899aabbccddeeff00112233";
// Plays the part of a new pass phrase that files written under kKey do not accept.
const QByteArray kOtherKey = "ffeeddccbbaa99887766554433221100ffeeddcc";

// Captures a copy of the bytes, since the provider may be called after the argument is gone.
database::PassPhraseProvider key(const QByteArray& bytes = kKey) {
  return [bytes] { return bytes; };
}

QString freshPath(const QString& account) {
  return testsupport::freshDir(QStringLiteral("schema")) + QLatin1Char('/') + account + QStringLiteral(".sqlite");
}

// Leaves out SQLite's own objects, so the set can be compared with the lists that the schema code
// publishes.
QSet<QString> names(Connection& db, const QString& type) {
  QSet<QString> out;
  ResultSet rs = db.executeQuery(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'"), {type});
  while (rs.next()) out.insert(rs.stringForColumn(QStringLiteral("name")));
  return out;
}

// The name each CREATE INDEX statement gives its index.
QSet<QString> indexNames(const QStringList& statements) {
  // Matches plain CREATE INDEX with or without IF NOT EXISTS. Another form, such as CREATE UNIQUE
  // INDEX, gives no match and is passed over silently, so its name has to be added to the expected
  // set by hand.
  static const QRegularExpression re(QStringLiteral("CREATE INDEX (?:IF NOT EXISTS )?(\\w+) ON"));
  QSet<QString> out;
  for (const QString& sql : statements) {
    const auto m = re.match(sql);
    if (m.hasMatch()) out.insert(m.captured(1));
  }
  return out;
}

// Everything in the file: the schema texts and every row of every table.
QStringList dump(Connection& db) {
  // The result is meant for an equality check before and after a step. Cells come in sorted column
  // order because QVariantMap sorts its keys. Rows come in the order SQLite returns them, which
  // does not change for a table nobody wrote to.
  QStringList out;
  QStringList tables;
  {
    // The inner block ends this query before the tables are read one by one.
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    while (rs.next()) {
      out << rs.stringForColumn(QStringLiteral("type")) + QLatin1Char(' ') +
                 rs.stringForColumn(QStringLiteral("name")) + QLatin1Char(' ') +
                 rs.stringForColumn(QStringLiteral("sql"));
      if (rs.stringForColumn(QStringLiteral("type")) == QLatin1String("table"))
        tables << rs.stringForColumn(QStringLiteral("name"));
    }
  }
  for (const QString& table : tables) {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    while (rs.next()) {
      const QVariantMap row = rs.resultDictionary();
      QStringList cells;
      for (auto it = row.begin(); it != row.end(); ++it) cells << it.key() + QLatin1Char('=') + it.value().toString();
      out << table + QLatin1Char(':') + cells.join(QLatin1Char(','));
    }
  }
  return out;
}

// Opens without the create flag, so a missing file gives null instead of a new empty database that
// would hide the loss.
std::unique_ptr<Connection> openFile(const QString& path, const QByteArray& bytes = kKey) {
  auto db = std::make_unique<Connection>(path);
  if (!db->open(Connection::kOpenReadWrite, bytes)) return nullptr;
  return db;
}

// An unreadable file and an empty one both give an empty array, so comparisons should be made
// against bytes known to be there.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content and reports a short write as a failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Message rows of a file opened with the pass phrase; -1 when it cannot be read.
qint64 messageRows(const QString& path, const QByteArray& bytes = kKey) {
  // A wrong pass phrase or a file without a Message table ends in -1, which keeps those cases
  // apart from a readable table with no rows.
  auto db = openFile(path, bytes);
  if (!db) return -1;
  ResultSet rs = db->executeQuery(QStringLiteral("SELECT count(*) FROM Message"));
  return rs.next() ? rs.longLongIntForColumn(0) : -1;
}

// Every table of a new file, and a message row can be added.
void expectCompleteSchema(const QString& path) {
  auto db = openFile(path);
  ASSERT_TRUE(db);
  // The list comes from the schema code itself, so a new table is covered here without a change.
  for (const auto& table : DatabaseSchema::firstInstallTables())
    EXPECT_TRUE(db->tableExists(table.table)) << table.table.toStdString();
  // Tables alone do not prove a usable file; the insert shows that it can be written and that
  // whatever hangs on Message works too. The SQLite error is printed if it fails.
  EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QStringLiteral("m")}))
      << db->lastErrorMessage().toStdString();
  EXPECT_EQ(DatabaseSchema::fileSchemaDate(*db), DatabaseSchema::kCurrentDate);
}

// A current file whose newest rows live only in its write-ahead log: the file and its log are
// copied while the writer still holds them, as a process that died mid-session leaves them.
QString fileWithRowsInItsLog(const QString& account, int rows) {
  // Returns a null path on any failure, which the caller asserts against.
  const QString dir = testsupport::freshDir(QStringLiteral("logged"));
  const QString writerPath = dir + QStringLiteral("/writer.sqlite");
  // The writer's file is made under a separate account name, so the account under test still has
  // no stored version.
  if (DatabaseSchema::runSchemaStep(account + QStringLiteral(".writer"), writerPath, key()) != Step::Ready) return {};
  Connection writer(writerPath);
  if (!writer.open(Connection::kOpenReadWrite, kKey)) return {};
  // SQLite normally moves the log into the main file once it has grown enough. With that turned
  // off the committed rows stay in the log, however many there are.
  if (!writer.executeStatements(QStringLiteral("PRAGMA wal_autocheckpoint = 0"))) return {};
  if (!writer.beginTransaction()) return {};
  for (int i = 0; i < rows; ++i) {
    const QString text = QStringLiteral("row %1").arg(i);
    if (!writer.executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {text})) return {};
  }
  if (!writer.commit()) return {};
  const QString path = dir + QLatin1Char('/') + account + QStringLiteral(".sqlite");
  const QString wal = QStringLiteral("-wal");
  // The copies must be made while writer is open, because closing the last connection folds the
  // log into the file and removes it. The shared-memory file is not copied: SQLite rebuilds it
  // from the log.
  if (!QFile::copy(writerPath, path) || !QFile::copy(writerPath + wal, path + wal)) return {};
  return path;
}

using recordtest::asideCopies;

}  // namespace

// Compares complete sets, so an unexpected table or index fails as surely as a missing one.
TEST(DatabaseSchema, FirstInstallCreatesEveryTableIndexAndTail) {
  const QString account = QStringLiteral("first.install");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);

  auto db = openFile(path);
  ASSERT_TRUE(db);
  QSet<QString> expectedTables;
  for (const auto& table : DatabaseSchema::firstInstallTables()) expectedTables.insert(table.table);
  // The expected names come from the schema code, which could lose an entry unnoticed. The fixed
  // number catches that and has to be changed when a table is added; the 43 for the indexes works
  // the same way.
  EXPECT_EQ(expectedTables.size(), 39);
  // And the message search index of each message table, with the full-text table's own tables.
  for (const searchindex::IndexedTable& set : searchindex::indexedTables()) {
    const QString index = QLatin1String(set.index);
    // A full-text table keeps its data in ordinary tables named after it, and sqlite_master lists
    // those as well. The empty part stands for the full-text table itself.
    for (const char* part : {"", "_content", "_segments", "_segdir", "_docsize", "_stat"})
      expectedTables.insert(index + QLatin1String(part));
    expectedTables << QLatin1String(set.pending) << QLatin1String(set.backlog);
  }
  EXPECT_EQ(names(*db, QStringLiteral("table")), expectedTables);

  QSet<QString> expectedIndexes = indexNames(DatabaseSchema::firstInstallIndexes());
  EXPECT_EQ(expectedIndexes.size(), 43);
  // The tail is kept apart from the first-install list because it is applied to existing files
  // too.
  expectedIndexes.unite(indexNames(DatabaseSchema::indexTail()));
  // Appears in neither statement list read above, so its name is added by itself.
  expectedIndexes.insert(QStringLiteral("message_state_priority"));
  EXPECT_EQ(names(*db, QStringLiteral("index")), expectedIndexes);

  EXPECT_TRUE(db->columnExists(QStringLiteral("cold_down"), QStringLiteral("AskKey")));
  EXPECT_TRUE(db->columnExists(QStringLiteral("pq_key_version"), QStringLiteral("Contact")));
  {
    ResultSet rs = db->executeQuery(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_TRUE(rs.next());
    // WAL mode is recorded in the file, so a connection that never asked for it still reports it.
    EXPECT_EQ(rs.stringForColumn(0), QStringLiteral("wal"));
  }
  EXPECT_EQ(DatabaseSchema::fileSchemaDate(*db), DatabaseSchema::kCurrentDate);
  // Written out in full, unlike the other tests' currentVersion(), so a change of version must be
  // confirmed here.
  EXPECT_EQ(DatabaseSchema::storedVersion(account), QStringLiteral("2701030_1"));
  auto& defaults = platform::UserDefaults::standard();
  // A first install counts as repaired: both markers are set although the new tables had no rows
  // to look at.
  EXPECT_EQ(defaults.integerForKey(DatabaseRepairs::contactRepairKey(account)), 1);
  EXPECT_EQ(defaults.integerForKey(DatabaseRepairs::keyRepairKey(account)), 1);
}

// The rows carry values that a data step would change, such as play_status 0 and a room of type 1,
// so an unwanted ladder run shows up in the dump and not just in the schema.
TEST(DatabaseSchema, StepOnCurrentFileChangesNothing) {
  const QString account = QStringLiteral("current.file");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  QStringList before;
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, friend, status) VALUES (?, ?, ?)"),
                                  {QStringLiteral("peer"), 1, 5}));
    ASSERT_TRUE(db->executeUpdate(
        QStringLiteral("INSERT INTO Message (msg, chat_room_id, server_time, play_status) VALUES (?, ?, ?, ?)"),
        {QStringLiteral("hello"), 1, 123.0, 0}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO ChatRoom (contact_id, type) VALUES (?, ?)"), {1, 1}));
    // Taken after the inserts and before the connection closes; from then on the schema step is
    // the one writer that could cause a difference.
    before = dump(*db);
  }
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  auto db = openFile(path);
  ASSERT_TRUE(db);
  EXPECT_EQ(dump(*db), before);
}

TEST(DatabaseSchema, WrongPassPhraseMovesTheFileAsideAndKeepsItsBytes) {
  const QString account = QStringLiteral("wrong.key");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Setting (setting_key, setting_value) VALUES (?, ?)"),
                                  {QStringLiteral("k"), QStringLiteral("kept")}));
  }
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // Read after the block above has closed its connection, when SQLite has folded the log into the
  // file. The bytes are therefore complete and can be compared with the copy set aside.
  const QByteArray bytes = original.readAll();
  original.close();

  // The step reports the move and stops there. It does not create the replacement in the same
  // call, which is why the path is empty until the next step.
  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, key(kOtherKey)), Step::MovedAside);
  EXPECT_FALSE(QFile::exists(path));
  const QStringList aside = asideCopies(path);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(fileBytes(aside.first()), bytes);
  {
    // Opens the copy with the old pass phrase, which shows that the data can still be recovered by
    // whoever has it.
    auto db = openFile(aside.first());
    ASSERT_TRUE(db);
    ResultSet rs = db->executeQuery(QStringLiteral("SELECT setting_value FROM Setting WHERE setting_key = ?"),
                                    {QStringLiteral("k")});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(0), QStringLiteral("kept"));
  }

  // The next step with the new pass phrase starts a fresh file.
  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, key(kOtherKey)), Step::Ready);
  auto db = openFile(path, kOtherKey);
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->tableExists(QStringLiteral("Setting")));
  ResultSet rs = db->executeQuery(QStringLiteral("SELECT count(*) FROM Setting"));
  ASSERT_TRUE(rs.next());
  // Zero settings proves that the new file was made from scratch and took nothing from the old
  // one.
  EXPECT_EQ(rs.longLongIntForColumn(0), 0);
}

TEST(DatabaseSchema, FileThatCannotBeOpenedOrKeyedFailsWithoutStoringAVersion) {
  // A folder where the file should be cannot be opened.
  const QString account = QStringLiteral("cannot.open");
  const QString path = freshPath(account);
  // mkpath creates a directory at the very path of the database. The step must answer Failed and
  // not MovedAside, and must store no version, so that a later attempt starts over.
  ASSERT_TRUE(QDir().mkpath(path));
  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Failed);
  EXPECT_TRUE(DatabaseSchema::storedVersion(account).isNull());

  // Without a pass phrase nothing is written, so no unencrypted file appears.
  const QString noKeyAccount = QStringLiteral("no.key");
  const QString noKeyPath = freshPath(noKeyAccount);
  EXPECT_EQ(DatabaseSchema::runSchemaStep(noKeyAccount, noKeyPath, key(QByteArray())), Step::Failed);
  EXPECT_FALSE(QFile::exists(noKeyPath));
  EXPECT_TRUE(DatabaseSchema::storedVersion(noKeyAccount).isNull());
}

TEST(DatabaseSchema, CheckAndCreateTableNotExistRecreatesOnlyAMissingGroupInfo) {
  const QString account = QStringLiteral("group.info");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  auto db = openFile(path);
  ASSERT_TRUE(db);
  ASSERT_TRUE(
      db->executeUpdate(QStringLiteral("INSERT INTO GroupInfo (group_name) VALUES (?)"), {QStringLiteral("g")}));
  const QStringList before = dump(*db);
  // GroupInfo exists here, so the call must leave both the schema and the row alone; the dump
  // compares the two.
  DatabaseSchema::checkAndCreateTableNotExist(*db);
  EXPECT_EQ(dump(*db), before);

  ASSERT_TRUE(db->executeUpdate(QStringLiteral("DROP TABLE GroupInfo")));
  DatabaseSchema::checkAndCreateTableNotExist(*db);
  EXPECT_TRUE(db->tableExists(QStringLiteral("GroupInfo")));
  // Finding is_private shows that the table comes back with its later columns, not just under its
  // old name.
  EXPECT_TRUE(db->columnExists(QStringLiteral("is_private"), QStringLiteral("GroupInfo")));
}

// The text before the underscore is the date and the rest is the version, so "230130_7" gives
// 230130 and 7. Without an underscore the version is 0, and text that is no number gives 0 for the
// date.
TEST(DatabaseSchema, SplitVersion) {
  struct Case {
    QString text;
    int date;
    int version;
  };
  const Case cases[] = {
      {QStringLiteral("2507080_1"), 2507080, 1},
      {QString(), 0, 0},
      {QStringLiteral("190528"), 190528, 0},
      {QStringLiteral("230130_7"), 230130, 7},
      {QStringLiteral("junk"), 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that splitVersion writes both outputs, even for empty or unusable text.
    int date = -1;
    int version = -1;
    DatabaseSchema::splitVersion(c.text, date, version);
    EXPECT_EQ(date, c.date) << c.text.toStdString();
    EXPECT_EQ(version, c.version) << c.text.toStdString();
  }
}

// A file that exists is not yet a file with a schema: a first install that never finished (a
// process killed part-way, a disk that filled up) is completed by the next open.
TEST(DatabaseSchema, FileWithoutItsTablesIsCompletedOnTheNextOpen) {
  // make receives the account as well as the path because one case also stores a version. An
  // assertion that fails inside it ends the lambda alone, and the loop goes on to the step.
  struct Case {
    const char* name;
    std::function<void(const QString& path, const QString& account)> make;
  };
  const Case cases[] = {
      {"empty file", [](const QString& path, const QString&) { ASSERT_TRUE(writeBytes(path, QByteArray())); }},
      {"keyed file without tables",
       [](const QString& path, const QString&) {
         Connection db(path);
         ASSERT_TRUE(db.open(Connection::kOpenReadWrite | Connection::kOpenCreate, kKey));
         // Switching to WAL writes the first page, so the file is encrypted and has content, yet
         // has no tables.
         ASSERT_TRUE(db.executeStatements(QStringLiteral("PRAGMA journal_mode = WAL")));
       }},
      {"first tables only, version stored",
       [](const QString& path, const QString& account) {
         Connection db(path);
         ASSERT_TRUE(db.open(Connection::kOpenReadWrite | Connection::kOpenCreate, kKey));
         for (const char* table : {"Message", "Contact", "ChatRoom"})
           ASSERT_TRUE(DatabaseSchema::createTable(db, QString::fromLatin1(table)));
         // The misleading case: the stored version claims a current file while three tables exist.
         // The step must look at the tables themselves and may not rely on the version.
         DatabaseSchema::storeVersion(DatabaseSchema::currentVersion(), account);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Numbered names keep the version stored for one case from being found by the next.
    const QString account = QStringLiteral("unfinished.%1").arg(++n);
    const QString path = freshPath(account);
    c.make(path, account);
    ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
    expectCompleteSchema(path);
    EXPECT_EQ(DatabaseSchema::storedVersion(account), DatabaseSchema::currentVersion());
  }
}

// Runs only as the child of the test below: the file may grow to 64 KiB, far less than a new
// schema needs.
TEST(DatabaseSchemaChild, FirstInstallOnAFullDisk) {
  // Without the variable the test skips itself, so a normal run of the whole program does not
  // lower the limit for the tests that follow.
  if (qEnvironmentVariable("DNMR_SCHEMA_CHILD") != QLatin1String("full-disk"))
    GTEST_SKIP() << "runs only as the child of DatabaseSchema.FirstInstallOnAFullDiskLeavesNoHalfSchemaAndNoVersion";
  const QString account = QStringLiteral("full.disk");
  const QString path = freshPath(account);
  rlimit normal{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normal), 0);
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
  rlimit small = normal;
  // Lowers the soft limit alone. The hard limit stays as it was, which lets the process raise the
  // soft one again without privileges.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Step full = DatabaseSchema::runSchemaStep(account, path, key());
  // Restored before anything is checked, because the later step needs room for the full schema and
  // the limit would also apply to other files this process writes.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &normal), 0);

  // Any outcome but Ready is accepted. What counts is that no version is stored and no table
  // remains, so the next step sees a first install.
  EXPECT_NE(full, Step::Ready);
  EXPECT_TRUE(DatabaseSchema::storedVersion(account).isNull());
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    ResultSet rs = db->executeQuery(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.longLongIntForColumn(0), 0);  // nothing of the failed install stays
  }
  // The same file is used again once there is room, which proves that the failed attempt left
  // nothing in the way.
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  expectCompleteSchema(path);
  EXPECT_EQ(DatabaseSchema::storedVersion(account), DatabaseSchema::currentVersion());
}

TEST(DatabaseSchema, FirstInstallOnAFullDiskLeavesNoHalfSchemaAndNoVersion) {
  // The name must match the child test exactly, and the variable must have the value it looks for;
  // otherwise the child would skip and prove nothing.
  testsupport::runChildTest(QStringLiteral("DatabaseSchemaChild.FirstInstallOnAFullDisk"),
                            {{QStringLiteral("DNMR_SCHEMA_CHILD"), QStringLiteral("full-disk")}});
}

// Whatever point a move aside stops at, the file and its log stay together: either both where
// they were or both in the copy moved aside, and the next open finishes the move.
TEST(DatabaseSchema, MoveAsideStoppedAnywhereNeverSeparatesTheFileFromItsLog) {
  // The probe answers true while the count it is given is below stopAt. With 0 the move is stopped
  // at the first question, with 3 it passes 0, 1 and 2 and stops at 3. The higher values let more
  // of the move happen before it is cut off.
  for (int stopAt = 0; stopAt <= 7; ++stopAt) {
    SCOPED_TRACE(stopAt);
    const QString account = QStringLiteral("stopped.move.%1").arg(stopAt);
    const QString path = fileWithRowsInItsLog(account, 100);
    ASSERT_FALSE(path.isNull());
    {
      // The rows are only in the log: the file alone has none.
      const QString alone = testsupport::freshDir(QStringLiteral("alone")) + QStringLiteral("/alone.sqlite");
      // Copying the file without its log must give 0 rows. This confirms the setup: if the rows
      // had reached the main file, the test could not notice a lost log.
      ASSERT_TRUE(QFile::copy(path, alone));
      ASSERT_EQ(messageRows(alone), 0);
    }
    DatabaseSchema::setMoveAsideProbeForTesting([stopAt](int done) { return done < stopAt; });
    DatabaseSchema::moveAsideUnreadable(path);
    // The probe is shared state and would also stop the move that the next schema step has to
    // finish, so it is cleared first.
    DatabaseSchema::setMoveAsideProbeForTesting(nullptr);

    // The next open comes with a pass phrase the old file does not take.
    Step next = DatabaseSchema::runSchemaStep(account, path, key(kOtherKey));
    // Both answers are right at this point. If the file was still in place, the step moves it and
    // reports MovedAside, so one more step is needed; if it had already gone, the first step is
    // Ready at once.
    if (next == Step::MovedAside) next = DatabaseSchema::runSchemaStep(account, path, key(kOtherKey));
    EXPECT_EQ(next, Step::Ready);
    // Exactly one copy, whatever the stopping point: finishing an interrupted move must not begin
    // a second one beside it.
    const QStringList copies = asideCopies(path);
    ASSERT_EQ(copies.size(), 1) << copies.join(QStringLiteral(", ")).toStdString();
    // The 100 rows live in the log, so finding them proves that the log arrived next to its file
    // under the matching name.
    EXPECT_EQ(messageRows(copies.first()), 100);
  }
}

// A damaged file (SQLite's "malformed") is no ready file: it goes aside with its logs, as an
// unreadable one does, and the next open starts afresh.
TEST(DatabaseSchema, DamagedFileGoesAsideWithItsLogsAndIsNeverReady) {
  const QString account = QStringLiteral("damaged.file");
  const QString path = freshPath(account);
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  {
    auto db = openFile(path);
    ASSERT_TRUE(db);
    // 300 texts of 200 characters come to some 60,000 bytes, so the file spans many pages and
    // cutting it in half removes real content.
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(
          db->executeUpdate(QStringLiteral("INSERT INTO Message (msg) VALUES (?)"), {QString(200, QLatin1Char('m'))}));
  }
  QFile file(path);
  ASSERT_TRUE(file.resize(file.size() / 2));  // a truncated file
  // Read after the cut, because the copy set aside must match the damaged file as the step found
  // it.
  const QByteArray bytes = fileBytes(path);
  const QByteArray wal = "log bytes of the damaged file";
  // These are not valid log contents, and need not be. Nothing may be read into the file from them
  // or dropped; they must turn up unchanged beside the copy.
  ASSERT_TRUE(writeBytes(path + QStringLiteral("-wal"), wal));
  ASSERT_TRUE(writeBytes(path + QStringLiteral("-shm"), "index bytes"));

  EXPECT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::MovedAside);
  // All three names must be free. A log left behind would sit beside the new file, which takes
  // over this path at the next step.
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_FALSE(QFileInfo::exists(path + QString::fromLatin1(suffix))) << suffix;
  const QStringList copies = asideCopies(path);
  ASSERT_EQ(copies.size(), 1) << copies.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(fileBytes(copies.first()), bytes);
  EXPECT_EQ(fileBytes(copies.first() + QStringLiteral("-wal")), wal);
  EXPECT_TRUE(QFileInfo::exists(copies.first() + QStringLiteral("-shm")));

  // With the damaged file out of the way the same pass phrase gives a complete new file, so the
  // account is not stuck on MovedAside.
  ASSERT_EQ(DatabaseSchema::runSchemaStep(account, path, key()), Step::Ready);
  expectCompleteSchema(path);
}
