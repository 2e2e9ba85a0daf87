#include "ui/settings/pages/LanguageRelaunch.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "core/foundation/Log.h"

namespace settingspages {

namespace {
RelaunchFunction& replacement() {
  static RelaunchFunction function;
  return function;
}

std::optional<QByteArray>& requested() {
  static std::optional<QByteArray> program;
  return program;
}
}  // namespace

void relaunchProgram() {
  if (const RelaunchFunction& function = replacement()) {
    function();
    return;
  }
  const QString program = QCoreApplication::applicationFilePath();
  // Checked before the windows close: a program that cannot run again stays open rather than vanish.
  if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
    DLogError("relaunch: the program file cannot be run again");
    return;
  }
  requested() = QFile::encodeName(program);
  QCoreApplication::exit(0);
}

void setRelaunchFunction(RelaunchFunction function) {
  replacement() = std::move(function);
}

std::optional<QByteArray> requestedRestart() {
  return requested();
}

void restartInPlace(const QByteArray& program) {
  // Sockets, database files and pipes of this run must not live on in the next one.
  ::close_range(3U, ~0U, CLOSE_RANGE_CLOEXEC);
  char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
  ::execv(program.constData(), argv);
}

}  // namespace settingspages
