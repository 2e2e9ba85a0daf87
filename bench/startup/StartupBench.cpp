// Start-up of the real program against a bare Qt program, in one run: the time from starting the
// process until its first window is on screen and drawn, as each reports it on standard error
// with DNMR_STARTUP_TRACE=1 (the line comes once the window's first expose has been handled),
// and for the main window until the chat list has painted its first rows (a second line), with
// the process's resident memory read at that moment.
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

#include "../chatlist/AccountData.h"
#include "../common/BenchSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"
#include "platform/UserDefaults.h"

namespace {

constexpr int kLaunchTimeoutMs = 30000;
const char kTrace[] = "DNMR_STARTUP_TRACE first window shown: ";
const char kRowsTrace[] = "DNMR_STARTUP_TRACE chat list rows painted: ";
const char kLoadedTrace[] = "DNMR_STARTUP_TRACE chat list loaded: ";
const char kAccount[] = "benchstartup";
const char kToken[] = "benchstartup-login-token";

struct Form {
  int launches = 0;
  bench::ListSizes sizes;
};

struct World {
  QStringList problems;
  void problem(const QString& text) { problems.append(text); }
  QString root;
  QString mainProfile;
  QString mainDeployment;
  int profiles = 0;
  qint64 messages = 0;  // one-to-one messages the account holds
};

World& world() {
  static World w;
  return w;
}

// The environment of one launch on the profile folder (created when missing).
QProcessEnvironment environmentFor(const QString& profile, const QString& deploymentFile) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* sub : {"home", "config", "data", "cache", "tmp"}) QDir().mkpath(profile + QLatin1Char('/') + sub);
  env.insert(QStringLiteral("HOME"), profile + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), profile + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
  // The single-instance socket, which an ended launch leaves behind, goes with the run's folder.
  env.insert(QStringLiteral("TMPDIR"), profile + QStringLiteral("/tmp"));
  // Never the session's Secret Service: a first launch purges the program's items.
  env.insert(QStringLiteral("DNMR_KEYCHAIN_FILE"), profile + QStringLiteral("/keychain.json"));
  env.insert(QStringLiteral("DNMR_NTP_SERVERS"), QString());
  env.insert(QStringLiteral("DNMR_STARTUP_TRACE"), QStringLiteral("1"));
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (deploymentFile.isEmpty()) {
    env.remove(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"));
  } else {
    env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), deploymentFile);
  }
  return env;
}

QString freshProfile() {
  World& w = world();
  return w.root + QStringLiteral("/profile-%1").arg(++w.profiles);
}

struct Launch {
  double seconds = -1;  // process start to the trace line
  double inMain = -1;   // the part after main() began, as the process measured it
  QString window;       // class of the first window
  // With waitForRows: until the chat list's first rows were painted; until its whole list was
  // loaded (the program's memory left free by the load given back), and the resident memory then.
  double rowsSeconds = -1;
  double rowsInMain = -1;
  double loadedSeconds = -1;
  double residentMiB = -1;
};

// The words after the trace line's prefix ("<what> after <n> ms in main"), once the whole line
// is in the output.
std::optional<QList<QByteArray>> traceWords(const QByteArray& output, const char* prefix, size_t prefixSize) {
  const qsizetype start = output.indexOf(prefix);
  if (start < 0) return std::nullopt;
  const qsizetype end = output.indexOf('\n', start);
  if (end < 0) return std::nullopt;  // the rest of the line is still coming
  return output.mid(start + qsizetype(prefixSize - 1), end - start - qsizetype(prefixSize - 1)).split(' ');
}

// VmRSS of the process, in MiB (-1 when it cannot be read).
double residentMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmRSS:")) continue;
    const QList<QByteArray> parts = line.simplified().split(' ');
    return parts.value(1).toDouble() / 1024.0;  // kB
  }
  return -1;
}

// Starts the binary and waits for its trace line (and with waitForRows the chat list's); ends
// the process either way.
std::optional<Launch> launch(const char* what, const QString& binary, const QProcessEnvironment& env,
                             const QString& expectedWindow, bool waitForRows = false) {
  World& w = world();
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  QByteArray output;
  std::optional<Launch> result;
  QElapsedTimer timer;
  timer.start();
  process.start(binary, {});
  std::optional<Launch> shown;
  while (!result && timer.elapsed() < kLaunchTimeoutMs) {
    if (!process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, kLaunchTimeoutMs - timer.elapsed())))) {
      if (process.state() == QProcess::NotRunning) break;
      continue;
    }
    const double at = timer.nsecsElapsed() / 1e9;
    output += process.readAll();
    if (!shown) {
      // "<class> after <n> ms in main"
      const auto words = traceWords(output, kTrace, sizeof(kTrace));
      if (!words) continue;
      shown = Launch{};
      shown->seconds = at;
      shown->window = QString::fromLatin1(words->value(0));
      shown->inMain = words->value(2).toDouble() / 1000.0;
      if (!waitForRows || shown->window != expectedWindow) {
        result = shown;
        break;
      }
    }
    // "<rows> after <n> ms in main"
    if (shown->rowsSeconds < 0) {
      const auto words = traceWords(output, kRowsTrace, sizeof(kRowsTrace));
      if (!words) continue;
      shown->rowsSeconds = at;
      shown->rowsInMain = words->value(2).toDouble() / 1000.0;
    }
    if (!traceWords(output, kLoadedTrace, sizeof(kLoadedTrace))) continue;
    shown->residentMiB = residentMiB(process.processId());
    shown->loadedSeconds = at;
    result = shown;
  }
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(10000);
  }
  output += process.readAll();
  if (!result) {
    w.problem(QStringLiteral("%1: no %2 within %3 s (%4); its last output:\n%5")
                  .arg(QString::fromLatin1(what))
                  .arg(!shown                   ? QStringLiteral("window")
                       : shown->rowsSeconds < 0 ? QStringLiteral("chat list rows")
                                                : QStringLiteral("whole chat list"))
                  .arg(kLaunchTimeoutMs / 1000)
                  .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                   : QStringLiteral("exit %1").arg(process.exitCode()))
                  .arg(QString::fromUtf8(output.right(1500))));
  } else if (result->window != expectedWindow) {
    w.problem(QStringLiteral("%1: the first window was %2, not %3")
                  .arg(QString::fromLatin1(what), result->window, expectedWindow));
    result.reset();
  }
  return result;
}

