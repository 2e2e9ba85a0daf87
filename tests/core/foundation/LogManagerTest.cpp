/*
 * Runs the log manager against real folders and checks what ends up in log files, in zip archives,
 * on the terminal and at a fake upload service. Most tests prepare the folder and the static hooks
 * first, then start a manager, log or request an upload, and wait before they read the disk,
 * because writing and uploading go on in the background. The hooks belong to the whole process, so
 * the fixture clears them around each test. Obstacles such as a file where a folder belongs force
 * the failure paths, and crashes run in a child process.
 */
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/LogPending.h"
#include "core/foundation/RollingFileSink.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>
#include <atomic>
#include <cstdio>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/TestSupport.h"
#include "core/foundation/Log.h"
#include "core/foundation/LogTerminal.h"

// The facade takes texts, numbers and booleans only: payloads and records cannot be passed.
static_assert(!std::is_constructible_v<platform::FormatArg, const QByteArray&>);
// These are checked at compile time, so a constructor that lets one of these types into a log line
// stops the build here.
static_assert(!std::is_constructible_v<platform::FormatArg, const QJsonObject&>);
static_assert(!std::is_constructible_v<platform::FormatArg, const QJsonValue&>);
static_assert(!std::is_constructible_v<platform::FormatArg, const QVariant&>);
static_assert(!std::is_constructible_v<platform::FormatArg, const std::shared_ptr<QJsonObject>&>);

namespace {

// A missing file and an empty one both give an empty string; tests therefore look for a marker
// they know was logged.
QString readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every log file directly in the folder, joined.
QString allLogText(const QString& folder) {
  QString text;
  // Subfolders are not searched, which lets a test tell a log file that stayed in place from one
  // that was moved into the collection folder.
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name))
    text += readText(folder + QLatin1Char('/') + name);
  return text;
}

// QDir's name filters ignore case by default, so an archive ending in ".ZIP" is listed too.
QStringList zipNames(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
}

// Entry name -> contents, read back with libzip.
std::map<QString, QByteArray> zipEntries(const QString& path) {
  std::map<QString, QByteArray> entries;
  int error = 0;
  // ZIP_CHECKCONS adds consistency checks on opening, so a damaged archive gives an empty map and
  // fails the caller's size or content check.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) return entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0) continue;
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
      zip_fread(file, data.data(), stat.size);
      zip_fclose(file);
    }
    entries[QString::fromUtf8(stat.name)] = data;
  }
  zip_close(archive);
  return entries;
}

// A stand-in for the service's log upload: records what it gets and answers on a background
// queue with the "status" the test chooses for each file name.
struct FakeLogService {
  // Guards uploads. statusFor is also called while it is held, so a statusFor that calls
  // uploadedNames() would deadlock.
  std::mutex mutex;
  std::map<QString, QByteArray> uploads;
  // Accepts by default. A test that needs another answer replaces it before the manager starts,
  // since the start itself may upload.
  std::function<int(const QString&)> statusFor = [](const QString&) { return 1; };
  std::atomic<int> replies{0};

  static std::shared_ptr<FakeLogService> install() {
    auto service = std::make_shared<FakeLogService>();
    DNMRLogManager::setUploadCall(
        [service](const QByteArray& data, const QString& name, DNMRLogManager::UploadReply reply) {
          int status = 0;
          {
            std::lock_guard lock(service->mutex);
            service->uploads[name] = data;
            status = service->statusFor(name);
          }
          // The status was fixed when the upload arrived; the answer follows on another queue,
          // with the lock released. A refusal is told by the status alone, as HTTP 200 and no
          // error are sent either way.
          platform::DispatchQueue::global()->async([service, reply, status] {
            reply(QJsonObject{{QStringLiteral("status"), status}}, 200, std::nullopt);
            // Counted after reply() has returned, so whatever the manager does within the reply is
            // done once a test sees the number.
            ++service->replies;
          });
        });
    return service;
  }
  // The map keeps its keys sorted, so the names come in order whatever order the uploads had.
  QStringList uploadedNames() {
    std::lock_guard lock(mutex);
    QStringList names;
    for (const auto& [name, data] : uploads) names.append(name);
    return names;
  }
};

