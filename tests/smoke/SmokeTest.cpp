// The real program on a virtual display: it starts against the emulator with its demo accounts,
// shows the login window, a demo account signs in by typed input (address, password, the code of
// the phone), the main window comes up and is photographed, and the program quits cleanly.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include "ApiTestSupport.h"
#include "TestSupport.h"

namespace {

const char kDemoPassword[] = "smoke-demo-password";
const char kShotVariable[] = "DNMR_SMOKE_SHOT";

// A virtual X display of the test's own.
class VirtualDisplay {
 public:
  bool start() {
    for (int n = 90; n < 160; ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        continue;
      name_ = QStringLiteral(":%1").arg(n);
      server_.start(QStringLiteral("Xvfb"),
                    {name_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!server_.waitForStarted(5000)) return false;
      if (testsupport::spinUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 10000))
        return true;
      server_.kill();
      server_.waitForFinished();
    }
    return false;
  }
  ~VirtualDisplay() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(5000)) server_.kill();
    }
  }
  QString name() const { return name_; }

 private:
  QProcess server_;
  QString name_;
};

class SmokeTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    qputenv("DNMR_EMULATOR_DEMO", "1");
    qputenv("DNMR_EMULATOR_DEMO_PASSWORD", kDemoPassword);
    apitest::EmulatorTest::SetUp();
    qunsetenv("DNMR_EMULATOR_DEMO");
    qunsetenv("DNMR_EMULATOR_DEMO_PASSWORD");
  }

  // Runs xdotool on the display; true when it succeeded.
  bool xdotool(const QStringList& arguments, QString* output = nullptr) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(15000)) return false;
    if (output) *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
  // The name of the program's one visible window, once it has one named `title` (any name when
  // empty).
  bool waitForWindow(const QString& title, int timeoutMs = 30000) {
    return testsupport::spinUntil(
        [&] {
          QString ids;
          const QStringList args = title.isEmpty()
                                       ? QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(app.processId())}
                                       : QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)};
          return xdotool(args, &ids) && !ids.isEmpty();
        },
        timeoutMs);
  }
  void type(const QString& text) {
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}));
  }
  void key(const QString& name) { ASSERT_TRUE(xdotool({QStringLiteral("key"), name})); }

  VirtualDisplay display;
  QProcess app;
};

}  // namespace

TEST_F(SmokeTest, ADemoAccountSignsInReachesTheMainWindowAndTheProgramQuits) {
  ASSERT_TRUE(display.start()) << "Xvfb did not start";
  const QJsonArray accounts = emulator->control(QStringLiteral("signin.demoAccounts")).toArray();
  ASSERT_FALSE(accounts.isEmpty());
  const QJsonObject alice = accounts.first().toObject();
  const QString email = alice.value("email").toString();
  const QString code = alice.value("code").toString();
  ASSERT_FALSE(email.isEmpty());
  ASSERT_EQ(code.size(), 6);

  const QString home = testsupport::freshDir(QStringLiteral("smoke-home"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display.name());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), emulator->deploymentFile());
  env.insert(QStringLiteral("DNMR_KEYCHAIN_FILE"), home + QStringLiteral("/keychain.json"));
  for (const char* sub : {"config", "data", "cache"}) {
    QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(sub).toUpper()),
               home + QLatin1Char('/') + QLatin1String(sub));
  }
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(QStringLiteral(DNMR_APP_BINARY), {});
  ASSERT_TRUE(app.waitForStarted(10000));

  // The login window: address, password, then the code the phone shows.
  ASSERT_TRUE(waitForWindow(QString())) << qPrintable(QString::fromUtf8(app.readAll()));
  testsupport::spinFor(1000);
  type(email);
  key(QStringLiteral("Tab"));
  type(QString::fromLatin1(kDemoPassword));
  key(QStringLiteral("Return"));
  testsupport::spinFor(3000);
  type(code);
  key(QStringLiteral("Return"));

  // The main window, photographed.
  ASSERT_TRUE(waitForWindow(QStringLiteral("Dunmar"), 60000)) << qPrintable(QString::fromUtf8(app.readAll()));
  testsupport::spinFor(1500);
  QProcessEnvironment shotEnv = QProcessEnvironment::systemEnvironment();
  shotEnv.insert(QStringLiteral("DISPLAY"), display.name());
  shotEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  const QString shot = QStringLiteral(DNMR_SNAPSHOT_DIR) + QStringLiteral("/smoke-main-window.png");
  QDir().mkpath(QStringLiteral(DNMR_SNAPSHOT_DIR));
  QProcess grab;
  shotEnv.insert(QString::fromLatin1(kShotVariable), shot);
  grab.setProcessEnvironment(shotEnv);
  grab.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SmokeChild.Screenshot")});
  ASSERT_TRUE(grab.waitForFinished(30000));
  EXPECT_TRUE(QFile::exists(shot)) << qPrintable(QString::fromUtf8(grab.readAll()));

  // Quit with the application menu's key equivalent.
  key(QStringLiteral("ctrl+q"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return app.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(QString::fromUtf8(app.readAll()));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
}

// Runs only as the child of the test above: a photograph of the whole virtual screen.
TEST(SmokeChild, Screenshot) {
  const QString path = qEnvironmentVariable(kShotVariable);
  if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of the smoke test";
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QPixmap shot = screen->grabWindow(0);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(path));
}
