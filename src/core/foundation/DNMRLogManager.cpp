#include "core/foundation/DNMRLogManager.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>
#include <QTimeZone>

#include <execinfo.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <zip.h>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "core/foundation/Log.h"
#include "core/foundation/LogTerminal.h"
#include "core/foundation/RollingFileSink.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

// Both loggers share this line format: time, thread, level, file:line, function, text.
constexpr const char* kLinePattern = "[%Y-%m-%d %H:%M:%S.%e] [%t] [%l] [%s:%#] [%!] %v";
// The queue's slots (about 400 bytes each) are allocated and touched up front, so its depth is
// resident memory for the program's life (8,192 lines were 3.2 MiB); the writer drains it at the
// file's speed, so a burst beyond this depth waits only as long as the writing takes.
constexpr size_t kQueueLines = 1024;
constexpr auto kCrashFlushTimeout = std::chrono::seconds(3);

const QString kCollectionFolderName = QStringLiteral("Collection");
const QString kArchiveFolderName = QStringLiteral("Archives");

struct Seams {
  std::mutex mutex;
  DNMRLogManager::LogUploadCall uploadCall;
  DNMRLogManager::AccountNameProvider accountName;
  DNMRLogManager::SecretProvider secrets;
};

Seams& seams() {
  static Seams* s = new Seams;  // read from background queues until the process ends
  return *s;
}

QString archiveAccountName() {
  DNMRLogManager::AccountNameProvider provider;
  {
    std::lock_guard lock(seams().mutex);
    provider = seams().accountName;
  }
  QString name = provider ? provider() : QString();
  if (name.isEmpty()) return logmanager::kNoAccountName;
  // The name becomes part of a path: it must not reach into another folder.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QChar(0), QLatin1Char('_'));
  return name;
}

QList<logscan::Pattern> secretPatterns() {
  DNMRLogManager::SecretProvider provider;
  {
    std::lock_guard lock(seams().mutex);
    provider = seams().secrets;
  }
  return provider ? logscan::patternsFor(provider()) : QList<logscan::Pattern>();
}

// "yyyy-MM-dd_HH:mm:ss.SSSS" in UTC: the clock has millisecond precision, so the fourth
// fraction digit is always 0.
QString archiveTimeText(double seconds) {
  const auto ms = static_cast<qint64>(std::floor(seconds * 1000.0));
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd_HH:mm:ss.zzz")) +
         QLatin1Char('0');
}

// The reply object as a dictionary: a dictionary as is, bytes parsed as a JSON object.
std::optional<QJsonObject> replyDictionary(const QVariant& reply) {
  if (reply.typeId() == QMetaType::QJsonObject) return reply.toJsonObject();
  if (reply.typeId() == QMetaType::QVariantMap) return QJsonObject::fromVariantMap(reply.toMap());
  if (reply.typeId() == QMetaType::QByteArray) {
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toByteArray());
    if (doc.isObject()) return doc.object();
  }
  return std::nullopt;
}

// libzip writes no file for an archive without entries; a valid empty archive is just the
// end-of-central-directory record.
bool writeEmptyArchive(const QString& zipPath) {
  QFile file(zipPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  QByteArray record(22, '\0');
  record[0] = 'P';
  record[1] = 'K';
  record[2] = 5;
  record[3] = 6;
  return file.write(record) == record.size() && file.flush();
}

// Zips the folder's files (relative paths as entry names), without a password.
bool zipFolderContents(const QString& folder, const QString& zipPath) {
  QStringList relativePaths;
  const QDir base(folder);
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) relativePaths.append(base.relativeFilePath(it.next()));
  relativePaths.sort();
  if (relativePaths.isEmpty()) return writeEmptyArchive(zipPath);

  int error = 0;
  // Never add to an archive that is already there and waits for its upload.
  zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!archive) return false;
  for (const QString& relative : relativePaths) {
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(base.filePath(relative)).constData(), 0, -1);
    if (!source || zip_file_add(archive, relative.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    QFile::remove(zipPath);
    return false;
  }
  return true;
}

}  // namespace

DNMRLogManager* DNMRLogManager::instance() {
  static const std::shared_ptr<DNMRLogManager> manager = create(
      platform::AppFolders::caches() + QLatin1Char('/') + platform::Bundle::identifier() + QStringLiteral("/Logs"));
  return manager.get();
}

std::shared_ptr<DNMRLogManager> DNMRLogManager::create(const QString& logFolder) {
  std::shared_ptr<DNMRLogManager> manager(new DNMRLogManager(logFolder));
  manager->setUp();
  return manager;
}

void DNMRLogManager::setUploadCall(LogUploadCall call) {
  std::lock_guard lock(seams().mutex);
  seams().uploadCall = std::move(call);
}

void DNMRLogManager::setAccountNameProvider(AccountNameProvider provider) {
  std::lock_guard lock(seams().mutex);
  seams().accountName = std::move(provider);
}

