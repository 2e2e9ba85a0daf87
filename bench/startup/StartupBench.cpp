// Start-up of the real program against a bare Qt program, in one run: the time from starting the
// process until its first window is on screen and drawn, as each reports it on standard error
// with DNMR_STARTUP_TRACE=1 (the line comes once the window's first expose has been handled),
// and for the main window until the chat list has painted its first rows (a second line), with
// the process's resident memory read at that moment (the bare program's at its window).
//
// Two cases of the program:
//   login window - a fresh profile folder each launch (so every launch is a first launch), the
//                  shipped deployment;
//   main window  - one profile prepared before the launches: an account with a token and
//                  automatic login on, stored through the program's own layers, and an account
//                  database whose schema the program made, filled with bulk inserts in large
//                  transactions (the chat list benchmark's account: 10,000 rooms and 1,000,000
//                  messages in the full form); the deployment's service port is a closed one, so
//                  the connection the program starts fails fast and cannot change the profile.
// Floor: a bare QApplication showing one empty QWidget of the main window's minimum size, each
// launch with a fresh profile folder. Launches of the three are interleaved; each is started once
// untimed first. The medians and their ratio are printed, with the aims for the main window
// (its chat list within 1 s, under 120 MB resident), which are reported, never enforced.
//
// The run fails (status 1) only when the benchmark itself goes wrong: a launch that does not
// show a window within 30 s, ends first, or shows another window than the case expects, or a
// profile that no longer holds the account's token and messages after the launches.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "../common/BenchSupport.h"
#include "StartupLaunch.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"
#include "platform/UserDefaults.h"

namespace {

using startupbench::environmentFor;
using startupbench::freshProfile;
using startupbench::launch;
using startupbench::Launch;
using startupbench::median;

struct Form {
  int launches = 0;
  bench::ListSizes sizes;
};

struct Series {
  std::vector<double> total;
  std::vector<double> inMain;
  std::vector<double> rows;
  std::vector<double> rowsInMain;
  std::vector<double> loaded;
  std::vector<double> resident;
  void add(const std::optional<Launch>& l) {
    if (!l) return;
    total.push_back(l->seconds);
    inMain.push_back(l->inMain);
    rows.push_back(l->rowsSeconds);
    rowsInMain.push_back(l->rowsInMain);
    loaded.push_back(l->loadedSeconds);
    resident.push_back(l->residentMiB);
  }
};

}  // namespace

