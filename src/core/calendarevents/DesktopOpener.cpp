#include "core/calendarevents/DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/calendarevents/EventKitConstants.h"

extern char** environ;

namespace calendarevents {

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(20);

}  // namespace

QString desktopOpener() {
  return QStandardPaths::findExecutable(kOpenerProgram);
}

std::optional<platform::Error> openWithDesktop(const QString& path, int answerMs) {
  const QString opener = desktopOpener();
  if (opener.isEmpty())
    return platform::Error(kErrorDomain, kNoOpener, QStringLiteral("the desktop has no opener for calendar files"));
  // The path is absolute, so the opener never reads it as an option; no shell sees either.
  const QByteArray program = QFile::encodeName(opener);
  const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
    return platform::Error(kErrorDomain, kOpenerRefused, QStringLiteral("the desktop's opener did not start"));

  QElapsedTimer waited;
  waited.start();
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return platform::Error(kErrorDomain, kOpenerRefused,
                             QStringLiteral("no program opened the file (the desktop's opener answered %1)").arg(code));
    }
    if (done < 0 && errno != EINTR)
      return platform::Error(kErrorDomain, kOpenerRefused, QStringLiteral("the desktop's opener was lost"));
    if (waited.elapsed() >= answerMs) break;
    std::this_thread::sleep_for(kPollStep);
  }
  // Still running: the opener runs the chosen program itself. It is reaped when it ends.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return std::nullopt;
}

}  // namespace calendarevents
