// The account's user web socket over real wss to the emulator: connecting and its status
// notifications, server closes, refusals and stalls, sleep, wake and activation, sign-out, pushed
// events of every kind, a message from one engine reaching another through a push, typing frames
// and the HTTP tunnel.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "RecordTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/RemoteSettingManager.h"
#include "core/database/Connection.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageApiRecords.h"
#include "core/engine/VideoConversionStopper.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/PowerEvents.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;

// Alice's engine sends one envelope to bob's message box.
void sendTextToBob(DNMRIMWebServicer& aliceWeb) {
  // The envelope travels as JSON text, so it is serialized here before it becomes the payload for
  // bob's box.
  const QString envelope = MiscUtil::dictionaryToString(
      QJsonObject{{"id", 1}, {"type", 0}, {"time", "1700000000000"}, {"hash_content", "x"}});
  const auto input = DNMRWebApi_SendMessage_Input::initWithPayload(envelope, QStringLiteral("user/bob/MessageBox"));
  // A failed ASSERT leaves this helper only. The calling test runs on and then fails in its own
  // wait for the message or the send request.
  ASSERT_TRUE(input);
  aliceWeb.sendMessages({input});
}

// Turns the engine's call to stop conversions into a journal entry, so that a test can count the
// calls. It shares ownership of the journal, which therefore lives as long as the engine keeps
// this object.
class RecordingTransfers : public engine::VideoConversionStopper {
 public:
  explicit RecordingTransfers(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void stopAllConverter() override { journal_->add(QStringLiteral("conversions stopped")); }

 private:
  std::shared_ptr<Journal> journal_;
};

// Fixture for the tests below. It shortens the engine's timings, signs bob in and writes every
// connection status notification to the journal, next to the entries of the recording receiver.
// The tests then compare two views: the journal for what the engine announced, and the emulator's
// own records for what really went over the wire.
class SocketConnectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // An ASSERT that failed in the base SetUp returned from that function only, so the rest must
    // be skipped here by hand.
    if (HasFatalFailure()) return;
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    // These values trade speed against the waits in the tests: a ping goes out every 300 ms and
    // may stay unanswered for 3 s, so a dead server shows after roughly 3.3 s, well inside the 10
    // s the stall case allows.
    DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/400, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
    BVSocketServicer::setReconnectDelayForTesting(100);
    // A tunnelled call without a reply ends after 800 ms, which lets the tests with a silent
    // emulator wait for the real time-out.
    BVSocketServicer::setProxyTimeoutForTesting(800);
    useWebSocket();
    useRecordingReceiver();
    useRecordingRetained();
    signIn(QStringLiteral("bob"));
    // A member cannot be captured by name, so the shared pointer is copied first. The observer
    // then owns the journal itself and does not depend on the fixture's this pointer.
    auto journal = this->journal;
    tokens << platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMQTTConnectStatusNotification, {}, nullptr, [journal](const platform::Notification& n) {
          // The entry is "status", the code and the description: code 2 with "MQTT Connected"
          // gives "status 2 MQTT Connected". The constants kConnected, kFailed and kCleared, and
          // the prefix searched by waitStatus, depend on this exact form.
          journal->add(
              QStringLiteral("status %1 %2")
                  .arg(n.userInfo.value("status_code").toString(), n.userInfo.value("status_desc").toString()));
        });
  }
  void TearDown() override {
    // The observers go first, so the status changes caused by stopping the servicers are no longer
    // recorded.
    for (const auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
    EngineTest::TearDown();  // waits for running fetches, then stops every servicer
    // These settings are static and outlive the fixture, so they are put back for whatever test
    // runs next in the process. This comes after the base TearDown, when no servicer is left that
    // could pick up the changed values.
    DNMRWebSocket::setTimingForTesting({});
    BVSocketServicer::setReconnectDelayForTesting(2000);
    BVSocketServicer::setProxyTimeoutForTesting(0);
    BVSocketServicer::setClocksForTesting({}, {});
  }

  // Starts the engine of the account(s); bob is the signed-in one.
  std::shared_ptr<BVSocketServicer> start(const QStringList& accounts = {QStringLiteral("bob")}) {
    // The system is started before the accounts, then each account gets its engine in the order of
    // the list. The result is bob's servicer whatever the list holds, and it may be null, which is
    // why callers assert it before use.
    DNMRIMSystem::defaultIMSystem().start();
    for (const QString& account : accounts) DNMRIMSystem::defaultIMSystem().startWithAccountName(account);
    return socketOf(QStringLiteral("bob"));
  }
  static std::shared_ptr<BVSocketServicer> socketOf(const QString& account) {
    // The cast gives null both when the account has no socket servicer and when the servicer is of
    // another class.
    return std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
  }
  // Waits until bob's socket is up and his engine's first check is over, so that the engine's own
  // calls do not mix with a test's.
  std::shared_ptr<BVSocketServicer> startQuietBob() {
    // Any step that fails gives null, so one ASSERT in the caller covers the start, the connection
    // and the first check.
    const auto bob = start();
    if (!bob || !waitStatus(*bob, BVSocketServicer::kStatusConnected)) return nullptr;
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("bob"));
    // Network work is drained before the updating flag is read, because the flag is also false
    // before a check has begun.
    if (!testsupport::drainWithNetwork()) return nullptr;
    if (!web || !testsupport::spinUntil([&] { return !web->isMessageUpdating(); })) return nullptr;
    return bob;
  }
  // Waits for the status; for "connected" also until the connection's announcement and the
  // retained-message check (which follow the status change) are in the journal.
  bool waitStatus(const BVSocketServicer& servicer, quint64 status, int timeoutMs = 15000) {
    // The status alone is too early a signal, since the announcement and the retained check come
    // after it. The journal is searched as a whole: after a clear() this waits for a new
    // announcement, even if the socket is already up.
    return testsupport::spinUntil(
        [&] {
          if (servicer.sessionStatusCode() != status) return false;
          return status != BVSocketServicer::kStatusConnected || (countStarting(QStringLiteral("status 2 ")) > 0 &&
                                                                  countStarting(QStringLiteral("retained check")) > 0);
        },
        timeoutMs);
  }
  QJsonObject connections(const QString& account = QStringLiteral("bob")) const {
    // Asks the emulator, not the engine. The answer holds "opens", the connections accepted so
    // far, "open", those standing now, and "frames", what the account sent. A lost and rebuilt
    // connection thus shows as opens 2 and open 1.
    return emulator->control("ws.connections", {{"account", account}}).toObject();
  }
  int opens() const { return connections().value("opens").toInt(); }
  int openNow() const { return connections().value("open").toInt(); }
  // The frames bob sent whose "path" starts with the prefix.
  QJsonArray framesTo(const QString& prefix) const {
    // Keeps the emulator's order, so a test can compare the result with an expected list frame by
    // frame.
    QJsonArray out;
    for (const auto& frame : connections().value("frames").toArray())
      if (frame.toObject().value("path").toString().startsWith(prefix)) out.append(frame);
    return out;
  }
  int countStarting(const QString& prefix) const {
    int n = 0;
    for (const QString& entry : journal->entries()) n += entry.startsWith(prefix) ? 1 : 0;
    return n;
  }

  // Tests that add observers of their own append the tokens here as well, and TearDown removes
  // them all. An observer left out of this list would stay registered after its test.
  QList<platform::NotificationCenter::ObserverToken> tokens;
};