int main(int argc, char** argv) {
  startupbench::World& w = startupbench::world();
  const bool full = benchsupport::fullFormAsked(argc, argv);
  Form form = full ? Form{15, bench::fullListSizes()} : Form{5, bench::shortListSizes()};
  // Another count of rooms, each with as many messages as in the form, all else as it is: two runs
  // that differ only in their rooms give what a room adds.
  if (const int rooms = qEnvironmentVariableIntValue("DNMR_BENCH_STARTUP_ROOMS"); rooms > 0) {
    form.sizes.messages = static_cast<int>(qint64(form.sizes.messages) * rooms / form.sizes.rooms);
    form.sizes.rooms = rooms;
  }

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  w.root = root.path();
  w.mainProfile = w.root + QStringLiteral("/main-profile");
  // This process prepares the main window's profile with the program's own layers, so its own
  // folders are that profile's.
  benchsupport::useRunFolder(w.mainProfile);

  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();
  const QString program = QStringLiteral(DNMR_APP_BINARY);
  const QString bare = QStringLiteral(DNMR_BARE_BINARY);

  QElapsedTimer preparing;
  preparing.start();
  if (startupbench::prepareMainProfile(form.sizes)) {
    std::printf("Main window profile: %lld one-to-one messages in %d rooms, %d groups, prepared in %.1f s\n",
                static_cast<long long>(w.messages), form.sizes.rooms, form.sizes.groups, preparing.elapsed() / 1000.0);
    std::fflush(stdout);
    const QString login = QStringLiteral("LoginWindowController");
    const QString main = QStringLiteral("MainWindowController");
    const QString plain = QStringLiteral("QWidget");
    const QProcessEnvironment mainEnv = environmentFor(w.mainProfile, w.mainDeployment);

    // Untimed first launches: the binaries and the profile's files come into the page cache.
    launch("program, login window (first)", program, environmentFor(freshProfile(), QString()), login);
    launch("bare Qt (first)", bare, environmentFor(freshProfile(), QString()), plain);
    const std::optional<Launch> firstMain = launch("program, main window (first)", program, mainEnv, main, true);

    // Cold: the program's own caches on disk (its cache folder: fonts, pictures, link previews)
    // empty, as after an upgrade or a cleaned cache; those in memory start empty in every launch.
    auto coldEnv = [&] {
      QProcessEnvironment env = mainEnv;
      const QString cache = freshProfile() + QStringLiteral("/cache");
      QDir().mkpath(cache);
      env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
      return env;
    };

    Series loginSide, mainSide, coldSide, bareSide;
    for (int i = 0; i < form.launches && w.problems.isEmpty(); ++i) {
      loginSide.add(launch("program, login window", program, environmentFor(freshProfile(), QString()), login));
      bareSide.add(launch("bare Qt", bare, environmentFor(freshProfile(), QString()), plain));
      mainSide.add(launch("program, main window", program, mainEnv, main, true));
      coldSide.add(launch("program, main window, cold caches", program, coldEnv(), main, true));
    }
    startupbench::verifyMainProfile();

    if (w.problems.isEmpty()) {
      const double bareTime = median(bareSide.total);
      std::printf("\nStart-up until the first window is shown and drawn (%s platform), median of %d launches:\n",
                  qPrintable(mainEnv.value(QStringLiteral("QT_QPA_PLATFORM"))), form.launches);
      std::printf("  %-44s %10s %12s %14s\n", "case", "seconds", "in main()", "program/bare");
      std::printf("  %-44s %10.3f %12.3f %14s\n", "bare Qt, one empty window", bareTime, median(bareSide.inMain), "");
      const double loginTime = median(loginSide.total);
      std::printf("  %-44s %10.3f %12.3f %14.2f\n", "program, login window, fresh profile", loginTime,
                  median(loginSide.inMain), loginTime / bareTime);
      const double mainTime = median(mainSide.total);
      const QString mainCase = QStringLiteral("program, main window, %1 rooms").arg(form.sizes.rooms);
      std::printf("  %-44s %10.3f %12.3f %14.2f\n", qPrintable(mainCase), mainTime, median(mainSide.inMain),
                  mainTime / bareTime);
      const double rowsTime = median(mainSide.rows);
      std::printf("  %-44s %10.3f %12.3f %14.2f\n", "  ... its chat list's first rows painted", rowsTime,
                  median(mainSide.rowsInMain), rowsTime / bareTime);
      std::printf("  %-44s %10.3f %12s %14s\n", "  ... its whole chat list loaded", median(mainSide.loaded), "", "");
      const double coldTime = median(coldSide.total);
      std::printf("  %-44s %10.3f %12.3f %14.2f\n", "program, main window, its cache folder empty", coldTime,
                  median(coldSide.inMain), coldTime / bareTime);
      const double coldRows = median(coldSide.rows);
      std::printf("  %-44s %10.3f %12.3f %14.2f\n", "  ... its chat list's first rows painted", coldRows,
                  median(coldSide.rowsInMain), coldRows / bareTime);
      if (firstMain)
        std::printf("  %-44s %10.3f %12.3f %14.2f\n", "program, main window, first launch of the run",
                    firstMain->rowsSeconds, firstMain->rowsInMain, firstMain->rowsSeconds / bareTime);
      std::printf(
          "  (every launch starts its in-memory caches empty; the system's page cache holds the binaries and the "
          "account file from the earlier launches, which only the superuser can drop)\n");
      std::printf("  main window with its chat list within 1 s (aim): %s (slowest launch %.3f s)\n",
                  rowsTime <= 1.0 ? "met" : "NOT met", *std::max_element(mainSide.rows.begin(), mainSide.rows.end()));
      const double resident = median(mainSide.resident);
      std::printf(
          "  resident memory with the whole chat list loaded (VmRSS): median %.1f MiB, largest %.1f MiB; "
          "under 120 MB (aim): %s\n",
          resident, *std::max_element(mainSide.resident.begin(), mainSide.resident.end()),
          resident * 1024 * 1024 < 120e6 ? "met" : "NOT met");
      // What a room adds is the difference between the short and the full form's figures above the
      // bare window (bench/README.md), the program's fixed part being the same in both.
      const double bareResident = median(bareSide.resident);
      std::printf(
          "  bare Qt's resident memory at its window: median %.1f MiB; the program above it: %.1f MiB (%d rooms)\n",
          bareResident, resident - bareResident, form.sizes.rooms);
      std::printf(
          "Checks passed: every launch showed the window of its case (the main window its chat list's rows); the "
          "profile kept its account.\n");
    }
  }
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& p : w.problems.mid(0, 10)) std::fprintf(stderr, "  %s\n", qPrintable(p));
  }
  dnmrlog::uninstall(logger.get());
  return w.problems.isEmpty() ? 0 : 1;
}
