// The helpers that need the test runner or widgets: linked with the test main, not with the
// emulator library.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QWidget>

#include "TestSupport.h"

namespace testsupport {

namespace {

// Runs the tests `filter` selects in a child process with the extra environment, waits for it
// to end and answers its output.
QString runChild(QProcess& child, const QString& filter, const QMap<QString, QString>& environment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
  EXPECT_TRUE(child.waitForFinished(60000)) << "the child test did not finish: " << filter.toStdString();
  return QString::fromUtf8(child.readAll());
}

}  // namespace

QString runChildTest(const QString& filter, const QMap<QString, QString>& environment) {
  QProcess child;
  const QString output = runChild(child, filter, environment);
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output);
  EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(output);
  EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << qPrintable(output);
  return output;
}

QString runChildTestUntilKilled(const QString& filter, const QMap<QString, QString>& environment) {
  QProcess child;
  const QString output = runChild(child, filter, environment);
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child test was not killed\n" << qPrintable(output);
  EXPECT_TRUE(output.contains(QStringLiteral("[ RUN      ]"))) << qPrintable(output);
  return output;
}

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
