// What a person does to messages after they are on screen, in the real program between two people.
// alice and bob sign in to two clients started with the README's commands and open their
// conversation. With the pointer and keys, in alice's client: a text she sent while the service
// was away, failed once its sending time ran out, is resent from its menu; she reacts to a second
// text and pins it, edits a third and deletes a fourth for everyone. Each shows in bob's open chat
// (photographed) and, once the clients have quit, in his database: the resent text once, the
// reaction, the pin, the edited text in place of the old one, and the deleted one gone.
//
// The screen is read where the program gives no other handle: alice's newest text is found by the
// colour of her bubbles, the reaction button as what hovering shows beside it, a failed text by
// its red mark.
#include <QFile>
#include <QJsonObject>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "ui/cells/IMFeedbackSelectView.h"

namespace {

const char kOffline[] = "Sent while the service was away";
const char kPinned[] = "Pin and react to this one";
const char kTypo[] = "Edit me, pleese";
const char kEdited[] = "Edit me, please";
const char kDeleted[] = "Delete me for everyone";
// The picker's middle quick reaction, under the pointer where the strip opens.
constexpr int kMiddleReaction = 5;
// The strip of quick reactions, its bottom at the pointer.
constexpr int kStripWidth = static_cast<int>(IMFeedbackSelectView::kStripWidth);
constexpr int kStripHeight = static_cast<int>(IMFeedbackSelectView::kStripHeight);
// Longer than the sending grace time, after which a text that never reached the service shows as failed.
constexpr int kPastGraceSeconds = 400;

using smoke::ownBubbleColour;
using smoke::redColour;

// The yellow of the quick reactions' faces, found nowhere else near alice's bubbles.
bool faceColour(QRgb pixel) {
  const QColor colour(pixel);
  return colour.red() > 200 && colour.green() > 150 && colour.blue() < 120;
}

class SmokeMessageActions : public smoke::SmokeTest {
 protected:
  using Bubble = smoke::ColumnRun;

