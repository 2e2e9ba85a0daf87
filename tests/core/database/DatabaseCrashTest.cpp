// Processes killed outright (SIGKILL, no clean-up of any kind) while they write, while they open
// an account for the first time, while the schema step migrates an old file, and while they move
// an unreadable file aside. The writing and opening processes also lose, with the kill, every
// write the operating system was not told to make durable (as a power cut would): a file keeps
// only what SQLite synced. After each kill the next start must find every transaction it saw
// committed, no half of one, a complete schema, and a file moved aside together with its log.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "core/database/records/Chat.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"

using database::Connection;
using database::ResultSet;

namespace {

constexpr int kBatch = 40;            // rows per transaction
constexpr int kKillAfterRows = 1200;  // committed rows the parent waits for before the kill
constexpr int kLoggedRows = 100;      // rows that live only in the log of a file moved aside
const QByteArray kOldKey = "0ld-pass-phrase-of-a-file-moved-aside-0123";

// The child's installation (HOME and XDG folders, keychain file), its phase and its arguments.
const char kRootVariable[] = "DNMR_DATABASE_CRASH_ROOT";
const char kPhaseVariable[] = "DNMR_DATABASE_CRASH_PHASE";
const char kArgsVariable[] = "DNMR_DATABASE_CRASH_ARGS";

// ---------------------------------------------------------------------------------------------
// A power cut for SQLite: a VFS over the default one that keeps the writes to a database or its
// log in memory until SQLite syncs that file. A process killed meanwhile leaves the file as it
// was at its last sync. Each file is opened by one connection only (the account's write queue).

struct PowerCutFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::vector<char>* content;  // the file as SQLite sees it; null: written through
  sqlite3_int64 dirtyFrom;     // the span written since the last sync
  sqlite3_int64 dirtyTo;
  sqlite3_int64 truncatedTo;  // the smallest size truncated to since the last sync
};

sqlite3_vfs* realVfs = nullptr;

int writeOut(PowerCutFile* f) {
  const auto size = static_cast<sqlite3_int64>(f->content->size());
  sqlite3_int64 realSize = 0;
  f->real->pMethods->xFileSize(f->real, &realSize);
  if (f->truncatedTo < realSize) f->real->pMethods->xTruncate(f->real, f->truncatedTo);
  const sqlite3_int64 to = std::min(f->dirtyTo, size);
  // In pieces: the default VFS takes at most 128 KiB per write, as SQLite never asks for more.
  for (sqlite3_int64 at = f->dirtyFrom; at < to; at += 65536) {
    const int piece = static_cast<int>(std::min<sqlite3_int64>(65536, to - at));
    const int rc = f->real->pMethods->xWrite(f->real, f->content->data() + at, piece, at);
    if (rc != SQLITE_OK) return rc;
  }
  f->real->pMethods->xFileSize(f->real, &realSize);
  if (realSize > size) f->real->pMethods->xTruncate(f->real, size);
  f->dirtyFrom = LLONG_MAX;
  f->dirtyTo = 0;
  f->truncatedTo = LLONG_MAX;
  return SQLITE_OK;
}

PowerCutFile* cut(sqlite3_file* file) {
  return reinterpret_cast<PowerCutFile*>(file);
}

int pcClose(sqlite3_file* file) {
  PowerCutFile* f = cut(file);
  if (f->content) {
    writeOut(f);  // closed cleanly: handed to the system, as an ordinary close does
    delete f->content;
    f->content = nullptr;
  }
  return f->real->pMethods->xClose(f->real);
}

int pcRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  PowerCutFile* f = cut(file);
  if (!f->content) return f->real->pMethods->xRead(f->real, buffer, amount, offset);
  const auto size = static_cast<sqlite3_int64>(f->content->size());
  const sqlite3_int64 available = std::max<sqlite3_int64>(0, std::min<sqlite3_int64>(amount, size - offset));
  if (available > 0) std::memcpy(buffer, f->content->data() + offset, static_cast<size_t>(available));
  if (available == amount) return SQLITE_OK;
  std::memset(static_cast<char*>(buffer) + available, 0, static_cast<size_t>(amount - available));
  return SQLITE_IOERR_SHORT_READ;
}

int pcWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  PowerCutFile* f = cut(file);
  if (!f->content) return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
  if (static_cast<sqlite3_int64>(f->content->size()) < offset + amount) f->content->resize(offset + amount, 0);
  std::memcpy(f->content->data() + offset, buffer, static_cast<size_t>(amount));
  f->dirtyFrom = std::min(f->dirtyFrom, offset);
  f->dirtyTo = std::max(f->dirtyTo, offset + amount);
  return SQLITE_OK;
}

int pcTruncate(sqlite3_file* file, sqlite3_int64 size) {
  PowerCutFile* f = cut(file);
  if (!f->content) return f->real->pMethods->xTruncate(f->real, size);
  f->content->resize(static_cast<size_t>(size), 0);
  f->truncatedTo = std::min(f->truncatedTo, size);
  return SQLITE_OK;
}

int pcSync(sqlite3_file* file, int flags) {
  PowerCutFile* f = cut(file);
  if (f->content) {
    const int rc = writeOut(f);
    if (rc != SQLITE_OK) return rc;
  }
  return f->real->pMethods->xSync(f->real, flags);
}

int pcFileSize(sqlite3_file* file, sqlite3_int64* size) {
  PowerCutFile* f = cut(file);
  if (!f->content) return f->real->pMethods->xFileSize(f->real, size);
  *size = static_cast<sqlite3_int64>(f->content->size());
  return SQLITE_OK;
}

int pcLock(sqlite3_file* file, int level) {
  return cut(file)->real->pMethods->xLock(cut(file)->real, level);
}
int pcUnlock(sqlite3_file* file, int level) {
  return cut(file)->real->pMethods->xUnlock(cut(file)->real, level);
}
int pcCheckReservedLock(sqlite3_file* file, int* out) {
  return cut(file)->real->pMethods->xCheckReservedLock(cut(file)->real, out);
}
int pcFileControl(sqlite3_file* file, int op, void* arg) {
  PowerCutFile* f = cut(file);
  // Size hints would grow the real file ahead of its content.
  if (f->content && (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE)) return SQLITE_OK;
  return f->real->pMethods->xFileControl(f->real, op, arg);
}
int pcSectorSize(sqlite3_file* file) {
  return cut(file)->real->pMethods->xSectorSize(cut(file)->real);
}
int pcDeviceCharacteristics(sqlite3_file* file) {
  return cut(file)->real->pMethods->xDeviceCharacteristics(cut(file)->real);
}
int pcShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return cut(file)->real->pMethods->xShmMap(cut(file)->real, region, size, extend, out);
}
int pcShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return cut(file)->real->pMethods->xShmLock(cut(file)->real, offset, n, flags);
}
void pcShmBarrier(sqlite3_file* file) {
  cut(file)->real->pMethods->xShmBarrier(cut(file)->real);
}
int pcShmUnmap(sqlite3_file* file, int deleteFlag) {
  return cut(file)->real->pMethods->xShmUnmap(cut(file)->real, deleteFlag);
}

const sqlite3_io_methods powerCutMethods = {
    2,  // no memory-mapped reads: every read passes through pcRead
    pcClose,
    pcRead,
    pcWrite,
    pcTruncate,
    pcSync,
    pcFileSize,
    pcLock,
    pcUnlock,
    pcCheckReservedLock,
    pcFileControl,
    pcSectorSize,
    pcDeviceCharacteristics,
    pcShmMap,
    pcShmLock,
    pcShmBarrier,
    pcShmUnmap,
    nullptr,
    nullptr,
};

int pcOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  PowerCutFile* f = cut(file);
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->content = nullptr;
  f->dirtyFrom = LLONG_MAX;
  f->dirtyTo = 0;
  f->truncatedTo = LLONG_MAX;
  const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
    sqlite3_int64 size = 0;
    f->real->pMethods->xFileSize(f->real, &size);
    f->content = new std::vector<char>(static_cast<size_t>(size));
    if (size > 0 && f->real->pMethods->xRead(f->real, f->content->data(), static_cast<int>(size), 0) != SQLITE_OK) {
      delete f->content;
      f->real->pMethods->xClose(f->real);
      return SQLITE_IOERR;
    }
  }
  f->base.pMethods = &powerCutMethods;
  return SQLITE_OK;
}

void installPowerCutVfs() {
  static sqlite3_vfs vfs;
  realVfs = sqlite3_vfs_find(nullptr);
  vfs = *realVfs;
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(PowerCutFile)) + realVfs->szOsFile;
  vfs.zName = "power-cut";
  vfs.pNext = nullptr;
  vfs.pAppData = nullptr;
  vfs.xOpen = pcOpen;
  vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); };
  vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
  };
  vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
  };
  vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); };
  vfs.xDlError = [](sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); };
  vfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) { return realVfs->xDlSym(realVfs, handle, symbol); };
  vfs.xDlClose = [](sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); };
  vfs.xRandomness = [](sqlite3_vfs*, int size, char* out) { return realVfs->xRandomness(realVfs, size, out); };
  vfs.xSleep = [](sqlite3_vfs*, int micros) { return realVfs->xSleep(realVfs, micros); };
  vfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); };
  vfs.xGetLastError = [](sqlite3_vfs*, int size, char* out) { return realVfs->xGetLastError(realVfs, size, out); };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64(realVfs, out); };
  ASSERT_EQ(sqlite3_vfs_register(&vfs, 1), SQLITE_OK);
}

// ---------------------------------------------------------------------------------------------
// Helpers of both sides.

qint64 scalar(Connection& db, const QString& sql) {
  ResultSet rs = db.executeQuery(sql);
  const qint64 value = rs.next() ? rs.longLongIntForColumn(0) : -1;
  rs.close();
  return value;
}

QString integrity(Connection& db) {
  ResultSet rs = db.executeQuery(QStringLiteral("PRAGMA integrity_check"));
  return rs.next() ? rs.stringForColumn(0) : db.lastErrorMessage();
}

bool addMessages(Connection& db, int first, int count) {
  for (int i = 0; i < count; ++i) {
    Chat chat;
    chat.chatroomId = 1 + (first + i) % 7;
    chat.sender = QStringLiteral("peer");
    chat.messageType = Chat::kTypeText;
    chat.sendStatus = 3;
    chat.readCount = 0;
    chat.show = 1;
    chat.time = 1700000000.0 + first + i;
    chat.setText(QStringLiteral("{\"msg\":\"%1\"}").arg(QString(200, QLatin1Char('x'))));
    if (!chat.createWithDB(db)) return false;
  }
  return true;
}

using recordtest::asideCopies;

// ---------------------------------------------------------------------------------------------
// The child's phases.

// The installation lives under the root the parent chose, so that one child finds what the
// previous one left.
void useInstallation(const QString& root) {
  for (const char* sub : {"home", "config", "data", "cache"})
    QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
  qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
}

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// Writes batches of messages until killed, printing the running total after each commit.
void writeUntilKilled(const QString& account) {
  installPowerCutVfs();
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  ASSERT_TRUE(queue);
  int committed = 0;
  // Bounded, so a parent that died cannot leave this running for long.
  for (int round = 0; round < 100000; ++round) {
    bool done = false;
    ASSERT_TRUE(queue->inDatabase([&](Connection& db) {
      ASSERT_TRUE(db.beginTransaction()) << db.lastErrorMessage().toStdString();
      ASSERT_TRUE(addMessages(db, committed, kBatch)) << db.lastErrorMessage().toStdString();
      ASSERT_TRUE(db.commit()) << db.lastErrorMessage().toStdString();
      done = true;
    }));
    ASSERT_TRUE(done);
    committed += kBatch;
    say(QStringLiteral("committed %1").arg(committed));
  }
}

