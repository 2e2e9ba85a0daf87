#include "core/foundation/Log.h"
#include "core/foundation/LogTerminal.h"

#include <QDateTime>
#include <QtGlobal>

#include <spdlog/logger.h>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace dnmrlog {
namespace {

struct Target {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::function<void()> flush;
};

// Never destroyed: lines may still be written while other statics go away at exit.
Target& target() {
  static Target* t = new Target;
  return *t;
}

spdlog::level::level_enum toSpdlog(Level level) {
  switch (level) {
    case Level::Debug:
      return spdlog::level::debug;
    case Level::Info:
      return spdlog::level::info;
    case Level::Warn:
      return spdlog::level::warn;
    case Level::Error:
      return spdlog::level::err;
  }
  return spdlog::level::debug;
}

const char* levelName(Level level) {
  switch (level) {
    case Level::Debug:
      return "debug";
    case Level::Info:
      return "info";
    case Level::Warn:
      return "warning";
    case Level::Error:
      return "error";
  }
  return "debug";
}

std::atomic<bool>& terminalDebugSwitch() {
  static std::atomic<bool> on{false};
  return on;
}

std::shared_ptr<spdlog::logger> currentLogger() {
  Target& t = target();
  std::lock_guard lock(t.mutex);
  return t.logger;
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Level level = Level::Debug;
  switch (type) {
    case QtDebugMsg:
      level = Level::Debug;
      break;
    case QtInfoMsg:
      level = Level::Info;
      break;
    case QtWarningMsg:
      level = Level::Warn;
      break;
    case QtCriticalMsg:
    case QtFatalMsg:
      level = Level::Error;
      break;
  }
  // Release builds carry no context; the line then goes out without a source position.
  write(level, context.file ? context.file : "", context.function ? context.function : "", context.line, message);
  // Qt aborts right after a fatal message: get the lines out first.
  if (type == QtFatalMsg) flushSynchronously();
}

}  // namespace

void write(Level level, const char* file, const char* function, int line, const QString& message) {
  const std::shared_ptr<spdlog::logger> logger = currentLogger();
  const QByteArray text = message.toUtf8();
  const auto toTerminal = [&] {
    if (level < Level::Warn && !terminalShowsDebug()) return;
    const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    std::fprintf(stderr, "%s [%s] [%s:%d] [%s] %s\n", stamp.constData(), levelName(level), file ? file : "", line,
                 function ? function : "", text.constData());
  };
  if (!logger) {
    toTerminal();
    return;
  }
  try {
    logger->log(spdlog::source_loc{file ? file : "", line, function ? function : ""}, toSpdlog(level),
                spdlog::string_view_t(text.constData(), static_cast<size_t>(text.size())));
  } catch (const std::exception&) {
    // The log manager went away on another thread after this line took its logger (its writing
    // thread is gone): the line goes to the terminal, never into a crash.
    toTerminal();
  }
}

void install(std::shared_ptr<spdlog::logger> logger, std::function<void()> flush) {
  Target& t = target();
  std::lock_guard lock(t.mutex);
  t.logger = std::move(logger);
  t.flush = std::move(flush);
}

void uninstall(const spdlog::logger* logger) {
  Target& t = target();
  std::lock_guard lock(t.mutex);
  if (t.logger.get() != logger) return;
  t.logger.reset();
  t.flush = nullptr;
}

void flushSynchronously() {
  std::function<void()> flush;
  {
    Target& t = target();
    std::lock_guard lock(t.mutex);
    flush = t.flush;
  }
  if (flush) flush();
  std::fflush(stderr);
}

bool terminalShowsDebug() {
  if (terminalDebugSwitch().load()) return true;
  const QByteArray value = qgetenv("DNMR_DEBUG");
  return !value.isEmpty() && value != "0";
}

void setTerminalDebug(bool on) {
  terminalDebugSwitch().store(on);
}

void installQtMessageHandler() {
  qInstallMessageHandler(qtMessageHandler);
}

}  // namespace dnmrlog
