#include "ui/settings/pages/LanguageRelaunch.h"

#include <QCoreApplication>
#include <QProcess>

#include "core/foundation/Log.h"

namespace settingspages {

namespace {
RelaunchFunction& replacement() {
  static RelaunchFunction function;
  return function;
}
}  // namespace

bool startProgramDetached(const QString& program) {
  return QProcess::startDetached(program, QStringList());
}

void relaunchProgram() {
  if (const RelaunchFunction& function = replacement()) {
    function();
    return;
  }
  // Without a new instance the program stays open rather than vanish.
  if (!startProgramDetached(QCoreApplication::applicationFilePath())) {
    DLogError("relaunch failed to start the program");
    return;
  }
  QCoreApplication::exit(0);
}

void setRelaunchFunction(RelaunchFunction function) {
  replacement() = std::move(function);
}

}  // namespace settingspages