class LogManagerTest : public ::testing::Test {
 protected:
  // The hooks are cleared before the test sets its own, so the result does not depend on which
  // test ran before.
  void SetUp() override {
    folder_ = testsupport::freshDir(QStringLiteral("logs"));
    DNMRLogManager::setUploadCall(nullptr);
    DNMRLogManager::setAccountNameProvider(nullptr);
  }
  void TearDown() override {
    manager_.reset();
    DNMRLogManager::setUploadCall(nullptr);
    DNMRLogManager::setAccountNameProvider(nullptr);
  }

  void start() { manager_ = DNMRLogManager::create(folder_); }
  bool linesWritten() { return manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)); }
  // Spelled out instead of asked from the manager, because some tests fill this folder before a
  // manager exists.
  QString archiveFolder() const { return folder_ + QStringLiteral("/Archives"); }

  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

TEST_F(LogManagerTest, SetUpConfiguresTheFileLoggerAndTwoQueues) {
  start();
  const auto& file = manager_->fileLogger();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->logsDirectory(), folder_);
  EXPECT_EQ(file->rollingFrequency(), 86400.0);
  // 10485760 is 10 * 1024 * 1024.
  EXPECT_EQ(file->maximumFileSize(), 10485760);
  EXPECT_EQ(file->maximumNumberOfLogFiles(), 7);
  ASSERT_TRUE(manager_->internalQueue() && manager_->syncUploadLogQueue());
  EXPECT_EQ(manager_->internalQueue()->label(), QStringLiteral("DNMR.Manager.Log"));
  EXPECT_EQ(manager_->syncUploadLogQueue()->label(), QStringLiteral("DNMR.Manager.Log"));
  // Both queues carry the same label, so only comparing the pointers shows that they are two.
  EXPECT_NE(manager_->internalQueue(), manager_->syncUploadLogQueue());
  EXPECT_EQ(manager_->getDDLogZipFolder(), archiveFolder());
  EXPECT_EQ(manager_->getDDLogFilesFolder(), folder_ + QStringLiteral("/Collection"));
}

TEST_F(LogManagerTest, FacadeAndQtLinesReachTheFileWithFileFunctionAndLine) {
  start();
  // Must stay directly above the DLogDebug call: the test expects that call's line number in the
  // log.
  const int line = __LINE__ + 1;
  DLogDebug("%s marker %@ %ld", __func__, QStringLiteral("text"), 42L);
  qWarning("qt warning marker");
  ASSERT_TRUE(linesWritten());

  const QStringList lines = allLogText(folder_).split(QLatin1Char('\n'));
  // Gives the first line with the marker, or an empty string if there is none, which then fails
  // the checks on it.
  const auto lineWith = [&](const QString& marker) {
    for (const QString& l : lines)
      if (l.contains(marker)) return l;
    return QString();
  };
  const QString facadeLine = lineWith(QStringLiteral("marker text"));
  EXPECT_TRUE(facadeLine.contains(QStringLiteral("[debug]"))) << facadeLine.toStdString();
  EXPECT_TRUE(facadeLine.contains(QStringLiteral("[LogManagerTest.cpp:%1]").arg(line))) << facadeLine.toStdString();
  // googletest puts the body of a test into a method named TestBody, so this is what __func__
  // yields here and in the message itself.
  EXPECT_TRUE(facadeLine.contains(QStringLiteral("[TestBody]"))) << facadeLine.toStdString();
  EXPECT_TRUE(facadeLine.endsWith(QStringLiteral("TestBody marker text 42"))) << facadeLine.toStdString();
  const QString qtLine = lineWith(QStringLiteral("qt warning marker"));
  EXPECT_TRUE(qtLine.contains(QStringLiteral("[warning]"))) << qtLine.toStdString();
  EXPECT_TRUE(qtLine.endsWith(QStringLiteral("qt warning marker"))) << qtLine.toStdString();

  // Once the manager is gone, lines no longer go to its files.
  manager_.reset();
  DLogDebug("after the manager");
  // With the manager gone there is nothing left to wait on, so the files are read as they are.
  EXPECT_FALSE(allLogText(folder_).contains(QStringLiteral("after the manager")));
}

