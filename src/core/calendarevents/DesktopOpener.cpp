#include "core/calendarevents/DesktopOpener.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "core/calendarevents/EventKitConstants.h"

namespace calendarevents {

QString desktopOpener() {
  return QStandardPaths::findExecutable(kOpenerProgram);
}

std::optional<platform::Error> openWithDesktop(const QString& path) {
  const QString opener = desktopOpener();
  if (opener.isEmpty())
    return platform::Error(kErrorDomain, kNoOpener, QStringLiteral("the desktop has no opener for calendar files"));
  // The path is absolute, so the opener never reads it as an option.
  if (!QProcess::startDetached(opener, {QFileInfo(path).absoluteFilePath()}))
    return platform::Error(kErrorDomain, kOpenerRefused, QStringLiteral("the desktop's opener did not start"));
  return std::nullopt;
}

}  // namespace calendarevents
