#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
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

QString runChildTest(const QString& filter, const QMap<QString, QString>& environment) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
  EXPECT_TRUE(child.waitForFinished(60000)) << "the child test did not finish: " << filter.toStdString();
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output);
  EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(output);
  EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << qPrintable(output);
  return output;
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
