// Keying with the raw key derived once per file: files written before (keyed with the pass
// phrase) and after open both ways, a wrong pass phrase still fails, the queue and every pool
// connection of a file share one derivation, and the key goes when the last connection closes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/database/DatabaseKey.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"

using database::Connection;
using database::DatabaseKey;
using database::DatabasePool;
using database::DatabaseQueue;

namespace {

const QByteArray kPassPhrase = "5f0c2b9d1e8a4c7f3b6d0e9a2c5f8b1d4e7a0c3f";

QString freshFile() {
  return testsupport::freshDir(QStringLiteral("dbkey")) + QStringLiteral("/account.sqlite");
}

// Bare SQLCipher: runs the statements on the file keyed with exactly `key`; answers the first
// column of the last row a statement gave (empty on any error).
QString bare(const QString& path, const QByteArray& key, const char* sql) {
  sqlite3* db = nullptr;
  QString result;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
          SQLITE_OK &&
      sqlite3_key(db, key.constData(), static_cast<int>(key.size())) == SQLITE_OK) {
    char* error = nullptr;
    auto row = [](void* out, int, char** values, char**) {
      *static_cast<QString*>(out) = QString::fromUtf8(values[0] ? values[0] : "");
      return 0;
    };
    if (sqlite3_exec(db, sql, row, &result, &error) != SQLITE_OK) result.clear();
    sqlite3_free(error);
  }
  sqlite3_close(db);
  return result;
}

QString countThrough(Connection& db) {
  auto rs = db.executeQuery(QStringLiteral("SELECT count(*) AS n FROM t"));
  return rs.next() ? QString::number(rs.longLongIntForColumn(QStringLiteral("n"))) : QString();
}

QByteArray rawKeyText(const QString& path, const QByteArray& passPhrase) {
  return "x'" + DatabaseKey::derive(passPhrase, DatabaseKey::readSalt(path)).toHex() + "'";
}

}  // namespace

TEST(DatabaseKey, FilesWrittenWithThePassPhraseAndWithTheRawKeyReadTheSame) {
  // Written as before: keyed with the pass phrase by bare SQLCipher.
  const QString before = freshFile();
  ASSERT_EQ(bare(before, kPassPhrase, "CREATE TABLE t (x); INSERT INTO t VALUES (1), (2); SELECT count(*) FROM t"),
            QStringLiteral("2"));
  ASSERT_EQ(DatabaseKey::readSalt(before).size(), DatabaseKey::kSaltBytes);
  // Our derivation is the library's own: its raw key reads the file.
  EXPECT_EQ(bare(before, rawKeyText(before, kPassPhrase), "SELECT count(*) FROM t"), QStringLiteral("2"));
  {
    Connection db(before);
    ASSERT_TRUE(db.open(Connection::kOpenReadWrite, kPassPhrase));
    EXPECT_EQ(countThrough(db), QStringLiteral("2"));
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO t VALUES (3)")));
  }
  EXPECT_EQ(bare(before, kPassPhrase, "SELECT count(*) FROM t"), QStringLiteral("3"));

  // Made by the program: a new file is keyed with the pass phrase, later connections with the
  // raw key; the pass phrase alone still reads everything they wrote.
  const QString after = freshFile();
  {
    Connection first(after);
    ASSERT_TRUE(first.open(Connection::kOpenReadWrite | Connection::kOpenCreate, kPassPhrase));
    ASSERT_TRUE(first.executeUpdate(QStringLiteral("CREATE TABLE t (x)")));
    ASSERT_TRUE(first.executeStatements(QStringLiteral("PRAGMA journal_mode = WAL")));
    Connection second(after);
    ASSERT_TRUE(second.open(Connection::kOpenReadWrite, kPassPhrase));
    ASSERT_TRUE(second.executeUpdate(QStringLiteral("INSERT INTO t VALUES (1)")));
    EXPECT_EQ(countThrough(first), QStringLiteral("1"));
  }
  EXPECT_EQ(bare(after, kPassPhrase, "SELECT count(*) FROM t"), QStringLiteral("1"));
  EXPECT_TRUE(bare(after, "not the pass phrase", "SELECT count(*) FROM t").isEmpty());
}

