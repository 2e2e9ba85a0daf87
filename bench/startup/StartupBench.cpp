// Start-up of the real program against a bare Qt program, in one run: the time from starting the
// process until its first window is on screen and drawn, as each reports it on standard error
// with DNMR_STARTUP_TRACE=1 (the line comes once the window's first expose has been handled).
//
// Two cases of the program:
//   login window - a fresh profile folder each launch (so every launch is a first launch), the
//                  shipped deployment;
//   main window  - one profile prepared before the launches through the program's own layers: an
//                  account with a token, automatic login on, and an account database holding the
//                  messages of the form (100,000 in 500 rooms in the full form); the deployment's
//                  service port is a closed one, so the connection the program starts fails fast
//                  and cannot change the profile.
// Floor: a bare QApplication showing one empty QWidget of the main window's minimum size, each
// launch with a fresh profile folder. Launches of the three are interleaved; each is started once
// untimed first. The medians and their ratio are printed, with the aim for the main window
// (within 1 s), which is reported, never enforced.
//
// The run fails (status 1) only when the benchmark itself goes wrong: a launch that does not
// show a window within 30 s, ends first, or shows another window than the case expects, or a
// profile that no longer holds the account's token and messages after the launches.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../common/BenchSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"
#include "platform/UserDefaults.h"

namespace {

constexpr int kLaunchTimeoutMs = 30000;
const char kTrace[] = "DNMR_STARTUP_TRACE first window shown: ";
const char kAccount[] = "benchstartup";
const char kToken[] = "benchstartup-login-token";

struct Form {
  int launches = 0;
  int messages = 0;
  int rooms = 0;
};

struct World {
  QStringList problems;
  void problem(const QString& text) { problems.append(text); }
  QString root;
  QString mainProfile;
  QString mainDeployment;
  int profiles = 0;
};

World& world() {
  static World w;
  return w;
}

// The environment of one launch on the profile folder (created when missing).
QProcessEnvironment environmentFor(const QString& profile, const QString& deploymentFile) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* sub : {"home", "config", "data", "cache", "tmp"}) QDir().mkpath(profile + QLatin1Char('/') + sub);
  env.insert(QStringLiteral("HOME"), profile + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), profile + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
  // The single-instance socket, which an ended launch leaves behind, goes with the run's folder.
  env.insert(QStringLiteral("TMPDIR"), profile + QStringLiteral("/tmp"));
  // Never the session's Secret Service: a first launch purges the program's items.
  env.insert(QStringLiteral("DNMR_KEYCHAIN_FILE"), profile + QStringLiteral("/keychain.json"));
  env.insert(QStringLiteral("DNMR_NTP_SERVERS"), QString());
  env.insert(QStringLiteral("DNMR_STARTUP_TRACE"), QStringLiteral("1"));
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (deploymentFile.isEmpty()) {
    env.remove(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"));
  } else {
    env.insert(QStringLiteral("DNMR_DEPLOYMENT_CONFIG"), deploymentFile);
  }
  return env;
}

QString freshProfile() {
  World& w = world();
  return w.root + QStringLiteral("/profile-%1").arg(++w.profiles);
}

struct Launch {
  double seconds = -1;  // process start to the trace line
  double inMain = -1;   // the part after main() began, as the process measured it
  QString window;       // class of the first window
};

// Starts the binary and waits for its trace line; ends the process either way.
std::optional<Launch> launch(const char* what, const QString& binary, const QProcessEnvironment& env,
                             const QString& expectedWindow) {
  World& w = world();
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  QByteArray output;
  std::optional<Launch> result;
  QElapsedTimer timer;
  timer.start();
  process.start(binary, {});
  while (!result && timer.elapsed() < kLaunchTimeoutMs) {
    if (!process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, kLaunchTimeoutMs - timer.elapsed())))) {
      if (process.state() == QProcess::NotRunning) break;
      continue;
    }
    const double at = timer.nsecsElapsed() / 1e9;
    output += process.readAll();
    const qsizetype start = output.indexOf(kTrace);
    if (start < 0) continue;
    const qsizetype end = output.indexOf('\n', start);
    if (end < 0) continue;  // the rest of the line is still coming
    // "<class> after <n> ms in main"
    const QList<QByteArray> words = output.mid(start + qsizetype(sizeof(kTrace) - 1), end - start).split(' ');
    Launch l;
    l.seconds = at;
    l.window = QString::fromLatin1(words.value(0));
    l.inMain = words.value(2).toDouble() / 1000.0;
    result = l;
  }
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(10000);
  }
  output += process.readAll();
  if (!result) {
    w.problem(QStringLiteral("%1: no window within %2 s (%3); its last output:\n%4")
                  .arg(QString::fromLatin1(what))
                  .arg(kLaunchTimeoutMs / 1000)
                  .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                   : QStringLiteral("exit %1").arg(process.exitCode()))
                  .arg(QString::fromUtf8(output.right(1500))));
  } else if (result->window != expectedWindow) {
    w.problem(QStringLiteral("%1: the first window was %2, not %3")
                  .arg(QString::fromLatin1(what), result->window, expectedWindow));
    result.reset();
  }
  return result;
}

