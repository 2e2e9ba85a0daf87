// One running program per user and profile folder: a later start asks the running one to come
// forward and ends; a socket left behind by a crashed instance does not keep a new one from
// starting. First on the guard itself, then on the real program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <csignal>
#include <cstdio>

#include "ApiTestSupport.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "app/SingleInstance.h"
#include "platform/Bundle.h"

namespace {

const char kFolderVariable[] = "DNMR_TEST_INSTANCE_FOLDER";

// Where the guard of the profile folder puts its socket, in the temporary folder given.
QString socketFile(const QString& folder, const QString& tempFolder = QDir::tempPath()) {
  return tempFolder + QLatin1Char('/') + app::SingleInstance::serverName(folder);
}

TEST(SingleInstanceTest, ALaterStartAsksTheRunningOneToComeForward) {
  const QString folder = testsupport::freshDir(QStringLiteral("profile"));
  app::SingleInstance running(folder);
  ASSERT_FALSE(running.notifyRunningInstance()) << "nobody runs yet";
  ASSERT_TRUE(running.listen());
  QSignalSpy raised(&running, &app::SingleInstance::activationRequested);

  for (int start = 1; start <= 2; ++start) {
    app::SingleInstance later(folder);
    EXPECT_TRUE(later.notifyRunningInstance());
    EXPECT_TRUE(testsupport::spinUntil([&] { return raised.count() == start; })) << "start " << start;
  }

  // Another profile folder runs a program of its own, and leaves this one alone.
  app::SingleInstance other(testsupport::freshDir(QStringLiteral("other-profile")));
  EXPECT_FALSE(other.notifyRunningInstance());
  EXPECT_TRUE(other.listen());
  testsupport::spinFor(200);
  EXPECT_EQ(raised.count(), 2);
}

// A language change starts the program again: the running one gives up the name first, so the
// new start runs instead of handing itself over; it takes the name back when the start failed.
TEST(SingleInstanceTest, AClosedInstanceLetsTheNextStartRunAndCanListenAgain) {
  const QString folder = testsupport::freshDir(QStringLiteral("profile"));
  app::SingleInstance running(folder);
  ASSERT_TRUE(running.listen());
  running.close();
  {
    app::SingleInstance next(folder);
    EXPECT_FALSE(next.notifyRunningInstance()) << "the closed instance still answers";
  }
  ASSERT_TRUE(running.listen());
  QSignalSpy raised(&running, &app::SingleInstance::activationRequested);
  app::SingleInstance later(folder);
  EXPECT_TRUE(later.notifyRunningInstance());
  EXPECT_TRUE(testsupport::spinUntil([&] { return raised.count() == 1; }));
}

TEST(SingleInstanceTest, ASocketLeftByACrashedInstanceDoesNotBlockANewStart) {
  const QString folder = testsupport::freshDir(QStringLiteral("profile"));
  const QString output = testsupport::runChildTestUntilKilled(QStringLiteral("SingleInstanceChild.ListenThenCrash"),
                                                              {{QString::fromLatin1(kFolderVariable), folder}});
  ASSERT_TRUE(output.contains(QStringLiteral("listening"))) << qPrintable(output);
  ASSERT_TRUE(QFile::exists(socketFile(folder))) << "the crashed instance left its socket behind";

  app::SingleInstance next(folder);
  EXPECT_FALSE(next.notifyRunningInstance()) << "nobody answers on a stale socket";
  ASSERT_TRUE(next.listen());
  QSignalSpy raised(&next, &app::SingleInstance::activationRequested);
  app::SingleInstance later(folder);
  EXPECT_TRUE(later.notifyRunningInstance());
  EXPECT_TRUE(testsupport::spinUntil([&] { return raised.count() == 1; }));
}

// Runs only as the child of the test above: takes the name, then dies without closing it.
TEST(SingleInstanceChild, ListenThenCrash) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of the stale-socket test";
  app::SingleInstance instance(folder);
  ASSERT_TRUE(instance.listen());
  std::printf("listening\n");
  std::fflush(stdout);
  std::raise(SIGKILL);
}

// The real program, against the emulator, so that the login window has nothing to complain
// about and no alert of its own comes up.
class SingleInstanceProgramTest : public apitest::EmulatorTest {};

TEST_F(SingleInstanceProgramTest, ASecondStartRaisesTheRunningProgramAndAStaleSocketDoesNotBlock) {
  const apptest::Profile profile = apptest::freshProfile(QStringLiteral("program-profile"));
  const QProcessEnvironment env = profile.environment(emulator->deploymentFile());

  // Started at login: running, but no window yet.
  apptest::ProgramRun first(env, {QStringLiteral("--hidden")});
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return first.output().contains(QStringLiteral("applicationDidFinishLaunching")); }, 30000))
      << qPrintable(first.output());
  testsupport::spinFor(1500);
  ASSERT_FALSE(first.output().contains(QStringLiteral("first window shown"))) << qPrintable(first.output());

  // A second start on the same profile: the running program comes forward, the new one ends.
  apptest::ProgramRun second(env);
  ASSERT_TRUE(second.start());
  ASSERT_TRUE(second.waitForExit(15000)) << qPrintable(second.output());
  EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.process().exitCode(), 0);
  EXPECT_FALSE(second.output().contains(QStringLiteral("first window shown"))) << qPrintable(second.output());
  EXPECT_EQ(first.waitForFirstWindow(), QStringLiteral("LoginWindowController")) << qPrintable(first.output());
  EXPECT_EQ(first.process().state(), QProcess::Running);

  // Another profile is another program.
  const apptest::Profile otherProfile = apptest::freshProfile(QStringLiteral("other-program-profile"));
  apptest::ProgramRun other(otherProfile.environment(emulator->deploymentFile()));
  ASSERT_TRUE(other.start());
  EXPECT_EQ(other.waitForFirstWindow(), QStringLiteral("LoginWindowController")) << qPrintable(other.output());

  // The running program crashes: its socket stays behind, and the next start runs regardless.
  first.crash();
  // The program's profile folder is its application data folder.
  const QString programFolder =
      env.value(QStringLiteral("XDG_DATA_HOME")) + QLatin1Char('/') + platform::Bundle::identifier();
  ASSERT_TRUE(QFile::exists(socketFile(programFolder, env.value(QStringLiteral("TMPDIR")))));
  apptest::ProgramRun afterCrash(env);
  ASSERT_TRUE(afterCrash.start());
  EXPECT_EQ(afterCrash.waitForFirstWindow(), QStringLiteral("LoginWindowController"))
      << qPrintable(afterCrash.output());
  EXPECT_EQ(afterCrash.process().state(), QProcess::Running);

  // ... and is the one a later start now finds.
  apptest::ProgramRun later(env);
  ASSERT_TRUE(later.start());
  ASSERT_TRUE(later.waitForExit(15000)) << qPrintable(later.output());
  EXPECT_EQ(later.process().exitCode(), 0);
}

}  // namespace