// Whole journal entries as the fixture's observer writes them. Tests match them exactly,
// description included, so a changed text or code makes the counts zero.
const QString kConnected = QStringLiteral("status 2 MQTT Connected");
const QString kFailed = QStringLiteral("status 4 MQTT Fail Token not authorized");
const QString kCleared = QStringLiteral("status 3 mqtt client didDisconnect");

TEST_F(SocketConnectionTest, TheSignedInAccountConnectsOnceAndStaysConnectedThroughPings) {
  // Replaces the fixture's timings before the engine starts. With 100 ms intervals, the 500 ms
  // wait below spans about five reconnect checks and five pings; a check that wrongly rebuilt a
  // healthy socket would raise opens() above 1.
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/100, /*pingMs=*/100, /*pongTimeoutMs=*/3000});
  const auto bob = start({QStringLiteral("alice"), QStringLiteral("bob")});
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  // Several ping and reconnect intervals later the one connection still stands.
  testsupport::spinFor(500);
  EXPECT_EQ(bob->sessionStatusCode(), BVSocketServicer::kStatusConnected);
  // Both numbers matter: opens() would reveal a connection that was replaced, openNow() a second
  // one standing beside the first.
  EXPECT_EQ(opens(), 1);
  EXPECT_EQ(openNow(), 1);
  EXPECT_EQ(journal->count(kConnected), 1);
  EXPECT_EQ(journal->count(QStringLiteral("retained check")), 1);
  EXPECT_TRUE(bob->canUseWSSocket());
  // Only the signed-in account has a socket.
  const auto alice = socketOf(QStringLiteral("alice"));
  // Alice does have a servicer, so it is her sign-in state and not a missing object that keeps her
  // without a connection.
  ASSERT_TRUE(alice);
  EXPECT_EQ(alice->sessionStatusCode(), BVSocketServicer::kStatusNotConfigured);
  EXPECT_EQ(connections(QStringLiteral("alice")).value("opens").toInt(), 0);
  EXPECT_FALSE(alice->canUseWSSocket());
}

TEST_F(SocketConnectionTest, ARefusedTokenNeverConnects) {
  // The stored token is replaced before start(), so that even the first attempt is made with the
  // wrong one.
  ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKeyChainPassword(
      QStringLiteral("not-the-token"), AccountPreferenceManager::kToken, QStringLiteral("bob")));
  const auto bob = start();
  ASSERT_TRUE(bob);
  // A few reconnect checks, each refused.
  ASSERT_TRUE(testsupport::spinUntil([&] { return journal->count(kFailed) >= 2; }, 15000));
  EXPECT_EQ(bob->sessionStatusCode(), BVSocketServicer::kStatusNotConnected);
  // A refused attempt does not count as opened, so zero here means that none of the tries got
  // through.
  EXPECT_EQ(opens(), 0);
  EXPECT_EQ(journal->count(kConnected), 0);
  EXPECT_GE(journal->count(kFailed), 2);
}