// A line promised now and logged later from another thread is an earlier line: waiting for the
// log to be written waits for it too.
TEST_F(LogManagerTest, WaitingForTheLogWaitsForLinesPromisedBeforeIt) {
  start();
  std::promise<void> go;
  // The capture takes the promise on this thread, before the worker exists, so it is older than
  // the wait below however late the worker runs.
  std::thread worker([promised = logpending::promise(), ready = go.get_future().share()]() mutable {
    ready.wait();
    DLogInfo("promised marker");
    // Given up only after the line is logged. Released any earlier, it would let the wait end
    // before the line was there.
    promised.reset();
  });
  // The worker wakes after the wait has asked for the lines so far.
  go.set_value();
  ASSERT_TRUE(linesWritten());
  EXPECT_TRUE(allLogText(folder_).contains(QStringLiteral("promised marker")));
  worker.join();
}

// Standard error of the whole process goes into a file while this lives.
class StderrCapture {
 public:
  explicit StderrCapture(const QString& path) {
    // Text still buffered belongs to the old destination and has to leave before the descriptor
    // changes.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The redirection works on the descriptor and not on the stream, so direct writes to it are
    // caught as well as those through stderr.
    if (saved_ >= 0 && fd >= 0) ok_ = ::dup2(fd, STDERR_FILENO) == STDERR_FILENO;
    // Descriptor 2 now refers to the file by itself, so the first descriptor is no longer needed.
    if (fd >= 0) ::close(fd);
  }
  ~StderrCapture() {
    // Flushed while the file is still the target, otherwise buffered lines would appear on the
    // restored terminal and be missing from the capture.
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  bool ok() const { return ok_; }

 private:
  // Stays -1 if nothing could be saved; the destructor then leaves standard error alone.
  int saved_ = -1;
  bool ok_ = false;
};

TEST_F(LogManagerTest, TerminalShowsWarningsOnlyUnlessDebugIsSwitchedOn) {
  struct Case {
    const char* name;
    const char* environment;  // DNMR_DEBUG; nullptr: unset
    bool verboseSwitch;
    bool debugOnTerminal;
  };
  // Debug output needs the value "1" or the switch: "0" and an empty value count as off, like an
  // unset variable.
  const std::vector<Case> cases = {
      {"default", nullptr, false, false},        {"DNMR_DEBUG=1", "1", false, true},
      {"DNMR_DEBUG=0", "0", false, false},       {"empty DNMR_DEBUG", "", false, false},
      {"--verbose switch", nullptr, true, true},
  };
  const QByteArray savedEnvironment = qgetenv("DNMR_DEBUG");
  // An unset variable and an empty one both read as empty, so whether it was set is remembered
  // separately and restored at the end.
  const bool hadEnvironment = qEnvironmentVariableIsSet("DNMR_DEBUG");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.environment) {
      qputenv("DNMR_DEBUG", c.environment);
    } else {
      qunsetenv("DNMR_DEBUG");
    }
    // The variable and the switch are both set before the manager of this round is created.
    dnmrlog::setTerminalDebug(c.verboseSwitch);
    const QString folder = testsupport::freshDir(QStringLiteral("terminal"));
    const QString terminalPath = testsupport::freshDir(QStringLiteral("stderr")) + QStringLiteral("/stderr.txt");
    bool written = false;
    {
      // Declared before the manager and so destroyed after it: what the manager prints while
      // shutting down still goes into the file.
      StderrCapture capture(terminalPath);
      ASSERT_TRUE(capture.ok());
      auto manager = DNMRLogManager::create(folder);
      DLogDebug("facade debug marker");
      DLogInfo("facade info marker");
      qDebug("qt debug marker");
      DLogWarn("facade warning marker");
      qWarning("qt warning marker");
      DLogError("facade error marker");
      // The console comes before the file behind the one writer: once the file has a line, the
      // terminal has had it.
      written = manager->fileLogger()->waitUntilWritten(std::chrono::seconds(10));
    }
    // The switch is global, so it is turned off before the assertion below can leave the test.
    dnmrlog::setTerminalDebug(false);
    ASSERT_TRUE(written);

