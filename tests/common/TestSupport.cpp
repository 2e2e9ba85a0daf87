#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <memory>

#include "platform/DispatchQueue.h"
#include "platform/EventLoopThread.h"

namespace testsupport {

namespace {

// Counts the queued calls the GUI thread runs (main-queue tasks, queued signals, invokeMethod).
class QueuedCallCounter : public QObject {
 public:
  QueuedCallCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~QueuedCallCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

// One short pass of the GUI thread's events between looks at other threads.
void pumpOnce() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QThread::usleep(200);
}

}  // namespace

bool spinUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void spinFor(int ms) {
  // At least one pass, so that spinFor(0) runs what is pending.
  QDeadlineTimer deadline(ms);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  while (!deadline.hasExpired()) {
    QThread::msleep(1);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

bool drain(const std::vector<IdleCheck>& others, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  QueuedCallCounter calls;
  for (;;) {
    const quint64 queuedBefore = platform::DispatchQueue::activity().queued;
    const int callsBefore = calls.count;
    bool quiet = true;
    // Other threads first: what they hand to the GUI thread is run by the marker pass below.
    for (const IdleCheck& idle : others) {
      while (!idle()) {
        quiet = false;
        if (deadline.hasExpired()) return false;
        pumpOnce();
      }
    }
    while (platform::DispatchQueue::activity().running > 0) {
      quiet = false;
      if (deadline.hasExpired()) return false;
      pumpOnce();
    }
    // Everything posted to the GUI thread before the marker runs before it.
    bool marked = false;
    QMetaObject::invokeMethod(
        &calls, [&marked] { marked = true; }, Qt::QueuedConnection);
    while (!marked) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (quiet && calls.count == callsBefore + 1 && platform::DispatchQueue::activity().queued == queuedBefore)
      return true;
  }
}

IdleCheck threadIdle(const QString& name) {
  return [name] {
    platform::EventLoopThread& thread = platform::EventLoopThread::named(name);
    // Two hops: what the tasks before the first marker posted (a socket's queued flush) runs
    // before the second.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    thread.post([&thread, reached] { thread.post([reached] { *reached = true; }); });
    return spinUntil([&] { return reached->load(); });
  };
}

quint16 portBelowTheSystemsRange() {
  // Linux hands out 32768-60999 unless told otherwise.
  return static_cast<quint16>(QRandomGenerator::global()->bounded(20000, 32000));
}

QString processTempRoot() {
  return qEnvironmentVariable("DNMR_TEST_ROOT");
}

QString freshDir(const QString& hint) {
  const QString path = processTempRoot() + QStringLiteral("/") + hint + QStringLiteral("-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDir().mkpath(path);
  return path;
}

QString writeFreshFile(const QString& hint, const QString& name, const QByteArray& content) {
  const QString path = freshDir(hint) + QLatin1Char('/') + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return QString();
  return path;
}

QByteArray allLogBytes(const QString& folder) {
  QByteArray bytes;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) bytes += file.readAll();
  }
  return bytes;
}

QString sourcePath(const QString& relative) {
  return QStringLiteral(DNMR_SOURCE_DIR "/") + relative;
}

}  // namespace testsupport