TEST_F(SocketConnectionTest, ServerClosesRefusalsAndStallsAreFollowedByAReconnect) {
  // Set before the start, so the first two attempts fail and the third one opens. That is why one
  // open and at least two failures are expected below.
  emulator->control("ws.refuse", {{"account", "bob"}, {"times", 2}});
  const auto bob = start();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  EXPECT_EQ(opens(), 1);
  EXPECT_GE(journal->count(kFailed), 2);

  struct Case {
    const char* name;
    QString command;
    QJsonObject args;
  };
  // Three ways to lose a connection. The first two reach the client as an end of the connection;
  // in the third the connection stays open and only the missing pong gives it away, so this case
  // takes the longest.
  const std::vector<Case> cases = {
      {"a close by the server", "ws.drop", {{"account", "bob"}}},
      {"a cut connection", "ws.drop", {{"account", "bob"}, {"hard", true}}},
      {"a server that stops answering pings", "ws.stall", {{"account", "bob"}, {"on", true}}},
  };
  int expectedOpens = 1;
  for (const auto& c : cases) {
    // Cleared for each case, so that the failure and the single announcement counted below belong
    // to this loss alone.
    journal->clear();
    emulator->control(c.command, c.args);
    EXPECT_TRUE(testsupport::spinUntil([&] { return journal->count(kFailed) > 0; }, 10000)) << c.name;
    // The stall is set for the account, so it is lifted before the new connection is awaited;
    // otherwise that one's pings would stay unanswered too. For the two drop cases the command
    // changes nothing.
    emulator->control("ws.stall", {{"account", "bob"}, {"on", false}});
    ++expectedOpens;
    // Both conditions are needed: the emulator must have accepted a further connection and the
    // engine must have taken it as connected.
    EXPECT_TRUE(
        testsupport::spinUntil([&] { return opens() >= expectedOpens && bob->sessionStatusCode() == 2; }, 15000))
        << c.name;
    // Takes over the real count, as the wait above accepts more than one new connection. If a case
    // needed two opens, the next one starts counting from there.
    expectedOpens = opens();
    EXPECT_EQ(openNow(), 1) << c.name;
    EXPECT_EQ(journal->count(kConnected), 1) << c.name << ": one announcement per connection";
  }
}

TEST_F(SocketConnectionTest, SleepClosesTheSocketAndWakeOrActivationOpensItAgain) {
  // A long reconnect check: only the wake may bring the connection back.
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/60000, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
  auto journal = this->journal;
  // Installed before start(), so that an engine created from then on gets the recording object.
  // The factory holds its own reference to the journal.
  IMManager::setDataTransferHandlerFactory([journal] { return std::make_shared<RecordingTransfers>(journal); });
  const auto bob = start();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));

  struct Case {
    const char* sleep;
    QString wake;
  };
  // Each row pairs one way of going down with one way of coming back: sleep with wake, and
  // power-off with the application becoming active.
  const std::vector<Case> cases = {
      {platform::PowerEvents::kWillSleepNotification, QString::fromLatin1(platform::PowerEvents::kDidWakeNotification)},
      {platform::PowerEvents::kWillPowerOffNotification, foundation::kApplicationDidBecomeActiveNotification},
  };
  int expectedOpens = 1;
  for (const auto& c : cases) {
    journal->clear();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(c.sleep));
    // Read straight after post(), without a wait: the servicer has to close its session while the
    // notification is being delivered, before the machine is really asleep.
    EXPECT_EQ(bob->sessionStatusCode(), BVSocketServicer::kStatusNotConnected) << c.sleep;
    EXPECT_EQ(journal->count(QStringLiteral("conversions stopped")), 1) << c.sleep;
    // The engine's state changes at once, but the emulator learns of the close over the network,
    // so this side needs a wait.
    EXPECT_TRUE(testsupport::spinUntil([&] { return openNow() == 0; })) << c.sleep;
    testsupport::spinFor(300);  // three of the servicer's reconnect delays
    EXPECT_EQ(opens(), expectedOpens) << c.sleep << ": nothing reconnects before the wake";

    platform::NotificationCenter::defaultCenter().post(c.wake);
    ++expectedOpens;
    // The count is compared for equality: a wake that opened two connections would go past the
    // expected number and fail here.
    EXPECT_TRUE(testsupport::spinUntil([&] { return bob->sessionStatusCode() == 2 && opens() == expectedOpens; }))
        << c.wake.toStdString();
  }
  // The factory is static and would otherwise hand recording objects to the engines of later
  // tests.
  IMManager::setDataTransferHandlerFactory({});
}

TEST_F(SocketConnectionTest, AReconnectRebuildsOnlyAnIdleOrBrokenConnection) {
  // With both intervals at 60 s, no timed check and no ping touches the socket during the test, so
  // whatever happens to it comes from the two reconnect() calls.
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/60000, /*pingMs=*/60000, /*pongTimeoutMs=*/3000});
  const auto bob = start();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  // Seconds since the epoch with a fraction, the unit of the servicer's last-work time:
  // 1700000000500 ms becomes 1700000000.5.
  const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;

  // 200 s of silence lies 100 s below the limit of 300 s, so the time the test itself takes cannot
  // push it over.
  bob->setSocketLastWorkTimeForTesting(now - 200);
  bob->reconnect();
  // A rebuild would close the socket at once, on this thread.
  EXPECT_EQ(bob->sessionStatusCode(), BVSocketServicer::kStatusConnected);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(opens(), 1) << "connected and heard from 200 s ago: nothing to do";
  EXPECT_EQ(openNow(), 1);

  // Just over the limit. The real silence is slightly longer than 301 s, because now was read
  // earlier, which only moves it further past 300.
  bob->setSocketLastWorkTimeForTesting(now - 301);
  bob->reconnect();
  // Waits for the second open as well as for the status, since the status alone could still be
  // that of the old connection.
  EXPECT_TRUE(testsupport::spinUntil([&] { return opens() == 2 && bob->sessionStatusCode() == 2; }))
      << "silent for more than 300 s: rebuilt";
  EXPECT_EQ(openNow(), 1);
}