    const QString file = allLogText(folder);
    const QString terminal = readText(terminalPath);
    for (const char* marker : {"facade debug marker", "facade info marker", "qt debug marker"}) {
      EXPECT_TRUE(file.contains(QLatin1String(marker))) << marker;
      // Compared with the expected value in both directions: a marker that shows up with debug off
      // fails just like one missing with debug on.
      EXPECT_EQ(terminal.contains(QLatin1String(marker)), c.debugOnTerminal) << marker << "\n"
                                                                             << terminal.toStdString();
    }
    for (const char* marker : {"facade warning marker", "qt warning marker", "facade error marker"}) {
      EXPECT_TRUE(file.contains(QLatin1String(marker))) << marker;
      EXPECT_TRUE(terminal.contains(QLatin1String(marker))) << marker << "\n" << terminal.toStdString();
    }
  }
  if (hadEnvironment) {
    qputenv("DNMR_DEBUG", savedEnvironment);
  } else {
    qunsetenv("DNMR_DEBUG");
  }
}

TEST_F(LogManagerTest, ArchivesLeftFromAnEarlierRunAreUploadedAtStartAndOnlyAcceptedOnesDeleted) {
  ASSERT_TRUE(QDir().mkpath(archiveFolder()));
  // These bytes are no zip archives. No secret provider is set here, and the test expects them to
  // be uploaded as they are.
  ASSERT_TRUE(writeBytes(archiveFolder() + QStringLiteral("/accepted.zip"), "AAAA"));
  ASSERT_TRUE(writeBytes(archiveFolder() + QStringLiteral("/refused.zip"), "RRRR"));
  auto service = FakeLogService::install();
  // Set before start(), because the starting manager uploads what it finds in the folder.
  service->statusFor = [](const QString& name) { return name == QStringLiteral("accepted.zip") ? 1 : 0; };

  start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return service->replies.load() == 2; }));
  {
    std::lock_guard lock(service->mutex);
    EXPECT_EQ(service->uploads[QStringLiteral("accepted.zip")], QByteArray("AAAA"));
    EXPECT_EQ(service->uploads[QStringLiteral("refused.zip")], QByteArray("RRRR"));
  }
  // No further wait is needed, as each reply had returned before it was counted.
  EXPECT_EQ(zipNames(archiveFolder()), QStringList{QStringLiteral("refused.zip")});
  ASSERT_TRUE(linesWritten());
  // Exactly one failure line: the refused archive is reported and the accepted one is not.
  EXPECT_EQ(allLogText(folder_).count(QStringLiteral("uploadDDLogFileToServer -- fail")), 1);
}

TEST_F(LogManagerTest, UploadTakesZipInAnyCaseAndIgnoresOtherExtensions) {
  ASSERT_TRUE(QDir().mkpath(archiveFolder()));
  // Two names have the extension in some mix of case. "partial.zip.tmp" has it in the middle and
  // "zip" has no dot, so neither counts as an archive.
  for (const char* name : {"upper.ZIP", "mixed.Zip", "notes.txt", "partial.zip.tmp", "zip"})
    ASSERT_TRUE(writeBytes(archiveFolder() + QLatin1Char('/') + QLatin1String(name), "data"));
  auto service = FakeLogService::install();

  start();
  ASSERT_TRUE(testsupport::spinUntil([&] { return service->replies.load() == 2; }));
  ASSERT_TRUE(testsupport::drain());  // nothing else may follow
  EXPECT_EQ(service->uploadedNames(), (QStringList{QStringLiteral("mixed.Zip"), QStringLiteral("upper.ZIP")}));
  EXPECT_EQ(QDir(archiveFolder()).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("notes.txt"), QStringLiteral("partial.zip.tmp"), QStringLiteral("zip")}));
}

