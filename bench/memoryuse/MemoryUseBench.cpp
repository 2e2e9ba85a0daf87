// Resident memory of the real program over a scripted use against the emulator and a peer: alice's
// program and bob's, started by scripts/run.sh on a virtual display as the smoke tests start them,
// in a repeating script of texts both ways, a call alice places and bob answers, a file alice
// sends, one bob sends her that she saves, her post feed and the demo group's kanban board opened,
// and a call bob places and she answers. alice's resident memory (VmRSS, its anonymous and
// file-backed parts) is sampled at start, every sample interval, before and after each call and
// transfer (and once the program was left alone after it), at the end and after a pause without
// input; a table of them is printed at the end and the last figures are compared with 120 MB
// (reported, not enforced). The run fails only when the use goes wrong: a step whose outcome does
// not come, a program that ends.
//
// The short form (default) uses it for 90 s with 4 MiB files and calls of 5 s; "--full" (or
// DNMR_BENCH_FULL=1) for an hour with 100 MiB files and calls of 60 s. DNMR_BENCH_MEMORY_SECONDS
// sets another length, DNMR_BENCH_MEMORY_SAMPLE_SECONDS the interval (full 60, short 10),
// DNMR_BENCH_MEMORY_FILE_MB the files' size, DNMR_BENCH_MEMORY_CALL_SECONDS a call's length and
// DNMR_BENCH_MEMORY_PACE_SECONDS the pause after each step (full 60, short 2).
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "MemoryUseSteps.h"