void DNMRLogManager::setSecretProvider(SecretProvider provider) {
  std::lock_guard lock(seams().mutex);
  seams().secrets = std::move(provider);
}

void DNMRLogManager::setUp() {
  // 1. The console logger: warnings and errors only unless asked for more, so that the terminal
  // is not buried in lines the files hold anyway.
  auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  console->set_level(dnmrlog::terminalShowsDebug() ? spdlog::level::trace : spdlog::level::warn);

  // 2. The file logger with its settings, in this order.
  QString baseName = platform::Bundle::identifier();
  if (baseName.isEmpty()) baseName = QStringLiteral("log");
  fileLogger_ = std::make_shared<foundation::RollingFileSink>(logFolder_, baseName);
  fileLogger_->setRollingFrequency(86400);
  fileLogger_->setMaximumFileSize(10485760);
  fileLogger_->setMaximumNumberOfLogFiles(7);

  // Both go behind one asynchronous logger; a full queue makes callers wait rather than drop lines.
  threadPool_ = std::make_shared<spdlog::details::thread_pool>(kQueueLines, 1);
  logger_ = std::make_shared<spdlog::async_logger>("dnmr", spdlog::sinks_init_list{console, fileLogger_}, threadPool_,
                                                   spdlog::async_overflow_policy::block);
  logger_->set_level(spdlog::level::trace);
  logger_->set_pattern(kLinePattern);
  // Rolls on demand ride on the logger's flush, so they are ordered with the lines.
  std::weak_ptr<spdlog::logger> weakLogger = logger_;
  fileLogger_->setFlushRequester([weakLogger] {
    auto logger = weakLogger.lock();
    if (!logger) return;
    try {
      logger->flush();
    } catch (const std::exception&) {
      // The writing thread is gone: there is nothing left to flush.
    }
  });
  std::weak_ptr<foundation::RollingFileSink> weakSink = fileLogger_;
  dnmrlog::install(logger_, [weakSink] {
    if (auto sink = weakSink.lock()) sink->waitUntilWritten(kCrashFlushTimeout);
  });
  dnmrlog::installQtMessageHandler();

  // 3. The crash handler.
  std::set_terminate(&DNMRLogManager::uncaughtExceptionHandler);

  // 4. The queues.
  internalQueue_ = platform::DispatchQueue::create(logmanager::kQueueLabel);
  syncUploadLogQueue_ = platform::DispatchQueue::create(logmanager::kQueueLabel);

  // 5. Archives left by an earlier run.
  uploadDDLogFileToServer();
}

DNMRLogManager::~DNMRLogManager() {
  dnmrlog::uninstall(logger_.get());
  if (fileLogger_) fileLogger_->setFlushRequester(nullptr);
  logger_.reset();
  // Joins the writing thread once every queued line is written.
  threadPool_.reset();
}

void DNMRLogManager::zipArchiveAndUploadDDLogFileToServer() {
  std::weak_ptr<DNMRLogManager> weak = weak_from_this();
  internalQueue_->async([weak] {
    const std::shared_ptr<DNMRLogManager> self = weak.lock();
    if (!self) return;
    platform::DispatchQueue::Ptr queue = self->internalQueue_;
    // The completion runs on the writing thread with the file logger locked: only hand over.
    self->fileLogger_->rollLogFile([queue, weak] {
      queue->async([weak] {
        if (auto manager = weak.lock()) manager->archiveRolledFiles();
      });
    });
  });
}

void DNMRLogManager::archiveRolledFiles() {
  const QStringList logFiles = fileLogger_->sortedLogFilePaths();
  const QString collection = getDDLogFilesFolder();
  if (!QFileInfo::exists(collection)) QDir().mkdir(collection);
  for (const QString& path : logFiles) {
    // A file that cannot be moved stays where it is and goes with the next archive: deleting it
    // would lose its lines. A successful move leaves nothing behind at the old path.
    if (QFile::rename(path, collection + QLatin1Char('/') + QFileInfo(path).fileName())) {
      fileLogger_->resetRecordOfLogFile(path);
    }
  }

  const QList<logscan::Pattern> patterns = secretPatterns();
  const QStringList redacted = logscan::redactFolder(collection, patterns);
  if (!redacted.isEmpty()) DLogWarn(logscan::kRedactedLog, redacted.join(QStringLiteral(", ")));

  const QString archives = getDDLogZipFolder();
  if (!QFileInfo::exists(archives)) QDir().mkdir(archives);

  // A failed zip keeps the files in the collection folder; the next archive takes them along.
  if (!zipFolderContents(collection, getZipPath())) return;
  QDir(collection).removeRecursively();
  uploadArchives(patterns);
}

void DNMRLogManager::uploadDDLogFileToServer() {
  uploadArchives(secretPatterns());
}