// Opens the account (its first open, or the migration of an old file) and waits to be killed.
void openUntilKilled(const QString& account) {
  installPowerCutVfs();
  say(QStringLiteral("opening"));
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  ASSERT_TRUE(queue);
  ASSERT_TRUE(queue->inTransaction([](Connection& db, bool&) { ASSERT_TRUE(addMessages(db, 0, 1)); }));
  say(QStringLiteral("opened"));
  for (int i = 0; i < 600; ++i) QThread::msleep(50);
}

// Files of the oldest schema the ladder knows, with a message and a contact, no version stored.
void makeOldFiles(const QStringList& accounts) {
  const QString passPhrase = DataBaseManager::getSecureUUID();
  ASSERT_FALSE(passPhrase.isNull());
  for (const QString& account : accounts) {
    Connection db(DataBaseManager::databasePathForAccount(account));
    ASSERT_TRUE(db.open(Connection::kOpenReadWrite | Connection::kOpenCreate, passPhrase.toUtf8()));
    ASSERT_TRUE(db.executeStatements(QStringLiteral(
        "PRAGMA journal_mode = WAL;"
        "CREATE TABLE Message (id INTEGER PRIMARY KEY NOT NULL, status INTEGER, read_count INTEGER, msg TEXT, owner "
        "TEXT, chat_room_id INTEGER, time NUMERIC, msg_type INTEGER, duedate NUMERIC, show INTEGER, tr_id INTEGER, "
        "tr_time NUMERIC, hash_type INTEGER);"
        "CREATE TABLE Contact (id INTEGER PRIMARY KEY NOT NULL, account_name TEXT, display_name TEXT, email TEXT, "
        "favorite BOOL, friend BOOL, uuid TEXT, pub_key TEXT, pri_key TEXT, mute BOOL);"
        "CREATE TABLE ChatRoom (id INTEGER PRIMARY KEY NOT NULL, last_update_time NUMERIC, input_text TEXT, "
        "last_msg_id INTEGER, type INTEGER, contact_id INTEGER);"
        "CREATE TABLE GroupMessage (id INTEGER PRIMARY KEY NOT NULL, status INTEGER, read_count INTEGER, msg TEXT, "
        "owner TEXT, group_id INTEGER, time NUMERIC, msg_type INTEGER, duedate NUMERIC, show INTEGER, tr_id INTEGER, "
        "tr_time NUMERIC, receiver TEXT, received_member TEXT, hash_id INTEGER, hash_type INTEGER);"
        "CREATE TABLE GroupInfo (id INTEGER PRIMARY KEY NOT NULL, last_update_time NUMERIC, input_text TEXT, "
        "last_msg_id INTEGER, member_list TEXT, group_name TEXT, pub_key TEXT, pri_key TEXT, favorite BOOL, show "
        "BOOL, last_announce_id INTEGER, inviter TEXT, mute BOOL);"
        "CREATE TABLE Announce (id INTEGER PRIMARY KEY NOT NULL, status INTEGER, read_count INTEGER, subject TEXT, "
        "content TEXT, owner TEXT, chat_room_id INTEGER, start_date NUMERIC, end_date NUMERIC, announce_type "
        "INTEGER, announce_id INTEGER);"
        "CREATE TABLE GroupKey (id INTEGER PRIMARY KEY NOT NULL, hash_type INTEGER, hash_id INTEGER, key TEXT, "
        "group_id INTEGER);"
        "INSERT INTO Message (id, msg, chat_room_id) VALUES (1, 'kept text', 3);"
        "INSERT INTO Contact (id, account_name, friend) VALUES (7, 'peer', 1);")))
        << db.lastErrorMessage().toStdString();
  }
}

