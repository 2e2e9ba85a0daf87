#include "core/conference/ConferenceBrowser.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "core/conference/ConferenceConstants.h"

namespace conference {

namespace {

// The Exec line of a desktop entry's main group, split into words; empty when the entry has
// none or is marked hidden (removed by the user).
QStringList execOf(const QString& entryFile) {
  QFile file(entryFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  bool inMainGroup = false;
  QString exec;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup) continue;
    if (line == QLatin1String("Hidden=true")) return {};
    if (line.startsWith(QLatin1String("Exec=")) && exec.isNull()) exec = line.mid(5);
  }
  return QProcess::splitCommand(exec);
}

// A program named in an Exec line: an absolute path as it is, a bare name looked up on PATH.
QString resolveProgram(const QString& name) {
  if (QFileInfo(name).isAbsolute()) return name;
  return QStandardPaths::findExecutable(name);
}

}  // namespace

std::optional<ChromeApplication> findChrome() {
  for (const QString& entry : kChromeDesktopEntries) {
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    if (file.isEmpty()) continue;
    QStringList words = execOf(file);
    if (words.isEmpty()) continue;
    const QString named = words.takeFirst();
    const QString program = resolveProgram(named);
    // An entry whose program is gone still names where Chrome was meant to be: starting it
    // fails and the default handler takes over.
    return ChromeApplication{file, program.isEmpty() ? named : program, words};
  }
  for (const QString& name : kChromePrograms) {
    const QString program = QStandardPaths::findExecutable(name);
    if (!program.isEmpty()) return ChromeApplication{program, program, {QStringLiteral("%U")}};
  }
  return std::nullopt;
}

QStringList argumentsFor(const QStringList& execArguments, const QString& address) {
  QStringList arguments;
  bool placed = false;
  for (const QString& word : execArguments) {
    if (word == QLatin1String("%u") || word == QLatin1String("%U") || word == QLatin1String("%f") ||
        word == QLatin1String("%F")) {
      if (!placed) arguments << address;
      placed = true;
      continue;
    }
    // Other field codes (%i, %c, %k and the deprecated ones) stand for nothing here.
    if (word.size() == 2 && word.startsWith(QLatin1Char('%')) && word != QLatin1String("%%")) continue;
    QString text = word;
    arguments << text.replace(QLatin1String("%%"), QLatin1String("%"));
  }
  if (!placed) arguments << address;
  return arguments;
}

bool openWithChrome(const QString& address, QString* location, QString* error) {
  const std::optional<ChromeApplication> chrome = findChrome();
  if (!chrome) {
    if (location) location->clear();
    if (error) *error = QStringLiteral("Google Chrome is not installed");
    return false;
  }
  if (location) *location = chrome->location;
  QProcess process;
  process.setProgram(chrome->program);
  process.setArguments(argumentsFor(chrome->arguments, address));
  // The browser outlives the client; its output is its own.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    if (error) *error = process.errorString();
    return false;
  }
  return true;
}

}  // namespace conference
