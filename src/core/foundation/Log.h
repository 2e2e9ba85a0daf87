#pragma once
// The one logging facade. Every line carries source file, function and line and is written
// asynchronously by the log manager's loggers (console and rolling files).
//
// Arguments go through platform::FormatArg: texts, numbers and booleans only. Byte arrays,
// JSON values and records have no conversion, so a payload, body or key cannot be passed by
// accident; never pass secrets (keys, tokens, passwords, payloads) as text either.
#include <functional>
#include <memory>

#include "platform/Format.h"

namespace spdlog {
class logger;
}

namespace dnmrlog {

enum class Level { Debug, Info, Warn, Error };

// Writes one line; before the log manager is set up, lines go to standard error.
void write(Level level, const char* file, const char* function, int line, const QString& message);

// Routes every later line to the logger. `flushSynchronously` must return only once every line
// handed to the logger so far is written (used on the way down after a crash). Used by the log
// manager's set-up.
void install(std::shared_ptr<spdlog::logger> logger, std::function<void()> flushSynchronously);
// Goes back to standard error, when the logger is still the one installed.
void uninstall(const spdlog::logger* logger);
// Writes out every line given so far; returns at once when no logger is installed.
void flushSynchronously();
// Sends Qt's own messages (qDebug ... qFatal) through write(). Safe to call more than once.
void installQtMessageHandler();

}  // namespace dnmrlog

#define DNMR_LOG_AT(level, fmt, ...)                                              \
  ::dnmrlog::write(level, __FILE__, static_cast<const char*>(__func__), __LINE__, \
                   ::platform::stringWithFormat(fmt __VA_OPT__(, ) __VA_ARGS__))
#define DLogDebug(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Debug, fmt __VA_OPT__(, ) __VA_ARGS__)
#define DLogInfo(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Info, fmt __VA_OPT__(, ) __VA_ARGS__)
#define DLogWarn(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Warn, fmt __VA_OPT__(, ) __VA_ARGS__)
#define DLogError(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Error, fmt __VA_OPT__(, ) __VA_ARGS__)