TEST_F(SocketConnectionTest, SigningOutStopsTheSocketAndEveryTimer) {
  // Short intervals make a surviving timer visible: in the 500 ms waits below it would fire about
  // five times.
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/100, /*pingMs=*/100, /*pongTimeoutMs=*/3000});
  const auto bob = start();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  journal->clear();
  // Tears down the engines, but the test's shared pointer keeps bob's servicer alive, so its state
  // can still be read afterwards.
  DNMRIMSystem::defaultIMSystem().clear();
  EXPECT_EQ(bob->sessionStatusCode(), BVSocketServicer::kStatusNotConfigured);
  // Compared as a whole list: the failure is announced first, then the cleared state, each once.
  // The later comparison with the same list shows that nothing was added.
  EXPECT_EQ(journal->entries(), (QStringList{kFailed, kCleared}));
  EXPECT_TRUE(testsupport::spinUntil([&] { return openNow() == 0; }));
  // Many reconnect and ping intervals later nothing came back and nothing was announced.
  testsupport::spinFor(500);
  EXPECT_EQ(opens(), 1);
  EXPECT_EQ(journal->entries(), (QStringList{kFailed, kCleared}));
  // A wake after the sign-out reaches no torn-down servicer.
  platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(platform::PowerEvents::kDidWakeNotification));
  // Gives a servicer that still listened for the wake enough time to open a connection, which the
  // count below would show.
  testsupport::spinFor(500);
  EXPECT_EQ(opens(), 1);
}

TEST_F(SocketConnectionTest, EventsPushedOnTheSocketAreDispatched) {
  const auto bob = start();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  const auto queue = DataBaseManager::instance().getDBQueue();
  ASSERT_TRUE(queue);
  // Ties the number 4242 to alice before any frame arrives. The typing frame carries only the
  // number, while the expected entry "posted UserTypingMsgNotify alice" needs the name.
  queue->inDatabase([](database::Connection& db) { Contact::autoAddContact(QStringLiteral("alice"), 4242, db); });
  auto journal = this->journal;
  for (const QString& name : {foundation::kUserTypingNotification, foundation::kMeetingMessageNotification}) {
    // The journal gets the notification's name and the first value it carries. value(0) gives an
    // empty variant when there is none, so a notification without data appears as a visibly
    // incomplete entry.
    tokens << platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, nullptr, [journal](const platform::Notification& n) {
          journal->add(QStringLiteral("posted %1 %2").arg(n.name, n.userInfo.values().value(0).toString()));
        });
  }
  const qint64 me = LoginManager::instance().user_id();
  journal->clear();
  // Capturing starts before the first frame, so the check at the end covers the malformed frames
  // as well as the good ones.
  const recordtest::LogCapture log;
  // Malformed frames first: each is dropped and the next frame is still read.
  for (const QString& raw :
       {QStringLiteral("not json"), QStringLiteral("[1,2]"), QStringLiteral("{\"event\":\"/user/topic\",\"data\":5}"),
        QStringLiteral("{\"event\":\"/unknown\",\"data\":{}}"),
        QStringLiteral("{\"event\":\"proxy-data\",\"response\":{\"status\":200}}"),
        QStringLiteral("{\"event\":\"/user/read\",\"data\":{\"topic\":1}}")})
    emulator->control("ws.push", {{"account", "bob"}, {"frame", raw}});
  // The receipt's time is in milliseconds. It reaches the journal in seconds and one millisecond
  // later: 1700000000000 becomes 1700000000.001 in the first expected entry.
  emulator->control("ws.readReceipt", {{"account", "bob"},
                                       {"topic", "user/bob/MessageBox"},
                                       {"user_id", "alice"},
                                       {"receiver", "bob"},
                                       {"time", 1700000000000.0}});
  emulator->control("ws.notify", {{"account", "bob"}, {"data", QJsonObject{{"type", 6}}}});
  emulator->control("ws.push",
                    {{"account", "bob"},
                     {"frame", QJsonObject{{"event", "/user/typing"},
                                           {"data", QJsonObject{{"type", "user"}, {"from", 4242}, {"target", me}}}}}});
  // Here the data is a plain string and not an object, unlike in the frames before it.
  emulator->control(
      "ws.push",
      {{"account", "bob"}, {"frame", QJsonObject{{"event", "/meeting/message"}, {"data", "hello-private-words"}}}});
  // One entry for each of the four good frames, in the order they were pushed. The malformed ones
  // must leave no trace, so none is listed.
  const QStringList expected = {QStringLiteral("read by alice 1700000000.001"),
                                QStringLiteral("retained remote control"),
                                QStringLiteral("posted UserTypingMsgNotify alice"),
                                QStringLiteral("posted RECEIVE_CHAT_MESSAGE hello-private-words")};
  // Waits only until there are enough entries. The drain after it gives surplus ones time to
  // arrive, and the exact comparison then catches them.
  EXPECT_TRUE(testsupport::spinUntil([&] { return journal->entries().size() >= expected.size(); }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(journal->entries(), expected);
  EXPECT_EQ(bob->sessionStatusCode(), BVSocketServicer::kStatusConnected) << "bad frames leave the session up";
  // Frames are logged by topic and kind, never with their payload.
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("hello-private-words"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("1700000000000"))) << line.toStdString();
  }
}

