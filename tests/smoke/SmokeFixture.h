#pragma once
// The smoke tests' fixture: a home folder of its own, a virtual display, and the README's
// scripts/run.sh starting clients of the real program against the emulator it starts; signing in
// by typed input, reading the main window's title and photographing the screen. Each test has a
// deployment of its own: the shipped one on a free port, so that tests run side by side and beside
// a client someone is using on the shipped port.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include "DesktopNotificationsTestSupport.h"
#include "SmokeDesktop.h"
#include "SmokePixels.h"
#include "TestSupport.h"
#include "core/foundation/AvatarColors.h"
#include "ui/chat/ChatPostList.h"

namespace smoke {

inline const char kShotVariable[] = "DNMR_SMOKE_SHOT";
inline const QString kSource = QStringLiteral(DNMR_SMOKE_SOURCE_DIR);
// The shipped deployment's loopback hosts and port (config/deployment.json).
inline const char* const kHosts[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
inline const QString kShippedPort = QStringLiteral("8443");

// Places in a main window, from its top left corner, with a fresh profile's column widths (the
// tab bar's 72 px, the chat list's 328 px): the search field, its clear button, the list area
// below the tag bar, where the rows and the "no results" line show, the middle of its first row,
// and the left edge of the chat pane.
inline const QPoint kSearchField(200, 125);
inline const QRect kClearButton(290, 115, 20, 20);
inline const QRect kListArea(76, 200, 320, 240);
inline const QPoint kFirstRow(230, 225);
// The chat list's rows, one under the other from kFirstRow.
inline constexpr int kRowHeight = 64;
// The demo group's messages that each demo account has not read when it signs in: the two the
// others wrote. Its row stands under the one-to-one chat of the history.
inline constexpr int kDemoGroupUnread = 2;
// What the whole demo history leaves unread for each demo account: the group's two texts of the
// others, and bob's two texts and photo for alice, alice's two texts for bob.
inline int demoHistoryUnread(const QString& account) {
  if (account == QLatin1String("alice")) return kDemoGroupUnread + 3;
  if (account == QLatin1String("bob")) return kDemoGroupUnread + 2;
  return kDemoGroupUnread;
}
inline constexpr int kChatPaneLeft = 400;

// The first of the deployment's hosts on whose port something listens, or empty.
inline QString takenHost(quint16 port) {
  for (const char* host : kHosts) {
    QTcpServer server;
    if (!server.listen(QHostAddress(QString::fromLatin1(host)), port)) return QString::fromLatin1(host);
  }
  return {};
}

// A port free on every host, below the range the system hands out for outgoing connections, so
// that none of those takes it before the emulator listens there.
inline quint16 freePort() {
  for (int tries = 0; tries < 200; ++tries) {
    const quint16 port = testsupport::portBelowTheSystemsRange();
    if (takenHost(port).isEmpty()) return port;
  }
  return 0;
}

// The value with the shipped port in every address replaced by `port`.
inline QJsonValue onPort(const QJsonValue& value, const QString& port) {
  if (value.isString()) return value.toString().replace(QLatin1Char(':') + kShippedPort, QLatin1Char(':') + port);
  if (value.isArray()) {
    QJsonArray array;
    for (const QJsonValue& item : value.toArray()) array.append(onPort(item, port));
    return array;
  }
  if (value.isObject()) {
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) it.value() = onPort(it.value(), port);
    return object;
  }
  return value;
}

// Writes the shipped deployment moved to `port` into `path`; its certificate authority stays in
// the home folder's emulator folder, which is the test's own.
inline bool writeDeployment(const QString& path, quint16 port) {
  QFile shipped(kSource + QStringLiteral("/config/deployment.json"));
  if (!shipped.open(QIODevice::ReadOnly)) return false;
  QJsonObject deployment =
      onPort(QJsonDocument::fromJson(shipped.readAll()).object(), QString::number(port)).toObject();
  if (deployment.value(QStringLiteral("servicePort")).toString() != kShippedPort) return false;
  deployment.insert(QStringLiteral("servicePort"), QString::number(port));
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(deployment).toJson()) > 0;
}

