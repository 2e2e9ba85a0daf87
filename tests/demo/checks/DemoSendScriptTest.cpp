// scripts/demo-send.sh hides the core libraries' progress lines, never the tool's own problems:
// a run refused before it starts says why on the terminal and exits with the tool's code.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct Refused {
  const char* name;
  QStringList arguments;
  const char* says;
};

TEST(DemoSendScriptTest, ARefusedRunPrintsItsProblemAndExitsWithTheToolsCode) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString missing = dir.filePath(QStringLiteral("no-password"));
  const Refused cases[] = {
      {"the password cannot be read",
       {"--as", "bob", "--password-file", missing, "--to", "alice", "Hello"},
       "cannot read the password from"},
      {"an argument lacks its value", {"--as", "bob", "--password", "pw", "--to"}, "--to needs a value"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DNMR_BUILD_DIR"), QStringLiteral(DNMR_DEMO_BUILD_DIR));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 QStringList{QStringLiteral(DNMR_DEMO_SOURCE_DIR "/scripts/demo-send.sh")} + c.arguments);
    ASSERT_TRUE(script.waitForFinished(120000));
    const QString errors = QString::fromUtf8(script.readAllStandardError());
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 2) << qPrintable(errors);
    EXPECT_TRUE(errors.contains(QLatin1String(c.says))) << qPrintable(errors);
  }
}

}  // namespace