TEST_F(LogManagerTest, WithoutAnUploadCallArchivesStayAndTheFailureIsLogged) {
  ASSERT_TRUE(QDir().mkpath(archiveFolder()));
  ASSERT_TRUE(writeBytes(archiveFolder() + QStringLiteral("/left.zip"), "data"));
  start();
  // SetUp left the upload call empty, so the attempt made at the start has to end in a logged
  // failure with the archive kept.
  ASSERT_TRUE(linesWritten());
  EXPECT_EQ(zipNames(archiveFolder()), QStringList{QStringLiteral("left.zip")});
  EXPECT_TRUE(allLogText(folder_).contains(QStringLiteral("uploadDDLogFileToServer -- fail")));
}

TEST_F(LogManagerTest, UploadReplyIsMappedToACodeAndADictionary) {
  struct Case {
    const char* name;
    QVariant reply;
    int httpStatus;
    std::optional<platform::Error> error;
    int code;
    // Kept apart from code because the two can differ: for the status 4294967297 the code is 0
    // while the dictionary still holds the full number.
    std::optional<qint64> dictStatus;  // nothing: no dictionary
  };
  const QJsonObject accepted{{QStringLiteral("status"), 1}};
  // The cases fix an order of precedence. A transport error wins even over HTTP 200 and an
  // accepting dictionary, and gives its own code, -1001 for the timeout. Next a failing HTTP
  // status such as 404 becomes the code and the dictionary is dropped. Only then does the
  // dictionary's status count, as a number or as text, and a body that cannot be parsed gives 0.
  const std::vector<Case> cases = {
      {"transport error", QVariant::fromValue(accepted), 200,
       platform::Error(platform::urlerror::kDomain, platform::urlerror::kTimedOut), -1001, std::nullopt},
      {"dictionary, status 1", QVariant::fromValue(accepted), 200, std::nullopt, 1, 1},
      {"dictionary, other status", QVariantMap{{QStringLiteral("status"), 7}}, 200, std::nullopt, 7, 7},
      {"bytes parsed as JSON", QByteArray(R"({"status":1,"msg":"ok"})"), 200, std::nullopt, 1, 1},
      {"status as text", QByteArray(R"({"status":"1"})"), 201, std::nullopt, 1, 1},
      {"bytes that are not JSON", QByteArray("<html>"), 200, std::nullopt, 0, std::nullopt},
      {"HTTP 404", QVariant::fromValue(accepted), 404, std::nullopt, 404, std::nullopt},
      {"HTTP 400", QVariant::fromValue(accepted), 400, std::nullopt, 400, std::nullopt},
      // 2^32 + 1 is not the accepting 1: a failure, and the archive stays.
      {"status beyond 32 bits", QByteArray(R"({"status":4294967297})"), 200, std::nullopt, 0, 4294967297},
      {"error code beyond 32 bits", QVariant::fromValue(accepted), 200,
       platform::Error(platform::urlerror::kDomain, 4294967297), 0, std::nullopt},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is made inside the call, so holding the case by reference is enough and the
    // completion can be checked without waiting.
    DNMRLogManager::setUploadCall([&c](const QByteArray& data, const QString& name, DNMRLogManager::UploadReply reply) {
      EXPECT_EQ(data, QByteArray("bytes"));
      EXPECT_EQ(name, QStringLiteral("one.zip"));
      reply(c.reply, c.httpStatus, c.error);
    });
    int calls = 0;
    // No case expects this value, so a completion that never ran cannot pass for a correct code.
    int code = -12345;
    std::optional<QJsonObject> dict;
    manager_->uploadlogFileData("bytes", QStringLiteral("one.zip"),
                                [&](int gotCode, const std::optional<QJsonObject>& d) {
                                  ++calls;
                                  code = gotCode;
                                  dict = d;
                                });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(code, c.code);
    ASSERT_EQ(dict.has_value(), c.dictStatus.has_value());
    if (dict) {
      // Read through a variant because the status may be the text "1" or a number too large for an
      // int.
      EXPECT_EQ(dict->value(QStringLiteral("status")).toVariant().toLongLong(), *c.dictStatus);
    }
  }
}

