#include "core/calendarevents/DesktopOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/calendarevents/EventKitConstants.h"
#include "core/foundation/Log.h"

extern char** environ;

namespace calendarevents {

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr qsizetype kLongestLine = 1000;

void logLine(const QByteArray& line) {
  if (!line.trimmed().isEmpty()) DLogInfo("desktop opener: %@", QString::fromUtf8(line.left(kLongestLine)));
}

// The opener and the programs it tries (browsers among them) write much to their output: it goes
// to the log line by line, never to the terminal the program was started from. Reads until the
// last of them closes it.
void logOutput(int fd) {
  std::thread([fd] {
    QByteArray pending;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buffer, n);
      for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        logLine(pending.left(end));
        pending.remove(0, end + 1);
      }
      if (pending.size() > kLongestLine) {
        logLine(pending);
        pending.clear();
      }
    }
    logLine(pending);
    ::close(fd);
  }).detach();
}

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
  const platform::Error notStarted(kErrorDomain, kOpenerRefused, QStringLiteral("the desktop's opener did not start"));
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return notStarted;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (spawned != 0) {
    ::close(output[0]);
    return notStarted;
  }
  logOutput(output[0]);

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
