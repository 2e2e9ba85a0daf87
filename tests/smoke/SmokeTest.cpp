// The program as a newcomer meets it. On a virtual display, with a home folder of its own, the
// README's commands start the local service emulator with its demo accounts and two clients
// (scripts/run.sh, then scripts/run.sh --profile bob). alice signs in with the password and code
// run.sh prints and finds bob's conversation of the demo history; the app menu has no blank item
// and its About item opens the about window; a text sent with scripts/demo-send.sh arrives while
// she is signed in, and she logs out. bob signs in in the second client, finds alice's
// conversation and searches his chat list for her and for a name nobody has (which says so). When
// both clients have quit, the emulator run.sh started has stopped, and neither client warned of
// anything on the way. alice's database holds the conversation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "DesktopNotificationsTestSupport.h"
#include "SmokeFixture.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Keychain.h"

namespace {

// Texts of the demo history (scripts/demo-seed.sh): bob's first and alice's last to each other.
const char kSeededFromBob[] = "Hi Alice, yes! This was the view last time:";
const char kSeededLast[] = "Perfect, see you there.";
const char kLiveText[] = "hello alice, bob here";
// The app menu's items with a title: about, settings, feedback, logout, hide, quit.
constexpr int kMenuItems = 6;

// The lines of text in a menu's picture: bands of rows holding dark pixels, a few pixels high at
// least (separators are thin and light).
int textLines(const QImage& menu) {
  int lines = 0;
  int run = 0;
  for (int y = 0; y <= menu.height(); ++y) {
    bool ink = false;
    for (int x = 4; y < menu.height() && x < menu.width() - 4 && !ink; ++x) ink = qGray(menu.pixel(x, y)) < 110;
    if (ink) {
      ++run;
      continue;
    }
    if (run >= 5) ++lines;
    run = 0;
  }
  return lines;
}

using smoke::kClearButton;
using smoke::kListArea;
using smoke::kSearchField;

// Whether a picture of the list area shows a row's coloured avatar (the search results' rows of
// people and chats have one; section headers and the account-ID row are grey text).
bool showsAvatar(const QImage& area) {
  int coloured = 0;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) {
      const QColor colour(area.pixel(x, y));
      if (colour.hsvSaturation() > 90 && colour.value() > 90) ++coloured;
    }
  }
  // A disc of 40 px is far more than this; stray anti-aliased pixels of text are far fewer.
  return coloured > 200;
}

// Whether a shot shows the search's line for a text that found nothing: grey text centred in the
// results pane under its first row (the ID row), where a row would have its avatar at the left.
bool saysNothingFound(const QImage& shot, const QPoint& corner) {
  const QRect band = QRect(76, 225, 320, 45).translated(corner);
  const QRect ink = smoke::pixelsIn(shot, band, [](QRgb pixel) { return qGray(pixel) < 200; });
  const int paneMiddle = corner.x() + 236;
  return ink.width() > 60 && std::abs(ink.center().x() - paneMiddle) <= 12;
}

using smoke::kSource;
using smoke::SmokeTest;

}  // namespace