// What the program wrote to the terminal, from a client's output (run.sh's own lines, the
// emulator script's and the build's left out): `quiet` gets the lines that are not log lines at
// warning or error level (the terminal shows no others), `warnings` those that are.
inline void terminalLines(const QString& output, QStringList* quiet, QStringList* warnings) {
  // "[2026-01-02 10:11:12.345] [thread] [level] ..." from the logger, "2026-01-02T10:11:12.345
  // [level] ..." before it is set up.
  static const QRegularExpression logLine(
      QStringLiteral(R"(^\[?\d{4}-\d\d-\d\d[ T][\d:.]+\]? (?:\[\d+\] )?\[(\w+)\] )"));
  static const QRegularExpression scripts(QStringLiteral(R"(^(run|emulator): |^ninja: |^\[\d+/\d+\] )"));
  for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (scripts.match(line).hasMatch()) continue;
    const QString level = logLine.match(line).captured(1);
    const bool shown =
        level == QLatin1String("warning") || level == QLatin1String("error") || level == QLatin1String("critical");
    (shown ? warnings : quiet)->append(line);
  }
}

struct Client {
  QProcess run;            // scripts/run.sh
  qint64 app = 0;          // the program run.sh started
  QString log;             // what run.sh and the program printed
  QString keychain;        // the keychain file of its profile
  bool historyIn = false;  // its count had the whole demo history
  QString output() {
    log += QString::fromUtf8(run.readAll());
    return log;
  }
};

class SmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::freshDir(QStringLiteral("newcomer"));
    for (const char* sub : {"home", "config", "data", "cache", "runtime"}) QDir().mkpath(root + "/" + sub);
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    alice.keychain = root + QStringLiteral("/keychain-alice.json");
    bob.keychain = root + QStringLiteral("/keychain-bob.json");
    port = freePort();
    ASSERT_GT(port, 0) << "no free port on the deployment's hosts";
    deploymentFile = root + QStringLiteral("/deployment.json");
    ASSERT_TRUE(writeDeployment(deploymentFile, port)) << "the test's deployment was not written";
    // A session bus of the test's own that starts nothing on demand: the clients' keychains are
    // files, and no keyring or other service of the machine's session is shared or started.
    const QString busConfig = root + QStringLiteral("/session-bus.conf");
    QFile config(busConfig);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly) &&
                config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n") > 0);
    config.close();
    sessionBus = std::make_unique<dbusmocktest::PrivateBus>(busConfig);
    ASSERT_TRUE(sessionBus->isUp()) << "the test's session bus did not start";
  }
  void TearDown() override {
    for (Client* client : {&bob, &alice}) {
      if (client->run.state() == QProcess::NotRunning) continue;
      // run.sh ends its program and stops the emulator it started.
      client->run.terminate();
      if (!client->run.waitForFinished(30000)) client->run.kill();
      client->run.waitForFinished(5000);
      if (client->app > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(client->app))) ::kill(client->app, SIGKILL);
    }
    // The terminal shows warnings and errors only, whatever the test did.
    for (Client* client : {&alice, &bob}) {
      QStringList quiet, warnings;
      terminalLines(client->output(), &quiet, &warnings);
      // The whole terminal goes with a failure: a quiet line is often the tail of a warning.
      EXPECT_TRUE(quiet.isEmpty()) << "lines below warning level on " << (client == &alice ? "alice" : "bob")
                                   << "'s terminal:\n"
                                   << qPrintable(quiet.join('\n')) << "\nthe whole terminal:\n"
                                   << qPrintable(client->output().right(8000));
    }
    QProcess stop;
    stop.setProcessEnvironment(environment());
    stop.start(kSource + QStringLiteral("/scripts/emulator.sh"), {QStringLiteral("--stop")});
    stop.waitForFinished(30000);
    if (HasFailure()) printProgramLogs();
  }
  // The end of every log the programs wrote: the test's folder goes with the test. A profile's
  // folders lie under the hidden ~/.local, which the walk enters only when told to.
  void printProgramLogs() const {
    QDirIterator files(root, {QStringLiteral("*.log")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (!path.contains(QStringLiteral("/Logs/"))) continue;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      if (file.size() > 12000) file.seek(file.size() - 12000);
      std::printf("---- the end of %s ----\n%s\n", qPrintable(path), file.readAll().constData());
    }
  }

  // A fresh machine's: nothing of the developer's home, settings or emulator is used.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    for (const char* sub : {"config", "data", "cache", "runtime"})
      env.insert(QStringLiteral("XDG_%1_%2").arg(QString::fromLatin1(sub).toUpper(), sub[0] == 'r' ? "DIR" : "HOME"),
                 root + QLatin1Char('/') + QLatin1String(sub));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DNMR_RUN_SKIP_SETUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("DNMR_BUILD_DIR"), QStringLiteral(DNMR_SMOKE_BUILD_DIR));
    for (const char* name :
         {"DNMR_BUNDLE_CONFIG", "DNMR_KEYCHAIN_FILE", "DNMR_EMULATOR_DEMO_PASSWORD", "DNMR_TEST_ROOT", "DNMR_DEBUG"})
      env.remove(QString::fromLatin1(name));
    // The scripts, the program and the demo peers all read the test's deployment.
    env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), deploymentFile);
    if (sessionBus) env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus->address());
    if (!systemBus.isEmpty()) env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
    env.insert(testSettings);
    return env;
  }
  QString emulatorDir() const { return root + QStringLiteral("/home/.cache/dunmar-emulator"); }
  QString emulatorLog() const {
    QFile log(emulatorDir() + QStringLiteral("/emulator.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(40000)) : QString();
  }
  // A drag as a hand makes it: pressed, moved in small steps (the program starts its drag after a
  // few points and follows the pointer), held still over the target, released.
  bool slowDrag(const QPoint& from, const QPoint& to) const {
    QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1"),       QStringLiteral("sleep"),
                      QStringLiteral("0.3")};
    for (int i = 1; i <= 12; ++i) {
      const QPoint p = from + (to - from) * i / 12;
      steps << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
            << QStringLiteral("sleep") << QStringLiteral("0.1");
    }
    steps << QStringLiteral("mousemove") << QString::number(to.x() + 2) << QString::number(to.y() + 2)
          << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mouseup") << QStringLiteral("1");
    return desktop.xdotool(steps);
  }
  // The service's state file, as the emulator last wrote it.
  QJsonObject serviceState() const {
    QFile file(emulatorDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
  }
  // The values of a map of the state file.
  static QList<QJsonObject> entries(const QJsonObject& map) {
    QList<QJsonObject> out;
    for (const QJsonValue& entry : map.value(QStringLiteral("entries")).toArray())
      out << entry.toArray().at(1).toObject();
    return out;
  }

  // scripts/run.sh with the arguments, until its program runs; `extra` adds to or replaces the
  // fresh machine's environment.
  void start(Client& client, const QStringList& arguments, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment env = environment();
    env.insert(extra);
    client.app = 0;
    env.insert(QStringLiteral("DNMR_KEYCHAIN_FILE"), client.keychain);
    client.run.setProcessEnvironment(env);
    client.run.setProcessChannelMode(QProcess::MergedChannels);
    client.run.setWorkingDirectory(kSource);
    client.run.start(kSource + QStringLiteral("/scripts/run.sh"), arguments);
    ASSERT_TRUE(client.run.waitForStarted(10000));
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          client.output();
          return client.run.state() == QProcess::NotRunning ||
                 (client.app = smoke::childProcess(client.run.processId(), QStringLiteral("dunmar"))) > 0;
        },
        120000))
        << qPrintable(client.output());
    ASSERT_GT(client.app, 0) << "run.sh ended early:\n" << qPrintable(client.output());
  }

  // The port free, the display up, alice's client started by run.sh (which starts the emulator),
  // the password and code it prints read, and the emulator's demo history made.
  void startFirstClient(QString& password, QString& code) {
    const QString taken = takenHost();
    ASSERT_TRUE(taken.isEmpty()) << "port " << port << " on " << qPrintable(taken)
                                 << " was taken since the test chose it";
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    start(alice, {});
    ASSERT_FALSE(HasFatalFailure());
    static const QRegularExpression signInLine(QStringLiteral("password (\\S+), then the phone's code (\\d{6})"));
    // The program may be running before the pipe's last lines were read: wait for them.
    QRegularExpressionMatch printed;
    testsupport::spinUntil([&] { return (printed = signInLine.match(alice.output())).hasMatch(); }, 10000);
    ASSERT_TRUE(printed.hasMatch()) << qPrintable(alice.output());
    password = printed.captured(1);
    code = printed.captured(2);
    // The emulator makes the demo history in the background on its first start.
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return QFile::exists(emulatorDir() + QStringLiteral("/demo-history")); }, 120000))
        << "the demo history was not made\n"
        << qPrintable(emulatorLog());
  }

  // The login window of the client's program, once it shows.
  QString loginWindow(Client& client) {
    QSet<QString> windows;
    testsupport::spinUntil([&] { return !(windows = desktop.visibleWindows(client.app)).isEmpty(); }, 30000);
    return windows.size() == 1 ? *windows.begin() : QString();
  }

  // Signs in by typed input in the login window: address, password, then the phone's code.
  void signIn(const QString& login, const QString& email, const QString& password, const QString& code) {
    ASSERT_TRUE(desktop.focus(login));
    ASSERT_TRUE(desktop.type(email));
    ASSERT_TRUE(desktop.key(QStringLiteral("Tab")));
    ASSERT_TRUE(desktop.type(password));
    const QImage form = settledShot();
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    // The code's field replaces the form once the password is taken.
    changedShot(form, desktop.geometry(login));
    ASSERT_TRUE(desktop.type(code));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  }

  // Starts a client, signs its account in and answers its main window.
  QString signedInClient(smoke::Client& client, const QString& account, const QString& password, const QString& code) {
    const QString login = loginWindow(client);
    EXPECT_FALSE(login.isEmpty()) << qPrintable(client.output());
    if (login.isEmpty()) return {};
    settledShot();
    signIn(login, account + QStringLiteral("@demo.test"), password, code);
    QString main;
    EXPECT_TRUE(testsupport::spinUntil([&] { return unreadCount(client, account, &main) >= 0; }, 90000))
        << "no main window naming " << qPrintable(account) << "\n"
        << qPrintable(client.output());
    return main;
  }

  // The sign-in of a known device, started again after it quit: address and password, no phone
  // code. Its main window.
  QString signInAgain(smoke::Client& client, const QString& account, const QString& password) {
    const QString login = loginWindow(client);
    EXPECT_FALSE(login.isEmpty()) << qPrintable(client.output());
    if (login.isEmpty()) return {};
    settledShot();
    EXPECT_TRUE(desktop.focus(login));
    EXPECT_TRUE(desktop.type(account + QStringLiteral("@demo.test")));
    EXPECT_TRUE(desktop.key(QStringLiteral("Tab")));
    EXPECT_TRUE(desktop.type(password));
    EXPECT_TRUE(desktop.key(QStringLiteral("Return")));
    QString main;
    EXPECT_TRUE(testsupport::spinUntil([&] { return unreadCount(client, account, &main) >= 0; }, 90000))
        << "no main window naming " << qPrintable(account) << "\n"
        << qPrintable(client.output());
    return main;
  }
  // The chat list's row, of the first four, whose avatar has the colour of `peer`'s initial: the
  // one-to-one chat with the peer. The demo group's row stands above or below it, in the order of
  // their last messages, which came within the same minute. -1 when no row shows it.
  int rowOfPeer(const QImage& list, const QString& window, const QString& peer) {
    const QColor colour(QLatin1Char('#') + foundation::avatarColorHex(foundation::avatarTextNumber(peer)));
    const QPoint firstAvatar = desktop.geometry(window).topLeft() + QPoint(80, smoke::kFirstRow.y() - 25);
    for (int row = 0; row < 4; ++row) {
      const QRect avatar(firstAvatar + QPoint(0, row * smoke::kRowHeight), QSize(50, 50));
      if (!smoke::findColour(list, avatar, colour, 6).isNull()) return row;
    }
    return -1;
  }
  // Clicks the demo group's row: of the first two rows, the one not showing the peer's avatar,
  // once both show their texts (a history row waiting for its key moves once read).
  bool clickDemoGroup(const QString& window, const QString& account) {
    const bool peerFirst = rowOfPeer(shotOfReadRows(window), window, demoPeer(account)) == 0;
    return desktop.click(desktop.geometry(window).topLeft() + smoke::kFirstRow +
                         QPoint(0, peerFirst ? smoke::kRowHeight : 0));
  }
  // The demo peer of alice (bob) and of bob (alice).
  static QString demoPeer(const QString& account) {
    return account == QLatin1String("alice") ? QStringLiteral("bob") : QStringLiteral("alice");
  }
  // A settled shot once the chat list's first two rows show their last message: a history row
  // waiting for its key shows none yet, and moves once it is read.
  QImage shotOfReadRows(const QString& window, const QString& name = QString()) {
    const QPoint first = desktop.geometry(window).topLeft() + QPoint(72, smoke::kFirstRow.y() - 29);
    QImage shot;
    testsupport::spinUntil(
        [&] {
          shot = settledShot(name);
          return smoke::rowPreviewShown(shot, first) &&
                 smoke::rowPreviewShown(shot, first + QPoint(0, smoke::kRowHeight));
        },
        30000);
    return shot;
  }
  // Clicks the row showing the account's demo peer's avatar (else the row given; none below 0:
  // false), once the list has its rows in their places.
  bool clickPeersRow(const QString& window, const QString& account, int row = 0) {
    const int found = rowOfPeer(shotOfReadRows(window), window, demoPeer(account));
    if (found < 0 && row < 0) return false;
    return desktop.click(desktop.geometry(window).topLeft() + smoke::kFirstRow +
                         QPoint(0, (found >= 0 ? found : row) * smoke::kRowHeight));
  }
  // Opens the conversation with the account's demo peer (clickPeersRow) in the right pane; shown
  // in the active window, it reads what was unread there, which leaves the demo group's. For bob
  // both hold two unread texts: the count alone does not tell which of them opened.
  void openChat(smoke::Client& client, const QString& account, const QString& window, int row = 0) {
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(clickPeersRow(window, account, row));
    const auto read = [&] { return unreadCount(client, account) == smoke::kDemoGroupUnread; };
    bool opened = testsupport::spinUntil(read, 15000);
    if (!opened) {
      // On a loaded machine the list may still have been placing its rows under the click: as a
      // person would, look at the list and click the row once more.
      ASSERT_TRUE(clickPeersRow(window, account, row));
      opened = testsupport::spinUntil(read, 45000);
    }
    if (!opened) {
      // What the failure looked like, for tracing it: the screen and every window's title.
      const QString shot = QStringLiteral("smoke-open-chat-unread-%1.png").arg(account);
      screenshot(shot);
      QStringList titles;
      for (const QString& id : desktop.visibleWindows(client.app)) titles << desktop.title(id);
      ADD_FAILURE() << qPrintable(account) << "'s open chat left the history unread: the count is "
                    << unreadCount(client, account) << ", wanted " << smoke::kDemoGroupUnread << "; windows "
                    << qPrintable(titles.join(QStringLiteral(" | "))) << "; the screen in " << qPrintable(shot);
    }
    // After a restart of the service the peer's socket comes back a moment later; a text that
    // reaches the service before it does is not fetched by the peer (nothing outside the
    // programs tells when the socket is back).
    testsupport::spinFor(1000);
  }

  // Types the text into the open chat's input and sends it with Enter.
  void typeAndSend(const QString& window, const QString& text) {
    const QRect frame = desktop.geometry(window);
    ASSERT_TRUE(desktop.focus(window));
    // The input's middle: the chat's pane less the posts side list at its right.
    const int inputRight = frame.width() - chatposts::kPanelWidth;
    ASSERT_TRUE(desktop.click(QPoint(frame.left() + (smoke::kChatPaneLeft + inputRight) / 2, frame.bottom() - 24)));
    ASSERT_TRUE(desktop.type(text));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  }

  // The unread count in the title of the client's main window ("Alice (3) — Dunmar", or without the
  // count when nothing is unread) that names the account, or -1 while there is no such window;
  // `window` gets its id.
  int unreadCount(Client& client, const QString& account, QString* window = nullptr) {
    static const QRegularExpression title(QStringLiteral("^(\\S.*?)(?: \\((\\d+)\\))? \u2014 Dunmar$"));
    for (const QString& id : desktop.visibleWindows(client.app)) {
      const QRegularExpressionMatch match = title.match(desktop.title(id));
      if (!match.hasMatch() || !match.captured(1).startsWith(account, Qt::CaseInsensitive)) continue;
      if (window) *window = id;
      return match.captured(2).toInt();
    }
    return -1;
  }

  // The count once the whole demo history is in: the history may still be arriving when the
  // first count shows. Once a client had it, the count as it stands. -1 when the history does not
  // come within the timeout.
  int settledUnreadCount(Client& client, const QString& account, int timeoutMs = 60000) {
    if (client.historyIn) return unreadCount(client, account);
    const int whole = demoHistoryUnread(account);
    client.historyIn = testsupport::spinUntil([&] { return unreadCount(client, account) == whole; }, timeoutMs);
    return client.historyIn ? whole : -1;
  }
  // The count once it is `wanted`; what it is when it does not come to that within the timeout.
  int unreadCountWhen(Client& client, const QString& account, int wanted, int timeoutMs = 60000) {
    testsupport::spinUntil([&] { return unreadCount(client, account) == wanted; }, timeoutMs);
    return unreadCount(client, account);
  }

  // The first window of the client's program not among `before` that shows within the timeout
  // (a menu, a dialog), or empty.
  QString newWindow(Client& client, const QSet<QString>& before, int timeoutMs = 15000) {
    QString found;
    testsupport::spinUntil(
        [&] {
          for (const QString& id : desktop.visibleWindows(client.app))
            if (!before.contains(id)) found = id;
          return !found.isEmpty();
        },
        timeoutMs);
    return found;
  }

  // The first new window of the client's program whose title begins with `title` (any, when
  // empty) that shows within 15 s of a click at the point; empty when none does.
  QString windowAfterClick(Client& client, const QPoint& at, const QString& title = QString()) {
    const QSet<QString> before = desktop.visibleWindows(client.app);
    EXPECT_TRUE(desktop.click(at));
    QString found;
    testsupport::spinUntil(
        [&] {
          for (const QString& id : desktop.visibleWindows(client.app))
            if (!before.contains(id) && desktop.title(id).startsWith(title)) found = id;
          return !found.isEmpty();
        },
        15000);
    return found;
  }

  // Whether the tab bar's entry `fromBottom` points above the main window's bottom edge has its
  // icon (dark pixels around its middle, 36 points in from the left).
  bool tabEntryShown(const QString& main, int fromBottom) {
    const QRect frame = desktop.geometry(main);
    const QImage shot = screenshot(QStringLiteral("smoke-tabbar.png"));
    const QPoint middle(frame.left() + 36, frame.bottom() + 1 - fromBottom);
    for (int y = middle.y() - 10; y <= middle.y() + 10; ++y)
      for (int x = middle.x() - 10; x <= middle.x() + 10; ++x)
        if (shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 180) return true;
    return false;
  }

  // Right-clicks at the point and answers the message menu's window once it shows.
  QString openMenuAt(Client& client, const QPoint& at) {
    const QSet<QString> before = desktop.visibleWindows(client.app);
    if (!desktop.rightClick(at)) return {};
    const QString menu = newWindow(client, before, 10000);
    if (!menu.isEmpty()) settledShot();
    return menu;
  }
  // Chooses a menu entry with the arrow keys: `down` entries from the top, or `up` from the bottom.
  void choose(int down, int up = 0) {
    for (int i = 0; i < down; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
    for (int i = 0; i < up; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Up")));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    settledShot();
  }

  // Opens the app menu of the main window (its one menu, at the left end of the menu bar); the
  // menu's window.
  QString openAppMenu(Client& client, const QString& mainWindow) {
    const QSet<QString> before = desktop.visibleWindows(client.app);
    if (!desktop.click(desktop.geometry(mainWindow).topLeft() + QPoint(24, 10))) return {};
    return newWindow(client, before);
  }

  // alice's and bob's clients started by run.sh and signed in, each with the other's chat open;
  // their main windows.
  void startBothWithTheirChatOpen(QString& aliceMain, QString& bobMain, QString& password) {
    QString code;
    startFirstClient(password, code);
    ASSERT_FALSE(HasFatalFailure());
    aliceMain = signedInClient(alice, QStringLiteral("alice"), password, code);
    ASSERT_FALSE(aliceMain.isEmpty());
    start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
    ASSERT_FALSE(HasFatalFailure());
    bobMain = signedInClient(bob, QStringLiteral("bob"), password, code);
    ASSERT_FALSE(bobMain.isEmpty());
    // Each list has the whole history before its chat opens, so that what opening reads is all of it.
    for (auto [client, account] : {std::pair{&alice, QStringLiteral("alice")}, std::pair{&bob, QStringLiteral("bob")}})
      EXPECT_EQ(settledUnreadCount(*client, account), demoHistoryUnread(account))
          << qPrintable(account) << "'s window counts " << unreadCount(*client, account);
    openChat(bob, QStringLiteral("bob"), bobMain);
    ASSERT_FALSE(HasFatalFailure());
    openChat(alice, QStringLiteral("alice"), aliceMain);
  }

  // alice's client started by run.sh and signed in, with the demo history in and bob's chat (the
  // list's first row) open; her main window.
  QString startAliceWithBobsChatOpen() {
    QString password, code;
    startFirstClient(password, code);
    if (HasFatalFailure()) return {};
    const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
    if (main.isEmpty()) return {};
    // The demo history arrives first; then its conversation is the list's first row.
    const int unread = settledUnreadCount(alice, QStringLiteral("alice"));
    EXPECT_GT(unread, 0) << qPrintable(alice.output());
    if (unread <= 0) return {};
    openChat(alice, QStringLiteral("alice"), main);
    return HasFatalFailure() ? QString() : main;
  }

  // The program whose SmokeChild cases (the photograph, the drag source) run as this test's
  // children: this one, unless the fixture is used by a program without them.
  virtual QString childProgram() const { return QCoreApplication::applicationFilePath(); }

  // A photograph of the whole screen, taken by a child of this test on the virtual display.
  QImage screenshot(const QString& name) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString shot = QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + name;
    // Taken into a file of this process's own: tests running side by side may share a name.
    const QString own = shot + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
    QDir().mkpath(QStringLiteral(DNMR_SNAPSHOT_DIR));
    QFile::remove(own);
    QProcess grab;
    env.insert(QString::fromLatin1(kShotVariable), own);
    grab.setProcessEnvironment(env);
    grab.setProcessChannelMode(QProcess::MergedChannels);
    grab.start(childProgram(), {QStringLiteral("--gtest_filter=SmokeChild.Screenshot")});
    grab.waitForFinished(30000);
    const QImage image(own);
    EXPECT_FALSE(image.isNull()) << qPrintable(name) << ": " << qPrintable(QString::fromUtf8(grab.readAll()));
    // rename(2) replaces the shared name in one step.
    if (std::rename(QFile::encodeName(own).constData(), QFile::encodeName(shot).constData()) != 0) QFile::remove(own);
    return image;
  }

  // Whether two photographs are alike but for a blinking text caret: every pixel that differs
  // lies in one narrow upright strip.
  static bool alikeButCaret(const QImage& first, const QImage& second) {
    if (first.isNull() || first.size() != second.size()) return false;
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    QRect changed;
    for (int y = 0; y < a.height(); ++y) {
      const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      if (std::equal(lineA, lineA + a.width(), lineB)) continue;
      for (int x = 0; x < a.width(); ++x)
        if (lineA[x] != lineB[x]) changed |= QRect(x, y, 1, 1);
      if (changed.width() > 4 || changed.height() > 48) return false;
    }
    return true;
  }

  // The screen once it (or `area` of it: a GIF that plays elsewhere never does) holds still: shots
  // until two in a row are alike but for a caret; the last kept as `name` (without one, in a
  // process's own file, removed again). Fails the test when it keeps changing.
  QImage settledShot(const QString& given = QString(), int timeoutMs = 30000, const QRect& area = QRect()) {
    const QString name = given.isEmpty() ? scratchShot() : given;
    QImage last = screenshot(name);
    const bool settled = testsupport::spinUntil(
        [&] {
          QImage now = screenshot(name);
          const bool still = area.isNull() ? alikeButCaret(last, now) : alikeButCaret(last.copy(area), now.copy(area));
          last = std::move(now);
          return still;
        },
        timeoutMs);
    EXPECT_TRUE(settled) << "the screen kept changing (" << qPrintable(name) << ")";
    if (given.isEmpty()) QFile::remove(QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + name);
    return last;
  }

  // The screen once `area` of it differs from `before` and has then held still, kept as `name`:
  // what an input starts shows and is painted. Fails the test when nothing changes.
  QImage changedShot(const QImage& before, const QRect& area, const QString& given = QString(), int timeoutMs = 30000) {
    // A name of the call's own: a later unnamed shot would overwrite and remove a failure's photograph.
    static int calls = 0;
    const QString name =
        given.isEmpty()
            ? QStringLiteral("smoke-unchanged-%1-%2.png").arg(QCoreApplication::applicationPid()).arg(++calls)
            : given;
    const QImage was = before.copy(area);
    const bool changed =
        testsupport::spinUntil([&] { return !alikeButCaret(was, screenshot(name).copy(area)); }, timeoutMs);
    EXPECT_TRUE(changed) << "nothing changed on the screen (" << qPrintable(name) << ")";
    if (changed && given.isEmpty()) QFile::remove(QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + name);
    // A failure keeps the photograph it names.
    return settledShot(changed ? given : name, timeoutMs);
  }

  // Smoke tests run side by side and share the photographs' folder: a passing photograph is
  // named for its process.
  static QString scratchShot() {
    return QStringLiteral("smoke-settling-%1.png").arg(QCoreApplication::applicationPid());
  }

  // Opens the open chat's posts panel from its header's posts button, the header's first icon (a
  // group's header has no call button), unless the window is already wide enough for it, which it
  // is once the panel was opened (the choice is kept for every chat): the window grows for it.
  void ensurePostsPanel(const QString& window, bool group) {
    const QRect frame = desktop.geometry(window);
    if (frame.width() >= kChatPaneLeft + chatposts::kPanelWidth + chatposts::kMinChatWidth) return;
    // The screen as clicked, kept when the click opens nothing: what the header showed then.
    const QString clicked = QStringLiteral("smoke-posts-button-%1.png").arg(QCoreApplication::applicationPid());
    settledShot(clicked);
    ASSERT_TRUE(desktop.click(QPoint(frame.right() + 1 - (group ? 148 : 188), frame.top() + 54)));
    ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.geometry(window).width() > frame.width(); }, 15000))
        << "the header's posts button opened no posts panel (" << qPrintable(clicked) << ")";
    QFile::remove(QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + clicked);
    settledShot();
  }

  // The first of the deployment's hosts on whose port something listens (the emulator), or empty.
  QString takenHost() const { return smoke::takenHost(port); }

  QString root;
  quint16 port = 0;                  // the emulator's, in the test's deployment
  QString deploymentFile;            // the test's deployment
  QString systemBus;                 // the address of a system bus of the test's own, when it has one
  QProcessEnvironment testSettings;  // the emulator's test settings a test gives its scripts
  std::unique_ptr<dbusmocktest::PrivateBus> sessionBus;
  smoke::VirtualDisplay display;
  smoke::Desktop desktop{display};
  Client alice;
  Client bob;
};

}  // namespace smoke
