/*
 * Runs a private X server and drives the windows on it by starting the xdotool program once per
 * action. VirtualDisplay::start has to succeed before a Desktop is of use, because
 * Desktop::xdotool asks the display for its name at each run and passes it to the tool as DISPLAY.
 * Desktop holds only a reference, so the display must outlive it. childProcess stands apart: it
 * finds a process through Linux's /proc, and its pid can be given to visibleWindows.
 */
#include "SmokeDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "TestSupport.h"

namespace smoke {

bool VirtualDisplay::start() {
  // The server chooses a free display itself and names it on its output: tests running side by
  // side never race for the same number. Without -noreset it resets when its last client leaves
  // and refuses a client that connects meanwhile: a program started again right after it quit.
  server_.setProcessChannelMode(QProcess::SeparateChannels);
  server_.start(
      QStringLiteral("Xvfb"),
      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
       QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
  if (!server_.waitForStarted(5000)) return false;
  QByteArray number;
  // The number may arrive in pieces, so it is gathered up to its newline: "1" could be the start
  // of "12". A server that quits ends the wait early.
  testsupport::spinUntil(
      [&] {
        number += server_.readAllStandardOutput();
        return number.contains('\n') || server_.state() == QProcess::NotRunning;
      },
      15000);
  bool ok = false;
  const int display = number.trimmed().toInt(&ok);
  if (ok && server_.state() == QProcess::Running) {
    name_ = QStringLiteral(":%1").arg(display);
    return true;
  }
  server_.kill();
  server_.waitForFinished();
  return false;
}

VirtualDisplay::~VirtualDisplay() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
  // The polite request lets Xvfb remove its lock file and socket; only after five seconds is it
  // killed.
  if (!server_.waitForFinished(5000)) server_.kill();
}

bool Desktop::xdotool(const QStringList& arguments, QString* output) const {
  QProcess tool;
  // A copy of the whole environment, since the one set here replaces the inherited one; the test's
  // own DISPLAY stays as it is.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_.name());
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(15000)) return false;
  // Filled before the exit code is checked, so a failed run may leave text here: callers go by the
  // result.
  if (output) *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QSet<QString> Desktop::visibleWindows(qint64 pid) const {
  QString ids;
  // A pid of 0, childProcess's "not found", gives an empty set, and so does a failed search.
  if (pid <= 0 || !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                            QString::number(pid)},
                           &ids))
    return {};
  const QStringList list = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return QSet<QString>(list.begin(), list.end());
}

QString Desktop::title(const QString& id) const {
  QString name;
  return xdotool({QStringLiteral("getwindowname"), id}, &name) ? name : QString();
}

QRect Desktop::geometry(const QString& id) const {
  QString shell;
  if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &shell)) return {};
  QMap<QString, int> values;
  // Each line is a pair: "WIDTH=1280" stores 1280 under WIDTH. A missing key reads as 0 below.
  for (const QString& line : shell.split(QLatin1Char('\n')))
    values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
  return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

bool Desktop::focus(const QString& id) const {
  // --sync waits until the focus has moved, so that keys sent next reach this window.
  return xdotool({QStringLiteral("windowraise"), id}) &&
         xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
}

bool Desktop::type(const QString& text) const {
  // No window is named, so the text goes to the focused one. At 30 ms a key, about 500 characters
  // use up xdotool()'s 15 seconds.
  return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool Desktop::key(const QString& name) const {
  return xdotool({QStringLiteral("key"), name});
}

bool Desktop::click(const QPoint& at) const {
  // Screen coordinates: callers add the window's top left corner to a place inside it.
  return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("1")});
}

bool Desktop::rightClick(const QPoint& at) const {
  return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("3")});
}

bool Desktop::drag(const QPoint& from, const QPoint& to) const {
  // In steps, so the program sees the button held while the pointer moves.
  const QPoint middle = (from + to) / 2;
  return xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                  QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2"),
                  QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                  QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"), QString::number(to.x()),
                  QString::number(to.y()), QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mouseup"),
                  QStringLiteral("1")});
}

bool Desktop::pointTo(const QPoint& at) const {
  return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

qint64 childProcess(qint64 parent, const QString& name) {
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process may end between the listing and this open.
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // pid (comm) state ppid ...: the command may hold spaces and parentheses, the rest follows its last ')'.
    const QByteArray text = stat.readAll();
    // From "42 (my app) S 17 ..." this leaves "S", "17", ...: the parent is at index 1.
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 2 || rest.at(1).toLongLong() != parent) continue;
    // The program file's name is compared because the kernel cuts the command in stat to 15
    // characters.
    if (QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName() == name) return pid;
  }
  return 0;
}

}  // namespace smoke
