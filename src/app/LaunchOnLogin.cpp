/*
 * Keeps the setting in the autostart entry itself, with no second record. Writer and reader build
 * the Exec line with the same function, so after a change to its quoting or argument, entries
 * written before read as off until they are written again.
 */
#include "app/LaunchOnLogin.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include "core/foundation/MiscUtil.h"
#include "platform/Bundle.h"

namespace app {
namespace {

constexpr char kHiddenArgument[] = "--hidden";

// Desktop-entry quoting of an Exec argument.
QString quoted(const QString& path) {
  // The backslash must be replaced first, or it would double those the later steps add. For
  // example /opt/a$b becomes "/opt/a\$b", quotes included.
  QString out = path;
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
      .replace(QLatin1Char('"'), QStringLiteral("\\\""))
      .replace(QLatin1Char('`'), QStringLiteral("\\`"))
      .replace(QLatin1Char('$'), QStringLiteral("\\$"));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

QString execLine(const QString& executablePath) {
  return QStringLiteral("Exec=%1 %2").arg(quoted(executablePath), QString::fromLatin1(kHiddenArgument));
}

}  // namespace

QString autostartEntryPath() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config + QStringLiteral("/autostart/") + platform::Bundle::identifier() + QStringLiteral(".desktop");
}

bool isLaunchOnLoginEnabled(const QString& executablePath) {
  QFile file(autostartEntryPath());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  const QString wanted = execLine(executablePath);
  QTextStream in(&file);
  while (!in.atEnd()) {
    // The whole line must match: an entry for another path, or without the hidden argument, counts
    // as off.
    if (in.readLine().trimmed() == wanted) return true;
  }
  return false;
}

bool setLaunchOnLoginEnabled(bool enabled, const QString& executablePath) {
  const QString path = autostartEntryPath();
  // An entry that is already absent counts as success.
  if (!enabled) return !QFile::exists(path) || QFile::remove(path);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  QTextStream out(&file);
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=" << MiscUtil::getAppName() << "\n"
      << execLine(executablePath) << "\n"
      << "X-GNOME-Autostart-enabled=true\n";
  // The stream buffers its text, which must reach the file before commit() puts it in the old
  // entry's place.
  out.flush();
  return file.commit();
}

}  // namespace app
