#pragma once
// What the smoke tests send from another computer, and the pictures they send: scripts/demo-send.sh
// run on the test's own machine (its home folder, the emulator it started), and plain pictures
// of one colour.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <functional>

#include "SmokeFixture.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"

namespace smoke {

// The threads' stacks of the process's children (gdb, when the machine has it), for tracing a
// run that hangs; empty without gdb.
inline QString stacksOfChildren(qint64 pid) {
  const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
  if (gdb.isEmpty()) return {};
  QProcess children;
  children.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(pid)});
  if (!children.waitForFinished(10000)) return {};
  QString stacks;
  for (const QString& child : QString::fromLatin1(children.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    QProcess trace;
    trace.setProcessChannelMode(QProcess::MergedChannels);
    trace.start(gdb, {QStringLiteral("-p"), child, QStringLiteral("-batch"), QStringLiteral("-ex"),
                      QStringLiteral("thread apply all bt 12")});
    trace.waitForFinished(60000);
    stacks += QStringLiteral("---- the stacks of process %1 ----\n").arg(child) + QString::fromUtf8(trace.readAll());
  }
  return stacks;
}

// Runs scripts/demo-send.sh with the arguments in the environment; its exit code, -1 when it did
// not start or end; `output` gets what it printed.
inline int demoSend(const QProcessEnvironment& environment, const QStringList& arguments, QString* output) {
  QProcess send;
  send.setProcessEnvironment(environment);
  send.setProcessChannelMode(QProcess::MergedChannels);
  send.setWorkingDirectory(kSource);
  send.start(kSource + QStringLiteral("/scripts/demo-send.sh"), arguments);
  if (!send.waitForStarted(10000)) return -1;
  testsupport::spinUntil([&] { return send.state() == QProcess::NotRunning; }, 240000);
  *output = QString::fromUtf8(send.readAll());
  if (send.state() != QProcess::NotRunning) *output += stacksOfChildren(send.processId());
  return send.state() == QProcess::NotRunning && send.exitStatus() == QProcess::NormalExit ? send.exitCode() : -1;
}

// A picture of one colour saved as a PNG in the folder; its path.
inline QString solidPng(const QString& folder, const QString& name, QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + name;
  return image.save(path) ? path : QString();
}

// The chat pane's foot in a main window on the screen, from the list's lower part down to above
// the input's tools, where the bars above the input show.
inline QRect chatFootArea(const QRect& frame) {
  return QRect(frame.left() + kChatPaneLeft + 12, frame.bottom() - 220, frame.width() - kChatPaneLeft - 24, 150);
}

// The message list's part of a main window: below the chat header, above the input.
inline QRect messageArea(const Desktop& desktop, const QString& window) {
  const QRect frame = desktop.geometry(window);
  return QRect(frame.left() + kChatPaneLeft, frame.top() + 90, frame.width() - kChatPaneLeft - 30,
               frame.height() - 220);
}

// Reads the account's database of the test's machine (its folders under `root`, its keychain
// file) once its client has quit; false when it could not be opened. With a `profile` (run.sh
// --profile) the profile's folders and bundle identifier, which names its keychain items.
inline bool readAccountDatabase(const QString& root, const QString& keychain, const QString& account,
                                const std::function<void(database::Connection&)>& read,
                                const QString& profile = QString()) {
  const QString folders =
      profile.isEmpty() ? root : root + QStringLiteral("/home/.local/share/dunmar-profiles/") + profile;
  for (const char* sub : {"CONFIG", "DATA", "CACHE"})
    qputenv(QByteArray("XDG_").append(sub).append("_HOME").constData(),
            (folders + QLatin1Char('/') + QString::fromLatin1(sub).toLower()).toUtf8());
  if (!profile.isEmpty() && !platform::Bundle::overrideConfigurationFile(folders + QStringLiteral("/bundle.json")))
    return false;
  platform::Keychain::useFileStoreForTesting(keychain);
  const QString path = DataBaseManager::databasePathForAccount(account);
  const QString passPhrase = DataBaseManager::getSecureUUID();
  platform::Keychain::resetForTesting();
  if (!profile.isEmpty()) platform::Bundle::overrideConfigurationFile(QString());
  if (passPhrase.isEmpty()) return false;
  const auto queue = database::DatabaseQueue::open(
      path, [passPhrase] { return passPhrase.toUtf8(); }, database::Connection::kOpenReadOnly);
  if (!queue) return false;
  queue->inDatabase(read);
  queue->close();
  return true;
}

}  // namespace smoke