// A file keyed with a pass phrase the keychain does not hold, whose rows live only in its log,
// held open by a reader (so that closing the account's queue leaves the log as it is); the move
// aside that the open starts is killed at `killAt` steps.
void moveAsideUntilKilled(const QString& account, int killAt) {
  ASSERT_FALSE(DataBaseManager::getSecureUUID().isNull());
  const QString path = DataBaseManager::databasePathForAccount(account);
  const QString writerPath = testsupport::freshDir(QStringLiteral("writer")) + QStringLiteral("/writer.sqlite");
  ASSERT_EQ(DatabaseSchema::runSchemaStep(QStringLiteral("writer"), writerPath, [] { return kOldKey; }),
            DatabaseSchema::StepResult::Ready);
  {
    Connection writer(writerPath);
    ASSERT_TRUE(writer.open(Connection::kOpenReadWrite, kOldKey));
    ASSERT_TRUE(writer.executeStatements(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
    ASSERT_TRUE(writer.beginTransaction());
    ASSERT_TRUE(addMessages(writer, 0, kLoggedRows));
    ASSERT_TRUE(writer.commit());
    ASSERT_TRUE(QFile::copy(writerPath, path));
    ASSERT_TRUE(QFile::copy(writerPath + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
  }
  Connection reader(path);
  ASSERT_TRUE(reader.open(Connection::kOpenReadOnly, kOldKey));
  ASSERT_EQ(scalar(reader, QStringLiteral("SELECT count(*) FROM Message")), kLoggedRows);

  DatabaseSchema::setMoveAsideProbeForTesting([killAt](int done) {
    if (done == killAt) ::kill(::getpid(), SIGKILL);
    return true;
  });
  EXPECT_FALSE(DataBaseManager::instance().getDBQueueWithAccountName(account));
  say(QStringLiteral("moved"));
}

// The next start: every account opens with the complete current schema and takes a write.
void expectAccountsOpen(const QStringList& accounts, bool migrated) {
  // The schema of a new file, to compare with.
  const QString scratch = testsupport::freshDir(QStringLiteral("scratch")) + QStringLiteral("/scratch.sqlite");
  ASSERT_EQ(DatabaseSchema::runSchemaStep(QStringLiteral("scratch"), scratch,
                                          [] { return QByteArray("scratch-pass-phrase-0123456789abcdef01"); }),
            DatabaseSchema::StepResult::Ready);
  Connection fresh(scratch);
  ASSERT_TRUE(fresh.open(Connection::kOpenReadOnly, "scratch-pass-phrase-0123456789abcdef01"));
  auto columns = [](Connection& db, const QString& table) {
    QStringList names;
    ResultSet rs = db.executeQuery(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (rs.next()) names << rs.stringForColumn(QStringLiteral("name"));
    names.sort();
    return names;
  };

  for (const QString& account : accounts) {
    SCOPED_TRACE(account.toStdString());
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase([&](Connection& db) {
      EXPECT_EQ(integrity(db), QStringLiteral("ok"));
      for (const auto& table : DatabaseSchema::firstInstallTables()) {
        QStringList have = columns(db, table.table);
        EXPECT_EQ(have, columns(fresh, table.table)) << table.table.toStdString();
      }
      EXPECT_EQ(DatabaseSchema::fileSchemaDate(db), DatabaseSchema::kCurrentDate);
      if (migrated) {
        ResultSet rs = db.executeQuery(QStringLiteral("SELECT msg FROM Message WHERE id = 1"));
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.stringForColumn(0), QStringLiteral("kept text"));
        rs.close();
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Contact WHERE id = 7")), 1);
      }
    }));
    EXPECT_TRUE(queue->inTransaction([](Connection& db, bool&) { EXPECT_TRUE(addMessages(db, 0, 1)); }));
  }
}

// The next start after a move aside was killed: the account opens afresh, and exactly one copy
// moved aside holds the old file with its log.
void expectMovedAsideWhole(const QStringList& accounts) {
  for (const QString& account : accounts) {
    SCOPED_TRACE(account.toStdString());
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    if (!queue) queue = DataBaseManager::instance().getDBQueueWithAccountName(account);  // the move had not begun
    ASSERT_TRUE(queue);
    const QStringList copies = asideCopies(DataBaseManager::databasePathForAccount(account));
    ASSERT_EQ(copies.size(), 1) << copies.join(QStringLiteral(", ")).toStdString();
    Connection old(copies.first());
    ASSERT_TRUE(old.open(Connection::kOpenReadWrite, kOldKey));
    EXPECT_EQ(integrity(old), QStringLiteral("ok"));
    EXPECT_EQ(scalar(old, QStringLiteral("SELECT count(*) FROM Message")), kLoggedRows);
  }
}

// ---------------------------------------------------------------------------------------------
// The parent's side.

class DatabaseCrash : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testsupport::freshDir(QStringLiteral("crash")); }

  QMap<QString, QString> environment(const QString& phase, const QStringList& args) const {
    return {{QString::fromLatin1(kRootVariable), root_},
            {QString::fromLatin1(kPhaseVariable), phase},
            {QString::fromLatin1(kArgsVariable), args.join(QLatin1Char(','))},
            {QStringLiteral("DNMR_KEYCHAIN_FILE"), root_ + QStringLiteral("/keychain.json")}};
  }

  void start(QProcess& child, const QString& phase, const QStringList& args) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QMap<QString, QString> vars = environment(phase, args);
    for (auto it = vars.begin(); it != vars.end(); ++it) env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DatabaseCrashChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
  }

  // Reads the child's output until `done` says enough or the child ends; answers all of it.
  static QString readUntil(QProcess& child, QString& output, const std::function<bool(const QString&)>& done) {
    while (!done(output) && child.state() == QProcess::Running) {
      child.waitForReadyRead(1000);
      output += QString::fromUtf8(child.readAllStandardOutput());
    }
    output += QString::fromUtf8(child.readAllStandardOutput());
    return output;
  }

  static void kill(QProcess& child) {
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
  }

  // The next start, in a child of its own.
  void nextStart(const QString& phase, const QStringList& args) const {
    testsupport::runChildTest(QStringLiteral("DatabaseCrashChild.*"), environment(phase, args));
  }

  QString accountPath(const QString& account) const {
    return root_ + QStringLiteral("/data/") + platform::Bundle::identifier() + QLatin1Char('/') + account +
           QStringLiteral(".sqlite");
  }

  QString root_;
};

}  // namespace