TEST_F(LogManagerTest, UploadWithoutBytesOrNameOrManagerCallsNothingBack) {
  std::atomic<int> serviceCalls{0};
  // Holds the reply beyond the upload call, so that the test can answer after the manager is gone.
  DNMRLogManager::UploadReply kept;
  DNMRLogManager::setUploadCall([&](const QByteArray&, const QString&, DNMRLogManager::UploadReply reply) {
    ++serviceCalls;
    kept = reply;
  });
  start();
  int completions = 0;
  auto count = [&](int, const std::optional<QJsonObject>&) { ++completions; };

  manager_->uploadlogFileData(QByteArray(), QStringLiteral("a.zip"), count);
  manager_->uploadlogFileData("bytes", QString(), count);
  // Both calls are turned down before the service is reached; their reasons appear only in the
  // log.
  EXPECT_EQ(serviceCalls.load(), 0);
  ASSERT_TRUE(linesWritten());
  const QString text = allLogText(folder_);
  EXPECT_TRUE(text.contains(QStringLiteral("uploadlogFileData input filedata nil")));
  EXPECT_TRUE(text.contains(QStringLiteral("uploadlogFileData input fileName nil")));

  // A reply that arrives after the manager went away is dropped.
  manager_->uploadlogFileData("bytes", QStringLiteral("a.zip"), count);
  ASSERT_EQ(serviceCalls.load(), 1);
  manager_.reset();
  // The reply must notice that its manager no longer exists instead of using it.
  kept(QJsonObject{{QStringLiteral("status"), 1}}, 200, std::nullopt);
  // The counter covers the three calls together, so the two rejected ones did not complete either.
  EXPECT_EQ(completions, 0);
}

TEST_F(LogManagerTest, ArchiveNameHasTheAccountAndTheNetworkTimeInUtcWithColons) {
  struct Case {
    QString account;
    QString expected;
  };
  const std::vector<Case> cases = {
      {QString(), QStringLiteral("none")},  // nobody signed in
      {QStringLiteral("alice"), QStringLiteral("alice")},
      {QStringLiteral("a/../b"), QStringLiteral("a_.._b")},  // never a path of its own
  };
  start();
  // The account part may contain underscores itself. In "Feedback_macos_a_.._b_" followed by the
  // stamp, the fixed shape of the stamp and the end of the name decide where the account stops, so
  // "a_.._b" is captured whole.
  const QRegularExpression pattern(
      QStringLiteral(R"(^Feedback_macos_(.+)_(\d{4}-\d{2}-\d{2}_\d{2}:\d{2}:\d{2}\.\d{3})(\d)\.zip$)"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.toStdString());
    DNMRLogManager::setAccountNameProvider([&c] { return c.account; });
    const QString path = manager_->getZipPath();
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), archiveFolder());
    const QRegularExpressionMatch match = pattern.match(info.fileName());
    ASSERT_TRUE(match.hasMatch()) << info.fileName().toStdString();
    EXPECT_EQ(match.captured(1), c.expected);
    EXPECT_EQ(match.captured(3), QStringLiteral("0"));
    const QDateTime stamp = QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd_HH:mm:ss.zzz"));
    ASSERT_TRUE(stamp.isValid());
    // fromString reads the stamp as local time. Its date and time are taken over unchanged and
    // declared UTC, so a name written in local time would be off by the zone's offset and fail the
    // check below, except where that offset is zero.
    const QDateTime utcStamp(stamp.date(), stamp.time(), QTimeZone::utc());
    EXPECT_LE(std::llabs(utcStamp.msecsTo(QDateTime::currentDateTimeUtc())), 5000);
  }
}