// Frames the socket had already read when bob's servicer stopped (a logout that deleted his data)
// reach the servicer afterwards, the way the socket hands them over: they are dropped, and no
// database of his comes back for the group or contact they name.
TEST_F(SocketConnectionTest, FramesAfterALogoutThatDeletedTheDataAreDropped) {
  const auto bob = start();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  // Taken while the session is up, and held by the test, because the servicer's callbacks below
  // need a socket to be called with.
  const auto socket = bob->MQTTSocket();
  ASSERT_TRUE(socket);
  // The order matters: the servicer is stopped first and the database deleted afterwards, so that
  // no running engine holds the file or writes it anew.
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(QStringLiteral("bob"));
  DataBaseManager::instance().deleteDBByAccountName(QStringLiteral("bob"));
  const QString file = DataBaseManager::databasePathForAccount(QStringLiteral("bob"));
  // A precondition for the loop: only if the file is gone now does its absence later show that no
  // frame brought it back.
  ASSERT_FALSE(QFileInfo::exists(file));
  // Removes the entries of the connection and the sign-out, so that an empty journal at the end
  // speaks for the late frames alone.
  journal->clear();
  const recordtest::LogCapture log;

  const struct {
    QString topic;
    QJsonObject payload;
  } frames[] = {
      {"chatroom/77/MessageBox", {{"type", 11}, {"user_id", "alice"}, {"time", 1700000000000.0}}},
      {"ws/user/typing", {{"type", "user"}, {"from", 4242}, {"target", LoginManager::instance().user_id()}}},
  };
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.topic.toStdString());
    // Calls the servicer directly instead of pushing through the emulator: the stopped socket
    // delivers nothing any more, and the timing of a frame already read could not be arranged
    // reliably.
    bob->newMessageWithSocket(*socket, MiscUtil::dictionaryToString(frame.payload), frame.topic);
    // The log line shows that the servicer reached its own check and dropped the frame there. The
    // missing file alone would also fit a frame that was ignored for some other reason.
    EXPECT_TRUE(log.contains(QStringLiteral("bob - frame of a socket no longer in use dropped (%1)").arg(frame.topic)));
    EXPECT_FALSE(QFileInfo::exists(file));
  }
  // A tunnelled call's reply, which the socket hands over decoded, is dropped the same way.
  bob->proxyDataWithSocket(*socket, QJsonObject{{"event", "proxy-data"},
                                                {"requestId", "R-1"},
                                                {"path", "/message/have_new_message/bob/sequence_id/0"},
                                                {"response", QJsonObject{{"status", 200}, {"data", QJsonObject{}}}}});
  EXPECT_TRUE(log.contains(QStringLiteral("bob - frame of a socket no longer in use dropped (proxy-data)")));
  EXPECT_TRUE(journal->entries().isEmpty());
}

TEST_F(SocketConnectionTest, AMessageFromOneEngineReachesTheOtherThroughAPush) {
  // Both engines run in this process, but only bob, the signed-in account, gets a socket.
  const auto bob = start({QStringLiteral("alice"), QStringLiteral("bob")});
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  const auto bobWeb = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("bob"));
  const auto aliceWeb = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(bobWeb && aliceWeb);
  // Bob's first check learns where his box stands; after it nothing fetches but a push.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !bobWeb->isMessageUpdating(); }));
  // The baseline is taken after bob's first check has ended, so any request beyond it must have a
  // later cause, here the push.
  const int checksBefore = emulator->requests(QStringLiteral("/message/have_new_message/bob/")).size();

  sendTextToBob(*aliceWeb);
  // Covers the whole way: alice's send, the push to bob, his check and the fetch that stores the
  // text.
  ASSERT_TRUE(testsupport::spinUntil(
      [] { return !enginetest::RecordingReceiver::stored(QStringLiteral("bob")).isEmpty(); }, 20000));
  const auto stored = enginetest::RecordingReceiver::stored(QStringLiteral("bob"));
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].first, QStringLiteral("user/bob/MessageBox"));
  EXPECT_GT(emulator->requests(QStringLiteral("/message/have_new_message/bob/")).size(), checksBefore)
      << "the push made bob check his box";
}

TEST_F(SocketConnectionTest, AMessageSentWhileTheSocketWasDownIsFetchedOnceItConnects) {
  // A count of -1 refuses without end, until the later command sets it to 0.
  emulator->control("ws.refuse", {{"account", "bob"}, {"times", -1}});
  const auto bob = start({QStringLiteral("alice"), QStringLiteral("bob")});
  ASSERT_TRUE(bob);
  const auto bobWeb = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("bob"));
  const auto aliceWeb = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(bobWeb && aliceWeb);
  const QString bobChecks = QStringLiteral("/message/have_new_message/bob/");
  // Bob's first check is over and his socket is refused: the news of alice's text reaches nobody.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    // All three are needed. The updating flag is also false before the first check begins, so a
    // recorded request must show that it has taken place, and the failure entry shows that the
    // socket was really refused.
    return journal->count(kFailed) > 0 && !emulator->requests(bobChecks).isEmpty() && !bobWeb->isMessageUpdating();
  }));
  sendTextToBob(*aliceWeb);
  // Waits until the emulator has received the send. Only then does the message lie on the server
  // while bob has no socket.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !emulator->requests(QStringLiteral("/message/send_message/alice")).isEmpty(); }));
  // Counted after the send, so the larger number at the end can only come from a check made later
  // than alice's message.
  const int checksBefore = emulator->requests(bobChecks).size();
  EXPECT_TRUE(enginetest::RecordingReceiver::stored(QStringLiteral("bob")).isEmpty());

  emulator->control("ws.refuse", {{"account", "bob"}, {"times", 0}});
  // Nothing prompts the engine here: its own reconnect check, every 400 ms in this fixture, finds
  // that it is no longer refused.
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  EXPECT_TRUE(testsupport::spinUntil(
      [] { return !enginetest::RecordingReceiver::stored(QStringLiteral("bob")).isEmpty(); }, 20000))
      << "the text sent while the socket was down is fetched once it is up, without a push";
  EXPECT_GT(emulator->requests(bobChecks).size(), checksBefore);
}