void DNMRLogManager::uploadArchives(const QList<logscan::Pattern>& patterns) {
  const QString folder = getDDLogZipFolder();
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    if (QFileInfo(name).suffix().toLower() != QLatin1String("zip")) continue;
    const QString path = folder + QLatin1Char('/') + name;
    if (!patterns.isEmpty()) {
      const logscan::ScanResult scan = logscan::scanArchive(path, patterns);
      if (!scan.clean()) {
        if (scan.readable) {
          DLogWarn(logscan::kWithheldLog, name, scan.kinds.join(QStringLiteral(", ")));
        } else {
          DLogWarn(logscan::kUnreadableLog, name);
        }
        QFile::remove(path);
        continue;
      }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray data = file.readAll();
    file.close();
    uploadlogFileData(data, name, [path](int code, const std::optional<QJsonObject>&) {
      if (code == 1) {
        QFile::remove(path);
      } else {
        DLogDebug(logmanager::kUploadFailLog);
      }
    });
  }
}

void DNMRLogManager::uploadlogFileData(const QByteArray& data, const QString& fileName, UploadCompletion completion) {
  if (data.isEmpty()) {
    DLogDebug(logmanager::kNoDataLog);
    return;
  }
  if (fileName.isEmpty()) {
    DLogDebug(logmanager::kNoFileNameLog);
    return;
  }

  std::weak_ptr<DNMRLogManager> weak = weak_from_this();
  UploadReply reply = [weak, completion](const QVariant& replyObject, int httpStatus,
                                         std::optional<platform::Error> error) {
    if (!weak.lock()) return;
    int code = 0;
    std::optional<QJsonObject> dict;
    // A code or status beyond 32 bits is a failure (0), never its low bits: 2^32 + 1 is no 1.
    if (error) {
      code = platform::checkedInt32(std::optional<qint64>(error->code)).value_or(0);
    } else if (httpStatus < 400) {
      dict = replyDictionary(replyObject);
      code = dict ? platform::checkedInt32(dict->value(QStringLiteral("status"))).value_or(0) : 0;
    } else {
      // An "HttpResponseStatusCodeError" whose code is the status; only its code travels on.
      code = httpStatus;
    }
    if (completion) completion(code, dict);
  };

  bool handedOver = false;
  syncUploadLogQueue_->sync([&] {
    LogUploadCall call;
    {
      std::lock_guard lock(seams().mutex);
      call = seams().uploadCall;
    }
    if (!call) return;
    call(data, fileName, reply);
    handedOver = true;
  });
  // Nothing to send it with yet: a failed attempt, the archive waits for the next one.
  if (!handedOver && completion) completion(0, std::nullopt);
}

QString DNMRLogManager::getDDLogFilesFolder() const {
  return fileLogger_->logsDirectory() + QLatin1Char('/') + kCollectionFolderName;
}

QString DNMRLogManager::getDDLogZipFolder() const {
  return fileLogger_->logsDirectory() + QLatin1Char('/') + kArchiveFolderName;
}

QString DNMRLogManager::getZipPath() const {
  const QString account = archiveAccountName();
  const QString folder = getDDLogZipFolder();
  QString path;
  // Two archives in the same millisecond would share a name: wait for the clock to move on.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const QString name =
        platform::stringWithFormat(logmanager::kArchiveNameFormat, account,
                                   archiveTimeText(platform::NetworkClock::sharedNetworkClock().networkDate()));
    path = platform::stringWithFormat("%@/%@", folder, name);
    if (!QFileInfo::exists(path)) break;
    QThread::msleep(1);
  }
  return path;
}

void DNMRLogManager::uncaughtExceptionHandler() {
  static std::atomic<bool> entered{false};
  if (entered.exchange(true)) std::abort();  // a failure while reporting one

  QString reason;
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      reason = QString::fromUtf8(e.what());
    } catch (...) {
      reason = QStringLiteral("an exception that is not a std::exception");
    }
  } else {
    reason = QStringLiteral("terminate without an active exception");
  }

  void* frames[128];
  const int count = backtrace(frames, 128);
  QStringList symbols;
  if (char** names = backtrace_symbols(frames, count)) {
    for (int i = 0; i < count; ++i) symbols.append(QString::fromLocal8Bit(names[i]));
    std::free(names);
  }

  DLogError(logmanager::kCrashLog, reason);
  DLogError(logmanager::kStackTraceLog, symbols.join(QLatin1Char('\n')));
  dnmrlog::flushSynchronously();
  std::abort();
}

namespace logmanager {

[[gnu::init_priority(101)]] const QString kQueueLabel = QStringLiteral("DNMR.Manager.Log");
[[gnu::init_priority(101)]] const QString kArchiveNameFormat = QStringLiteral("Feedback_macos_%@_%@.zip");
[[gnu::init_priority(101)]] const QString kNoAccountName = QStringLiteral("none");

}  // namespace logmanager
