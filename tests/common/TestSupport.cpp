#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QUuid>

namespace testsupport {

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
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

QString processTempRoot() { return qEnvironmentVariable("DNMR_TEST_ROOT"); }

QString freshDir(const QString& hint) {
  const QString path = processTempRoot() + QStringLiteral("/") + hint + QStringLiteral("-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDir().mkpath(path);
  return path;
}

QString sourcePath(const QString& relative) {
  return QStringLiteral(DNMR_SOURCE_DIR "/") + relative;
}

}  // namespace testsupport

#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString saveSnapshot(QWidget* widget, const QString& name) {
  if (!widget) return {};
  const QString dir = QStringLiteral(DNMR_SNAPSHOT_DIR);
  QDir().mkpath(dir);
  if (widget->size().isEmpty()) widget->adjustSize();
  widget->ensurePolished();
  const QString path = dir + QStringLiteral("/") + name + QStringLiteral(".png");
  return widget->grab().save(path, "PNG") ? path : QString();
}

}  // namespace testsupport