// --- The main window's profile: a signed-in account with automatic login and its messages ---

bool prepareMainProfile(const Form& form) {
  World& w = world();
  const QString account = QString::fromLatin1(kAccount);
  LoginManager& session = LoginManager::instance();
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  if (!session.setLoginAccountName(account) ||
      !prefs.setAccountKeyChainPassword(QString::fromLatin1(kToken), AccountPreferenceManager::kToken, account) ||
      !prefs.setUUID(QStringLiteral("5B1E0C1A-2D3F-4A5B-8C7D-0E1F2A3B4C5D"), account) ||
      !prefs.setAccountPreference(qint64(4242), AccountPreferenceManager::kAccountID, account) ||
      !session.setAutoLoginEnable(true)) {
    w.problem(QStringLiteral("main profile: the account's settings were not stored"));
    return false;
  }
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) {
    w.problem(QStringLiteral("main profile: the account database did not open"));
    return false;
  }
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  qint64 globalId = 9000000;
  for (int r = 0; r < form.rooms; ++r) {
    const QString peer = QStringLiteral("peer%1").arg(r, 4, 10, QLatin1Char('0'));
    const int inRoom = form.messages / form.rooms + (r < form.messages % form.rooms ? 1 : 0);
    // Every room's newest messages lie in the last days; some rooms end with unread ones.
    const int unread = r % 7 == 0 ? 3 : 0;
    for (int first = 0; first < inRoom; first += 1000) {
      const int stop = std::min(inRoom, first + 1000);
      bool ok = true;
      const bool committed = queue->inTransaction([&](database::Connection& db, bool& rollback) {
        const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson, db);
        if (!room || !room->chatRoomId()) {
          ok = false;
        }
        ChatPtr last;
        for (int i = first; i < stop && ok; ++i) {
          auto chat = std::make_shared<Chat>();
          const bool own = i % 3 == 0;
          chat->sender = own ? QString::fromLatin1(kAccount) : peer;
          chat->fromDevice = own ? 1 : 0;
          chat->chatroomId = static_cast<int>(*room->chatRoomId());
          chat->time = now - (inRoom - i) * 60.0 - r;
          chat->server_time = chat->time;
          chat->send_time = chat->time;
          chat->readCount = (!own && i >= inRoom - unread) ? 0 : 1;
          chat->sendStatus = 2;
          chat->messageType = Chat::kTypeText;
          chat->show = 1;
          chat->global_id = ++globalId;
          chat->hash_type = 10;
          chat->hashID = 100 + r;
          chat->hashContentKey = QStringLiteral("%1").arg(globalId, 40, 16, QLatin1Char('0'));
          chat->fromUUID =
              own ? QStringLiteral("5B1E0C1A-2D3F-4A5B-8C7D-0E1F2A3B4C5D") : peer + QStringLiteral("-device");
          chat->unique_id = QStringLiteral("u-%1-%2").arg(r).arg(i);
          chat->setText(QString::fromUtf8(
              QJsonDocument(
                  QJsonObject{
                      {"msg",
                       QStringLiteral("message %1 in the room of %2, a line of ordinary length").arg(i).arg(peer)}})
                  .toJson(QJsonDocument::Compact)));
          ok = chat->createWithDB(db);
          last = chat;
        }
        if (ok && last) room->updateLastMessageID(last, db);
        rollback = !ok;
      });
      if (!ok || !committed) {
        w.problem(QStringLiteral("main profile: the messages of %1 were not stored").arg(peer));
        return false;
      }
    }
  }
  DataBaseManager::instance().resetForTesting();  // closed before the program opens it
  if (!platform::UserDefaults::standard().synchronize()) {
    w.problem(QStringLiteral("main profile: the settings were not written"));
    return false;
  }

  // The shipped deployment with a service port nobody listens on.
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) {
    w.problem(QStringLiteral("no free port for the closed service port"));
    return false;
  }
  const quint16 closedPort = probe.serverPort();
  probe.close();
  quint64 generation = 0;
  QJsonObject deployment = QJsonObject::fromVariantMap(platform::Deployment::allSettings(generation));
  deployment.insert(QStringLiteral("servicePort"), QString::number(closedPort));
  QFile file(w.root + QStringLiteral("/deployment-closed-port.json"));
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(deployment).toJson()) < 0) {
    w.problem(QStringLiteral("the deployment file was not written"));
    return false;
  }
  w.mainDeployment = file.fileName();
  return true;
}

