// Resident memory of the real program on a real X server (an Xvfb of the run's own, the xcb
// platform plugin) against a bare Qt program showing one empty window: at start (the program's
// main window with its whole chat list loaded) and after a scripted use of the main window for a
// while (chats opened one after the other, their message lists scrolled, the chat list searched),
// driven from outside with xdotool as a user's input would come. Prints VmRSS, its anonymous and
// file-backed parts (the anonymous part split by kind: the allocator's main arena, its other
// arenas, thread stacks, the rest), and the largest mappings of each process; the program's again
// after a pause without input, in which it may give back what the use left free.
//
// The short form (default) uses the main window for 20 s on the start-up benchmark's short
// account; "--full" (or DNMR_BENCH_FULL=1) for 10 minutes on its full account;
// DNMR_BENCH_MEMORY_SECONDS sets another length; DNMR_BENCH_MEMORY_SAMPLE_SECONDS prints the
// program's resident memory that often during the use, to show its growth per round. Aims are
// reported, never enforced. DNMR_BENCH_MEMORY_HEAPTRACK names a file to which heaptrack's
// preload library writes the program's raw allocation trace (the program alone; read it with
// heaptrack_interpret, then heaptrack_print: what is still allocated when the run ends is its
// "leaked" part). The run fails (status 1) only when the benchmark goes wrong: no X
// server, no xdotool, a launch that shows no window or no chat list, or a program that ends
// during the use.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "../common/BenchSupport.h"
#include "../startup/StartupLaunch.h"
#include "ResidentMemory.h"

namespace {

using residentmemory::Memory;
using residentmemory::memoryOf;
using residentmemory::print;
using startupbench::environmentFor;
using startupbench::freshProfile;
using startupbench::launch;

// The main window's layout the script clicks into: the tab bar, then the chat list column with
// its search field above the rows.
constexpr int kTabBar = 72;
constexpr int kListColumn = 328;
constexpr int kSearchFieldY = 124;
constexpr int kFirstRowY = 196;
constexpr int kRowHeight = 64;
// The pause after the use: longer than the program waits for the user to be quiet and looks.
constexpr int kPauseMs = 30000;

// A free display number and an Xvfb on it, ready once its socket is there.
struct XServer {
  QProcess process;
  QString display;
  bool start() {
    for (int n = 120; n < 160; ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        continue;
      process.start(
          QStringLiteral("Xvfb"),
          {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1000x24"),
           QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
      if (!process.waitForStarted(5000)) return false;
      QElapsedTimer waited;
      waited.start();
      while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && waited.elapsed() < 10000 &&
             process.state() == QProcess::Running)
        process.waitForFinished(50);
      // Another run's Xvfb may have taken the number first: its socket is there while ours ends.
      if (process.state() != QProcess::Running || !ownsLock(n)) {
        process.kill();
        process.waitForFinished(5000);
        continue;
      }
      display = QStringLiteral(":%1").arg(n);
      return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
    }
    return false;
  }
  // The display's lock file names the Xvfb that holds it.
  bool ownsLock(int n) const {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(n));
    return lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == process.processId();
  }
  ~XServer() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
  }
};

// Reads away what the program wrote. Its log lines go to a pipe that nothing else reads during
// the use: once the pipe and then the log's queue were full, every thread that logged waited,
// the GUI thread among them, until the end of the use.
void drainOutput(QProcess* program) {
  if (!program) return;
  while (program->waitForReadyRead(0)) program->readAll();
  program->readAll();
}

// One xdotool call; its standard output. The program's output, when given, is read meanwhile.
std::optional<QByteArray> xdotool(const QString& display, const QStringList& arguments, QProcess* program = nullptr) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral("xdotool"), arguments);
  QElapsedTimer waited;
  waited.start();
  bool finished = false;
  while (!(finished = tool.waitForFinished(program ? 20 : 10000)) && waited.elapsed() < 10000) drainOutput(program);
  drainOutput(program);
  if (!finished || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
  return tool.readAllStandardOutput();
}

