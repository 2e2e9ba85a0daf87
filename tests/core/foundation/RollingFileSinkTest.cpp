#include "core/foundation/RollingFileSink.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/logger.h>
#include <atomic>

#include "common/TestSupport.h"

using foundation::RollingFileSink;

namespace {

QString readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// File contents, oldest file first.
QStringList contentsOldestFirst(const RollingFileSink& sink) {
  QStringList contents;
  const QStringList paths = sink.sortedLogFilePaths();
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) contents.append(readText(*it));
  return contents;
}

// A synchronous logger over the sink that writes the bare text, so sizes are easy to count.
struct SyncFixture {
  explicit SyncFixture(RollingFileSink::Clock clock = {})
      : folder(testsupport::freshDir(QStringLiteral("rolling"))),
        sink(std::make_shared<RollingFileSink>(folder, QStringLiteral("com.example.app"), std::move(clock))),
        logger(std::make_shared<spdlog::logger>("test", sink)) {
    logger->set_pattern("%v");
  }
  void line(const std::string& text) { logger->info(text); }

  QString folder;
  std::shared_ptr<RollingFileSink> sink;
  std::shared_ptr<spdlog::logger> logger;
};

}  // namespace

TEST(RollingFileSinkTest, DefaultsAreADayTenMebibytesAndSevenFiles) {
  RollingFileSink sink(testsupport::freshDir(), QStringLiteral("x"));
  EXPECT_EQ(sink.rollingFrequency(), 86400.0);
  EXPECT_EQ(sink.maximumFileSize(), 10485760);
  EXPECT_EQ(sink.maximumNumberOfLogFiles(), 7);
}

TEST(RollingFileSinkTest, RollsBeforeALineWouldPassTheMaximumSize) {
  SyncFixture f;
  f.sink->setMaximumFileSize(100);
  const std::string quarter(24, 'q');  // 25 bytes with its line end
  for (int i = 0; i < 5; ++i) f.line(quarter);
  const std::string big(150, 'b');  // larger than a whole file: still written, alone
  f.line(big);
  f.line("tail");

  const QString q = QString::fromStdString(quarter) + QLatin1Char('\n');
  const QStringList contents = contentsOldestFirst(*f.sink);
  ASSERT_EQ(contents.size(), 4);
  EXPECT_EQ(contents[0], q.repeated(4));  // exactly 100 bytes do not pass the limit
  EXPECT_EQ(contents[1], q);
  EXPECT_EQ(contents[2], QString::fromStdString(big) + QLatin1Char('\n'));
  EXPECT_EQ(contents[3], QStringLiteral("tail\n"));
}

TEST(RollingFileSinkTest, RollsWhenTheFileReachesTheRollingFrequencyAndNamesFilesByCreationTime) {
  const double start = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), QTimeZone::utc()).toMSecsSinceEpoch() / 1000.0;
  auto now = std::make_shared<std::atomic<double>>(start);
  SyncFixture f([now] { return now->load(); });
  f.sink->setRollingFrequency(100);

  f.line("a");
  *now = start + 99.5;
  f.line("b");
  *now = start + 100.0;
  f.line("c");

  const QStringList paths = f.sink->sortedLogFilePaths();
  ASSERT_EQ(paths.size(), 2);
  EXPECT_EQ(QFileInfo(paths[1]).fileName(), QStringLiteral("com.example.app 2024-01-02--03-04-05-678.log"));
  EXPECT_EQ(QFileInfo(paths[0]).fileName(), QStringLiteral("com.example.app 2024-01-02--03-05-45-678.log"));
  EXPECT_EQ(readText(paths[1]), QStringLiteral("a\nb\n"));
  EXPECT_EQ(readText(paths[0]), QStringLiteral("c\n"));
}