  // The list area of a main window on the screen (the posts panel stays closed).
  static QRect listArea(const QRect& frame) {
    return QRect(frame.left() + smoke::kChatPaneLeft + 12, frame.top() + 80, frame.width() - smoke::kChatPaneLeft - 32,
                 frame.height() - 180);
  }
  // alice's bubbles, top to bottom, read down a column inside their right end.
  static QList<Bubble> ownBubbles(const QImage& shot, const QRect& frame) {
    const QRect area = listArea(frame);
    // Inside the bubbles' right padding, right of their texts.
    return smoke::runsDown(shot, frame.right() - 36, area.top(), area.bottom(), ownBubbleColour);
  }
  // The middle of the red marks in the list area, or nothing.
  static std::optional<QPoint> failedMark(const QImage& shot, const QRect& frame) {
    const QRect area = listArea(frame);
    const QRect marks = smoke::pixelsIn(shot, area, redColour);
    if (marks.isEmpty()) return std::nullopt;
    return marks.center();
  }
  // The middle of what changed between two photographs in a band of rows left of `right`; the
  // leftmost 24 points of it (the reaction button stands left of the time and the read mark).
  static std::optional<QPoint> changedLeftOf(const QImage& before, const QImage& after, const QRect& band) {
    int left = band.right() + 1;
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = band.left(); x <= band.right(); ++x)
        if (before.pixel(x, y) != after.pixel(x, y)) left = std::min(left, x);
    if (left > band.right()) return std::nullopt;
    QRect changed;
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = left; x <= std::min(band.right(), left + 24); ++x)
        if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed.center();
  }

  // alice's newest bubble in her window, photographed as `name`.
  std::optional<Bubble> newestOwnBubble(const QString& window, const QString& name) {
    EXPECT_TRUE(desktop.focus(window));
    const QList<Bubble> bubbles = ownBubbles(settledShot(name), desktop.geometry(window));
    if (bubbles.isEmpty()) return std::nullopt;
    return bubbles.last();
  }

  // Sends a text from alice's input and waits until bob's client counts it.
  void sendToBob(const QString& aliceMain, const QString& text) {
    const int before = unreadCount(bob, QStringLiteral("bob"));
    typeAndSend(aliceMain, text);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob")) > before; }, 90000))
        << qPrintable(text) << " did not reach bob's client\n"
        << qPrintable(alice.output());
    settledShot();
  }
  // Shows bob's window, photographed as `name`, and goes back to alice's.
  void lookAtBob(const QString& bobMain, const QString& aliceMain, const QString& name) {
    ASSERT_TRUE(desktop.focus(bobMain));
    settledShot(name);
    ASSERT_TRUE(desktop.focus(aliceMain));
    settledShot();
  }
  // The texts shown in the account's chat with the other, read from its database while its
  // client runs; empty while it cannot be read.
  QStringList liveTexts(smoke::Client& client, const QString& account) {
    const bool isBob = account == QStringLiteral("bob");
    QStringList texts;
    smoke::readAccountDatabase(
        root, client.keychain, account,
        [&](database::Connection& db) {
          const ChatRoomPtr room = ChatRoom::readByAccountName(isBob ? QStringLiteral("alice") : QStringLiteral("bob"),
                                                               ChatRoom::kTypePerson, db);
          if (!room || !room->chatRoomId()) return;
          for (const ChatPtr& row : rowsOf(db, room))
            if (row->show == 1 && row->messageType == Chat::kTypeText) texts << row->getMessageString();
        },
        isBob ? account : QString());
    return texts;
  }
  void stopEmulator() {
    QProcess stop;
    stop.setProcessEnvironment(environment());
    stop.start(smoke::kSource + QStringLiteral("/scripts/emulator.sh"), {QStringLiteral("--stop")});
    ASSERT_TRUE(stop.waitForFinished(30000));
  }
  void quit(smoke::Client& client, const QString& window) {
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client.run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client.output());
  }

  // Runs `work` on the account's database in the folders, keychain and bundle of its profile,
  // once its client has quit. alice's profile is the default one; bob's is run.sh's "bob".
  void inDatabaseOf(const QString& account, const QString& keychain,
                    const std::function<void(database::Connection&, const ChatRoomPtr&)>& work) {
    const bool isBob = account == QStringLiteral("bob");
    const QString base = isBob ? root + QStringLiteral("/home/.local/share/dunmar-profiles/bob") : root;
    for (const char* sub : {"CONFIG", "DATA", "CACHE"})
      qputenv(QByteArray("XDG_").append(sub).append("_HOME").constData(),
              (base + QLatin1Char('/') + QString::fromLatin1(sub).toLower()).toUtf8());
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(isBob ? base + QStringLiteral("/bundle.json") : QString()));
    platform::Keychain::useFileStoreForTesting(keychain);
    const QString path = DataBaseManager::databasePathForAccount(account);
    const QString passPhrase = DataBaseManager::getSecureUUID();
    platform::Keychain::resetForTesting();
    platform::Bundle::overrideConfigurationFile(QString());
    ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
    ASSERT_FALSE(passPhrase.isEmpty());
    const auto queue = database::DatabaseQueue::open(path, [passPhrase] { return passPhrase.toUtf8(); });
    ASSERT_TRUE(queue);
    queue->inDatabase([&](database::Connection& db) {
      const ChatRoomPtr room = ChatRoom::readByAccountName(isBob ? QStringLiteral("alice") : QStringLiteral("bob"),
                                                           ChatRoom::kTypePerson, db);
      ASSERT_TRUE(room && room->chatRoomId());
      work(db, room);
    });
    queue->close();
  }
  static QList<ChatPtr> rowsOf(database::Connection& db, const ChatRoomPtr& room) {
    QList<ChatPtr> rows;
    auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ? ORDER BY id"),
                              {*room->chatRoomId()});
    QList<qint64> ids;
    while (rs.next()) ids.append(rs.longLongIntForColumn(QStringLiteral("id")));
    rs.close();
    for (const qint64 id : ids)
      if (const ChatPtr row = Chat::read(id, db)) rows.append(row);
    return rows;
  }
  static QList<ChatPtr> shownTexts(const QList<ChatPtr>& rows, const QString& text) {
    QList<ChatPtr> found;
    for (const ChatPtr& row : rows)
      if (row->show == 1 && row->messageType == Chat::kTypeText && row->getMessageString() == text) found.append(row);
    return found;
  }
};