TEST_F(LogManagerTest, FeedbackZipsTheLogLinesAndUploadsTheArchive) {
  auto service = FakeLogService::install();
  DNMRLogManager::setAccountNameProvider([] { return QStringLiteral("alice"); });
  start();
  // Nothing waits for this line to be written, so the archive request itself has to take in lines
  // logged just before it.
  DLogDebug("%s feedback marker", __func__);
  manager_->zipArchiveAndUploadDDLogFileToServer();

  ASSERT_TRUE(testsupport::spinUntil([&] { return service->replies.load() == 1; }, 10000));
  const QStringList names = service->uploadedNames();
  ASSERT_EQ(names.size(), 1);
  EXPECT_TRUE(names[0].startsWith(QStringLiteral("Feedback_macos_alice_"))) << names[0].toStdString();
  // Accepted: deleted from the archive folder; the collection folder is gone.
  ASSERT_TRUE(testsupport::spinUntil([&] { return zipNames(archiveFolder()).isEmpty(); }));
  EXPECT_FALSE(QFileInfo::exists(manager_->getDDLogFilesFolder()));

  QByteArray bytes;
  {
    std::lock_guard lock(service->mutex);
    // The archive is deleted from the disk once accepted, so its content can be checked only from
    // the bytes the service received.
    bytes = service->uploads[names[0]];
  }
  const QString copy = testsupport::freshDir(QStringLiteral("copy")) + QStringLiteral("/copy.zip");
  ASSERT_TRUE(writeBytes(copy, bytes));
  const auto entries = zipEntries(copy);
  // One log file was in the folder, so the archive must hold a single entry.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries.begin()->first.endsWith(QStringLiteral(".log")));
  EXPECT_TRUE(entries.begin()->second.contains("TestBody feedback marker"));
}

TEST_F(LogManagerTest, TwoQuickFeedbackRequestsMakeTwoArchivesWithDifferentNames) {
  start();  // no upload call: both archives stay
  DLogDebug("line one");
  manager_->zipArchiveAndUploadDDLogFileToServer();
  DLogDebug("line two");
  // Asked for right after the first, so the two archives can fall close together in time and must
  // still not share a name.
  manager_->zipArchiveAndUploadDDLogFileToServer();

  ASSERT_TRUE(testsupport::spinUntil([&] { return zipNames(archiveFolder()).size() == 2; }, 10000));
  const QStringList names = zipNames(archiveFolder());
  EXPECT_NE(names[0], names[1]);
  QByteArray all;
  for (const QString& name : names) {
    // Which archive a line lands in depends on timing, so the contents are joined before the
    // search.
    for (const auto& [entry, data] : zipEntries(archiveFolder() + QLatin1Char('/') + name)) all += data;
  }
  EXPECT_TRUE(all.contains("line one"));
  EXPECT_TRUE(all.contains("line two"));
}

TEST_F(LogManagerTest, FailedZipLeavesTheFilesInTheCollectionFolder) {
  start();
  DLogDebug("kept for later");
  // A folder in the way of the archive folder: no archive can be written.
  ASSERT_TRUE(writeBytes(archiveFolder(), "not a folder"));
  manager_->zipArchiveAndUploadDDLogFileToServer();

  const QString collection = manager_->getDDLogFilesFolder();
  // The marker is looked for in the collection folder, where the log files wait once they have
  // left the log folder.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !allLogText(collection).isEmpty(); }));
  // Lets the remaining queued work finish, so the checks see the state after the zip has failed
  // and not the one before it.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(allLogText(collection).contains(QStringLiteral("kept for later")));
  // The obstacle is still a plain file, so the manager did not replace it to make room.
  EXPECT_TRUE(QFileInfo(archiveFolder()).isFile());

  // The next archive takes them along.
  ASSERT_TRUE(QFile::remove(archiveFolder()));
  // No new line is logged by the test; the marker can only come from the files the failed attempt
  // left behind.
  manager_->zipArchiveAndUploadDDLogFileToServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return zipNames(archiveFolder()).size() == 1; }, 10000));
  const auto entries = zipEntries(archiveFolder() + QLatin1Char('/') + zipNames(archiveFolder()).first());
  QByteArray all;
  for (const auto& [entry, data] : entries) all += data;
  EXPECT_TRUE(all.contains("kept for later"));
}