TEST_F(SocketConnectionTest, TypingFramesAreThrottledPerPeerAndGroup) {
  const auto bob = start();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(waitStatus(*bob, BVSocketServicer::kStatusConnected));
  // The throttle compares whole seconds, not the real gap. 1000.9 counts as 1000 and 1003.0 as
  // 1003, so the third frame to 4242 passes with a difference of 3 although only 2.1 s went by.
  // The fractions are chosen to tell the two apart.
  std::atomic<double> now{1000.9};
  // The second clock serves the typing throttle; the first, left empty here, is the one that times
  // the tunnel's pause after a failed send.
  BVSocketServicer::setClocksForTesting({}, [&now] { return now.load(); });

  bob->sendTypingMsgToUserID(4242);  // sent
  now = 1002.1;
  bob->sendTypingMsgToUserID(4242);  // 1002 - 1000 = 2 whole seconds: not sent
  bob->sendTypingMsgToUserID(4343);  // another person: sent
  now = 1003.0;
  bob->sendTypingMsgToUserID(4242);  // 3 whole seconds: sent
  // No target means no frame, so the expected list has no entry for this call.
  bob->sendTypingMsgToUserID(std::nullopt);

  // Both objects have group id 78 and differ only in type: 1 is sent as "anonymous" and 0 as
  // "chatroom". As the throttle goes by the id, the first one's frame also holds back the
  // second's.
  auto anonymous = std::make_shared<GroupInfo>();
  anonymous->groupId = 78;
  anonymous->type = 1;
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 78;
  group->type = 0;
  bob->sendTypingMsgToGroup(anonymous);  // sent as "anonymous"
  // The group's last frame went out at 1003.0. 1007.5 counts as 1007, a difference of 4, and 1008
  // gives the 5 that a group needs, against 3 for a person.
  now = 1007.5;
  bob->sendTypingMsgToGroup(group);  // the same key, 4 whole seconds: not sent
  now = 1008.0;
  bob->sendTypingMsgToGroup(group);  // 5 whole seconds: sent as "chatroom"

  // Builds the complete frame, since the comparison below covers whole objects: an additional or
  // missing key fails the test just like a wrong target.
  const auto body = [](const QString& type, qint64 target) {
    return QJsonObject{{"protocol", "ws"},
                       {"path", "/user/typing"},
                       {"body", QJsonObject{{"type", type}, {"target", target}}},
                       {"action", "get"}};
  };
  const QJsonArray expected = {body("user", 4242), body("user", 4343), body("user", 4242), body("anonymous", 78),
                               body("chatroom", 78)};
  EXPECT_TRUE(testsupport::spinUntil([&] { return framesTo("/user/typing").size() >= expected.size(); }));
  // Lets a frame that should have been held back still arrive, so that the exact comparison
  // notices it.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(framesTo("/user/typing"), expected);
}

// Runs one tunnelled request and waits for its completion (or not).
struct TunnelResult {
  // Counts the calls instead of only noting one, so that a second completion shows as 2. It is
  // raised after the fields are written, which means that whoever reads 1 finds them filled.
  std::atomic<int> completions{0};
  api::ReplyData data;
  api::HttpResponse response;
  std::optional<platform::Error> error;
  std::mutex mutex;
  // The callback keeps a bare pointer to this object, so the object must outlive the call it is
  // handed to. The tests therefore wait for the completion before they leave the scope.
  api::DataCompletion completion() {
    return [this](const api::ReplyData& d, const api::HttpResponse& r, const std::optional<platform::Error>& e) {
      {
        std::lock_guard lock(mutex);
        data = d;
        response = r;
        error = e;
      }
      // Outside the lock on purpose or not, the order is what counts: the result is stored first
      // and the count raised last.
      ++completions;
    };
  }
};

TEST_F(SocketConnectionTest, TunnelledRequestsCarryTheirCallAndMatchTheirReply) {
  const auto bob = startQuietBob();
  ASSERT_TRUE(bob);
  const QString path = QStringLiteral("/message/have_new_message/bob/sequence_id/0");
  const api::HeaderMap headers = api::AccountSysAPI::tokenHeaders(tokenOf(QStringLiteral("bob")));

  const recordtest::LogCapture log;
  TunnelResult get;
  // For a GET the arguments go into the query string, so {"a": 1} turns the path into one ending
  // in "?a=1", and the frame has no body.
  bob->requestHTTPRequest(path, QVariantMap{{"a", 1}}, headers, api::kHttpGet, get.completion());
  ASSERT_TRUE(testsupport::spinUntil([&] { return get.completions.load() == 1; }));
  EXPECT_FALSE(get.error.has_value());
  EXPECT_EQ(get.response.statusCode, 200);
  EXPECT_EQ(get.data.object().value("status").toInt(), 1) << "answered by the emulator's own route";

  TunnelResult post;
  // For a POST the same argument travels in the frame's body and the path stays as given.
  bob->requestHTTPRequest(QStringLiteral("/unknown/post"), QVariantMap{{"a", 1}}, {}, api::kHttpPost,
                          post.completion());
  TunnelResult remove;
  bob->requestHTTPRequest(QStringLiteral("/unknown/delete"), QVariant(), {}, api::kHttpDelete, remove.completion());
  TunnelResult wrong;
  // 5 is no known method. The call must neither send a frame nor complete.
  bob->requestHTTPRequest(QStringLiteral("/unknown/wrong"), QVariant(), {}, 5, wrong.completion());
  // The wrong call is left out of this wait, because it never completes.
  ASSERT_TRUE(testsupport::spinUntil([&] { return post.completions.load() == 1 && remove.completions.load() == 1; }));

  // The test's own frames (the engine may tunnel calls of its own meanwhile).
  QJsonArray frames;
  for (const auto& frame : connections().value("frames").toArray()) {
    const QString framePath = frame.toObject().value("path").toString();
    // The GET's own frame is recognized by the question mark after its path, since its arguments
    // were appended there.
    if (framePath.startsWith(path + QLatin1Char('?')) || framePath.startsWith(QLatin1String("/unknown/")))
      frames.append(frame);
  }
  ASSERT_EQ(frames.size(), 3) << "a method outside 1 to 4 sends nothing";
  // The frames stand in the order they were sent, so the indexes 0, 1 and 2 are the GET, the POST
  // and the DELETE.
  const QJsonObject first = frames[0].toObject();
  EXPECT_EQ(first.value("path").toString(), path + QStringLiteral("?a=1"));
  EXPECT_FALSE(first.contains("body"));
  EXPECT_EQ(first.value("action").toString(), QStringLiteral("get"));
  EXPECT_EQ(first.value("headers").toObject().value("user_name").toString(), QStringLiteral("bob"));
  EXPECT_TRUE(first.value("headers").toObject().value("Authorization").toString().startsWith("Bearer "));
  // The header's id is 36 characters of upper-case hexadecimal digits and dashes, then a dash and
  // a decimal number. The frame's own requestId, checked next, has the 36 characters alone; it is
  // the one a reply is matched by.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}-[0-9]+$"))
                  .match(first.value("headers").toObject().value("x-request-id").toString())
                  .hasMatch());
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(first.value("requestId").toString()).hasMatch());
  const QJsonObject second = frames[1].toObject();
  EXPECT_EQ(second.value("path").toString(), QStringLiteral("/unknown/post"));
  EXPECT_EQ(second.value("body").toObject(), (QJsonObject{{"a", 1}}));
  EXPECT_EQ(second.value("action").toString(), QStringLiteral("post"));
  const QJsonObject third = frames[2].toObject();
  EXPECT_EQ(third.value("path").toString(), QStringLiteral("/unknown/delete"));
  EXPECT_FALSE(third.contains("body"));
  // Nothing is pending, so no reply and no proxy timeout can complete the call later.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // A wrong-method call left in the pending table would show here at once, without waiting for the
  // proxy time-out.
  EXPECT_EQ(bob->pendingProxyCountForTesting(), 0);
  EXPECT_EQ(wrong.completions.load(), 0);
  // Neither the frames with their headers nor the replies reach the log.
  emulator->control("ws.tunnel", {{"account", "bob"},
                                  {"mode", "status"},
                                  {"status", 200},
                                  {"data", QJsonObject{{"words", "tunnel-reply-words"}}}});
  TunnelResult secret;
  bob->requestHTTPRequest(QStringLiteral("/unknown/secret"), QVariant(), headers, api::kHttpGet, secret.completion());
  ASSERT_TRUE(testsupport::spinUntil([&] { return secret.completions.load() == 1; }));
  EXPECT_EQ(secret.data.object().value("words").toString(), QStringLiteral("tunnel-reply-words"));
  const QString bearer = headers.value(QStringLiteral("Authorization"));
  ASSERT_FALSE(bearer.isEmpty());
  for (const QString& line : log.lines()) {
    // mid(7) cuts off "Bearer " with its blank, so the token is found even where a log line shows
    // it without that prefix.
    EXPECT_FALSE(line.contains(bearer.mid(7))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("tunnel-reply-words"))) << line.toStdString();
  }
}