TEST_F(SmokeMessageActions, ResendReactPinEditAndDeleteForEveryoneShowInThePeersOpenChat) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());

  // A text written while the service is away stays unsent; alice quits, and by the time she is
  // back its sending time has run out (the stored send time is moved back: nobody waits here).
  stopEmulator();
  ASSERT_FALSE(HasFatalFailure());
  typeAndSend(aliceMain, QString::fromLatin1(kOffline));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return liveTexts(alice, QStringLiteral("alice")).contains(QString::fromLatin1(kOffline)); }, 30000))
      << "the text was not stored";
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  inDatabaseOf(QStringLiteral("alice"), alice.keychain, [](database::Connection& db, const ChatRoomPtr& room) {
    const QList<ChatPtr> pending = shownTexts(rowsOf(db, room), QString::fromLatin1(kOffline));
    ASSERT_EQ(pending.size(), 1);
    ASSERT_TRUE(pending.first()->checkIsSending()) << "it reached the service with the service away";
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Message SET time = time - ? WHERE id = ?"),
                                 {kPastGraceSeconds, *pending.first()->chatId()}));
  });
  ASSERT_FALSE(HasFatalFailure());
  // Her run.sh starts the emulator again; bob's client finds it on its own.
  start(alice, {});
  ASSERT_FALSE(HasFatalFailure());
  aliceMain = signInAgain(alice, QStringLiteral("alice"), password);
  ASSERT_FALSE(aliceMain.isEmpty());
  settledShot();
  // Without a window manager the focus fell back to bob's window when alice's closed: he is made
  // the inactive one again, so that his client counts what arrives.
  ASSERT_TRUE(desktop.focus(bobMain));
  settledShot();
  // The unsent text's time moved back, bob's chat lists under the demo group.
  openChat(alice, QStringLiteral("alice"), aliceMain, 1);
  ASSERT_FALSE(HasFatalFailure());
  const int bobBefore = unreadCount(bob, QStringLiteral("bob"));
  const QImage failedShot = screenshot(QStringLiteral("smoke-actions-failed.png"));
  const std::optional<QPoint> mark = failedMark(failedShot, desktop.geometry(aliceMain));
  ASSERT_TRUE(mark) << "no failed mark in alice's chat";
  std::optional<Bubble> failed;
  for (const Bubble& bubble : ownBubbles(failedShot, desktop.geometry(aliceMain)))
    if (bubble.top - 12 <= mark->y() && mark->y() <= bubble.bottom + 12) failed = bubble;
  ASSERT_TRUE(failed) << "no bubble beside the failed mark";
  // Its menu's third entry from the bottom: Resend, Read info, Delete.
  ASSERT_FALSE(openMenuAt(alice, failed->centre()).isEmpty());
  screenshot(QStringLiteral("smoke-actions-resend-menu.png"));
  choose(0, 3);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob")) > bobBefore; }, 90000))
      << "the resent text did not reach bob\n"
      << qPrintable(alice.output()) << qPrintable(bob.output());
  lookAtBob(bobMain, aliceMain, QStringLiteral("smoke-actions-bob-resent.png"));
  ASSERT_FALSE(HasFatalFailure());

  // A reaction from the button hovering shows, the picker's middle one; then Pin, the menu's
  // sixth entry (Reply, Edit, Forward, Copy, Copy several, Pin).
  sendToBob(aliceMain, QString::fromLatin1(kPinned));
  ASSERT_FALSE(HasFatalFailure());
  std::optional<Bubble> pinned = newestOwnBubble(aliceMain, QStringLiteral("smoke-actions-sent.png"));
  ASSERT_TRUE(pinned);
  const QRect frame = desktop.geometry(aliceMain);
  // The button shows left of her bubble, where it is looked for (a read tick elsewhere may change
  // first). A row shown again under the still pointer can lose it, and a click may come before the
  // button takes it: then, as a person would, the pointer leaves the bubble and comes back. Once a
  // face was picked there is no second try: picking it again would take the reaction back.
  const QRect band(QPoint(listArea(frame).left(), pinned->top - 4), QPoint(pinned->x - 90, pinned->bottom + 4));
  const QString hoverShot = QStringLiteral("smoke-actions-hover.png");
  bool picked = false;
  for (int tries = 0; tries < 3 && !picked; ++tries) {
    ASSERT_TRUE(desktop.pointTo(frame.topLeft() + QPoint(smoke::kChatPaneLeft + 80, 45)));
    const QImage resting = settledShot(QStringLiteral("smoke-actions-resting.png"));
    ASSERT_TRUE(desktop.pointTo(pinned->centre()));
    testsupport::spinUntil([&] { return changedLeftOf(resting, screenshot(hoverShot), band).has_value(); }, 30000);
    const std::optional<QPoint> button = changedLeftOf(resting, settledShot(hoverShot), band);
    if (!button) continue;
    ASSERT_TRUE(desktop.click(*button));
    // The strip opens above the pointer, centred on it.
    const QRect strip(button->x() - kStripWidth / 2, button->y() - kStripHeight, kStripWidth, kStripHeight);
    if (!testsupport::spinUntil(
            [&] {
              return !smoke::pixelsIn(screenshot(QStringLiteral("smoke-actions-strip.png")), strip, faceColour)
                          .isEmpty();
            },
            30000))
      continue;
    settledShot(QStringLiteral("smoke-actions-strip.png"));
    ASSERT_TRUE(desktop.click(*button - QPoint(0, kStripHeight / 2)));
    picked = true;
  }
  ASSERT_TRUE(picked) << "no reaction strip opened from the button beside alice's text";
  // The face shows under her bubble once the strip has closed.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        pinned = newestOwnBubble(aliceMain, QStringLiteral("smoke-actions-reacted.png"));
        if (!pinned) return false;
        const QRect under(QPoint(listArea(frame).left(), pinned->bottom + 1),
                          QPoint(listArea(frame).right(), pinned->bottom + 30));
        return !smoke::pixelsIn(screenshot(QStringLiteral("smoke-actions-reacted.png")), under, faceColour).isEmpty();
      },
      30000))
      << "no reaction showed under alice's text (smoke-actions-reacted.png)";
  ASSERT_TRUE(pinned);
  ASSERT_FALSE(openMenuAt(alice, pinned->centre()).isEmpty());
  screenshot(QStringLiteral("smoke-actions-menu.png"));
  choose(6);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-actions-pinned.png"));
  lookAtBob(bobMain, aliceMain, QStringLiteral("smoke-actions-bob-pinned.png"));
  ASSERT_FALSE(HasFatalFailure());

  // Edit, the second entry: the input takes the text, she writes it again and sends.
  sendToBob(aliceMain, QString::fromLatin1(kTypo));
  ASSERT_FALSE(HasFatalFailure());
  const std::optional<Bubble> typo = newestOwnBubble(aliceMain, QStringLiteral("smoke-actions-typo.png"));
  ASSERT_TRUE(typo);
  ASSERT_FALSE(openMenuAt(alice, typo->centre()).isEmpty());
  choose(2);
  ASSERT_FALSE(HasFatalFailure());
  screenshot(QStringLiteral("smoke-actions-editing.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(desktop.type(QString::fromLatin1(kEdited)));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return liveTexts(bob, QStringLiteral("bob")).contains(QString::fromLatin1(kEdited)); }, 30000))
      << "the edit did not reach bob's computer";
  lookAtBob(bobMain, aliceMain, QStringLiteral("smoke-actions-bob-edited.png"));
  ASSERT_FALSE(HasFatalFailure());

  // Delete, the last entry, ticks the row in select mode; the bar's Delete asks, with "Delete for
  // everyone" ticked, and its red Delete goes ahead.
  sendToBob(aliceMain, QString::fromLatin1(kDeleted));
  ASSERT_FALSE(HasFatalFailure());
  const std::optional<Bubble> doomed = newestOwnBubble(aliceMain, QStringLiteral("smoke-actions-doomed.png"));
  ASSERT_TRUE(doomed);
  ASSERT_FALSE(openMenuAt(alice, doomed->centre()).isEmpty());
  choose(0, 1);
  ASSERT_FALSE(HasFatalFailure());
  const QImage selecting = screenshot(QStringLiteral("smoke-actions-select.png"));
  const QRect bar(frame.left() + smoke::kChatPaneLeft, frame.bottom() - 70, frame.width() - smoke::kChatPaneLeft, 70);
  const QRect confirm = smoke::pixelsIn(selecting, bar, ownBubbleColour);
  ASSERT_FALSE(confirm.isEmpty()) << "no Delete button in the select bar";
  const QSet<QString> before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(confirm.center()));
  const QString dialog = newWindow(alice, before, 10000);
  ASSERT_FALSE(dialog.isEmpty()) << "no confirmation";
  const QImage asking = settledShot(QStringLiteral("smoke-actions-confirm.png"));
  const QRect box = desktop.geometry(dialog);
  const QRect red = smoke::pixelsIn(asking, box, redColour);
  ASSERT_FALSE(red.isEmpty()) << "no red Delete in the confirmation";
  ASSERT_TRUE(desktop.click(red.center()));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QStringList shown = liveTexts(bob, QStringLiteral("bob"));
        return !shown.isEmpty() && !shown.contains(QString::fromLatin1(kDeleted));
      },
      30000))
      << "the deletion did not reach bob's computer";
  settledShot(QStringLiteral("smoke-actions-deleted.png"));
  lookAtBob(bobMain, aliceMain, QStringLiteral("smoke-actions-bob-deleted.png"));
  ASSERT_FALSE(HasFatalFailure());

  quit(bob, bobMain);
  ASSERT_FALSE(HasFatalFailure());
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());

  inDatabaseOf(QStringLiteral("bob"), bob.keychain, [](database::Connection& db, const ChatRoomPtr& room) {
    const QList<ChatPtr> rows = rowsOf(db, room);
    EXPECT_EQ(shownTexts(rows, QString::fromLatin1(kOffline)).size(), 1) << "the resent text, once";

    const QList<ChatPtr> pinned = shownTexts(rows, QString::fromLatin1(kPinned));
    ASSERT_EQ(pinned.size(), 1);
    ASSERT_TRUE(pinned.first()->global_id);
    const qint64 pinnedId = *pinned.first()->global_id;
    int pins = 0;
    for (const ChatPtr& row : rows)
      if (row->messageType == Chat::kTypePin && row->txtDict() &&
          row->txtDict()->value(QStringLiteral("global_id")).toInteger() == pinnedId)
        ++pins;
    EXPECT_EQ(pins, 1) << "the pin of alice's text";
    auto reactions = db.executeQuery(
        QStringLiteral("SELECT feedback_value FROM FeedbackMessge WHERE feedback_global_id = ? AND owner = ?"),
        {pinnedId, QStringLiteral("alice")});
    QList<int> values;
    while (reactions.next()) values.append(reactions.intForColumn(QStringLiteral("feedback_value")));
    reactions.close();
    EXPECT_EQ(values, QList<int>{kMiddleReaction}) << "alice's reaction";

    const QList<ChatPtr> edited = shownTexts(rows, QString::fromLatin1(kEdited));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.first()->edited.value_or(0), 1);
    EXPECT_TRUE(shownTexts(rows, QString::fromLatin1(kTypo)).isEmpty());

    EXPECT_TRUE(shownTexts(rows, QString::fromLatin1(kDeleted)).isEmpty()) << "the text deleted for everyone";
  });
}

}  // namespace
