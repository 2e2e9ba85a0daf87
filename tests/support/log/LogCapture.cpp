/*
 * Collects the text of logged messages in two lists, one for every level and one from warning up.
 * The constructor installs a logger over the sink, the destructor uninstalls it, and readers get
 * copies taken under a lock.
 */
#include "LogCapture.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include <mutex>

#include "core/foundation/Log.h"

namespace testlog {

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  QStringList lines;
  QStringList warnings;
  // The base class's own mutex is protected, so readers outside the sink could not lock it; writer
  // and readers share this one.
  mutable std::mutex linesMutex;
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard lock(linesMutex);
    const QString line = QString::fromUtf8(msg.payload.data(), static_cast<qsizetype>(msg.payload.size()));
    lines.append(line);
    if (msg.level >= spdlog::level::warn) warnings.append(line);
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  logger_ = std::make_shared<spdlog::logger>("test-capture", sink_);
  // A new spdlog logger starts at info level, which would drop debug and trace lines.
  logger_->set_level(spdlog::level::trace);
  dnmrlog::installQtMessageHandler();  // console lines (qDebug) too
  dnmrlog::install(logger_, [] {});
}

LogCapture::~LogCapture() {
  dnmrlog::uninstall(logger_.get());
}

QStringList LogCapture::lines() const {
  std::lock_guard lock(sink_->linesMutex);
  return sink_->lines;
}

QStringList LogCapture::warnings() const {
  std::lock_guard lock(sink_->linesMutex);
  return sink_->warnings;
}

QStringList LogCapture::lines(const QString& prefix) const {
  QStringList matching;
  for (const QString& line : lines())
    if (line.startsWith(prefix)) matching.append(line);
  return matching;
}

}  // namespace testlog