// --- The main window's profile: a signed-in account with automatic login and its messages ---

bool prepareMainProfile(const Form& form) {
  World& w = world();
  const QString account = QString::fromLatin1(kAccount);
  LoginManager& session = LoginManager::instance();
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  if (!session.setLoginAccountName(account) ||
      !prefs.setAccountKeyChainPassword(QString::fromLatin1(kToken), AccountPreferenceManager::kToken, account) ||
      !prefs.setUUID(QStringLiteral("5B1E0C1A-2D3F-4A5B-8C7D-0E1F2A3B4C5D"), account) ||
      !prefs.setAccountPreference(qint64(4242), AccountPreferenceManager::kAccountID, account) ||
      !session.setAutoLoginEnable(true)) {
    w.problem(QStringLiteral("main profile: the account's settings were not stored"));
    return false;
  }
  // The schema by the program's own open; the rooms, contacts and messages by bulk inserts.
  if (!DataBaseManager::instance().getDBQueue()) {
    w.problem(QStringLiteral("main profile: the account database did not open"));
    return false;
  }
  DataBaseManager::instance().resetForTesting();
  bench::AccountData data;
  QString error;
  if (!bench::writeAccountData(DataBaseManager::databasePathForAccount(account),
                               DataBaseManager::getSecureUUID().toUtf8(), account, form.sizes, data, error)) {
    w.problem(QStringLiteral("main profile: the account's data was not written: %1").arg(error));
    return false;
  }
  w.messages = data.messages;
  // As the program has it for every message it stored; its batches would otherwise run on the
  // write queue during the launches.
  double indexSeconds = 0;
  if (!bench::buildSearchIndex(account, indexSeconds, error)) {
    w.problem(QStringLiteral("main profile: %1").arg(error));
    return false;
  }
  DataBaseManager::instance().resetForTesting();  // closed before the program opens it
  if (!platform::UserDefaults::standard().synchronize()) {
    w.problem(QStringLiteral("main profile: the settings were not written"));
    return false;
  }

  // The shipped deployment with a service port nobody listens on.
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) {
    w.problem(QStringLiteral("no free port for the closed service port"));
    return false;
  }
  const quint16 closedPort = probe.serverPort();
  probe.close();
  quint64 generation = 0;
  QJsonObject deployment = QJsonObject::fromVariantMap(platform::Deployment::allSettings(generation));
  deployment.insert(QStringLiteral("servicePort"), QString::number(closedPort));
  QFile file(w.root + QStringLiteral("/deployment-closed-port.json"));
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(deployment).toJson()) < 0) {
    w.problem(QStringLiteral("the deployment file was not written"));
    return false;
  }
  w.mainDeployment = file.fileName();
  return true;
}

// After the launches: the profile still holds the account's token, automatic login and messages.
void verifyMainProfile() {
  World& w = world();
  AccountPreferenceManager::instance().clearCacheForTesting();
  if (AccountPreferenceManager::instance().getTokenByAccountName(QString::fromLatin1(kAccount)) !=
      QString::fromLatin1(kToken))
    w.problem(QStringLiteral("main profile: the token is gone after the launches"));
  qint64 count = -1;
  if (const auto queue = DataBaseManager::instance().getDBQueue()) {
    queue->inDatabase([&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT count(*) AS n FROM Message"), {});
      if (rs.next()) count = rs.longLongIntForColumn(QStringLiteral("n"));
    });
  }
  if (count != w.messages)
    w.problem(QStringLiteral("main profile: %1 messages after the launches, not %2").arg(count).arg(w.messages));
  DataBaseManager::instance().resetForTesting();
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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
  World& w = world();
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const Form form = full ? Form{15, bench::fullListSizes()} : Form{5, bench::shortListSizes()};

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
  if (prepareMainProfile(form)) {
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
    launch("program, main window (first)", program, mainEnv, main, true);

    Series loginSide, mainSide, bareSide;
    for (int i = 0; i < form.launches && w.problems.isEmpty(); ++i) {
      loginSide.add(launch("program, login window", program, environmentFor(freshProfile(), QString()), login));
      bareSide.add(launch("bare Qt", bare, environmentFor(freshProfile(), QString()), plain));
      mainSide.add(launch("program, main window", program, mainEnv, main, true));
    }
    verifyMainProfile();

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
      std::printf("  main window with its chat list within 1 s (aim): %s (slowest launch %.3f s)\n",
                  rowsTime <= 1.0 ? "met" : "NOT met", *std::max_element(mainSide.rows.begin(), mainSide.rows.end()));
      const double resident = median(mainSide.resident);
      std::printf(
          "  resident memory with the whole chat list loaded (VmRSS): median %.1f MiB, largest %.1f MiB; "
          "under 120 MB (aim): %s\n",
          resident, *std::max_element(mainSide.resident.begin(), mainSide.resident.end()),
          resident * 1024 * 1024 < 120e6 ? "met" : "NOT met");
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
