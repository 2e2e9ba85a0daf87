// When the program gives its free memory back: after the user's input has paused, at most once
// per pause (a trim while the user worked is not the pause's), and now and then without input;
// while the user keeps working, once a minute, as the pause that would trim may never come. Once
// paused, the database connections' caches go first.
#include <gtest/gtest.h>

#include <QFile>
#include <thread>

#include "RecordTestSupport.h"
#include "app/IdleMemoryReturn.h"
#include "core/database/DataBaseManager.h"
#include "core/database/ResultSet.h"

namespace {

using app::IdleMemoryReturn;
using database::Connection;

TEST(IdleMemoryReturn, TrimsOncePerPauseAfterInputAndNowAndThenWithout) {
  constexpr qint64 quiet = IdleMemoryReturn::kQuietMs;
  constexpr qint64 longest = IdleMemoryReturn::kLongestMs;
  constexpr qint64 busy = IdleMemoryReturn::kBusyLongestMs;
  constexpr qint64 started = 1000;
  struct Case {
    const char* what;
    qint64 now, lastInput, lastTrim, lastPauseTrim;
    bool due;
  };
  const Case cases[] = {
      {"no input yet, just started", started + quiet, 0, 0, 0, false},
      {"no input for the longest time since start", started + longest, 0, 0, 0, true},
      {"the user is working", 50000, 50000 - quiet + 1, 0, 0, false},
      {"the user paused after input", 50000, 50000 - quiet, 0, 0, true},
      {"the pause was trimmed already", 50000 + quiet, 50000 - quiet, 50000, 50000, false},
      {"input again after the trim, paused", 90000, 90000 - quiet, 50000, 50000, true},
      {"input again after the trim, still working", 90000, 89000, 50000, 50000, false},
      {"long after the last trim, no new input", 50000 + longest, 40000, 50000, 50000, true},
      {"working since start, not yet a minute", started + busy - 1, started + busy - 2, 0, 0, false},
      {"working since start for a minute", started + busy, started + busy - 1, 0, 0, true},
      {"working for a minute since the last trim", 50000 + busy, 50000 + busy - 1, 50000, 50000, true},
      {"working, trimmed less than a minute ago", 50000 + busy - 1, 50000 + busy - 2, 50000, 50000, false},
      // The minute's trim (or a large release's) came in the seconds after the last input.
      {"trimmed while working, then paused", 50000 + quiet, 49000, 50000, 10000, true},
      {"trimmed while working since start, then paused", 50000 + quiet, 49000, 50000, 0, true},
      {"trimmed while working, still working", 50000 + 1000, 50500, 50000, 10000, false},
      {"that pause trimmed too", 50000 + 2 * quiet, 49000, 50000 + quiet, 50000 + quiet, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IdleMemoryReturn::due(c.now, c.lastInput, c.lastTrim, c.lastPauseTrim, started), c.due) << c.what;
}

TEST(IdleMemoryReturn, GivesBackTheDatabaseCachesOnlyOnceTheUserPaused) {
  constexpr qint64 quiet = IdleMemoryReturn::kQuietMs;
  EXPECT_TRUE(IdleMemoryReturn::releasesCaches(50000, 0));  // no input since start
  EXPECT_TRUE(IdleMemoryReturn::releasesCaches(50000, 50000 - quiet));
  EXPECT_FALSE(IdleMemoryReturn::releasesCaches(50000, 50000 - quiet + 1));  // the minute's trim while working
  EXPECT_FALSE(IdleMemoryReturn::releasesCaches(50000, 50000));
}

class IdleMemoryReturnDatabase : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    inDB([](Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TABLE filler (v BLOB)")));
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600) "
                         "INSERT INTO filler SELECT randomblob(1024) FROM n")));
    });
  }
  // Fills the write connection's and a pooled reader's caches with some 2 MiB of pages.
  void fillCaches() {
    inDB(readAll);
    auto pool = DataBaseManager::instance().getReadOnlyDBPool();
    ASSERT_TRUE(pool);
    ASSERT_TRUE(pool->inDatabase(readAll));
  }
  static void readAll(Connection& db) {
    database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT sum(length(hex(v))) / 2 AS n FROM filler"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.longLongIntForColumn(QStringLiteral("n")), 1600 * 1024);
  }
  // What a look off the GUI thread does.
  static void returnMemory(bool caches, const QString& report) {
    std::thread worker([&] { IdleMemoryReturn::returnMemory(caches, report, 1234); });
    worker.join();
  }
};

TEST_F(IdleMemoryReturnDatabase, APausedLookEmptiesTheCachesOfTheQueueAndThePoolThenTrims) {
  constexpr qint64 filled = 1024 * 1024;
  fillCaches();
  returnMemory(false, QString());
  EXPECT_GT(DataBaseManager::instance().releaseMemory().before.cache, 2 * filled);  // the trim alone keeps them

  fillCaches();
  const QString report = testsupport::freshDir(QStringLiteral("memory-report")) + QStringLiteral("/report.txt");
  returnMemory(true, report);
  const Connection::MemoryRelease left = DataBaseManager::instance().releaseMemory();
  EXPECT_EQ(left.connections, 2);
  EXPECT_LT(left.before.cache, filled / 2);

  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("# 1234 ms connections 2: cache ")) << text.left(300).constData();
  EXPECT_TRUE(text.contains("# 1234 ms after trim")) << text.left(300).constData();
}

}  // namespace
