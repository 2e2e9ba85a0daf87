#include "core/foundation/RollingFileSink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <spdlog/common.h>
#include <algorithm>
#include <condition_variable>

#include "core/foundation/LogPending.h"

namespace foundation {
namespace {

constexpr const char* kExtension = ".log";

double systemNow() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QString stampText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd--HH-mm-ss-zzz"));
}

}  // namespace

RollingFileSink::RollingFileSink(QString folder, QString baseName, Clock clock)
    : folder_(std::move(folder)), baseName_(std::move(baseName)), clock_(clock ? std::move(clock) : Clock(systemNow)) {}

RollingFileSink::~RollingFileSink() {
  closeCurrentFile();
}

void RollingFileSink::setRollingFrequency(double seconds) {
  std::lock_guard lock(mutex_);
  rollingFrequency_ = seconds;
}

void RollingFileSink::setMaximumFileSize(qint64 bytes) {
  std::lock_guard lock(mutex_);
  maximumFileSize_ = bytes;
}

void RollingFileSink::setMaximumNumberOfLogFiles(int count) {
  std::lock_guard lock(mutex_);
  maximumNumberOfLogFiles_ = count;
}

double RollingFileSink::rollingFrequency() {
  std::lock_guard lock(mutex_);
  return rollingFrequency_;
}

qint64 RollingFileSink::maximumFileSize() {
  std::lock_guard lock(mutex_);
  return maximumFileSize_;
}

int RollingFileSink::maximumNumberOfLogFiles() {
  std::lock_guard lock(mutex_);
  return maximumNumberOfLogFiles_;
}

bool RollingFileSink::isLogFileName(const QString& name) const {
  return name.startsWith(baseName_ + QLatin1Char(' ')) && name.endsWith(QLatin1String(kExtension));
}

QStringList RollingFileSink::sortedLogFilePaths() const {
  QStringList names;
  const QFileInfoList entries = QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (isLogFileName(entry.fileName())) names.append(entry.fileName());
  }
  // Same base name and fixed-width time stamps: the name order is the creation order.
  std::sort(names.begin(), names.end(), std::greater<QString>());
  QStringList paths;
  paths.reserve(names.size());
  for (const QString& name : names) paths.append(folder_ + QLatin1Char('/') + name);
  return paths;
}

QString RollingFileSink::currentLogFilePath() {
  std::lock_guard lock(mutex_);
  return currentPath_;
}

void RollingFileSink::setFlushRequester(std::function<void()> requester) {
  std::lock_guard lock(requestMutex_);
  requester_ = std::move(requester);
}

void RollingFileSink::enqueue(Request request) {
  std::lock_guard order(requestMutex_);
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(request));
  }
  // One flush per request, issued in the order of the requests.
  if (requester_) {
    requester_();
  } else {
    flush();
  }
}

void RollingFileSink::rollLogFile(std::function<void()> completion) {
  enqueue(Request{true, std::move(completion)});
}

bool RollingFileSink::waitUntilWritten(std::chrono::milliseconds timeout) {
  // Lines still being built elsewhere are earlier lines too.
  const auto start = std::chrono::steady_clock::now();
  if (!logpending::waitUntilNone(timeout)) return false;
  timeout -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  // Shared, so a request served after a time-out still finds it.
  auto signal = std::make_shared<Signal>();
  enqueue(Request{false, [signal] {
                    std::lock_guard lock(signal->mutex);
                    signal->done = true;
                    signal->cv.notify_all();
                  }});
  std::unique_lock lock(signal->mutex);
  return signal->cv.wait_for(lock, timeout, [&] { return signal->done; });
}

void RollingFileSink::resetRecordOfLogFile(const QString& path) {
  std::lock_guard lock(mutex_);
  if (!currentPath_.isEmpty() && QFileInfo(currentPath_).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
    closeCurrentFile();
  }
}

void RollingFileSink::sink_it_(const spdlog::details::log_msg& msg) {
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  const auto length = static_cast<qint64>(formatted.size());

  if (file_) {
    const bool tooOld = rollingFrequency_ > 0 && clock_() - openedAt_ >= rollingFrequency_;
    const bool tooBig = maximumFileSize_ > 0 && size_ > 0 && size_ + length > maximumFileSize_;
    if (tooOld || tooBig) closeCurrentFile();
  }
  if (!file_) openNewFile();

  if (std::fwrite(formatted.data(), 1, formatted.size(), file_) != formatted.size()) {
    spdlog::throw_spdlog_ex("failed writing to log file", errno);
  }
  // Each line reaches the file at once, so a hard crash loses nothing already written here.
  std::fflush(file_);
  size_ += length;
}

void RollingFileSink::flush_() {
  if (file_) std::fflush(file_);
  if (pending_.empty()) return;
  Request request = std::move(pending_.front());
  pending_.pop_front();
  if (request.roll) closeCurrentFile();
  if (request.completion) request.completion();
}

void RollingFileSink::openNewFile() {
  QDir().mkpath(folder_);
  // Strictly increasing stamps keep names unique and in creation order, even within a millisecond.
  const double now = clock_();
  qint64 stamp = std::max(static_cast<qint64>(now * 1000.0), lastStampMs_ + 1);
  QString path;
  for (;;) {
    path = folder_ + QLatin1Char('/') + baseName_ + QLatin1Char(' ') + stampText(stamp) + QLatin1String(kExtension);
    if (!QFileInfo::exists(path)) break;
    ++stamp;
  }
  // "x": never append to a file someone else created meanwhile; "e": not inherited by children.
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wxe");
  if (!file) spdlog::throw_spdlog_ex("failed opening log file", errno);
  file_ = file;
  currentPath_ = path;
  openedAt_ = now;
  size_ = 0;
  lastStampMs_ = stamp;
  deleteOldFiles();
}

void RollingFileSink::closeCurrentFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  currentPath_.clear();
  size_ = 0;
}

void RollingFileSink::deleteOldFiles() {
  if (maximumNumberOfLogFiles_ <= 0) return;
  const QStringList paths = sortedLogFilePaths();
  for (qsizetype i = maximumNumberOfLogFiles_; i < paths.size(); ++i) {
    if (paths[i] != currentPath_) QFile::remove(paths[i]);
  }
}

}  // namespace foundation