// Runs only as the child of the tests below.
TEST(DatabaseCrashChild, Work) {
  const QString root = qEnvironmentVariable(kRootVariable);
  if (root.isEmpty()) GTEST_SKIP() << "runs only as the child of the DatabaseCrash tests";
  useInstallation(root);
  const QString phase = qEnvironmentVariable(kPhaseVariable);
  const QStringList args = qEnvironmentVariable(kArgsVariable).split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (phase == QLatin1String("write")) {
    writeUntilKilled(args.value(0));
  } else if (phase == QLatin1String("open")) {
    openUntilKilled(args.value(0));
  } else if (phase == QLatin1String("old-files")) {
    makeOldFiles(args);
  } else if (phase == QLatin1String("move-aside")) {
    moveAsideUntilKilled(args.value(0), args.value(1).toInt());
  } else if (phase == QLatin1String("check-new")) {
    expectAccountsOpen(args, false);
  } else if (phase == QLatin1String("check-migrated")) {
    expectAccountsOpen(args, true);
  } else if (phase == QLatin1String("check-aside")) {
    expectMovedAsideWhole(args);
  } else {
    FAIL() << "unknown phase " << phase.toStdString();
  }
}

// Every commit the writer saw returned is durable: the write connection syncs its log at each
// commit. With a lower durability setting the power cut takes committed rows with it.
TEST_F(DatabaseCrash, KilledWriterLosesNoCommittedRowAndLeavesAFileThatOpens) {
  QProcess child;
  start(child, QStringLiteral("write"), {QStringLiteral("writer")});
  static const QRegularExpression line(QStringLiteral("^committed (\\d+)$"), QRegularExpression::MultilineOption);
  int reported = 0;
  auto countReported = [&](const QString& output) {
    for (auto it = line.globalMatch(output); it.hasNext();)
      reported = std::max(reported, it.next().captured(1).toInt());
    return reported >= kKillAfterRows;
  };
  QString output;
  readUntil(child, output, countReported);
  ASSERT_GE(reported, kKillAfterRows) << qPrintable(output + QString::fromUtf8(child.readAllStandardError()));

  kill(child);  // the writer is most likely inside a transaction now
  output += QString::fromUtf8(child.readAllStandardOutput());
  countReported(output);
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

  platform::Keychain::useFileStoreForTesting(root_ + QStringLiteral("/keychain.json"));
  const QByteArray passPhrase =
      platform::Keychain::readPassword(platform::Keychain::getServiceName(),
                                       QString::fromLatin1(DataBaseManager::kPassPhraseKeychainAccount))
          .secret;
  platform::Keychain::resetForTesting();
  ASSERT_FALSE(passPhrase.isEmpty());

  const QString path = accountPath(QStringLiteral("writer"));
  Connection db(path);
  ASSERT_TRUE(db.open(Connection::kOpenReadWrite, passPhrase));
  EXPECT_EQ(integrity(db), QStringLiteral("ok"));
  const qint64 rows = scalar(db, QStringLiteral("SELECT count(*) FROM Message"));
  EXPECT_GE(rows, reported);            // nothing the writer saw committed is lost
  EXPECT_EQ(rows % kBatch, 0) << rows;  // and no part of the interrupted transaction remains
  EXPECT_EQ(scalar(db, QStringLiteral("SELECT max(id) FROM Message")), rows);
  db.close();

  // The account opens again as usual.
  EXPECT_EQ(DatabaseSchema::runSchemaStep(QStringLiteral("writer"), path, [passPhrase] { return passPhrase; }),
            DatabaseSchema::StepResult::Ready);
}