// The main window's scripted use until `seconds` have passed: each round opens the next of the
// first visible chats, scrolls its message list up and down, and searches the chat list.
// Answers the rounds done (-1 when the window or xdotool failed) and the word searched last: what
// the program keeps after the pause depends on it.
int useMainWindow(QProcess& program, const QString& display, int seconds, int sampleSeconds, QString& lastWord) {
  const auto found = xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--pid"), QString::number(program.processId())});
  if (!found || found->trimmed().isEmpty()) return -1;
  const QString window = QString::fromLatin1(found->trimmed().split('\n').last());
  auto at = [&](int x, int y) {
    return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                       QString::number(y)};
  };
  const int listX = kTabBar + kListColumn / 2;
  const int messagesX = kTabBar + kListColumn + 300;
  // A contact's name, a rare word and one every message holds.
  const QStringList words = {QStringLiteral("peer 4"), QStringLiteral("room 17,"), QStringLiteral("message")};
  QElapsedTimer use;
  use.start();
  int rounds = 0;
  qint64 nextSampleMs = sampleSeconds * 1000LL;
  while (use.elapsed() < seconds * 1000LL && program.state() == QProcess::Running) {
    if (sampleSeconds > 0 && use.elapsed() >= nextSampleMs) {
      const Memory m = memoryOf(program.processId());
      std::printf("  at %4lld s of use (%d rounds) %8.1f MiB (anonymous %.1f)\n",
                  static_cast<long long>(use.elapsed() / 1000), rounds, m.rss, m.anonymous);
      std::fflush(stdout);
      nextSampleMs += sampleSeconds * 1000LL;
    }
    const int row = rounds % 8;
    bool ok = xdotool(display,
                      at(listX, kFirstRowY + row * kRowHeight + kRowHeight / 2)
                          << QStringLiteral("click") << QStringLiteral("1"),
                      &program)
                  .has_value();
    // The message list: twenty notches up (older pages load), then back down.
    const auto scroll = [&](const QString& button) {
      return xdotool(display,
                     at(messagesX, 500) << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("20")
                                        << QStringLiteral("--delay") << QStringLiteral("30") << button,
                     &program)
          .has_value();
    };
    ok = ok && scroll(QStringLiteral("4")) && scroll(QStringLiteral("5"));
    // The chat list's search field above its rows: a word typed, then cleared.
    if (rounds % 4 == 3) {
      ok = ok && xdotool(display, at(listX, kSearchFieldY) << QStringLiteral("click") << QStringLiteral("1"), &program)
                     .has_value();
      ok = ok && xdotool(display,
                         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                          words[(rounds / 4) % words.size()]},
                         &program)
                     .has_value();
      lastWord = words[(rounds / 4) % words.size()];
      ok = ok && xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")}, &program).has_value();
    }
    if (!ok) return -1;
    ++rounds;
  }
  return program.state() == QProcess::Running ? rounds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  startupbench::World& w = startupbench::world();
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const bench::ListSizes sizes = full ? bench::fullListSizes() : bench::shortListSizes();
  const int seconds = qEnvironmentVariableIsSet("DNMR_BENCH_MEMORY_SECONDS")
                          ? qEnvironmentVariableIntValue("DNMR_BENCH_MEMORY_SECONDS")
                          : (full ? 600 : 20);
  const int sampleSeconds = qEnvironmentVariableIntValue("DNMR_BENCH_MEMORY_SAMPLE_SECONDS");

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  w.root = root.path();
  w.mainProfile = w.root + QStringLiteral("/main-profile");
  benchsupport::useRunFolder(w.mainProfile);
  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();

  XServer x;
  if (!x.start()) {
    std::fprintf(stderr, "no X server: Xvfb did not start\n");
    return 1;
  }
  if (!startupbench::prepareMainProfile(sizes)) {
    for (const QString& p : w.problems) std::fprintf(stderr, "%s\n", qPrintable(p));
    return 1;
  }
  std::printf("X server %s (xcb platform); main window profile: %lld one-to-one messages in %d rooms\n",
              qPrintable(x.display), static_cast<long long>(w.messages), sizes.rooms);
  std::fflush(stdout);
  auto onX = [&](QProcessEnvironment env) {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display);
    return env;
  };

  Memory bare, start, after, paused;
  int rounds = -1;
  double usedSeconds = 0;
  QString lastWord;
  launch("bare Qt", QStringLiteral(DNMR_BARE_BINARY), onX(environmentFor(freshProfile(), QString())),
         QStringLiteral("QWidget"), false, [&](QProcess& p) { bare = memoryOf(p.processId()); });
  QProcessEnvironment programEnv = onX(environmentFor(w.mainProfile, w.mainDeployment));
  if (const QString trace = qEnvironmentVariable("DNMR_BENCH_MEMORY_HEAPTRACK"); !trace.isEmpty()) {
    programEnv.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("/usr/lib/heaptrack/libheaptrack_preload.so"));
    programEnv.insert(QStringLiteral("DUMP_HEAPTRACK_OUTPUT"), trace);
  }
  launch("program, main window", QStringLiteral(DNMR_APP_BINARY), programEnv, QStringLiteral("MainWindowController"),
         true, [&](QProcess& p) {
           start = memoryOf(p.processId());
           QElapsedTimer used;
           used.start();
           rounds = useMainWindow(p, x.display, seconds, sampleSeconds, lastWord);
           usedSeconds = used.elapsed() / 1000.0;
           // What the last round left queued settles before the reading.
           p.waitForFinished(1000);
           after = memoryOf(p.processId());
           // The user pauses: the program may give back what the use left free.
           p.waitForFinished(kPauseMs);
           paused = memoryOf(p.processId());
         });
  if (rounds < 0) w.problem(QStringLiteral("the scripted use failed (xdotool, or the program ended)"));
  startupbench::verifyMainProfile();

  if (w.problems.isEmpty()) {
    std::printf("\nResident memory on a real X server:\n");
    print("bare Qt, one empty window", bare);
    print("program, main window, chat list loaded", start);
    const QString used = QStringLiteral("program after %1 s of use (%2 rounds, \"%3\" searched last)")
                             .arg(usedSeconds, 0, 'f', 0)
                             .arg(rounds)
                             .arg(lastWord);
    print(qPrintable(used), after);
    print(qPrintable(QStringLiteral("... then %1 s without input").arg(kPauseMs / 1000)), paused);
    std::printf(
        "  program/bare at start %.2f, after use %.2f, after the pause %.2f; under 120 MB after use (aim): %s\n",
        start.rss / bare.rss, after.rss / bare.rss, paused.rss / bare.rss,
        std::max(after.rss, paused.rss) * 1024 * 1024 < 120e6 ? "met" : "NOT met");
  }
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& p : w.problems.mid(0, 10)) std::fprintf(stderr, "  %s\n", qPrintable(p));
  }
  dnmrlog::uninstall(logger.get());
  return w.problems.isEmpty() ? 0 : 1;
}
