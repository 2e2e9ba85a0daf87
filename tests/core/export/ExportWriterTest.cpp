/*
 * Runs real exports into a fresh folder and checks the bytes written, the progress counts and the
 * final report. The fixture's callbacks store what they receive in lists behind a mutex, because
 * the export calls them from a thread other than the test's. A test starts an export, waits for
 * its end or for the queue to drain, and then compares the lists and the file. Failures are
 * produced by lowering the process's file size limit, and cancelling is tested by holding the
 * export inside its first progress call.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <csignal>
#include <future>
#include <mutex>

#include "TestSupport.h"
#include "core/export/ExportChatHistoryViewModel.h"

namespace {

ChatHistoryDataModelPtr entry(const QString& time, const QString& name, const QString& text) {
  auto e = std::make_shared<ChatHistoryDataModel>();
  e->chatTime = time;
  e->chatUserName = name;
  e->chatMessage = text;
  return e;
}

// Files larger than the limit cannot be written while it holds; the signal that would end the
// process is ignored so that the write fails instead. Both are put back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit unchanged. Only the soft limit is lowered, and a
    // process may raise that again up to the hard one without special rights.
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal handler, so no write can meet the low limit while the
    // signal would again end the process. The limit covers the whole process, including the
    // export's own thread.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

class ExportWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::freshDir(QStringLiteral("export"));
    path = dir + QStringLiteral("/history.txt");
    model.onExportProgress = [this](int n) {
      std::lock_guard lock(mutex);
      progress.append(n);
      // The size is taken during the callback, so entry n - 1 of this list shows how much was in
      // the file when count n was reported.
      sizesAtProgress.append(QFileInfo(path).size());
    };
    model.onExportChatHistoryEnd = [this](const QString& error, const QString& file) {
      std::lock_guard lock(mutex);
      ends.append({error, file});
    };
  }
  bool ended() {
    std::lock_guard lock(mutex);
    return !ends.isEmpty();
  }
  // A missing or unreadable file gives an empty array, which differs from any expected export and
  // so fails the comparison.
  QByteArray fileBytes() const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  ExportChatHistoryViewModel model;
  QString dir;
  QString path;
  std::mutex mutex;
  QList<int> progress;
  QList<qint64> sizesAtProgress;
  // Pairs of error text and file path, one for each end reported. An empty error text means
  // success.
  QList<QPair<QString, QString>> ends;
};

TEST_F(ExportWriterTest, TwoDaysByteForByteReplacingAnEarlierFile) {
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // This line is there to be lost: appending to the old file instead of replacing it would break
    // the byte comparison below.
    old.write("an older, much longer export that must not survive\n");
  }
  const ChatHistoryList history = {
      entry(QStringLiteral("2026/05/03 09:05"), QStringLiteral("Alice"), QStringLiteral("hello")),
      entry(QStringLiteral("2026/05/03 09:06"), QStringLiteral(""), QStringLiteral("hi")),
      entry(QStringLiteral("2026/05/04 18:40"), QStringLiteral("Bob"), QStringLiteral("two\nlines")),
      entry(QStringLiteral("2026/05/04 18:41"), QStringLiteral("Alice"), QStringLiteral("[Photo]")),
  };
  // The history covers the awkward shapes: an empty sender name still gets its separator (" :
  // hi"), a line break inside a message is written as it is, and a blank line and a date come
  // before each new day.
  model.exportChatHistory(history, QStringLiteral("Bob"), path);
  ASSERT_TRUE(testsupport::spinUntil([this] { return ended(); }));
  const QByteArray expected =
      "20260504 Bob's Chat History\n"
      "Export period: 2026/05/03 09:05 - 2026/05/04 18:41\n"
      "\n"
      "2026/05/03\n"
      "09:05 Alice: hello\n"
      "09:06 : hi\n"
      "\n"
      "2026/05/04\n"
      "18:40 Bob: two\nlines\n"
      "18:41 Alice: [Photo]\n";
  EXPECT_EQ(fileBytes(), expected);
  std::lock_guard lock(mutex);
  // Exactly one end, with no error and the path that was asked for.
  EXPECT_EQ(ends, (QList<QPair<QString, QString>>{{QStringLiteral(""), path}}));
  EXPECT_EQ(progress, (QList<int>{1, 2, 3, 4}));
  // Each count arrives before its line is in the file.
  const qint64 headerSize =
      QByteArray("20260504 Bob's Chat History\nExport period: 2026/05/03 09:05 - 2026/05/04 18:41\n").size();
  // At count 1 only the two header lines are in the file. The blank line and the first date are
  // written together with the first message, so they are not part of this size.
  EXPECT_EQ(sizesAtProgress.first(), headerSize);
  // Strict growth shows that each line has reached the file before the next count is reported, not
  // sitting in a buffer until the end.
  for (int i = 1; i < sizesAtProgress.size(); ++i) EXPECT_GT(sizesAtProgress[i], sizesAtProgress[i - 1]);
}

// Around New Year the calendar year is written: the title takes the last day's digits, and a
// single message gives the same time on both sides of the period.
TEST_F(ExportWriterTest, NewYearAndOneMessagePeriod) {
  model.exportChatHistory({entry(QStringLiteral("2026/12/31 23:59"), QStringLiteral("A"), QStringLiteral("old")),
                           entry(QStringLiteral("2027/01/01 00:00"), QStringLiteral("A"), QStringLiteral("new"))},
                          QStringLiteral("Room"), path);
  ASSERT_TRUE(testsupport::spinUntil([this] { return ended(); }));
  EXPECT_EQ(fileBytes(), QByteArray("20270101 Room's Chat History\n"
                                    "Export period: 2026/12/31 23:59 - 2027/01/01 00:00\n"
                                    "\n2026/12/31\n23:59 A: old\n"
                                    "\n2027/01/01\n00:00 A: new\n"));
  {
    std::lock_guard lock(mutex);
    // Without this, ended() would still be true from the first export and the second wait would
    // return at once.
    ends.clear();
  }
  model.exportChatHistory({entry(QStringLiteral("2026/12/29 08:00"), QStringLiteral("A"), QStringLiteral("x"))},
                          QStringLiteral("Room"), path);
  ASSERT_TRUE(testsupport::spinUntil([this] { return ended(); }));
  EXPECT_EQ(fileBytes(), QByteArray("20261229 Room's Chat History\n"
                                    "Export period: 2026/12/29 08:00 - 2026/12/29 08:00\n"
                                    "\n2026/12/29\n08:00 A: x\n"));
}

TEST_F(ExportWriterTest, NoPathDoesNothing) {
  model.exportChatHistory({entry(QStringLiteral("2026/12/29 08:00"), QStringLiteral("A"), QStringLiteral("x"))},
                          QStringLiteral("Room"), std::nullopt);
  // Anything wrongly queued gets its chance to run before the checks that nothing happened.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(model.exportFileURL().has_value());
  EXPECT_TRUE(ends.isEmpty());
  EXPECT_TRUE(QDir(dir).isEmpty());
}

TEST_F(ExportWriterTest, FailedHeaderWriteReportsErrorAndQueuesNothing) {
  {
    // Ten bytes are fewer than the title line alone needs. The limit is lifted as soon as the call
    // returns, so the error can only appear if the header is written during exportChatHistory
    // itself and not later on the queue.
    FileSizeLimit limit(10);
    model.exportChatHistory({entry(QStringLiteral("2026/12/29 08:00"), QStringLiteral("A"), QStringLiteral("x"))},
                            QStringLiteral("Room"), path);
  }
  ASSERT_TRUE(testsupport::drain());
  std::lock_guard lock(mutex);
  EXPECT_EQ(ends, (QList<QPair<QString, QString>>{{QStringLiteral("Error"), path}}));
  EXPECT_TRUE(progress.isEmpty());
  // The file that was opened for the header must be gone as well.
  EXPECT_FALSE(QFile::exists(path));
}

// A write that fails part-way (a full disk) stops the export: the end carries an error, no
// later line is tried, and the incomplete file is not left behind as if it were an export.
TEST_F(ExportWriterTest, FailedWriteMidwayIsNeverReportedAsDone) {
  ChatHistoryList history;
  for (int i = 0; i < 50; ++i)
    history.append(entry(QStringLiteral("2026/05/03 09:%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("A"),
                         QStringLiteral("message number %1").arg(i)));
  const qint64 header = ExportChatHistoryViewModel::headerText(history, QStringLiteral("Room")).toUtf8().size();
  {
    // The 100 bytes past the header hold the day heading (12 bytes) and three lines of 26 bytes,
    // 90 in all; the fourth line crosses the limit.
    FileSizeLimit limit(header + 100);
    model.exportChatHistory(history, QStringLiteral("Room"), path);
    // Both waits stay inside the block because the lines are written on the queue, and the limit
    // must still hold when they are.
    ASSERT_TRUE(testsupport::spinUntil([this] { return ended(); }));
    ASSERT_TRUE(testsupport::drain());
  }
  std::lock_guard lock(mutex);
  // Draining before this count is what would reveal a second end, such as a success reported after
  // the error.
  ASSERT_EQ(ends.size(), 1);
  EXPECT_FALSE(ends.first().first.isEmpty());
  EXPECT_EQ(ends.first().second, path);
  EXPECT_LT(progress.size(), 50);
  // More than one count means that at least the first line was written, so the failure really came
  // midway and not at the header.
  EXPECT_GT(progress.size(), 1);
  EXPECT_FALSE(QFile::exists(path));
}

// Cancel drops the lines not yet written and the end; the sheet deletes only this export's file.
TEST_F(ExportWriterTest, CancelStopsLinesAndTheEnd) {
  const QString earlier = dir + QStringLiteral("/earlier.txt");
  {
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept\n");
  }
  // The gate that keeps the export inside its first progress call until the test has removed the
  // file and cancelled the queue.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> firstSeen = false;
  // Replaces the fixture's handler, so no file sizes are recorded here. It must be set before the
  // export starts.
  model.onExportProgress = [&, released](int n) {
    {
      // The lock ends with this inner block, so the mutex is not held while the handler waits on
      // the gate.
      std::lock_guard lock(mutex);
      progress.append(n);
    }
    if (n == 1) {
      firstSeen = true;
      released.wait();
    }
  };
  ChatHistoryList history;
  for (int i = 0; i < 20; ++i)
    history.append(entry(QStringLiteral("2026/05/03 10:%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("A"),
                         QStringLiteral("m")));
  model.exportChatHistory(history, QStringLiteral("Room"), path);
  ASSERT_TRUE(testsupport::spinUntil([&] { return firstSeen.load(); }));
  // The path is available while the export is still running, which is what allows the caller to
  // delete the unfinished file.
  ASSERT_EQ(model.exportFileURL(), std::optional<QString>(path));
  QFile::remove(*model.exportFileURL());
  // The order matters: cancel while the first line is held, then open the gate. Opened first, the
  // export could run through further lines before the cancel took effect.
  model.operationQueue().cancelAllOperations();
  release.set_value();
  ASSERT_TRUE(testsupport::drain());
  std::lock_guard lock(mutex);
  // Count 1 was reported before the cancel; counts 2 to 20 must not follow.
  EXPECT_EQ(progress, QList<int>{1});
  EXPECT_TRUE(ends.isEmpty());
  // The held first line resumes after the file was removed, and it must not create the file again.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QFile::exists(earlier));
}

}  // namespace
