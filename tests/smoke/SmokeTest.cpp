// The real program on a virtual display: it starts against the emulator with its demo accounts,
// shows the login window, a demo account signs in by typed input (address, password, the code of
// the phone) and the main window comes up with the conversation the other demo account started
// beforehand (the demo peer, a computer of its own) counted as unread. The peer sends another
// text, which the window counts too; the account logs out through the application menu's logout
// dialog, the login window comes back, and the program quits cleanly. Its database then holds
// both texts, unread, in the peer's room.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSet>

#include "ApiTestSupport.h"
#include "SmokeShare.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Keychain.h"

namespace {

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

// Sets environment variables for a while and puts the old values back.
class EnvironmentScope {
 public:
  void set(const char* name, const QString& value) {
    if (!saved_.contains(name)) saved_.insert(name, qgetenv(name));
    qputenv(name, value.toUtf8());
  }
  ~EnvironmentScope() {
    for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) qputenv(it.key().constData(), it.value());
  }

 private:
  QMap<QByteArray, QByteArray> saved_;
};

class SmokeTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    qputenv("DNMR_EMULATOR_DEMO", "1");
    qputenv("DNMR_EMULATOR_DEMO_PASSWORD", smoke::kDemoPassword);
    apitest::EmulatorTest::SetUp();
    qunsetenv("DNMR_EMULATOR_DEMO");
    qunsetenv("DNMR_EMULATOR_DEMO_PASSWORD");
  }
  void TearDown() override {
    for (QProcess* process : {&peer, &app}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(10000);
    }
    apitest::EmulatorTest::TearDown();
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
  // The program's visible windows (its menus' pop-ups among them).
  QSet<QString> visibleWindows() {
    QString ids;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(app.processId())},
                 &ids))
      return {};
    const QStringList list = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
  }
  // The visible window whose whole title (WM_NAME, the window's own title without the name of
  // the program that _NET_WM_NAME adds) matches the pattern, an extended regular expression;
  // empty while there is none.
  QString windowNamed(const QString& pattern) {
    QString ids;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^%1$").arg(pattern)},
                 &ids))
      return {};
    return ids.section(QLatin1Char('\n'), 0, 0);
  }
  // The window's place on the screen (there is no window manager: no frames to allow for).
  QRect windowGeometry(const QString& id) {
    QString shell;
    if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &shell)) return {};
    QMap<QString, int> values;
    for (const QString& line : shell.split(QLatin1Char('\n')))
      values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
  }
  void type(const QString& text) {
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}));
  }
  void key(const QString& name) { ASSERT_TRUE(xdotool({QStringLiteral("key"), name})); }
  void click(const QPoint& at) {
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
  }
  // A photograph of the whole screen, taken by a child of this test on the virtual display.
  void screenshot(const QString& name) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString shot = QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + name;
    QDir().mkpath(QStringLiteral(DNMR_SNAPSHOT_DIR));
    QFile::remove(shot);
    QProcess grab;
    env.insert(QString::fromLatin1(kShotVariable), shot);
    grab.setProcessEnvironment(env);
    grab.setProcessChannelMode(QProcess::MergedChannels);
    grab.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SmokeChild.Screenshot")});
    ASSERT_TRUE(grab.waitForFinished(30000));
    EXPECT_TRUE(QFile::exists(shot)) << qPrintable(QString::fromUtf8(grab.readAll()));
  }
  QString output() { return QString::fromUtf8(app.readAll()); }
  // Starts the demo peer (tests/demo) as bob, on a computer of his own, with the steps given.
  void startPeer(const QStringList& steps) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), emulator->deploymentFile());
    env.insert(QStringLiteral("DNMR_EMULATOR_DEMO_PASSWORD"), QString::fromLatin1(smoke::kDemoPassword));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::MergedChannels);
    if (peerHome.isEmpty()) peerHome = testsupport::freshDir(QStringLiteral("peer-bob"));
    peer.start(QStringLiteral(DNMR_DEMO_PEER),
               QStringList{QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--home"), peerHome} + steps);
    ASSERT_TRUE(peer.waitForStarted(10000));
  }
  // Waits for the peer to end; its output when it failed, else empty.
  QString peerFailure(int timeoutMs = 90000) {
    const bool ended = testsupport::spinUntil([&] { return peer.state() == QProcess::NotRunning; }, timeoutMs);
    const QString log = QString::fromUtf8(peer.readAll());
    if (ended && peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0) return {};
    return QStringLiteral("the demo peer failed:\n") + log;
  }

  VirtualDisplay display;
  QProcess app;
  QProcess peer;
  QString peerHome;
};