TEST_F(LogManagerTest, LogFilesThatCannotBeMovedAreKept) {
  start();
  DLogDebug("must not be lost");
  // A file in the way of the collection folder: no log file can be moved into it.
  ASSERT_TRUE(writeBytes(manager_->getDDLogFilesFolder(), "in the way"));
  manager_->zipArchiveAndUploadDDLogFileToServer();

  // An archive is still expected although nothing can be moved, and its arrival shows that the
  // request has run its course.
  ASSERT_TRUE(testsupport::spinUntil([&] { return zipNames(archiveFolder()).size() == 1; }, 10000));
  ASSERT_TRUE(linesWritten());
  // The line has to be found in the log folder itself, so the file was neither moved nor deleted.
  EXPECT_TRUE(allLogText(folder_).contains(QStringLiteral("must not be lost")));
}

// The crash handler ends the process: it runs in a child (the death test re-runs this test
// there). The folder is handed over through the environment.
void expectCrashLines(const char* variable, const std::function<void()>& crash, const char* reason) {
  // In this style the child starts the program again and runs this test from its beginning up to
  // the dying statement, so the lines below run in both processes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The parent finds the variable unset, makes the folder and stores its path. The child inherits
  // it and logs into the same folder; with a fresh one of its own, the parent would find no lines
  // to check.
  if (qEnvironmentVariableIsEmpty(variable)) qputenv(variable, testsupport::freshDir(QStringLiteral("crash")).toUtf8());
  const QString folder = qEnvironmentVariable(variable);
  // The reason is matched as a pattern against the child's standard error, so the crash must be
  // reported there as well as in the file.
  EXPECT_DEATH(
      {
        auto manager = DNMRLogManager::create(folder);
        DLogDebug("line before the crash");
        crash();
      },
      reason);
  // Read by the parent after the child has died, so these lines must have reached the disk before
  // the process ended.
  const QString text = allLogText(folder);
  EXPECT_TRUE(text.contains(QStringLiteral("line before the crash")));
  EXPECT_TRUE(text.contains(QString::fromLatin1(reason))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Stack Trace: "))) << text.toStdString();
}

TEST(LogManagerCrashTest, UncaughtStdExceptionIsLoggedWithItsStack) {
  // An exception that leaves a thread's function ends in std::terminate. Thrown in the test body
  // it could be caught by googletest and never reach the handler. Each crash test names its own
  // variable and so gets its own folder.
  expectCrashLines(
      "DNMR_TEST_CRASH_STD", [] { std::thread([] { throw std::runtime_error("boom in a thread"); }).join(); },
      "CRASH: boom in a thread");
}

TEST(LogManagerCrashTest, UncaughtOtherExceptionIsLoggedWithItsStack) {
  // An int has no what() to report, so a fixed text takes the place of the message.
  expectCrashLines(
      "DNMR_TEST_CRASH_OTHER", [] { std::thread([] { throw 42; }).join(); },
      "CRASH: an exception that is not a std::exception");
}

}  // namespace

namespace {

// A thread logging while the manager goes away on another: a line that took the logger just
// before it went must not find the writing thread gone and crash the program.
TEST_F(LogManagerTest, LinesLoggedWhileTheManagerGoesAwayNeverCrash) {
  std::atomic_bool stop{false};
  std::atomic<long> lines{0};
  // The writer uses only the logging macro and the two atomics; manager_ itself is touched by the
  // test thread alone.
  std::thread writer([&] {
    while (!stop) {
      DLogInfo("a line while the manager comes and goes");
      ++lines;
    }
  });
  // The clash needs the logger to go away at one particular moment, so many short rounds are run
  // to make it likely.
  for (int round = 0; round < 600; ++round) {
    start();
    manager_.reset();
  }
  // Set before join(), as the writer's loop ends on nothing else.
  stop = true;
  writer.join();
  // Shows that the writer really logged; with no lines the rounds would prove nothing.
  EXPECT_GT(lines.load(), 0);
}

}  // namespace
