/*
 * Starts a program binary on a profile folder, reads its output for the start-up trace lines and
 * turns their arrival into timings, and builds the signed-in account that a launch into the main
 * window needs. A path from freshProfile() goes through environmentFor(), which makes the folders,
 * and the resulting environment goes into launch(). Failed steps are not thrown: they leave a text
 * in the one World object and answer false or an empty optional. prepareMainProfile() writes
 * through the program's own singletons in this process, so it must have finished before a launched
 * process opens the same data; verifyMainProfile() reads the data back afterwards.
 */
#include "StartupLaunch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"
#include "platform/UserDefaults.h"

namespace startupbench {

namespace {

// One budget for the whole launch: the first window, the rows and the loaded list share it, and it
// does not start anew with each trace line.
constexpr int kLaunchTimeoutMs = 30000;
// The trace prefixes are arrays, not pointers, so that sizeof gives their length; it counts the
// closing null too, which traceWords() takes off again.
const char kTrace[] = "DNMR_STARTUP_TRACE first window shown: ";
const char kRowsTrace[] = "DNMR_STARTUP_TRACE chat list rows painted: ";
const char kLoadedTrace[] = "DNMR_STARTUP_TRACE chat list loaded: ";
const char kAccount[] = "benchstartup";
const char kToken[] = "benchstartup-login-token";

}  // namespace

World& world() {
  static World w;
  return w;
}

QProcessEnvironment environmentFor(const QString& profile, const QString& deploymentFile) {
  // Starts from the caller's own environment, so whatever is not overridden below reaches the
  // launched program unchanged.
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
  // A platform chosen by the caller wins; offscreen is only the fallback.
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (deploymentFile.isEmpty()) {
    // Removed and not just left alone: a value inherited from the caller's environment would
    // otherwise choose the deployment for this launch.
    env.remove(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"));
  } else {
    env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), deploymentFile);
  }
  return env;
}

QString freshProfile() {
  World& w = world();
  // Counts up before use, so the first path ends in profile-1. Only the path is made here; the
  // folders come with environmentFor().
  return w.root + QStringLiteral("/profile-%1").arg(++w.profiles);
}

namespace {
// The words after the trace line's prefix ("<what> after <n> ms in main"), once the whole line
// is in the output.
std::optional<QList<QByteArray>> traceWords(const QByteArray& output, const char* prefix, size_t prefixSize) {
  const qsizetype start = output.indexOf(prefix);
  if (start < 0) return std::nullopt;
  const qsizetype end = output.indexOf('\n', start);
  if (end < 0) return std::nullopt;  // the rest of the line is still coming
  // With "Foo after 812 ms in main" behind the prefix, word 0 is "Foo" and word 2 is "812", the
  // two places launch() reads.
  return output.mid(start + qsizetype(prefixSize - 1), end - start - qsizetype(prefixSize - 1)).split(' ');
}

}  // namespace

// Works in stages: the window line fills `shown`, the rows line adds to it, and the loaded line
// completes it. `result` is set only when the last stage asked for is reached, so a `shown`
// without a `result` tells how far a failed launch came.
std::optional<Launch> launch(const char* what, const QString& binary, const QProcessEnvironment& env,
                             const QString& expectedWindow, bool waitForRows,
                             const std::function<void(QProcess&)>& whileRunning) {
  World& w = world();
  QProcess process;
  process.setProcessEnvironment(env);
  // One stream, so the trace lines are found whether the program writes them to standard output or
  // standard error.
  process.setProcessChannelMode(QProcess::MergedChannels);
  QByteArray output;
  std::optional<Launch> result;
  QElapsedTimer timer;
  timer.start();
  process.start(binary, {});
  std::optional<Launch> shown;
  while (!result && timer.elapsed() < kLaunchTimeoutMs) {
    // Waits for what is left of the budget, but at least 1 ms: time may run out between the loop's
    // test and this call, and Qt takes -1 as waiting without limit.
    if (!process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, kLaunchTimeoutMs - timer.elapsed())))) {
      // A false answer can also mean that the wait ran out; then the loop's own condition decides.
      if (process.state() == QProcess::NotRunning) break;
      continue;
    }
    // Taken before the output is read and searched, so that work is not counted. Lines arriving in
    // one read share this time.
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
      // Another window than the expected one may never list chats, so waiting for rows would only
      // use up the budget.
      if (!waitForRows || shown->window != expectedWindow) {
        shown->residentMiB = residentMiB(process.processId());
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
    // Read while the process is alive, before it is told to end below.
    shown->residentMiB = residentMiB(process.processId());
    shown->loadedSeconds = at;
    result = shown;
  }
  if (result && result->window == expectedWindow && whileRunning && process.state() == QProcess::Running)
    whileRunning(process);
  // Asks first and kills only after ten seconds without an end, so the program can normally close
  // its files before the profile is used again.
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
    // Callers get an empty optional for a wrong window just as for a timeout.
    result.reset();
  }
  return result;
}

// --- The main window's profile: a signed-in account with automatic login and its messages ---

bool prepareMainProfile(const bench::ListSizes& sizes) {
  World& w = world();
  const QString account = QString::fromLatin1(kAccount);
  LoginManager& session = LoginManager::instance();
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  // The chain stops at the first setting that is refused; those before it stay stored.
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
  // Lets go of the database opened for its schema before the bulk insert goes to the same file by
  // its path.
  DataBaseManager::instance().resetForTesting();
  bench::AccountData data;
  QString error;
  if (!bench::writeAccountData(DataBaseManager::databasePathForAccount(account),
                               DataBaseManager::getSecureUUID().toUtf8(), account, sizes, data, error)) {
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
  // Port 0 lets the system pick a free port; closing the probe again leaves a number on which
  // nothing listens.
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

void verifyMainProfile() {
  World& w = world();
  // Drops the cached values, so the token below is read from storage and not from what this
  // process remembers storing.
  AccountPreferenceManager::instance().clearCacheForTesting();
  if (AccountPreferenceManager::instance().getTokenByAccountName(QString::fromLatin1(kAccount)) !=
      QString::fromLatin1(kToken))
    w.problem(QStringLiteral("main profile: the token is gone after the launches"));
  // Stays -1 when the database does not open or gives no row, which no real count equals, so both
  // cases are reported.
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

// Sorts its own copy. {3, 1, 2} gives 2, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and no values give
// -1.
double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace startupbench