// After the launches: the profile still holds the account's token, automatic login and messages.
void verifyMainProfile(const Form& form) {
  World& w = world();
  AccountPreferenceManager::instance().clearCacheForTesting();
  if (AccountPreferenceManager::instance().getTokenByAccountName(QString::fromLatin1(kAccount)) !=
      QString::fromLatin1(kToken))
    w.problem(QStringLiteral("main profile: the token is gone after the launches"));
  qint64 count = -1;
  if (const auto queue = DataBaseManager::instance().getDBQueue()) {
    queue->inDatabase([&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT count(*) AS n FROM Message"), {});
      if (rs.next()) count = rs.longLongIntForColumn(QStringLiteral("n"));
    });
  }
  if (count != form.messages)
    w.problem(QStringLiteral("main profile: %1 messages after the launches, not %2").arg(count).arg(form.messages));
  DataBaseManager::instance().resetForTesting();
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
  std::vector<double> total;
  std::vector<double> inMain;
  void add(const std::optional<Launch>& l) {
    if (!l) return;
    total.push_back(l->seconds);
    inMain.push_back(l->inMain);
  }
};

}  // namespace

int main(int argc, char** argv) {
  World& w = world();
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const Form form = full ? Form{15, 100000, 500} : Form{5, 2000, 20};

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  w.root = root.path();
  w.mainProfile = w.root + QStringLiteral("/main-profile");
  // This process prepares the main window's profile with the program's own layers, so its own
  // folders are that profile's.
  benchsupport::useRunFolder(w.mainProfile);

  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();
  const QString program = QStringLiteral(DNMR_APP_BINARY);
  const QString bare = QStringLiteral(DNMR_BARE_BINARY);

  QElapsedTimer preparing;
  preparing.start();
  if (prepareMainProfile(form)) {
    std::printf("Main window profile: %d messages in %d rooms, prepared in %.1f s\n", form.messages, form.rooms,
                preparing.elapsed() / 1000.0);
    std::fflush(stdout);
    const QString login = QStringLiteral("LoginWindowController");
    const QString main = QStringLiteral("MainWindowController");
    const QString plain = QStringLiteral("QWidget");
    const QProcessEnvironment mainEnv = environmentFor(w.mainProfile, w.mainDeployment);

    // Untimed first launches: the binaries and the profile's files come into the page cache.
    launch("program, login window (first)", program, environmentFor(freshProfile(), QString()), login);
    launch("bare Qt (first)", bare, environmentFor(freshProfile(), QString()), plain);
    launch("program, main window (first)", program, mainEnv, main);

    Series loginSide, mainSide, bareSide;
    for (int i = 0; i < form.launches && w.problems.isEmpty(); ++i) {
      loginSide.add(launch("program, login window", program, environmentFor(freshProfile(), QString()), login));
      bareSide.add(launch("bare Qt", bare, environmentFor(freshProfile(), QString()), plain));
      mainSide.add(launch("program, main window", program, mainEnv, main));
    }
    verifyMainProfile(form);

    if (w.problems.isEmpty()) {
      const double bareTime = median(bareSide.total);
      std::printf("\nStart-up until the first window is shown and drawn (%s platform), median of %d launches:\n",
                  qPrintable(mainEnv.value(QStringLiteral("QT_QPA_PLATFORM"))), form.launches);
      std::printf("  %-44s %10s %12s %14s\n", "case", "seconds", "in main()", "program/bare");
      std::printf("  %-44s %10.3f %12.3f %14s\n", "bare Qt, one empty window", bareTime, median(bareSide.inMain), "");
      const double loginTime = median(loginSide.total);
      std::printf("  %-44s %10.3f %12.3f %14.2f\n", "program, login window, fresh profile", loginTime,
                  median(loginSide.inMain), loginTime / bareTime);
      const double mainTime = median(mainSide.total);
      const QString mainCase = QStringLiteral("program, main window, %1 messages").arg(form.messages);
      std::printf("  %-44s %10.3f %12.3f %14.2f\n", qPrintable(mainCase), mainTime, median(mainSide.inMain),
                  mainTime / bareTime);
      std::printf("  main window within 1 s (aim): %s (slowest launch %.3f s)\n", mainTime <= 1.0 ? "met" : "NOT met",
                  *std::max_element(mainSide.total.begin(), mainSide.total.end()));
      std::printf("Checks passed: every launch showed the window of its case; the profile kept its account.\n");
    }
  }
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& p : w.problems.mid(0, 10)) std::fprintf(stderr, "  %s\n", qPrintable(p));
  }
  dnmrlog::uninstall(logger.get());
  return w.problems.isEmpty() ? 0 : 1;
}
