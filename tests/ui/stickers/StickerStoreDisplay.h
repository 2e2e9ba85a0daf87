#pragma once
// Real drags need a windowing system: the offscreen platform drops every drag at once. A drag
// test therefore runs again in a child process on the xcb platform, on an Xvfb display of its
// own that this process starts once and stops at exit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include "TestSupport.h"

namespace stickerstoretest {

class XvfbDisplay {
 public:
  static XvfbDisplay& shared() {
    static XvfbDisplay display;
    return display;
  }
  // ":N", or empty when no server could be started.
  const QString& name() const { return name_; }
  // Ends the server (at the end of the test run; a test main may not run static destructors).
  void stop() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(5000)) server_.kill();
      server_.waitForFinished(2000);
    }
    name_.clear();
  }
  ~XvfbDisplay() { stop(); }

 private:
  XvfbDisplay() {
    for (int attempt = 0; attempt < 20 && name_.isEmpty(); ++attempt) {
      const int number = 140 + static_cast<int>(QCoreApplication::applicationPid() % 500) + attempt * 7;
      const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
      if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) continue;
      // -noreset: each child is the only client, and a server resetting as one leaves refuses the next.
      server_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("1024x768x24"), QStringLiteral("-noreset")});
      if (!server_.waitForStarted(5000)) return;
      if (testsupport::spinUntil([&] { return QFileInfo::exists(socket) || server_.state() == QProcess::NotRunning; },
                                 10000) &&
          server_.state() == QProcess::Running) {
        name_ = QStringLiteral(":%1").arg(number);
      } else {
        server_.waitForFinished(2000);
      }
    }
  }
  QProcess server_;
  QString name_;
};

// Stops the shared display once every test of the process has run.
class XvfbEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { XvfbDisplay::shared().stop(); }
};

// True in the process that runs the test's body (on xcb); otherwise runs the current test in a
// child on the shared display and answers false.
inline bool onRealDisplay() {
  static const bool registered = (::testing::AddGlobalTestEnvironment(new XvfbEnvironment), true);
  (void)registered;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return true;
  const QString display = XvfbDisplay::shared().name();
  EXPECT_FALSE(display.isEmpty()) << "no Xvfb display could be started";
  if (display.isEmpty()) return false;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter =
      QStringLiteral("%1.%2").arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
  testsupport::runChildTest(
      filter, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}, {QStringLiteral("DISPLAY"), display}});
  return false;
}

}  // namespace stickerstoretest