// A first open killed at various moments (the file may exist, empty or half made): the next start
// finds every account with the complete schema.
TEST_F(DatabaseCrash, FirstOpenKilledAnywhereIsCompletedByTheNextStart) {
  QStringList accounts;
  for (int delayMs : {0, 20, 50, 100}) {
    const QString account = QStringLiteral("first%1").arg(delayMs);
    accounts << account;
    QProcess child;
    start(child, QStringLiteral("open"), {account});
    QString output;
    readUntil(child, output, [](const QString& out) { return out.contains(QLatin1String("opening")); });
    QThread::msleep(static_cast<unsigned long>(delayMs));
    kill(child);
  }
  nextStart(QStringLiteral("check-new"), accounts);
}

// The schema step migrating a file of the oldest schema, killed at various moments: the next
// start finds the current schema and the old rows.
TEST_F(DatabaseCrash, MigrationKilledAnywhereIsCompletedByTheNextStart) {
  const QStringList accounts = {QStringLiteral("old0"), QStringLiteral("old30"), QStringLiteral("old80"),
                                QStringLiteral("old150")};
  nextStart(QStringLiteral("old-files"), accounts);
  for (const QString& account : accounts) {
    QProcess child;
    start(child, QStringLiteral("open"), {account});
    QString output;
    readUntil(child, output, [](const QString& out) { return out.contains(QLatin1String("opening")); });
    QThread::msleep(account.mid(3).toULong());
    kill(child);
  }
  nextStart(QStringLiteral("check-migrated"), accounts);
}

// A move aside killed after each of its steps: the file and its log are never separated.
TEST_F(DatabaseCrash, MoveAsideKilledAfterAnyStepKeepsTheFileWithItsLog) {
  QStringList accounts;
  for (int killAt = 1; killAt <= 5; ++killAt) {
    const QString account = QStringLiteral("aside%1").arg(killAt);
    accounts << account;
    QProcess child;
    start(child, QStringLiteral("move-aside"), {account, QString::number(killAt)});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAll());
    // Killed by the probe, or past the last step and done.
    if (child.exitStatus() != QProcess::CrashExit) {
      EXPECT_TRUE(output.contains(QLatin1String("moved"))) << qPrintable(output);
    }
  }
  nextStart(QStringLiteral("check-aside"), accounts);
}
