#pragma once
// Helpers shared by every test executable.
#include <QMap>
#include <QString>
#include <functional>
#include <ostream>
#include <vector>

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

// Runs the main event loop until pred() is true or the time is up; answers pred().
bool spinUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Runs the main event loop for a while (lets queued main-queue work happen); spinFor(0) runs
// what is pending now. For real time that must pass (a product's timer); a test that waits for
// started work to finish drains it instead.
void spinFor(int ms);

// Something besides the dispatch queues that a drain waits out (the network session, a socket's
// thread): answers true when it has nothing running now (it may wait a moment to find out, with
// the GUI thread's events running). Called on the GUI thread.
using IdleCheck = std::function<bool()>;

// Waits for the work already started to settle, so that a test can tell that something did not
// happen without sleeping: waits until every check is idle and no task of a serial queue or of
// the global queue is left, runs the GUI thread's queued calls, and repeats until a whole round
// finds nothing new (no task queued anywhere, no queued call run). Work held back for later
// (after(), timers) is not waited for. Answers false when the work did not settle in time.
bool drain(const std::vector<IdleCheck>& others = {}, int timeoutMs = 10000);
// The check for a named platform::EventLoopThread (a socket's thread): idle once what was posted
// to it so far, and what that posted to it in turn, has run.
IdleCheck threadIdle(const QString& name);

// The private folder the test main made for this process (it also holds HOME and the XDG folders).
QString processTempRoot();

// A fresh empty folder inside processTempRoot(), unique per call.
QString freshDir(const QString& hint = QStringLiteral("dir"));

// Writes `content` to a file `name` in a fresh folder; answers its path (null when it could not).
QString writeFreshFile(const QString& hint, const QString& name, const QByteArray& content);
// Every ".log" file of the folder, in name order, as one block of bytes.
QByteArray allLogBytes(const QString& folder);

// A random port below the range the system hands out for sockets bound to port 0 (outgoing
// connections, call candidates), so that none of those takes it between a test's check that it
// is free and its server's own bind. The caller checks it is free.
quint16 portBelowTheSystemsRange();

// Source tree path joined with a relative path (for fixtures).
QString sourcePath(const QString& relative);

// runChildTest and saveSnapshot come with the test main (dnmr_test_support); the helpers above
// need only dnmr_test_emulator.

// Runs the tests of this executable that `filter` selects in a child process, with the extra
// environment variables, and expects exactly one to run and pass (not skip); answers the
// child's output. For what can only be seen in a fresh process (settings read at first use,
// a process that dies, a library configured at start).
QString runChildTest(const QString& filter, const QMap<QString, QString>& environment);
// The same for a child that is to die by a signal (a test that kills its own process): expects
// one test to have started and the process to have crashed; answers the child's output, for
// the caller to check that it died where it meant to.
QString runChildTestUntilKilled(const QString& filter, const QMap<QString, QString>& environment);

}  // namespace testsupport

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
namespace testsupport {
// A language table's value: a text, or a text with a count given as its plural forms by
// category. tableText answers the text or its "other" form; tableForms every form.
inline QString tableText(const QJsonValue& value) {
  return value.isObject() ? value.toObject().value(QLatin1String("other")).toString() : value.toString();
}
inline QStringList tableForms(const QJsonValue& value) {
  if (!value.isObject()) return {value.toString()};
  QStringList forms;
  const QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) forms << it.value().toString();
  return forms;
}
}  // namespace testsupport

class QWidget;
namespace testsupport {
// Renders the widget offscreen to <build>/tests/ui-snapshots/<name>.png, so that anyone can look
// at the controls; answers the file's path (a null QString when it could not be written).
QString saveSnapshot(QWidget* widget, const QString& name);
}  // namespace testsupport
