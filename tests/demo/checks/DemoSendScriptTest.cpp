// scripts/demo-send.sh hides the core libraries' progress lines, never the tool's own problems:
// a run refused before it starts says why on the terminal and exits with the tool's code, and a
// run that sends prints the tool's own lines alone.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "ServiceEmulator.h"
#include "TestSupport.h"

namespace {

QProcessEnvironment scriptEnvironment() {
  // Starts from the test's own environment, so that bash and the programs it calls are still
  // found. The build folder compiled into the test then replaces any inherited value.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DNMR_BUILD_DIR"), QStringLiteral(DNMR_DEMO_BUILD_DIR));
  return environment;
}

struct Refused {
  const char* name;
  QStringList arguments;
  // A part of the expected error output, since the full message may also carry a path that differs
  // on each run.
  const char* says;
};

TEST(DemoSendScriptTest, ARefusedRunPrintsItsProblemAndExitsWithTheToolsCode) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Never created, and its folder is new and empty, so reading it fails whichever user runs the
  // test.
  const QString missing = dir.filePath(QStringLiteral("no-password"));
  const Refused cases[] = {
      {"the password cannot be read",
       {"--as", "bob", "--password-file", missing, "--to", "alice", "Hello"},
       "cannot read the password from"},
      {"an argument lacks its value", {"--as", "bob", "--password", "pw", "--to"}, "--to needs a value"},
  };
  for (const Refused& c : cases) {
    // Names the case in every failure below, also when an ASSERT ends the test early.
    SCOPED_TRACE(c.name);
    QProcess script;
    script.setProcessEnvironment(scriptEnvironment());
    script.start(QStringLiteral("bash"),
                 QStringList{QStringLiteral(DNMR_DEMO_SOURCE_DIR "/scripts/demo-send.sh")} + c.arguments);
    // Without a finished process the exit status and code below would mean nothing, so this ends
    // the test instead of going on.
    ASSERT_TRUE(script.waitForFinished(120000));
    const QString errors = QString::fromUtf8(script.readAllStandardError());
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    // bash also uses 2 for some errors of its own, so the code counts only together with the text
    // checked next.
    EXPECT_EQ(script.exitCode(), 2) << qPrintable(errors);
    EXPECT_TRUE(errors.contains(QLatin1String(c.says))) << qPrintable(errors);
  }
}

TEST(DemoSendScriptTest, ASentTextPrintsTheToolsLineAlone) {
  testsupport::ServiceEmulator emulator;
  ASSERT_TRUE(emulator.isRunning()) << emulator.problem().toStdString();
  // The accounts have to exist before the script signs in, and the password seeded here must be
  // the one passed to it below.
  emulator.control(QStringLiteral("signin.seedDemo"), {{"password", "demo-pw"}});
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess script;
  QProcessEnvironment environment = scriptEnvironment();
  // Points the run at the emulator started above, so the text goes to it; the refused runs need no
  // such setting.
  environment.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), emulator.deploymentFile());
  script.setProcessEnvironment(environment);
  script.start(QStringLiteral("bash"), {QStringLiteral(DNMR_DEMO_SOURCE_DIR "/scripts/demo-send.sh"), "--as", "bob",
                                        "--password", "demo-pw", "--home", home.path(), "--to", "alice", "Hello"});
  ASSERT_TRUE(script.waitForFinished(120000));
  const QString errors = QString::fromUtf8(script.readAllStandardError());
  // Printing the errors here shows why a run failed, before the exact comparison below fails too.
  EXPECT_EQ(script.exitCode(), 0) << qPrintable(errors);
  // One line: none of the libraries' progress or Qt's own messages.
  EXPECT_EQ(errors, QStringLiteral("demo-peer: bob sent a text to alice\n"));
}

}  // namespace
