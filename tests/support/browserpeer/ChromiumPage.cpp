#include "ChromiumPage.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace browserpeer {

ChromiumPage::ChromiumPage(QObject* parent) : QObject(parent) {
  connect(&process_, &QProcess::finished, this, [this] { finished_ = true; });
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      failedToStart_ = true;
      finished_ = true;
    }
  });
}

ChromiumPage::~ChromiumPage() {
  // The last resort after stop(): SIGKILL ends them at once, so this wait is for a state.
  if (group_ > 0 && groupAlive()) ::kill(-group_, SIGKILL);
  if (process_.state() != QProcess::NotRunning) process_.waitForFinished(-1);
}

bool ChromiumPage::finished() const {
  return finished_ && !groupAlive();
}

bool ChromiumPage::groupAlive() const {
  if (group_ <= 0) return false;
  // Zombies count as gone: nobody here reaps the browser's orphaned helpers.
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    entry.toInt(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // "pid (comm) state ppid pgrp ...": the name may hold spaces, so read after its ")".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 2 && fields[2].toLongLong() == group_ && fields[0] != "Z") return true;
  }
  return false;
}

QString ChromiumPage::binary() {
  const QString set = qEnvironmentVariable("DNMR_CHROMIUM");
  if (!set.isEmpty()) return QFile::exists(set) ? set : QString();
  return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

bool ChromiumPage::start(const QUrl& url, const QString& profileDir, QString* whyNot) {
  const QString program = binary();
  if (program.isEmpty()) {
    if (whyNot) *whyNot = QStringLiteral("no chromium binary on the path");
    return false;
  }
  QDir().mkpath(profileDir);
  log_ = profileDir + QStringLiteral("/chromium.log");
  process_.setStandardOutputFile(log_);
  process_.setStandardErrorFile(log_, QIODevice::Append);
  const QStringList arguments = {
      QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
      QStringLiteral("--use-fake-device-for-media-stream"), QStringLiteral("--use-fake-ui-for-media-stream"),
      QStringLiteral("--autoplay-policy=no-user-gesture-required"), QStringLiteral("--user-data-dir=") + profileDir,
      QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
      QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
      QStringLiteral("--disable-sync"), QStringLiteral("--disable-default-apps"),
      QStringLiteral("--disable-extensions"), QStringLiteral("--disable-dev-shm-usage"), QStringLiteral("--mute-audio"),
      // Nothing beyond loopback: no name resolves, no proxy is looked for.
      QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"), QStringLiteral("--no-proxy-server"),
      // Host candidates as addresses (webrtcbin resolves no .local names).
      QStringLiteral("--disable-features=WebRtcHideLocalIpsWithMdns,MediaRouter,OptimizationHints"), url.toString()};
  // A process group of its own, so the browser's helper processes end with it; and it dies with
  // the test, should the test be killed before it can stop the browser.
  process_.setChildProcessModifier([] {
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  });
  finished_ = false;
  process_.start(program, arguments);
  if (!process_.waitForStarted(-1) || failedToStart_) {
    if (whyNot) *whyNot = QStringLiteral("chromium did not start: ") + process_.errorString();
    return false;
  }
  group_ = process_.processId();
  return true;
}

void ChromiumPage::stop() {
  if (group_ > 0) ::kill(-group_, SIGTERM);
}

QString ChromiumPage::endReason() const {
  QString reason = process_.exitStatus() == QProcess::CrashExit
                       ? QStringLiteral("chromium crashed")
                       : QStringLiteral("chromium exited with status %1").arg(process_.exitCode());
  QFile file(log_);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray tail = file.readAll().right(1500);
    if (!tail.isEmpty()) reason += QStringLiteral("; its output ends:\n") + QString::fromUtf8(tail);
  }
  return reason;
}

}  // namespace browserpeer