QJsonObject demoAccount(const QJsonArray& accounts, const QString& name) {
  for (const QJsonValue& value : accounts)
    if (value.toObject().value("name").toString() == name) return value.toObject();
  return {};
}

}  // namespace

TEST_F(SmokeTest, ADemoAccountSignsInSeesItsConversationGetsATextLogsOutAndTheProgramQuits) {
  ASSERT_TRUE(display.start()) << "Xvfb did not start";
  const QJsonArray accounts = emulator->control(QStringLiteral("signin.demoAccounts")).toArray();
  const QJsonObject alice = demoAccount(accounts, QStringLiteral("alice"));
  const QJsonObject bob = demoAccount(accounts, QStringLiteral("bob"));
  const QString email = alice.value("email").toString();
  const QString code = alice.value("code").toString();
  ASSERT_FALSE(email.isEmpty());
  ASSERT_FALSE(bob.value("email").toString().isEmpty());
  ASSERT_EQ(code.size(), 6);

  // Bob starts the conversation before alice signs in.
  startPeer({QStringLiteral("--to"), QStringLiteral("alice"), QString::fromLatin1(smoke::kSeededText)});
  ASSERT_FALSE(HasFatalFailure());
  const QString seeding = peerFailure();
  ASSERT_TRUE(seeding.isEmpty()) << qPrintable(seeding);

  const QString home = testsupport::freshDir(QStringLiteral("smoke-home"));
  const QString keychainFile = home + QStringLiteral("/keychain.json");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display.name());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), emulator->deploymentFile());
  env.insert(QStringLiteral("DNMR_KEYCHAIN_FILE"), keychainFile);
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
  QSet<QString> loginWindows;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !(loginWindows = visibleWindows()).isEmpty(); }, 30000))
      << qPrintable(output());
  ASSERT_EQ(loginWindows.size(), 1);
  const QSize loginSize = windowGeometry(*loginWindows.begin()).size();
  ASSERT_FALSE(loginSize.isEmpty());
  testsupport::spinFor(1000);
  type(email);
  key(QStringLiteral("Tab"));
  type(QString::fromLatin1(smoke::kDemoPassword));
  key(QStringLiteral("Return"));
  testsupport::spinFor(3000);
  type(code);
  key(QStringLiteral("Return"));

  // The main window in place of the login window, with bob's conversation counted as unread.
  QString mainWindow;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QSet<QString> windows = visibleWindows();
        mainWindow = windowNamed(QStringLiteral("Dunmar( \\(1\\))?"));
        return !windows.intersects(loginWindows) && windows.contains(mainWindow);
      },
      60000))
      << qPrintable(output());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return windowNamed(QStringLiteral("Dunmar \\(1\\)")) == mainWindow; }, 60000))
      << "the conversation started before the sign-in is not in the chat list\n"
      << qPrintable(output());
  testsupport::spinFor(1500);
  screenshot(QStringLiteral("smoke-main-window.png"));

  // Bob, on his computer, sends alice another text while she is signed in: the title counts it.
  startPeer({QStringLiteral("--to"), QStringLiteral("alice"), QString::fromLatin1(smoke::kPeerText)});
  ASSERT_FALSE(HasFatalFailure());
  const QString live = peerFailure();
  ASSERT_TRUE(live.isEmpty()) << qPrintable(live);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return windowNamed(QStringLiteral("Dunmar \\(2\\)")) == mainWindow; }, 60000))
      << "no second unread text in the window's title\n"
      << qPrintable(output());
  // The list reloads beside the count; give it a moment to paint.
  testsupport::spinFor(1000);
  screenshot(QStringLiteral("smoke-chat-list-live.png"));

  // Log out through the application menu: the menu bar sits at the top of the main window, its
  // one menu at its left end. The logout item is the fourth (about, settings, feedback, logout).
  const QRect mainGeometry = windowGeometry(mainWindow);
  ASSERT_FALSE(mainGeometry.isEmpty());
  const QSet<QString> beforeMenu = visibleWindows();
  click(mainGeometry.topLeft() + QPoint(24, 10));
  QSet<QString> withMenu;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        withMenu = visibleWindows();
        return withMenu.size() > beforeMenu.size();
      },
      15000))
      << "the application menu did not open";
  for (int i = 0; i < 4; ++i) key(QStringLiteral("Down"));
  key(QStringLiteral("Return"));

  // The logout dialog, centred over the main window: its logout button is the right one of the
  // bottom row (36 px high, 24 px above the window's bottom edge).
  QString dialog;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QString& id : visibleWindows())
          if (!withMenu.contains(id)) dialog = id;
        return !dialog.isEmpty();
      },
      15000))
      << "the logout dialog did not open";
  const QRect dialogGeometry = windowGeometry(dialog);
  ASSERT_FALSE(dialogGeometry.isEmpty());
  EXPECT_LE((dialogGeometry.center() - mainGeometry.center()).manhattanLength(), 2)
      << "the new window is not the dialog over the main window";
  click(QPoint(dialogGeometry.left() + dialogGeometry.width() * 3 / 4, dialogGeometry.bottom() - 24 - 18));

  // A new login window comes back in place of the main window and the dialog.
  const bool loggedOut = testsupport::spinUntil(
      [&] {
        const QSet<QString> windows = visibleWindows();
        if (windows.size() != 1 || withMenu.contains(*windows.begin()) || *windows.begin() == dialog) return false;
        return windowNamed(QStringLiteral("Dunmar.*")).isEmpty() &&
               windowGeometry(*windows.begin()).size() == loginSize;
      },
      30000);
  ASSERT_TRUE(loggedOut) << "the login window did not come back\n" << qPrintable(output());

  // Quit with the application menu's key equivalent.
  key(QStringLiteral("ctrl+q"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return app.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(output());
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);

  // Alice's database, read with the program's folders and keychain: bob's text is in bob's room,
  // unread, as the window never showed that chat.
  EnvironmentScope folders;
  for (const char* sub : {"CONFIG", "DATA", "CACHE"})
    folders.set(QByteArray("XDG_").append(sub).append("_HOME").constData(),
                home + QLatin1Char('/') + QString::fromLatin1(sub).toLower());
  platform::Keychain::useFileStoreForTesting(keychainFile);
  const QString path = DataBaseManager::databasePathForAccount(alice.value("name").toString());
  ASSERT_TRUE(path.startsWith(home)) << qPrintable(path);
  ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
  const QString passPhrase = DataBaseManager::getSecureUUID();
  platform::Keychain::resetForTesting();
  ASSERT_FALSE(passPhrase.isEmpty());
  const auto queue = database::DatabaseQueue::open(
      path, [passPhrase] { return passPhrase.toUtf8(); }, database::Connection::kOpenReadOnly);
  ASSERT_TRUE(queue);
  const QString peerName = bob.value("name").toString();
  const QString text = QString::fromLatin1(smoke::kPeerText);
  const QString seededText = QString::fromLatin1(smoke::kSeededText);
  ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) {
    const ChatRoomPtr room = ChatRoom::readByAccountName(peerName, ChatRoom::kTypePerson, db);
    ASSERT_TRUE(room && room->chatRoomId());
    EXPECT_EQ(room->badge, 2);
    ASSERT_TRUE(room->lastMessage);
    EXPECT_EQ(room->lastMessage->getMessageString(), text);

    for (const QString& wanted : {seededText, text}) {
      QList<ChatPtr> found;
      auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE owner = ?"), {peerName});
      while (rs.next()) {
        const ChatPtr row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
        if (row && row->getMessageString() == wanted) found << row;
      }
      ASSERT_EQ(found.size(), 1) << qPrintable(wanted);
      EXPECT_EQ(found.first()->chatroomId.value_or(-1), *room->chatRoomId());
      EXPECT_EQ(found.first()->readCount.value_or(-1), 0);
    }
  }));
  queue->close();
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
