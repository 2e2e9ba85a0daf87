/*
 * Launches the application binary as a child process inside a profile of its own and gathers what
 * it prints. Profile::environment makes the folders and variables, a ProgramRun takes them,
 * start() launches, and the waits poll until the trace names a window or the process is gone.
 * Output grows in output_: a call to output() appends what has arrived since the previous read, so
 * the methods share one transcript. The calls that end the process, and waitForExit, read once
 * more afterwards so that its last lines are kept.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QRegularExpression>

#include "TestSupport.h"

namespace apptest {

namespace {
const QRegularExpression kFirstWindow(QStringLiteral("DNMR_STARTUP_TRACE first window shown: (\\S+)"));
}  // namespace

QProcessEnvironment Profile::environment(const QString& deploymentFile) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* sub : {"home", "config", "data", "cache", "tmp"}) QDir().mkpath(root + QLatin1Char('/') + sub);
  env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
  // The single-instance socket, which a killed program leaves behind, goes with the profile.
  env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
  // Never the Secret Service of the session: a first launch purges the program's items.
  env.insert(QStringLiteral("DNMR_KEYCHAIN_FILE"), keychainFile());
  env.insert(QStringLiteral("DNMR_NTP_SERVERS"), QString());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("DNMR_STARTUP_TRACE"), QStringLiteral("1"));
  // The tests read the program's progress from its info lines.
  env.insert(QStringLiteral("DNMR_DEBUG"), QStringLiteral("1"));
  // Removed explicitly, because the copied system environment may already carry a deployment of
  // its own.
  if (deploymentFile.isEmpty()) {
    env.remove(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"));
  } else {
    env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), deploymentFile);
  }
  return env;
}

Profile freshProfile(const QString& hint) {
  return Profile{testsupport::freshDir(hint)};
}

ProgramRun::ProgramRun(const QProcessEnvironment& environment, QStringList arguments)
    : arguments_(std::move(arguments)) {
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::MergedChannels);
}

ProgramRun::~ProgramRun() {
  if (process_.state() != QProcess::NotRunning) crash();
}

bool ProgramRun::start() {
  process_.start(QStringLiteral(DNMR_APP_BINARY), arguments_);
  return process_.waitForStarted(10000);
}

QString ProgramRun::output() {
  output_ += QString::fromUtf8(process_.readAll());
  return output_;
}

QString ProgramRun::waitForFirstWindow(int timeoutMs) {
  QString name;
  testsupport::spinUntil(
      [&] {
        // Matched against the whole transcript, so a trace line that arrives split over two reads
        // is still found.
        const QRegularExpressionMatch match = kFirstWindow.match(output());
        if (match.hasMatch()) name = match.captured(1);
        // An ended process prints nothing more, so the wait stops early with a null name.
        return !name.isEmpty() || process_.state() == QProcess::NotRunning;
      },
      timeoutMs);
  return name;
}

bool ProgramRun::waitForExit(int timeoutMs) {
  const bool ended = testsupport::spinUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  output();
  return ended;
}

void ProgramRun::crash() {
  process_.kill();
  process_.waitForFinished(10000);
  output();
}

void ProgramRun::terminate() {
  process_.terminate();
  // A program that does not end within 10 seconds of the request is killed instead.
  if (!process_.waitForFinished(10000)) crash();
  output();
}

}  // namespace apptest
