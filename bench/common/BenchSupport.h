#pragma once
// What every benchmark of this folder shares: collecting each step's time per operation (the
// median where a step repeats) while Google Benchmark prints its own table, and the choice
// between the short form and the full one.
#include <benchmark/benchmark.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/foundation/Log.h"

namespace benchsupport {

// The process's resident memory in MiB (VmRSS); -1 when it cannot be read.
inline double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmRSS:")) continue;
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 2) return parts[1].toDouble() / 1024.0;
  }
  return -1;
}

// Log lines are formatted as in the program but go nowhere, so the console shows the results.
// The caller uninstalls the logger it gets back when it ends.
inline std::shared_ptr<spdlog::logger> silenceLogs() {
  auto logger = std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
  logger->set_level(spdlog::level::trace);
  dnmrlog::installQtMessageHandler();
  dnmrlog::install(logger, [] {});
  return logger;
}

struct Result {
  double seconds = 0;  // per operation; the median of the repetitions where there are several
  bool ran = false;
  bool failed = false;
  bool median = false;
};

// Keyed by the benchmark's function name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, Result> results;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      Result& r = results[run.run_name.function_name];
      r.ran = true;
      r.failed = r.failed || run.error_occurred;
      if (run.error_occurred || run.iterations <= 0) continue;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        r.seconds = seconds;
        r.median = true;
      } else if (!r.median) {
        r.seconds = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Points everything the run writes (account files, keychain file, preferences) into `root`,
// a folder of the run's own, and keeps the network clock off the network. Call before the
// application object is made.
inline void useRunFolder(const QString& root) {
  const QByteArray base = root.toUtf8();
  for (const char* sub : {"home", "config", "data", "cache"}) QDir().mkpath(root + "/" + sub);
  qputenv("HOME", base + "/home");
  qputenv("XDG_CONFIG_HOME", base + "/config");
  qputenv("XDG_DATA_HOME", base + "/data");
  qputenv("XDG_CACHE_HOME", base + "/cache");
  qputenv("DNMR_KEYCHAIN_FILE", base + "/keychain.json");
  qputenv("DNMR_NTP_SERVERS", "");
}

// True when "--full" is among the arguments (which it removes) or DNMR_BENCH_FULL is set and
// not "0".
inline bool fullFormAsked(int& argc, char** argv) {
  bool full =
      qEnvironmentVariableIsSet("DNMR_BENCH_FULL") && qEnvironmentVariable("DNMR_BENCH_FULL") != QLatin1String("0");
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      full = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return full;
}

}  // namespace benchsupport
