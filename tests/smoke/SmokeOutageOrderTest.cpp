// An outage of the service in the real program between two people: alice and bob sign in to two
// clients started with the README's commands and open their conversation; the service stops, and
// alice sends a photo from the input's file button and then types three texts. The service comes
// back (scripts/emulator.sh, with what it held); her client reconnects on its own and bob's open
// chat gets the four in the order she sent them, the photo first, as his database shows.
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"

namespace {

const QStringList kTexts = {QStringLiteral("First after the photo, while the service is away"),
                            QStringLiteral("Second, still away"), QStringLiteral("Third, and the last")};
const QColor kPhotoColour(30, 160, 200);

class SmokeOutageOrder : public smoke::SmokeTest {
 protected:
  // The input toolbar's first button (file), 40 points apart from the chat pane's left edge.
  static QPoint fileTool(const QRect& frame) {
    return QPoint(frame.left() + smoke::kChatPaneLeft + 12 + 24, frame.bottom() - 65);
  }
  void stopEmulator() {
    QProcess stop;
    stop.setProcessEnvironment(environment());
    stop.start(smoke::kSource + QStringLiteral("/scripts/emulator.sh"), {QStringLiteral("--stop")});
    ASSERT_TRUE(stop.waitForFinished(30000));
  }
  // As run.sh starts it: in the background, with the demo accounts and what the service held.
  void startEmulator() {
    emulatorRun.setProcessEnvironment(environment());
    emulatorRun.setProcessChannelMode(QProcess::MergedChannels);
    emulatorRun.setWorkingDirectory(smoke::kSource);
    emulatorRun.start(smoke::kSource + QStringLiteral("/scripts/emulator.sh"), {QStringLiteral("--demo")});
    ASSERT_TRUE(emulatorRun.waitForStarted(10000));
  }
  void TearDown() override {
    SmokeTest::TearDown();  // stops the emulator
    if (emulatorRun.state() != QProcess::NotRunning) {
      emulatorRun.terminate();
      if (!emulatorRun.waitForFinished(30000)) emulatorRun.kill();
    }
  }

  // The kinds and texts (a photo as "photo") of the account's rows from `from` in its chat with
  // the other, in the order they were stored; read while its client runs.
  QStringList rowsFrom(smoke::Client& client, const QString& account, const QString& from) {
    const bool isBob = account == QStringLiteral("bob");
    QStringList rows;
    smoke::readAccountDatabase(
        root, client.keychain, account,
        [&](database::Connection& db) {
          const ChatRoomPtr room = ChatRoom::readByAccountName(isBob ? QStringLiteral("alice") : QStringLiteral("bob"),
                                                               ChatRoom::kTypePerson, db);
          if (!room || !room->chatRoomId()) return;
          auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ? ORDER BY id"),
                                    {*room->chatRoomId()});
          QList<qint64> ids;
          while (rs.next()) ids.append(rs.longLongIntForColumn(QStringLiteral("id")));
          rs.close();
          for (const qint64 id : ids) {
            const ChatPtr row = Chat::read(id, db);
            if (!row || row->show != 1 || row->sender != from) continue;
            if (row->messageType == Chat::kTypeImage) rows << QStringLiteral("photo");
            if (row->messageType == Chat::kTypeText && kTexts.contains(row->getMessageString()))
              rows << row->getMessageString();
          }
        },
        isBob ? account : QString());
    return rows;
  }

  QProcess emulatorRun;
};

TEST_F(SmokeOutageOrder, APhotoAndTextsSentDuringAnOutageArriveInTheOrderSent) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  const QString picture = smoke::solidPng(root, QStringLiteral("outage.png"), QSize(320, 240), kPhotoColour);
  ASSERT_FALSE(picture.isEmpty());

  stopEmulator();
  ASSERT_FALSE(HasFatalFailure());
  // The photo, from the input's file button and the path typed into its panel.
  QSet<QString> before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(desktop.click(fileTool(desktop.geometry(aliceMain))));
  const QString panel = newWindow(alice, before, 30000);
  ASSERT_FALSE(panel.isEmpty()) << "the file button opened no panel";
  settledShot(QStringLiteral("smoke-outage-panel.png"));
  ASSERT_TRUE(desktop.focus(panel));
  ASSERT_TRUE(desktop.type(picture));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  // The panel goes with the choice; while it is up, it would take the keys meant for the input.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(panel); }, 15000))
      << "the file panel stayed open";
  const QStringList photo{QStringLiteral("photo")};
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return rowsFrom(alice, QStringLiteral("alice"), QStringLiteral("alice")) == photo; }, 30000))
      << "the photo was not stored\n"
      << qPrintable(alice.output());
  // Texts behind it, while its upload waits for the service, each once the one before left the
  // input: until its row is stored, another Return sends nothing.
  QStringList sent = photo;
  for (const QString& text : kTexts) {
    typeAndSend(aliceMain, text);
    ASSERT_FALSE(HasFatalFailure());
    sent << text;
    QStringList stored;
    if (testsupport::spinUntil(
            [&] {
              stored = rowsFrom(alice, QStringLiteral("alice"), QStringLiteral("alice"));
              return stored == sent;
            },
            30000))
      continue;
    // What the failure looked like, for tracing it: the screen and every window's title.
    const QString shot = QStringLiteral("smoke-outage-text-not-stored.png");
    screenshot(shot);
    QStringList titles;
    for (const QString& id : desktop.visibleWindows(alice.app)) titles << desktop.title(id);
    FAIL() << "\"" << qPrintable(text) << "\" was not stored after "
           << qPrintable(sent.mid(0, sent.size() - 1).join(" | "))
           << "; stored: " << qPrintable(stored.join(QStringLiteral(" | "))) << "; windows "
           << qPrintable(titles.join(QStringLiteral(" | "))) << "; the screen in " << qPrintable(shot) << "\n"
           << qPrintable(alice.output());
  }
  // Its upload waits for the service: the bubble's progress keeps moving.
  screenshot(QStringLiteral("smoke-outage-alice-away.png"));

  // The service is back with what it held; alice's client finds it on its own.
  startEmulator();
  ASSERT_FALSE(HasFatalFailure());
  QStringList arrived;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        arrived = rowsFrom(bob, QStringLiteral("bob"), QStringLiteral("alice"));
        return arrived.size() >= sent.size();
      },
      180000))
      << "bob got " << qPrintable(arrived.join(" | ")) << "\n"
      << qPrintable(alice.output());
  EXPECT_EQ(arrived, sent) << "bob's chat got alice's messages in another order than she sent them";
  ASSERT_TRUE(desktop.focus(bobMain));
  settledShot(QStringLiteral("smoke-outage-bob.png"));
}

}  // namespace
