#pragma once
// The call smoke tests' fixture: the smoke tests' desktop and clients, with the test's deployment
// standing test pictures and tones in for the camera and the microphone (there are none under
// Xvfb) and no outside STUN server, a third client for carol, and the places a person uses to
// call: the chat header's call button, its confirmation and the call window ("Call — Dunmar").
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"

namespace smoke {

// The call button of the chat header: second from the right of its row of 32 px buttons (12 px
// from the window's right edge, 8 px apart), in the middle of the 64 px header under the menu bar.
inline constexpr int kHeaderCallFromRight = 12 + 32 + 8 + 16;
inline constexpr int kHeaderMiddle = 56;

// The call window's tool bar: three 104 px buttons 36 px apart in the middle of the bottom 116 px.
// Ringing at the callee: answer, camera, hang up; otherwise camera, mute, hang up.
inline constexpr int kToolBarHeight = 116;
inline constexpr int kToolButtonWidth = 104;
inline constexpr int kToolButtonGap = 36;
enum ToolButton { kFirst = 0, kSecond = 1, kHangUp = 2 };

// A call record of the account's chat with the peer, as its database holds it.
struct CallRow {
  QString text;
  int status = -1;
  QString key;
  QString sender;
};

class SmokeCallTest : public SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    if (HasFatalFailure()) return;
    carol.keychain = root + QStringLiteral("/keychain-carol.json");
    QFile file(deploymentFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject deployment = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    deployment.insert(QStringLiteral("callUseTestMediaSources"), true);
    // Calls between two programs of one machine need no outside STUN server (nor a name lookup).
    deployment.insert(QStringLiteral("defaultStunServers"), QJsonArray());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(file.write(QJsonDocument(deployment).toJson()), 0);
  }
  void TearDown() override {
    for (Client* client : {&carol, &bob, &alice}) {
      if (client->run.state() != QProcess::NotRunning) {
        client->run.terminate();
        if (!client->run.waitForFinished(30000)) client->run.kill();
        client->run.waitForFinished(5000);
      }
      if (client->app > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(client->app))) ::kill(client->app, SIGKILL);
    }
    qunsetenv("DNMR_EMULATOR_CALL_RING_MS");
    SmokeTest::TearDown();
  }

  // How long calls ring on the emulator the first client starts (set before it starts).
  static void setRingTime(int ms) { qputenv("DNMR_EMULATOR_CALL_RING_MS", QByteArray::number(ms)); }

  // The client's call window once it shows, or empty.
  QString callWindow(Client& client, int timeoutMs = 30000) {
    QString found;
    testsupport::spinUntil(
        [&] {
          found = openCallWindow(client);
          return !found.isEmpty();
        },
        timeoutMs);
    return found;
  }
  QString openCallWindow(Client& client) {
    for (const QString& id : desktop.visibleWindows(client.app))
      if (desktop.title(id).startsWith(QStringLiteral("Call \u2014 "))) return id;
    return {};
  }
  // A tool button's round picture, above its title.
  QRect toolButton(const QString& window, int index) {
    const QRect frame = desktop.geometry(window);
    const int total = 3 * kToolButtonWidth + 2 * kToolButtonGap;
    const int left = frame.left() + (frame.width() - total) / 2 + index * (kToolButtonWidth + kToolButtonGap);
    return QRect(left + kToolButtonWidth / 2 - 24, frame.bottom() - kToolBarHeight + 18, 48, 48);
  }
  bool press(const QString& window, int index) {
    return desktop.focus(window) && desktop.click(toolButton(window, index).center());
  }

  // The titles of the client's windows, for failure messages.
  QString windowTitles(Client& client) {
    QStringList titles;
    for (const QString& id : desktop.visibleWindows(client.app))
      titles << QLatin1Char('"') + desktop.title(id) + QLatin1Char('"');
    return titles.join(QStringLiteral(", "));
  }
  bool callWindowGone(Client& client, int timeoutMs = 30000) {
    return testsupport::spinUntil([&] { return openCallWindow(client).isEmpty(); }, timeoutMs);
  }

  // Presses the call button of the open chat's header and says yes to "You want to call ...".
  void callFromHeader(Client& client, const QString& mainWindow) {
    ASSERT_TRUE(desktop.focus(mainWindow));
    const QRect frame = desktop.geometry(mainWindow);
    const QSet<QString> before = desktop.visibleWindows(client.app);
    ASSERT_TRUE(desktop.click(QPoint(frame.right() - kHeaderCallFromRight, frame.top() + kHeaderMiddle)));
    const QString dialog = newWindow(client, before, 10000);
    ASSERT_FALSE(dialog.isEmpty()) << "the call button asked nothing";
    // Named by the test: the call smoke tests run side by side and each reads its own photograph.
    const QRect yes = blueButton(
        dialog,
        QStringLiteral("smoke-call-confirm-%1.png")
            .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name())));
    ASSERT_FALSE(yes.isEmpty()) << "no blue button in the confirmation";
    ASSERT_TRUE(desktop.click(yes.center()));
  }

  // alice calls bob from the header of her open chat with him: her window calling, his ringing.
  void aliceCallsBob(const QString& aliceMain, QString& aliceCall, QString& bobCall) {
    callFromHeader(alice, aliceMain);
    ASSERT_FALSE(HasFatalFailure());
    aliceCall = callWindow(alice);
    ASSERT_FALSE(aliceCall.isEmpty()) << "alice's call window did not open; her windows: "
                                      << qPrintable(windowTitles(alice)) << "\n"
                                      << qPrintable(alice.output());
    bobCall = callWindow(bob);
    ASSERT_FALSE(bobCall.isEmpty()) << "bob's call window did not ring\n" << qPrintable(bob.output());
  }

  // The blue button of a dialog window once it is painted (photographed as `shot`), or empty.
  // The screen need not hold still: a call's clock may be ticking beside it.
  QRect blueButton(const QString& dialog, const QString& shot) {
    QRect found;
    testsupport::spinUntil(
        [&] {
          found = pixelsIn(screenshot(shot), desktop.geometry(dialog), ownBubbleColour);
          return !found.isEmpty();
        },
        15000);
    return found;
  }

  // Whether `area` of the screen comes to differ from `before` within the time.
  bool areaChanges(const QImage& before, const QRect& area, int timeoutMs = 15000) {
    const QImage was = before.copy(area);
    const bool changed = testsupport::spinUntil([&] { return screenshot(scratchShot()).copy(area) != was; }, timeoutMs);
    QFile::remove(QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + scratchShot());
    return changed;
  }

  // Whether the area shows a live picture: two photographs one after the other differ there, and
  // it is not all dark (the test camera's picture is a moving white ball).
  bool livePicture(const QRect& area) {
    const QImage first = screenshot(scratchShot());
    const QImage second = screenshot(scratchShot());
    QFile::remove(QStringLiteral(DNMR_SNAPSHOT_DIR) + QLatin1Char('/') + scratchShot());
    if (first.isNull() || second.isNull() || area.isEmpty()) return false;
    bool differs = false;
    bool bright = false;
    for (int y = area.top(); y <= area.bottom(); y += 2)
      for (int x = area.left(); x <= area.right(); x += 2) {
        const QRgb a = first.pixel(x, y);
        const QRgb b = second.pixel(x, y);
        differs = differs || a != b;
        bright = bright || qGray(a) > 160 || qGray(b) > 160;
      }
    return differs && bright;
  }

  // The call records of the account's chat with the peer, once its client has quit.
  QList<CallRow> callRows(Client& client, const QString& account, const QString& peer, const QString& profile) {
    QList<CallRow> rows;
    const bool opened = readAccountDatabase(
        root, client.keychain, account,
        [&](database::Connection& db) {
          const ChatRoomPtr room = ChatRoom::readByAccountName(peer, ChatRoom::kTypePerson, db);
          if (!room || !room->chatRoomId()) return;
          auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ? AND msg_type = ? "
                                                   "AND show = 1 ORDER BY id"),
                                    {*room->chatRoomId(), Chat::kTypeCall});
          while (rs.next()) {
            const ChatPtr row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
            if (row) rows.append({row->text(), row->sendStatus.value_or(-1), row->hashContentKey, row->sender});
          }
        },
        profile);
    EXPECT_TRUE(opened) << qPrintable(account) << "'s database";
    return rows;
  }

  void quit(Client& client, const QString& window) {
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client.run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client.output());
  }

  Client carol;
};

}  // namespace smoke