TEST(RollingFileSinkTest, KeepsTheNewestFilesUpToTheMaximumAndListsThemNewestFirst) {
  // The clock stands still: names must still be unique and in creation order.
  SyncFixture f([] { return 1700000000.0; });
  QFile other(f.folder + QStringLiteral("/notes.txt"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  QDir(f.folder).mkdir(QStringLiteral("Archives"));

  int completions = 0;
  for (int i = 1; i <= 10; ++i) {
    f.line("file " + std::to_string(i));
    f.sink->rollLogFile([&] { ++completions; });
  }
  EXPECT_EQ(completions, 10);
  EXPECT_TRUE(f.sink->currentLogFilePath().isEmpty());  // the next line opens the next file

  const QStringList paths = f.sink->sortedLogFilePaths();
  ASSERT_EQ(paths.size(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(readText(paths[i]), QStringLiteral("file %1\n").arg(10 - i)) << i;
  EXPECT_TRUE(QFileInfo::exists(f.folder + QStringLiteral("/notes.txt")));
  EXPECT_TRUE(QFileInfo(f.folder + QStringLiteral("/Archives")).isDir());
}

TEST(RollingFileSinkTest, RollOnDemandCompletesAfterEveryEarlierLineIsInTheRolledFile) {
  const QString folder = testsupport::freshDir(QStringLiteral("async"));
  auto sink = std::make_shared<RollingFileSink>(folder, QStringLiteral("app"));
  auto pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
  auto logger = std::make_shared<spdlog::async_logger>("async", sink, pool, spdlog::async_overflow_policy::block);
  logger->set_pattern("%v");
  sink->setFlushRequester([logger] { logger->flush(); });

  constexpr int kLines = 5000;
  for (int i = 0; i < kLines; ++i) logger->info("before {}", i);
  std::atomic<bool> rolled{false};
  std::atomic<int> linesWhenRolled{-1};
  const QString folderPath = folder;
  sink->rollLogFile([&] {
    // Runs with the sink locked: read the rolled file directly.
    const QStringList files = QDir(folderPath).entryList(QDir::Files);
    if (files.size() == 1) {
      QFile file(folderPath + QLatin1Char('/') + files.first());
      if (file.open(QIODevice::ReadOnly)) linesWhenRolled = static_cast<int>(file.readAll().count('\n'));
    }
    rolled = true;
  });
  for (int i = 0; i < 100; ++i) logger->info("after {}", i);
  ASSERT_TRUE(sink->waitUntilWritten(std::chrono::seconds(10)));
  EXPECT_TRUE(rolled.load());
  EXPECT_EQ(linesWhenRolled.load(), kLines);

  const QStringList paths = sink->sortedLogFilePaths();
  ASSERT_EQ(paths.size(), 2);
  const QString older = readText(paths[1]);
  const QString newer = readText(paths[0]);
  EXPECT_TRUE(older.endsWith(QStringLiteral("before %1\n").arg(kLines - 1)));
  EXPECT_FALSE(older.contains(QStringLiteral("after")));
  EXPECT_TRUE(newer.startsWith(QStringLiteral("after 0\n")));
  EXPECT_FALSE(newer.contains(QStringLiteral("before")));
  logger.reset();
  pool.reset();
}

TEST(RollingFileSinkTest, ResettingTheRecordOfAMovedFileSendsLaterLinesToANewFile) {
  SyncFixture f;
  f.line("one");
  const QString first = f.sink->currentLogFilePath();
  ASSERT_FALSE(first.isEmpty());

  // Another file's record: the current file stays.
  f.sink->resetRecordOfLogFile(f.folder + QStringLiteral("/app 1999-01-01--00-00-00-000.log"));
  f.line("two");
  EXPECT_EQ(f.sink->currentLogFilePath(), first);

  const QString moved = testsupport::freshDir(QStringLiteral("moved")) + QStringLiteral("/moved.log");
  ASSERT_TRUE(QFile::rename(first, moved));
  f.sink->resetRecordOfLogFile(first);
  f.line("three");

  EXPECT_EQ(readText(moved), QStringLiteral("one\ntwo\n"));
  const QStringList paths = f.sink->sortedLogFilePaths();
  ASSERT_EQ(paths.size(), 1);
  EXPECT_NE(paths[0], first);
  EXPECT_EQ(readText(paths[0]), QStringLiteral("three\n"));
}
