// Connections give back the pages their caches keep once told to: the write connection on its
// queue, the pool's idle connections at once and a lent one when it comes back, and the manager
// reaches every open account's connections.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

using database::Connection;
using database::DatabasePool;
using database::DatabaseQueue;
using database::ResultSet;

namespace {

const QByteArray kPassPhrase = "0123456789abcdef0123456789abcdef01234567";
// Rows of 1 KiB of random bytes: some 2 MiB of pages, within every connection's cache size.
constexpr int kRows = 1600;
constexpr qint64 kFilled = 1024 * 1024;

void fill(Connection& db) {
  ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE IF NOT EXISTS filler (id INTEGER PRIMARY KEY, v BLOB)")));
  ASSERT_TRUE(db.beginTransaction());
  for (int i = 0; i < kRows; ++i) {
    QByteArray bytes(1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO filler (v) VALUES (?)"), {bytes}));
  }
  ASSERT_TRUE(db.commit());
}

// Reads every page of the table (hex() reads each value whole); the bytes read (-1 on failure).
qint64 readAll(Connection& db) {
  ResultSet rs = db.executeQuery(QStringLiteral("SELECT sum(length(hex(v))) / 2 AS n FROM filler"));
  return rs.next() ? rs.longLongIntForColumn(QStringLiteral("n")) : -1;
}

std::shared_ptr<DatabaseQueue> filledQueue(const QString& path) {
  auto queue = DatabaseQueue::open(path, [] { return kPassPhrase; });
  if (queue) queue->inDatabase([](Connection& db) { fill(db); });
  return queue;
}

QString freshFile() {
  return testsupport::freshDir(QStringLiteral("db-release")) + QStringLiteral("/account.sqlite");
}

}  // namespace

TEST(DatabaseMemoryRelease, TheWriteConnectionGivesBackItsCacheOnItsQueueAndReadsOnAfterwards) {
  auto queue = filledQueue(freshFile());
  ASSERT_TRUE(queue);
  ASSERT_TRUE(queue->inDatabase([](Connection& db) { EXPECT_EQ(readAll(db), qint64(kRows) * 1024); }));

  const Connection::MemoryRelease release = queue->releaseMemory();
  EXPECT_EQ(release.connections, 1);
  EXPECT_GT(release.before.cache, kFilled);
  EXPECT_LT(release.after.cache, release.before.cache / 10);
  EXPECT_GT(release.after.schema, 0);  // the connection stays as it was
  // The cached statements (the fill's and the read's) go with the pages, and come again on use.
  EXPECT_GT(release.before.statements, 0);
  EXPECT_LT(release.after.statements, release.before.statements);
  EXPECT_EQ(release.after.statements, 0);

  qint64 cacheAgain = 0;
  ASSERT_TRUE(queue->inDatabase([&](Connection& db) {
    EXPECT_EQ(readAll(db), qint64(kRows) * 1024);
    cacheAgain = db.memoryUse().cache;
    EXPECT_GT(db.memoryUse().statements, 0);
  }));
  EXPECT_GT(cacheAgain, kFilled);

  // From inside its own block the release would wait for itself: refused, like any block.
  Connection::MemoryRelease inner;
  inner.connections = -1;
  ASSERT_TRUE(queue->inDatabase([&](Connection&) { inner = queue->releaseMemory(); }));
  EXPECT_EQ(inner.connections, 0);
  queue->close();
  EXPECT_EQ(queue->releaseMemory().connections, 0);
}

TEST(DatabaseMemoryRelease, APoolReleasesItsIdleConnectionsAtOnceAndALentOneWhenItComesBack) {
  const QString path = freshFile();
  auto queue = filledQueue(path);
  ASSERT_TRUE(queue);
  auto pool = DatabasePool::create(path, [] { return kPassPhrase; });

  // One reader holds its connection while another fills a second one.
  std::promise<void> lentFilled, released;
  std::thread holder([&] {
    pool->inDatabase([&](Connection& db) {
      EXPECT_EQ(readAll(db), qint64(kRows) * 1024);
      lentFilled.set_value();
      released.get_future().wait();
    });
  });
  lentFilled.get_future().wait();
  ASSERT_TRUE(pool->inDatabase([](Connection& db) { EXPECT_EQ(readAll(db), qint64(kRows) * 1024); }));
  ASSERT_EQ(pool->openConnectionCount(), 2);

  const Connection::MemoryRelease idle = pool->releaseMemory();
  released.set_value();
  holder.join();
  EXPECT_EQ(idle.connections, 1);  // the lent one was not touched while its reader read
  EXPECT_GT(idle.before.cache, kFilled);
  EXPECT_LT(idle.after.cache, idle.before.cache / 10);

  // The lent one gave back its pages as it came back: the next release finds both empty.
  const Connection::MemoryRelease both = pool->releaseMemory();
  EXPECT_EQ(both.connections, 2);
  EXPECT_LT(both.before.cache, kFilled / 5);

  // Connections lent after a release keep what they read.
  ASSERT_TRUE(pool->inDatabase([](Connection& db) { EXPECT_EQ(readAll(db), qint64(kRows) * 1024); }));
  EXPECT_GT(pool->releaseMemory().before.cache, kFilled);
  pool->close();
  EXPECT_EQ(pool->releaseMemory().connections, 0);
}

TEST(DatabaseMemoryRelease, AReleaseClosesTheIdleReadersABurstOpenedBeyondTheKeptFew) {
  const QString path = freshFile();
  auto queue = filledQueue(path);
  ASSERT_TRUE(queue);
  auto pool = DatabasePool::create(path, [] { return kPassPhrase; });
  constexpr int kBurst = DatabasePool::kIdleKeptAfterRelease + 3;

  // kBurst readers at once, each holding its connection until all are in; the last stays lent.
  std::promise<void> allIn, lastMayGo;
  std::shared_future<void> allInShared = allIn.get_future().share();
  std::atomic<int> in{0};
  std::promise<void> othersDone;
  std::atomic<int> done{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kBurst; ++i) {
    readers.emplace_back([&, last = i == kBurst - 1] {
      pool->inDatabase([&](Connection& db) {
        EXPECT_EQ(readAll(db), qint64(kRows) * 1024);
        if (++in == kBurst) allIn.set_value();
        allInShared.wait();
        if (last) lastMayGo.get_future().wait();
      });
      if (!last && ++done == kBurst - 1) othersDone.set_value();
    });
  }
  othersDone.get_future().wait();
  ASSERT_EQ(pool->openConnectionCount(), kBurst);

  const Connection::MemoryRelease release = pool->releaseMemory();
  EXPECT_EQ(release.connections, kBurst - 1);  // every idle one, closed or kept
  EXPECT_EQ(pool->openConnectionCount(), DatabasePool::kIdleKeptAfterRelease + 1);
  EXPECT_GT(release.before.statements, 0);
  EXPECT_LT(release.after.statements, release.before.statements);  // the closed ones' went whole
  EXPECT_GT(release.before.cache, kFilled * (kBurst - 1));
  EXPECT_LT(release.after.cache, release.before.cache / 10);

  // The lent one comes back to as many idle ones as are kept: it closes too.
  lastMayGo.set_value();
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(pool->openConnectionCount(), DatabasePool::kIdleKeptAfterRelease);

  // Reads go on, and a connection lent after the release comes back to stay.
  ASSERT_TRUE(pool->inDatabase([](Connection& db) { EXPECT_EQ(readAll(db), qint64(kRows) * 1024); }));
  EXPECT_EQ(pool->openConnectionCount(), DatabasePool::kIdleKeptAfterRelease);
  pool->close();
}

TEST(DatabaseMemoryRelease, TheManagerReachesEveryOpenAccountsQueueAndPool) {
  accounttest::freshKeychain();
  DataBaseManager& manager = DataBaseManager::instance();
  manager.resetForTesting();
  const QStringList accounts = {QStringLiteral("releaseuser1"), QStringLiteral("releaseuser2")};
  LoginManager::instance().setLoginAccountName(accounts.first());
  for (const QString& account : accounts) {
    auto queue = manager.getDBQueueWithAccountName(account);
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase([](Connection& db) { fill(db); }));
    auto pool = manager.getReadOnlyDBPoolWithAccountName(account);
    ASSERT_TRUE(pool);
    ASSERT_TRUE(pool->inDatabase([](Connection& db) { EXPECT_EQ(readAll(db), qint64(kRows) * 1024); }));
  }

  const Connection::MemoryRelease release = manager.releaseMemory();
  EXPECT_EQ(release.connections, 4);  // two queues, a pooled reader each
  EXPECT_GT(release.before.cache, 4 * kFilled);
  EXPECT_LT(release.after.cache, release.before.cache / 10);

  manager.resetForTesting();
  EXPECT_EQ(manager.releaseMemory().connections, 0);
  platform::Keychain::resetForTesting();
}
