/*
 * Exercises the encrypted SQLite layer against real files, with each test working on a path of its
 * own from freshFile. SQL runs inside blocks handed to a queue or a pool, which lend the block a
 * Connection and answer with a bool; values needed afterwards are carried out through captured
 * variables. Tests that need tables create them through the queue first, since the pool's
 * connections are read-only. An ASSERT inside a block leaves only that lambda, so the surrounding
 * test carries on and has to check the captured values itself.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"

using database::Connection;
using database::DatabasePool;
using database::DatabaseQueue;
using database::ResultSet;

namespace {

const QByteArray kPassPhrase = "0123456789abcdef0123456789abcdef01234567";

// Gives a path, not a file: the pass phrase test relies on nothing existing there until a database
// is opened.
QString freshFile() {
  return testsupport::freshDir(QStringLiteral("db")) + QStringLiteral("/account.sqlite");
}

// The key is captured by copy because the queue is given a function rather than the bytes; a
// captured reference could outlive a temporary argument such as the literal used for the wrong
// key.
std::shared_ptr<DatabaseQueue> openQueue(const QString& path, const QByteArray& key = kPassPhrase) {
  return DatabaseQueue::open(path, [key] { return key; });
}

}  // namespace

TEST(DatabaseAccess, FileIsEncryptedAndOnlyTheRightPassPhraseReadsIt) {
  const QString path = freshFile();
  {
    // The inner scope drops the test's hold on the queue before the raw bytes are read from disk.
    auto queue = openQueue(path);
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase([](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, secret TEXT)")));
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO t (secret) VALUES (?)"), {QStringLiteral("plain words")}));
    }));
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // An unencrypted SQLite file begins with this text, so its absence shows that the header is
  // encrypted too, not just the rows.
  EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
  EXPECT_FALSE(bytes.contains("plain words"));

  auto wrong = openQueue(path, "not the pass phrase");
  ASSERT_TRUE(wrong);  // SQLCipher only finds out at the first read
  int code = 0;
  wrong->inDatabase([&](Connection& db) {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    EXPECT_FALSE(rs.next());
    // Read in the same block, straight after the failed step, before another statement can replace
    // the connection's last error.
    code = db.lastErrorCode();
  });
  EXPECT_EQ(code, Connection::kNotADatabase);

  auto right = openQueue(path);
  QString secret;
  // If this block stops early, secret stays null and the comparison after it fails, so the result
  // of inDatabase needs no check of its own.
  right->inDatabase([&](Connection& db) {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT secret FROM t WHERE id = ?"), {1});
    ASSERT_TRUE(rs.next());
    secret = rs.stringForColumn(QStringLiteral("secret"));
  });
  EXPECT_EQ(secret, QStringLiteral("plain words"));
}

TEST(DatabaseAccess, NoConnectionOpensWithoutAPassPhrase) {
  const QString path = freshFile();
  // A provider that yields an empty key and a missing provider are both refused at open, before a
  // file is created.
  EXPECT_FALSE(DatabaseQueue::open(path, [] { return QByteArray(); }));
  EXPECT_FALSE(DatabaseQueue::open(path, nullptr));
  EXPECT_FALSE(QFile::exists(path));
  // Unlike the queue, the pool is created without complaint; the refusal shows when a block first
  // asks for a connection.
  auto pool = DatabasePool::create(path, [] { return QByteArray(); });
  EXPECT_FALSE(pool->inDatabase([](Connection&) {}));
}

TEST(DatabaseAccess, ValuesAreBoundWithTheirTypesAndReadByName) {
  auto queue = openQueue(freshFile());
  ASSERT_TRUE(queue);
  queue->inDatabase([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE v (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)")));
    // The length is given because the first byte is zero: measured as a C string, the literal
    // would be empty.
    const QByteArray blob("\x00\x01\xff", 3);
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO v VALUES (?, ?, ?, ?, ?)"),
                         {qint64(1) << 40, 1.5, QStringLiteral("日本 'quoted' ; DROP TABLE v"), blob, QVariant()}));
    // typeof shows how SQLite stored the value. A BLOB column converts nothing, so "blob" proves
    // the bytes were bound as a blob and not as text.
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT i, r, s, b, n, typeof(i) AS ti, typeof(b) AS tb FROM v"));
    ASSERT_TRUE(rs.next());
    // 2^40 is 1099511627776, whose low 32 bits are all zero, so a cut to 32 bits anywhere on the
    // way would read back 0.
    EXPECT_EQ(rs.longLongIntForColumn(QStringLiteral("i")), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(rs.doubleForColumn(QStringLiteral("R")), 1.5);  // names fold case
    // The quotes and the DROP TABLE come back as plain text because a bound value is not parsed as
    // SQL; the tableExists check below confirms that the table survived.
    EXPECT_EQ(rs.stringForColumn(QStringLiteral("s")), QStringLiteral("日本 'quoted' ; DROP TABLE v"));
    EXPECT_EQ(rs.dataForColumn(QStringLiteral("b")), blob);
    EXPECT_TRUE(rs.columnIsNull(QStringLiteral("n")));
    // A NULL and an unknown column both read as a null string, so stringForColumn alone cannot
    // tell them apart; columnIsNull identifies the NULL here.
    EXPECT_TRUE(rs.stringForColumn(QStringLiteral("n")).isNull());
    EXPECT_EQ(rs.stringForColumn(QStringLiteral("ti")), QStringLiteral("integer"));
    EXPECT_EQ(rs.stringForColumn(QStringLiteral("tb")), QStringLiteral("blob"));
    EXPECT_TRUE(rs.stringForColumn(QStringLiteral("no_such_column")).isNull());
    EXPECT_EQ(rs.resultDictionary().value(QStringLiteral("i")).toLongLong(), qint64(1) << 40);
    // NULL columns are left out of the dictionary instead of being stored as empty values.
    EXPECT_FALSE(rs.resultDictionary().contains(QStringLiteral("n")));
    EXPECT_FALSE(rs.next());
    // next() answers false both at the end of the rows and on an error; failed() separates the
    // two.
    EXPECT_FALSE(rs.failed());
    EXPECT_TRUE(db.tableExists(QStringLiteral("V")));
    // The column comes first and the table second.
    EXPECT_TRUE(db.columnExists(QStringLiteral("r"), QStringLiteral("v")));
    EXPECT_FALSE(db.columnExists(QStringLiteral("x"), QStringLiteral("v")));
  });
}

// Columns are read by name row after row in the order the first row was read; a row read in
// another order, with a column left out, repeated or named in other case still gets each column.
TEST(DatabaseAccess, ColumnsReadByNameInAnyOrderGiveTheirOwnValues) {
  auto queue = openQueue(freshFile());
  queue->inDatabase([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE c (a INTEGER, b TEXT, c INTEGER, d TEXT)")));
    for (int i = 1; i <= 6; ++i) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO c VALUES (?, ?, ?, ?)"),
                                   {i, QStringLiteral("b%1").arg(i), i * 10, QStringLiteral("d%1").arg(i)}));
    }
    // Row n is read with entry n - 1, so the entries must match the six rows inserted. The first
    // two share an order; later ones depart from it. Row 3 skips b and must still give 3, 30 and
    // "d3"; row 5 asks for a twice and for "B", which must give "b5".
    const QList<QStringList> orders = {
        {"a", "b", "c", "d"}, {"a", "b", "c", "d"}, {"a", "c", "d"},
        {"d", "c", "b", "a"}, {"a", "a", "B", "d"}, {"b", "no_such", "c", "a", "d"},
    };
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the cached statement
      // Each pass stops on row 6 without stepping past it, so the second pass also shows that a
      // statement left midway starts again from the first row.
      ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM c ORDER BY a"));
      for (qsizetype row = 0; row < orders.size(); ++row) {
        ASSERT_TRUE(rs.next());
        const qint64 n = row + 1;
        for (const QString& name : orders[row]) {
          const QString column = name.toLower();
          // Lower-casing the name picks the right branch for "B"; an unknown name falls through to
          // a null string, which is what the result set gives for it.
          const QString expected = column == "a"   ? QString::number(n)
                                   : column == "b" ? QStringLiteral("b%1").arg(n)
                                   : column == "c" ? QString::number(n * 10)
                                   : column == "d" ? QStringLiteral("d%1").arg(n)
                                                   : QString();
          EXPECT_EQ(rs.stringForColumn(name), expected) << "row " << n << " column " << name.toStdString();
        }
      }
    }
  });
}

// A query reads its bound values at every step: texts and blobs made for the call stay valid
// until its rows are read, and a statement used again reads its new values, not the old ones.
TEST(DatabaseAccess, BoundTextsLastUntilTheRowsAreReadAndGiveWayToTheNextOnes) {
  auto queue = openQueue(freshFile());
  queue->inDatabase([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE w (s TEXT, b BLOB, d TEXT)")));
    const QStringList words{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                            QStringLiteral("delta")};
    for (const QString& word : words) {
      // The day is the word's length, so beta gets 4 January and the other three get 5 January.
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO w VALUES (?, ?, ?)"),
                                   {word, word.toUtf8(), QDate(2024, 1, int(word.size()))}));
    }
    const QString sql = QStringLiteral("SELECT s FROM w WHERE s > ? AND b <> ? AND d <> ? ORDER BY s");
    const auto select = [&](const QString& after, const QString& notBlob, const QDate& notDate) {
      QStringList found;
      // The arguments are temporaries that die at the end of this statement, before the first
      // next(), so the bytes SQLite compares with must be kept alive elsewhere until the rows are
      // read.
      ResultSet rs = db.executeQuery(sql, {QString(after), notBlob.toUtf8(), notDate});
      while (true) {
        // Memory freed since the call would be written over here.
        std::vector<QByteArray> churn(64, QByteArray(16, 'x'));
        if (!rs.next()) break;
        found.append(rs.stringForColumn(QStringLiteral("s")));
      }
      return found;
    };
    // Past "b" come beta, delta and gamma; the blob removes gamma and the date removes delta,
    // which leaves beta.
    EXPECT_EQ(select(QStringLiteral("b"), QStringLiteral("gamma"), QDate(2024, 1, 5)), QStringList{"beta"});
    // All four words sort after "a"; the blob removes delta and the date removes beta. Values left
    // over from the first call would give beta again.
    EXPECT_EQ(select(QStringLiteral("a"), QStringLiteral("delta"), QDate(2024, 1, 4)), (QStringList{"alpha", "gamma"}));
  });
}

TEST(DatabaseAccess, ErrorsAreReportedNotRaised) {
  auto queue = openQueue(freshFile());
  queue->inDatabase([](Connection& db) {
    EXPECT_FALSE(db.executeUpdate(QStringLiteral("INSERT INTO missing VALUES (1)")));
    EXPECT_NE(db.lastErrorCode(), 0);
    EXPECT_TRUE(db.lastErrorMessage().contains(QStringLiteral("missing")));
    // A query that cannot be prepared still yields a ResultSet, so callers learn of the failure
    // from next() and failed().
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM missing"));
    EXPECT_FALSE(rs.next());
    EXPECT_TRUE(rs.failed());
    // A wrong number of values is refused rather than leaving a parameter unbound.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE one (a)")));
    // SQLite treats an unbound parameter as NULL, so without the count check this insert would
    // succeed and store a NULL row.
    EXPECT_FALSE(db.executeUpdate(QStringLiteral("INSERT INTO one VALUES (?)"), {}));
    EXPECT_FALSE(db.executeUpdate(QStringLiteral("INSERT INTO one VALUES (?)"), {1, 2}));
  });
}

TEST(DatabaseAccess, CachedStatementsServeNestedQueriesOfTheSameText) {
  auto queue = openQueue(freshFile());
  queue->inDatabase([](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE n (x INTEGER)")));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO n VALUES (?)"), {i}));
    const QString sql = QStringLiteral("SELECT x FROM n WHERE x >= ? ORDER BY x");
    int pairs = 0;
    ResultSet outer = db.executeQuery(sql, {0});
    while (outer.next()) {
      // The outer query is still midway through its rows, so the inner one needs a statement of
      // its own: rebinding and resetting a shared one would disturb the outer loop. For x = 0, 1
      // and 2 the inner query gives 3, 2 and 1 rows.
      ResultSet inner = db.executeQuery(sql, {outer.intForColumn(QStringLiteral("x"))});
      while (inner.next()) ++pairs;
    }
    EXPECT_EQ(pairs, 3 + 2 + 1);
    // Reused after the result sets went away, with fresh bindings.
    ResultSet again = db.executeQuery(sql, {2});
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.intForColumn(QStringLiteral("x")), 2);
  });
}

TEST(DatabaseAccess, TransactionsCommitOrRollBackWhole) {
  auto queue = openQueue(freshFile());
  queue->inDatabase([](Connection& db) { db.executeUpdate(QStringLiteral("CREATE TABLE k (v INTEGER UNIQUE)")); });
  EXPECT_TRUE(queue->inTransaction([](Connection& db, bool&) {
    db.executeUpdate(QStringLiteral("INSERT INTO k VALUES (1)"));
    db.executeUpdate(QStringLiteral("INSERT INTO k VALUES (2)"));
  }));
  EXPECT_FALSE(queue->inTransaction([](Connection& db, bool& rollback) {
    db.executeUpdate(QStringLiteral("DELETE FROM k"));
    // The first insert of 3 succeeds and the second breaks the UNIQUE rule, so rollback becomes
    // true and inTransaction answers false.
    rollback = !db.executeUpdate(QStringLiteral("INSERT INTO k VALUES (3)")) ||
               !db.executeUpdate(QStringLiteral("INSERT INTO k VALUES (3)"));
  }));
  int count = 0;
  queue->inDatabase([&](Connection& db) {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) AS c FROM k"));
    ASSERT_TRUE(rs.next());
    count = rs.intForColumn(QStringLiteral("c"));
  });
  // The two rows committed earlier are back, so the DELETE was undone as well; a commit would have
  // left the single row 3.
  EXPECT_EQ(count, 2);
}

TEST(DatabaseAccess, QueueRefusesABlockFromInsideItsOwnBlock) {
  auto queue = openQueue(freshFile());
  bool inner = true;
  // The nested call must answer false at once, since waiting for the outer block from inside it
  // would never end. The outer block itself still counts as run. inner starts as true so that the
  // false can come only from the nested call.
  EXPECT_TRUE(queue->inDatabase([&](Connection&) { inner = queue->inDatabase([](Connection&) {}); }));
  EXPECT_FALSE(inner);
  queue->close();
  EXPECT_FALSE(queue->inDatabase([](Connection&) {}));
}

TEST(DatabaseAccess, PoolReadsInParallelWhileTheQueueWrites) {
  const QString path = freshFile();
  auto queue = openQueue(path);
  queue->inDatabase([](Connection& db) {
    // WAL mode lets readers go on while the queue writes. It is stored in the database file, so
    // the pool's connections meet it too.
    db.executeUpdate(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.executeUpdate(QStringLiteral("CREATE TABLE p (v INTEGER)"));
    db.executeUpdate(QStringLiteral("INSERT INTO p VALUES (1)"));
  });
  auto pool = DatabasePool::create(path, [] { return kPassPhrase; });
  std::atomic<int> readersInside{0}, maxInside{0}, okReads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        pool->inDatabase([&](Connection& db) {
          const int inside = ++readersInside;
          int seen = maxInside.load();
          // Raises maxInside to this reader's value. A failed exchange reloads seen: with inside
          // at 3, if another thread has meanwhile stored 4, seen becomes 4 and the loop ends.
          while (inside > seen && !maxInside.compare_exchange_weak(seen, inside)) {
          }
          ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) AS c FROM p"));
          if (rs.next() && rs.intForColumn(QStringLiteral("c")) >= 1) ++okReads;
          // Holding the connection for a moment makes it likely that the readers overlap.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          --readersInside;
        });
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    queue->inDatabase([&](Connection& db) { db.executeUpdate(QStringLiteral("INSERT INTO p VALUES (?)"), {i}); });
  }
  // The threads use the pool and the counters by reference, so they must be joined before the
  // totals are read and before those locals go away.
  for (auto& r : readers) r.join();
  // Four readers with 20 blocks each; the row inserted before they started guarantees a count of
  // at least 1 in every successful read.
  EXPECT_EQ(okReads.load(), 80);
  EXPECT_GE(pool->openConnectionCount(), 1);
  // At most four blocks run at once, so 80 blocks must be served by reusing connections, not by
  // opening one for each.
  EXPECT_LE(pool->openConnectionCount(), 4);
  // Read-only connections cannot write.
  bool wrote = true;
  pool->inDatabase([&](Connection& db) { wrote = db.executeUpdate(QStringLiteral("INSERT INTO p VALUES (9)")); });
  EXPECT_FALSE(wrote);
  pool->close();
  // Closing drops the idle connections, and later blocks are refused instead of reopening the
  // file.
  EXPECT_EQ(pool->openConnectionCount(), 0);
  EXPECT_FALSE(pool->inDatabase([](Connection&) {}));
}