TEST_F(SocketConnectionTest, TunnelledRepliesEndInTheirResultOrErrorExactlyOnce) {
  const auto bob = startQuietBob();
  ASSERT_TRUE(bob);
  // One scripted reply and what must come of it. An empty errorDomain stands for success, and an
  // Undefined data value for a result that carries no data.
  struct Case {
    const char* name;
    QJsonObject script;
    int status;
    QString errorDomain;
    qint64 errorCode;
    QJsonValue data;
  };
  // A 2xx status alone is not enough: the array is accepted with 201, while the text with 200 ends
  // in the format error, though its status is still reported. A status error takes the status as
  // its code, as 404 shows.
  const std::vector<Case> cases = {
      {"201 with an empty array",
       {{"mode", "status"}, {"status", 201}, {"data", QJsonArray()}},
       201,
       {},
       0,
       QJsonArray()},
      {"200 with a text",
       {{"mode", "status"}, {"status", 200}, {"data", "text"}},
       200,
       BVSocketServicer::kProxyFormatDomain,
       BVSocketServicer::kProxyFormatCode,
       QJsonValue(QJsonValue::Undefined)},
      {"404",
       {{"mode", "status"}, {"status", 404}, {"data", QJsonObject{{"status", 0}}}},
       404,
       BVSocketServicer::kProxyStatusDomain,
       404,
       QJsonValue(QJsonValue::Undefined)},
      // 2^32 + 200: its low 32 bits are 200, but it is no status at all.
      {"a status beyond 32 bits",
       {{"mode", "status"}, {"status", 4294967496.0}, {"data", QJsonObject{{"status", 1}}}},
       0,
       BVSocketServicer::kProxyStatusDomain,
       0,
       QJsonValue(QJsonValue::Undefined)},
  };
  for (const auto& c : cases) {
    // The table is const, so the account is added to a copy of the script.
    QJsonObject script = c.script;
    script.insert("account", "bob");
    emulator->control("ws.tunnel", script);
    TunnelResult result;
    bob->requestHTTPRequest(QStringLiteral("/message/anything"), QVariant(), {}, api::kHttpPut, result.completion());
    ASSERT_TRUE(testsupport::spinUntil([&] { return result.completions.load() == 1; })) << c.name;
    // The fields are read under the same mutex that the completion writes them with.
    std::lock_guard lock(result.mutex);
    EXPECT_EQ(result.response.statusCode, c.status) << c.name;
    EXPECT_EQ(result.data.json, c.data) << c.name;
    if (c.errorDomain.isEmpty()) {
      EXPECT_FALSE(result.error.has_value()) << c.name;
    } else {
      ASSERT_TRUE(result.error.has_value()) << c.name;
      EXPECT_EQ(result.error->domain, c.errorDomain) << c.name;
      EXPECT_EQ(result.error->code, c.errorCode) << c.name;
    }
  }
  // No reply: the time-out error, once; a reply after it finds nobody waiting.
  emulator->control("ws.tunnel", {{"account", "bob"}, {"mode", "silent"}});
  // The emulator keeps silent, so the only thing that can end this call is the fixture's proxy
  // time-out of 800 ms.
  TunnelResult late;
  bob->requestHTTPRequest(QStringLiteral("/message/late"), QVariant(), {}, api::kHttpGet, late.completion());
  ASSERT_TRUE(testsupport::spinUntil([&] { return late.completions.load() == 1; }));
  {
    std::lock_guard lock(late.mutex);
    ASSERT_TRUE(late.error.has_value());
    EXPECT_EQ(late.error->domain, BVSocketServicer::kProxyTimeoutDomain);
    EXPECT_EQ(late.error->code, BVSocketServicer::kProxyTimeoutCode);
    // Without a reply there is no status either, so it stays 0.
    EXPECT_EQ(late.response.statusCode, 0);
  }
  // The servicer makes up the request's id itself, so the test reads it back from the frame the
  // emulator received.
  QString lateId;
  for (const auto& frame : connections().value("frames").toArray())
    if (frame.toObject().value("path") == QLatin1String("/message/late"))
      lateId = frame.toObject().value("requestId").toString();
  ASSERT_FALSE(lateId.isEmpty());
  // Carries the right id and a good status, so it would complete the call a second time if the
  // time-out had left the request in the pending table.
  emulator->control("ws.push",
                    {{"account", "bob"},
                     {"frame", QJsonObject{{"event", "proxy-data"},
                                           {"requestId", lateId},
                                           {"path", "/message/late"},
                                           {"response", QJsonObject{{"status", 200}, {"data", QJsonObject()}}}}}});
  // A request answered behind the late reply on the same socket: once its answer is in, the late
  // one was read too.
  emulator->control("ws.tunnel", {{"account", "bob"}, {"mode", "normal"}});
  TunnelResult behind;
  bob->requestHTTPRequest(QStringLiteral("/message/behind"), QVariant(), {}, api::kHttpGet, behind.completion());
  ASSERT_TRUE(testsupport::spinUntil([&] { return behind.completions.load() == 1; }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Still 1: the late reply was read, matched no waiting request and was dropped.
  EXPECT_EQ(late.completions.load(), 1);
  EXPECT_EQ(bob->pendingProxyCountForTesting(), 0);
}

TEST_F(SocketConnectionTest, ServiceCallsTunnelWhileTheSocketIsUsableAndFallBackAfterASendFailure) {
  const auto bob = startQuietBob();
  ASSERT_TRUE(bob);
  // Makes one service call and returns the route it took, as the emulator noted it: "ws" for the
  // tunnel. The same sequence id is used for each call, so the last recorded request is the newest
  // one.
  const auto ask = [&] {
    std::atomic<bool> done{false};
    api::AccountSysAPI::instance().message_haveNewMessage(
        QStringLiteral("bob"), tokenOf(QStringLiteral("bob")), QVariant::fromValue(LoginManager::instance().user_id()),
        777, 3,
        [&](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) { done = true; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done.load(); }));
    // The test's own request (its sequence id is one the engine never asks for).
    const QJsonArray requests = emulator->requests(QStringLiteral("/message/have_new_message/bob/sequence_id/777"));
    // An empty string stands for a call that never reached the emulator.
    return requests.isEmpty() ? QString() : requests.last().toObject().value("via").toString();
  };
  EXPECT_EQ(ask(), QStringLiteral("ws"));

  // A failed frame at 12:00:00.9 keeps the tunnel closed until 12:00:03.0.
  std::atomic<double> now{43200.9};
  BVSocketServicer::setClocksForTesting([&now] { return now.load(); }, {});
  // Reports a failure by hand while the socket itself stays up, so what changes below depends on
  // the pause and the clock alone, not on a reconnect.
  bob->sendDataFail(*bob->MQTTSocket(), platform::Error(QStringLiteral("NSURLErrorDomain"), -1005));
  EXPECT_FALSE(bob->canUseWSSocket());
  EXPECT_NE(ask(), QStringLiteral("ws")) << "the call went over HTTPS";
  now = 43202.99;
  EXPECT_FALSE(bob->canUseWSSocket());
  now = 43203.0;
  EXPECT_TRUE(bob->canUseWSSocket());
  EXPECT_EQ(ask(), QStringLiteral("ws"));
}

}  // namespace