TEST(DatabaseKey, AWrongPassPhraseStillFailsAndDoesNotSpoilTheRightOne) {
  const QString path = freshFile();
  ASSERT_EQ(bare(path, kPassPhrase, "CREATE TABLE t (x); INSERT INTO t VALUES (1); SELECT count(*) FROM t"),
            QStringLiteral("1"));
  Connection right(path);
  ASSERT_TRUE(right.open(Connection::kOpenReadOnly, kPassPhrase));
  EXPECT_EQ(countThrough(right), QStringLiteral("1"));
  for (const QByteArray& wrong : {QByteArray("5f0c2b9d1e8a4c7f3b6d0e9a2c5f8b1d4e7a0c3e"), QByteArray("x")}) {
    Connection db(path);
    ASSERT_TRUE(db.open(Connection::kOpenReadOnly, wrong));  // keying checks nothing yet
    EXPECT_TRUE(countThrough(db).isEmpty()) << wrong.constData();
    EXPECT_EQ(db.lastErrorCode(), Connection::kNotADatabase) << wrong.constData();
  }
  Connection again(path);
  ASSERT_TRUE(again.open(Connection::kOpenReadOnly, kPassPhrase));
  EXPECT_EQ(countThrough(again), QStringLiteral("1"));
}

TEST(DatabaseKey, TheQueueAndEveryPoolConnectionShareOneDerivationWhichGoesWithTheLastConnection) {
  const QString path = freshFile();
  ASSERT_EQ(bare(path, kPassPhrase, "CREATE TABLE t (x); INSERT INTO t VALUES (1); SELECT count(*) FROM t"),
            QStringLiteral("1"));
  const int heldBefore = DatabaseKey::heldKeysForTesting();
  const int derivedBefore = DatabaseKey::derivationsForTesting();

  auto queue = DatabaseQueue::open(path, [] { return kPassPhrase; });
  ASSERT_TRUE(queue);
  auto pool = DatabasePool::create(path, [] { return kPassPhrase; });
  // Three readers at once: three pool connections.
  constexpr int kReaders = 3;
  std::barrier together(kReaders);
  std::atomic<int> read{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&] {
      pool->inDatabase([&](Connection& db) {
        together.arrive_and_wait();
        if (countThrough(db) == QStringLiteral("1")) ++read;
      });
    });
  }
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(read.load(), kReaders);
  EXPECT_EQ(pool->openConnectionCount(), kReaders);
  QString written;
  queue->inDatabase([&](Connection& db) {
    db.executeUpdate(QStringLiteral("INSERT INTO t VALUES (2)"));
    written = countThrough(db);
  });
  EXPECT_EQ(written, QStringLiteral("2"));
  EXPECT_EQ(DatabaseKey::derivationsForTesting() - derivedBefore, 1);
  EXPECT_EQ(DatabaseKey::heldKeysForTesting(), heldBefore + 1);

  queue->close();
  EXPECT_EQ(DatabaseKey::heldKeysForTesting(), heldBefore + 1) << "the pool still holds it";
  pool->close();
  EXPECT_EQ(DatabaseKey::heldKeysForTesting(), heldBefore);

  // A file made anew under the same name has a salt of its own.
  ASSERT_TRUE(QFile::remove(path));
  QFile::remove(path + QStringLiteral("-wal"));
  QFile::remove(path + QStringLiteral("-shm"));
  ASSERT_EQ(bare(path, kPassPhrase, "CREATE TABLE t (x); SELECT count(*) FROM t"), QStringLiteral("0"));
  Connection fresh(path);
  ASSERT_TRUE(fresh.open(Connection::kOpenReadOnly, kPassPhrase));
  EXPECT_EQ(countThrough(fresh), QStringLiteral("0"));
}
