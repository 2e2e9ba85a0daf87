// Test main: every test process gets its own HOME and XDG folders, a QApplication on the
// offscreen platform (the main queue), and runs the tests on the main thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "CaseWatchdog.h"
#include "CrashStacks.h"
#include "ServiceEmulator.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::installCaseWatchdog(argc, argv);
  testsupport::installCrashStacks();

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-test-XXXXXX"));
  if (!root.isValid()) return 2;
  const QByteArray base = root.path().toUtf8();
  for (const char* sub : {"home", "config", "data", "cache", "runtime"}) QDir().mkpath(root.path() + "/" + sub);
  QFile::setPermissions(root.path() + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("DNMR_TEST_ROOT", base);
  qputenv("HOME", base + "/home");
  qputenv("XDG_CONFIG_HOME", base + "/config");
  qputenv("XDG_DATA_HOME", base + "/data");
  qputenv("XDG_CACHE_HOME", base + "/cache");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", base + "/runtime");
  // Tests never reach time servers outside this machine.
  qputenv("DNMR_NTP_SERVERS", "");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  testsupport::ServiceEmulator::setFailureReporter(
      [](const QString& message) { ADD_FAILURE() << message.toStdString(); });

  int code = 0;
  {
    QApplication app(argc, argv);
    code = RUN_ALL_TESTS();
  }
  // Workers of the shared thread pool may still be finishing replies of the last test: the process
  // ends by quick_exit (settings are written by its handler), without tearing down the statics,
  // OpenSSL's among them, that those workers may still be using.
  root.remove();
  std::fflush(stdout);
  std::fflush(stderr);
  std::quick_exit(code);
}