namespace {

// A caller waiting on a tunnelled call hears back even when the account signs out meanwhile and
// its servicer is gone.
TEST_F(SocketConnectionTest, ATunnelledCallEndsInItsTimeOutAfterTheServicerIsGone) {
  // Not const, because the test has to give up its own reference later.
  auto bob = startQuietBob();
  ASSERT_TRUE(bob);
  emulator->control("ws.tunnel", {{"account", "bob"}, {"mode", "silent"}});
  TunnelResult result;
  // The call is sent while the servicer is still alive, and with the emulator silent it is certain
  // to be pending when the account signs out.
  bob->requestHTTPRequest(QStringLiteral("/message/orphan"), QVariant(), {}, api::kHttpGet, result.completion());
  // Watches the servicer without keeping it alive.
  std::weak_ptr<BVSocketServicer> gone = bob;
  // Without this reset the test itself would hold the last reference, and the wait for the release
  // could never succeed.
  bob.reset();
  DNMRIMSystem::defaultIMSystem().clear();
  ASSERT_TRUE(testsupport::spinUntil([&] { return gone.expired(); })) << "the servicer was released";
  // Comes after the release is proven, so the time-out must work without the servicer: whatever
  // holds the waiting callback may not depend on that object.
  ASSERT_TRUE(testsupport::spinUntil([&] { return result.completions.load() == 1; }));
  std::lock_guard lock(result.mutex);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->domain, BVSocketServicer::kProxyTimeoutDomain);
}

}  // namespace