TEST_F(SmokeTest, TwoClientsFromTheReadmeSignInFindTheDemoHistoryAndStopTheEmulatorTheyStarted) {
  // A desktop's system bus with its logind, which the clients follow for sleep and wake.
  dbusmocktest::PrivateBus systemBusOfItsOwn;
  ASSERT_TRUE(systemBusOfItsOwn.isUp());
  ASSERT_TRUE(systemBusOfItsOwn.startMock(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"),
                                          QStringLiteral("/org/freedesktop/login1"),
                                          QStringLiteral("org.freedesktop.login1.Manager"), true));
  systemBus = systemBusOfItsOwn.address();
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(alice.output().contains(QStringLiteral("alice@demo.test")));

  const QString aliceLogin = loginWindow(alice);
  ASSERT_FALSE(aliceLogin.isEmpty()) << qPrintable(alice.output());
  const QSize loginSize = desktop.geometry(aliceLogin).size();
  settledShot(QStringLiteral("smoke-login-window.png"));
  signIn(aliceLogin, QStringLiteral("alice@demo.test"), password, code);
  ASSERT_FALSE(HasFatalFailure());

  // The main window: bob's texts and photo of the history are unread in alice's chat list.
  QString aliceMain;
  int seededUnread = -1;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return (seededUnread = unreadCount(alice, QStringLiteral("alice"), &aliceMain)) > 0; }, 90000))
      << "no main window naming alice with bob's unread conversation\n"
      << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-main-window-alice.png"));

  // The app menu: every item has a title.
  QString menu = openAppMenu(alice, aliceMain);
  ASSERT_FALSE(menu.isEmpty()) << "the app menu did not open";
  const QRect menuGeometry = desktop.geometry(menu);
  ASSERT_FALSE(menuGeometry.isEmpty());
  int lines = 0;
  testsupport::spinUntil(
      [&] {
        return (lines = textLines(screenshot(QStringLiteral("smoke-app-menu.png")).copy(menuGeometry))) == kMenuItems;
      },
      15000);
  EXPECT_EQ(lines, kMenuItems) << "lines of text in the app menu (see smoke-app-menu.png)";

  // Its first item opens the about window, which Escape closes.
  const QSet<QString> withMenu = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  QString about;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QString& id : desktop.visibleWindows(alice.app))
          if (!withMenu.contains(id)) about = id;
        return !about.isEmpty();
      },
      15000))
      << "About opened no window";
  EXPECT_TRUE(desktop.title(about).contains(QStringLiteral("Dunmar"))) << qPrintable(desktop.title(about));
  settledShot(QStringLiteral("smoke-about-window.png"));
  ASSERT_TRUE(desktop.focus(about));
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(about); }, 10000))
      << "Escape did not close the about window";
  // A window manager gives the focus back to the main window when a focused window closes; this
  // display has none, so the test does, or the program would rightly notify bob's text below.
  ASSERT_TRUE(desktop.focus(aliceMain));

  // A text sent as bob with the README's command arrives while alice is signed in: counted on
  // top of the history's count once that has stopped growing.
  seededUnread = settledUnreadCount(alice, QStringLiteral("alice"));
  ASSERT_GT(seededUnread, 0) << "the unread count in alice's title did not settle";
  QProcess send;
  send.setProcessEnvironment(environment());
  send.setProcessChannelMode(QProcess::MergedChannels);
  send.start(kSource + QStringLiteral("/scripts/demo-send.sh"),
             {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"), QStringLiteral("alice"),
              QString::fromLatin1(kLiveText)});
  ASSERT_TRUE(testsupport::spinUntil([&] { return send.state() == QProcess::NotRunning; }, 90000));
  ASSERT_EQ(send.exitCode(), 0) << qPrintable(QString::fromUtf8(send.readAll()));
  int liveUnread = -1;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return (liveUnread = unreadCount(alice, QStringLiteral("alice"))) == seededUnread + 1; }, 60000))
      << "the sent text is not counted in the title (" << liveUnread << ")\n"
      << qPrintable(alice.output());

  // Log out through the app menu's fourth item and its dialog, centred over the main window: its
  // logout button is the right one of the bottom row (36 px high, 24 px above the bottom edge).
  const QRect mainGeometry = desktop.geometry(aliceMain);
  ASSERT_TRUE(desktop.focus(aliceMain));
  menu = openAppMenu(alice, aliceMain);
  ASSERT_FALSE(menu.isEmpty()) << "the app menu did not open";
  const QSet<QString> beforeDialog = desktop.visibleWindows(alice.app);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  QString dialog;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QString& id : desktop.visibleWindows(alice.app))
          if (!beforeDialog.contains(id)) dialog = id;
        return !dialog.isEmpty();
      },
      15000))
      << "the logout dialog did not open";
  const QRect dialogGeometry = desktop.geometry(dialog);
  EXPECT_LE((dialogGeometry.center() - mainGeometry.center()).manhattanLength(), 2)
      << "the new window is not the dialog over the main window";
  ASSERT_TRUE(
      desktop.click(QPoint(dialogGeometry.left() + dialogGeometry.width() * 3 / 4, dialogGeometry.bottom() - 24 - 18)));
  QString aliceLoginAgain;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QSet<QString> windows = desktop.visibleWindows(alice.app);
        if (windows.size() != 1 || beforeDialog.contains(*windows.begin()) || *windows.begin() == dialog) return false;
        aliceLoginAgain = *windows.begin();
        return desktop.geometry(aliceLoginAgain).size() == loginSize;
      },
      30000))
      << "the login window did not come back\n"
      << qPrintable(alice.output());

  // The second client, with a profile of its own, on the same emulator: bob finds alice's texts.
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(bob.output().contains(QStringLiteral("starting the local service emulator")))
      << qPrintable(bob.output());
  const QString bobLogin = loginWindow(bob);
  ASSERT_FALSE(bobLogin.isEmpty()) << qPrintable(bob.output());
  settledShot();
  signIn(bobLogin, QStringLiteral("bob@demo.test"), password, code);
  ASSERT_FALSE(HasFatalFailure());
  QString bobMain;
  ASSERT_TRUE(testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob"), &bobMain) > 0; }, 90000))
      << "no main window naming bob with alice's unread conversation\n"
      << qPrintable(bob.output());
  // The list is photographed with the whole history in and read: it is compared with the list
  // again below.
  EXPECT_GE(settledUnreadCount(bob, QStringLiteral("bob")), 0) << "bob's history did not all arrive";
  const QImage bobShot = shotOfReadRows(bobMain, QStringLiteral("smoke-main-window-bob.png"));

  // bob searches from his chat list's field: "alice", the name her row shows, brings the results
  // over the list with her rows; a text no name holds leaves no row of a person or chat; the field
  // and its clear button stay in sight; emptying the field brings the list back.
  const QPoint bobCorner = desktop.geometry(bobMain).topLeft();
  const QRect listArea = kListArea.translated(bobCorner);
  const QRect clearButton = kClearButton.translated(bobCorner);
  ASSERT_FALSE(bobShot.isNull());
  ASSERT_TRUE(showsAvatar(bobShot.copy(listArea))) << "no row before the search (smoke-main-window-bob.png)";
  ASSERT_TRUE(desktop.focus(bobMain));
  ASSERT_TRUE(desktop.click(bobCorner + kSearchField));
  ASSERT_TRUE(desktop.type(QStringLiteral("alice")));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-search-match.png"));
        return shot.copy(clearButton) != bobShot.copy(clearButton) && shot.copy(listArea) != bobShot.copy(listArea) &&
               showsAvatar(shot.copy(listArea));
      },
      15000))
      << "searching \"alice\" did not show her in the results (smoke-search-match.png)";
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(desktop.type(QStringLiteral("zzqx")));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-search-none.png"));
        return shot.copy(clearButton) != bobShot.copy(clearButton) && !showsAvatar(shot.copy(listArea)) &&
               saysNothingFound(shot, bobCorner);
      },
      15000))
      << "a search matching nothing showed a row or did not say it found nothing (smoke-search-none.png)";
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Delete")));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage shot = screenshot(QStringLiteral("smoke-search-cleared.png"));
        return shot.copy(clearButton) == bobShot.copy(clearButton) && shot.copy(listArea) == bobShot.copy(listArea);
      },
      15000))
      << "emptying the search field did not bring the list back (smoke-search-cleared.png)";

  // Both quit with the app menu's key equivalent; the emulator stops with the last of them.
  ASSERT_TRUE(desktop.focus(bobMain));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return bob.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(bob.output());
  EXPECT_EQ(bob.run.exitCode(), 0) << qPrintable(bob.output());
  EXPECT_FALSE(takenHost().isEmpty()) << "the emulator stopped while alice's client runs";
  ASSERT_TRUE(desktop.focus(aliceLoginAgain));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(alice.output());
  EXPECT_EQ(alice.run.exitCode(), 0) << qPrintable(alice.output());
  EXPECT_TRUE(alice.output().contains(QStringLiteral("stopping the emulator"))) << qPrintable(alice.output());
  EXPECT_TRUE(testsupport::spinUntil([&] { return takenHost().isEmpty(); }, 30000))
      << "port " << port << " is still taken after both clients quit";
  // Nothing went wrong on the way: the terminal got no warning (and, as for every smoke test, no
  // line below warning level).
  for (smoke::Client* client : {&alice, &bob}) {
    QStringList quiet, warnings;
    smoke::terminalLines(client->output(), &quiet, &warnings);
    EXPECT_TRUE(warnings.isEmpty()) << "warnings on a healthy run:\n" << qPrintable(warnings.join('\n'));
  }

  // alice's database, read with her folders and keychain: bob's room holds the history and the
  // sent text, unread, the last message being the sent text.
  for (const char* sub : {"CONFIG", "DATA", "CACHE"})
    qputenv(QByteArray("XDG_").append(sub).append("_HOME").constData(),
            (root + QLatin1Char('/') + QString::fromLatin1(sub).toLower()).toUtf8());
  platform::Keychain::useFileStoreForTesting(alice.keychain);
  const QString path = DataBaseManager::databasePathForAccount(QStringLiteral("alice"));
  ASSERT_TRUE(path.startsWith(root)) << qPrintable(path);
  ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
  const QString passPhrase = DataBaseManager::getSecureUUID();
  platform::Keychain::resetForTesting();
  ASSERT_FALSE(passPhrase.isEmpty());
  const auto queue = database::DatabaseQueue::open(
      path, [passPhrase] { return passPhrase.toUtf8(); }, database::Connection::kOpenReadOnly);
  ASSERT_TRUE(queue);
  ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) {
    const ChatRoomPtr room = ChatRoom::readByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson, db);
    ASSERT_TRUE(room && room->chatRoomId());
    // The title counts the demo group's unread messages too: the group is listed from the start.
    EXPECT_EQ(room->badge, liveUnread - smoke::kDemoGroupUnread);
    ASSERT_TRUE(room->lastMessage);
    EXPECT_EQ(room->lastMessage->getMessageString(), QString::fromLatin1(kLiveText));
    for (const char* wanted : {kSeededFromBob, kSeededLast, kLiveText}) {
      int found = 0;
      // Her own text, sent from another computer, is in the room as well as bob's.
      auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message"), {});
      while (rs.next()) {
        const ChatPtr row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
        if (row && row->getMessageString() == QString::fromLatin1(wanted) &&
            row->chatroomId.value_or(-1) == *room->chatRoomId())
          ++found;
      }
      EXPECT_EQ(found, 1) << wanted;
    }
  }));
  queue->close();
}

// Runs only as the child of the test above: a photograph of the whole virtual screen.
TEST(SmokeChild, Screenshot) {
  const QString path = qEnvironmentVariable(smoke::kShotVariable);
  if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of the smoke test";
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QPixmap shot = screen->grabWindow(0);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(path));
}
