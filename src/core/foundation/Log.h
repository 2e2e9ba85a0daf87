#pragma once
// The one logging facade. Every line carries source file, function and line and is written
// asynchronously by the log manager's loggers (console and rolling files).
//
// Arguments go through platform::FormatArg: texts, numbers and booleans only. Byte arrays,
// JSON values and records have no conversion, so a payload, body or key cannot be passed by
// accident; never pass secrets (keys, tokens, passwords, payloads) as text either.
#include "platform/Format.h"

namespace dnmrlog {

enum class Level { Debug, Info, Warn, Error };

// Writes one line; before the log manager is set up, lines go to standard error.
void write(Level level, const char* file, const char* function, int line, const QString& message);

}  // namespace dnmrlog

#define DNMR_LOG_AT(level, fmt, ...)                                       \
  ::dnmrlog::write(level, __FILE__, static_cast<const char*>(__func__), __LINE__, \
                   ::platform::stringWithFormat(fmt __VA_OPT__(, ) __VA_ARGS__))
#define DLogDebug(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Debug, fmt __VA_OPT__(, ) __VA_ARGS__)
#define DLogInfo(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Info, fmt __VA_OPT__(, ) __VA_ARGS__)
#define DLogWarn(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Warn, fmt __VA_OPT__(, ) __VA_ARGS__)
#define DLogError(fmt, ...) DNMR_LOG_AT(::dnmrlog::Level::Error, fmt __VA_OPT__(, ) __VA_ARGS__)
