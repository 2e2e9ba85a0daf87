#pragma once
// The rolling file logger: writes lines into "<base name> <yyyy-MM-dd--HH-mm-ss-SSS>.log" files
// of one folder (UTC creation time, so names sort by creation time whatever the time zone).
// The current file is rolled when it reaches the rolling frequency in age or would pass the
// maximum file size; the next file is opened by the next line. At most the maximum number of
// log files are kept, the oldest are deleted.
//
// Rolling on demand is ordered with the lines: the completion runs on the writing thread once
// every line handed to the logger before the request is in the rolled file. With an asynchronous
// logger set the flush requester (the logger's flush()); without one the sink flushes itself.
// Each flush of the sink serves one pending request in order, so the logger must not be flushed
// by anything else (no flush_on level, no periodic flush).
#include <spdlog/sinks/base_sink.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>

namespace foundation {

class RollingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Seconds since 1970.
  using Clock = std::function<double()>;

  // No clock: the system clock.
  RollingFileSink(QString folder, QString baseName, Clock clock = {});
  ~RollingFileSink() override;

  // Settings; defaults are a day, 10 MiB and 7 files. A value of 0 turns the rule off.
  void setRollingFrequency(double seconds);
  void setMaximumFileSize(qint64 bytes);
  void setMaximumNumberOfLogFiles(int count);
  double rollingFrequency();
  qint64 maximumFileSize();
  int maximumNumberOfLogFiles();

  // The folder of the log files.
  const QString& logsDirectory() const { return folder_; }
  // Paths of the log files in the folder, newest first.
  QStringList sortedLogFilePaths() const;
  // The file lines go to now; empty when the next line opens a new one.
  QString currentLogFilePath();

  // Rolls the current file once every earlier line is in it, then calls the completion (on the
  // writing thread, with the sink locked: it must not log; hand longer work to a queue).
  void rollLogFile(std::function<void()> completion);
  // Waits until every earlier line is written and flushed, at most `timeout`; false on time-out.
  bool waitUntilWritten(std::chrono::milliseconds timeout);
  // Forgets a log file moved away or deleted by others: when it is the current file, lines go
  // to a new file from now on.
  void resetRecordOfLogFile(const QString& path);

  // How to reach the writing thread in order (an asynchronous logger's flush()).
  void setFlushRequester(std::function<void()> requester);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  struct Request {
    bool roll = false;
    std::function<void()> completion;
  };

  void enqueue(Request request);
  void openNewFile();
  void closeCurrentFile();
  void deleteOldFiles();
  bool isLogFileName(const QString& name) const;

  const QString folder_;
  const QString baseName_;
  const Clock clock_;

  // Guarded by the base mutex_.
  double rollingFrequency_ = 86400.0;
  qint64 maximumFileSize_ = 10485760;
  int maximumNumberOfLogFiles_ = 7;
  std::FILE* file_ = nullptr;
  QString currentPath_;
  double openedAt_ = 0.0;
  qint64 size_ = 0;
  qint64 lastStampMs_ = 0;
  std::deque<Request> pending_;

  // Keeps each request and its flush in the same order.
  std::mutex requestMutex_;
  std::function<void()> requester_;
};

}  // namespace foundation