namespace {

using memoryuse::Sample;

// The pause after the use: longer than the program waits for the user to be quiet and looks.
constexpr int kPauseMs = 30000;
constexpr double kAimMiB = 120e6 / (1024.0 * 1024.0);

bool fullForm() {
  return (qEnvironmentVariableIsSet("DNMR_BENCH_FULL") &&
          qEnvironmentVariable("DNMR_BENCH_FULL") != QLatin1String("0")) ||
         QCoreApplication::arguments().contains(QStringLiteral("--full"));
}

int setting(const char* name, int full, int shortForm) {
  if (qEnvironmentVariableIsSet(name)) return qEnvironmentVariableIntValue(name);
  return fullForm() ? full : shortForm;
}

struct Settings {
  int seconds = setting("DNMR_BENCH_MEMORY_SECONDS", 3600, 90);
  int sampleSeconds = setting("DNMR_BENCH_MEMORY_SAMPLE_SECONDS", 60, 10);
  qint64 fileBytes = qint64(setting("DNMR_BENCH_MEMORY_FILE_MB", 100, 4)) * 1024 * 1024;
  int callSeconds = setting("DNMR_BENCH_MEMORY_CALL_SECONDS", 60, 5);
  int paceSeconds = setting("DNMR_BENCH_MEMORY_PACE_SECONDS", 60, 2);
};

void printTable(const QList<Sample>& samples) {
  std::printf("\nResident memory of alice's program (MiB):\n");
  std::printf("  %8s  %-44s %8s %10s %8s\n", "at (s)", "when", "VmRSS", "anonymous", "files");
  for (const Sample& s : samples)
    std::printf("  %8.0f  %-44s %8.1f %10.1f %8.1f\n", s.atSeconds, qPrintable(s.what), s.memory.rss,
                s.memory.anonymous, s.memory.file);
}

// What each call and transfer kept: the sample before it against the one after the settling pause.
void printKept(const QList<Sample>& samples) {
  std::printf("\nWhat each call and transfer kept once the program was left alone (MiB):\n");
  for (qsizetype i = 0; i < samples.size(); ++i) {
    if (!samples[i].what.endsWith(QLatin1String(", before"))) continue;
    const QString what = samples[i].what.chopped(8);
    const auto later = std::find_if(samples.begin() + i, samples.end(), [&](const Sample& s) {
      return s.what.startsWith(what + QLatin1String(", ")) && s.what.endsWith(QLatin1String(" s later"));
    });
    if (later == samples.end()) continue;
    double peak = 0;
    for (auto it = samples.begin() + i; it != later; ++it) peak = std::max(peak, it->memory.rss);
    const residentmemory::Memory& a = samples[i].memory;
    const residentmemory::Memory& b = later->memory;
    std::printf(
        "  at %5.0f s  %-16s before %6.1f, highest %6.1f, after %6.1f (%+.1f: anonymous %+.1f, of it main arena "
        "%+.1f, other arenas %+.1f, the rest %+.1f; files %+.1f)\n",
        samples[i].atSeconds, qPrintable(what), a.rss, peak, b.rss, b.rss - a.rss, b.anonymous - a.anonymous,
        b.mainArena - a.mainArena, b.arenas - a.arenas, b.otherAnonymous - a.otherAnonymous, b.file - a.file);
  }
}

class MemoryUseBench : public memoryuse::MemoryUse {};

TEST_F(MemoryUseBench, ScriptedUse) {
  const Settings settings;
  std::printf("Scripted use for %d s: %lld MiB files, calls of %d s, %d s after each step, a sample every %d s\n",
              settings.seconds, static_cast<long long>(settings.fileBytes / (1024 * 1024)), settings.callSeconds,
              settings.paceSeconds, settings.sampleSeconds);
  std::fflush(stdout);
  QString password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(makeBoard(password));

  clock.start();
  sample(QStringLiteral("start, both signed in"));
  sampleEvery(settings.sampleSeconds);
  // The script, step after step and again from its start, until the time is up: the first round
  // whole, however long it takes.
  int round = 1;
  const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
      {"texts", [&] { return texts(); }},
      {"call alice places",
       [&] { return call(alice, aliceMain, bob, QStringLiteral("call placed"), settings.callSeconds); }},
      {"texts", [&] { return texts(); }},
      {"file sent", [&] { return sendFile(round, settings.fileBytes); }},
      {"file received", [&] { return receiveFile(round, settings.fileBytes); }},
      {"texts", [&] { return texts(); }},
      {"post feed", [&] { return openFeed(); }},
      {"kanban board", [&] { return openBoard(); }},
      {"texts", [&] { return texts(); }},
      {"call bob places",
       [&] { return call(bob, bobMain, alice, QStringLiteral("call answered"), settings.callSeconds); }},
  };
  int done = 0;
  for (std::size_t i = 0; clock.elapsed() < settings.seconds * 1000LL || done < int(steps.size());
       i = (i + 1) % steps.size()) {
    if (i == 0 && done > 0) ++round;
    const bool stepDone = steps[i].second();
    ASSERT_TRUE(stepDone) << "round " << round << ": " << steps[i].first << "; the logs and the service's state in "
                          << qPrintable(keepEvidence());
    ASSERT_GT(alice.app, 0);
    ASSERT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(alice.app))) << "alice's program ended";
    ++done;
    testsupport::spinFor(settings.paceSeconds * 1000);
  }
  ticker.stop();
  sample(QStringLiteral("end"));
  testsupport::spinFor(kPauseMs);
  sample(QStringLiteral("%1 s after the end without input").arg(kPauseMs / 1000));

  printTable(samples);
  printKept(samples);
  std::printf("\n%d steps in %d rounds, %.0f s\n", done, round, samples.last().atSeconds);
  residentmemory::print("alice's program at the end", samples[samples.size() - 2].memory);
  residentmemory::print(qPrintable(samples.last().what), samples.last().memory);
  const double highest = std::max_element(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
                           return a.memory.rss < b.memory.rss;
                         })->memory.rss;
  std::printf("  highest %.1f MiB; under 120 MB (%.1f MiB) after the use (aim): %s\n", highest, kAimMiB,
              samples.last().memory.rss < kAimMiB ? "met" : "NOT met");
  std::fflush(stdout);
}

}  // namespace
