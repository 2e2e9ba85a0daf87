// The older call manager against the service emulator: the outgoing invitation with its retries
// and refusals, one call at a time, the incoming query and the record of handled invitations,
// blocked and not-a-friend callers, the call record rows the engine's end writes, the due date,
// the two remote controls, and a hang-up before the invitation's reply.
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <mutex>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "TurnServer.h"
#include "core/api/calls/CallSignalCalls.h"
#include "core/calls/CallTexts.h"
#include "core/calls/SignalManager.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/Format.h"
#include "platform/Keychain.h"
#include "platform/NetworkClock.h"
#include "support/account/AccountTestSupport.h"

namespace {

using calls::SignalManager;

const QString kToken = QStringLiteral("own-login-token");

// The call window as the manager sees it: what it was asked, and the engine it was given, whose
// delegate it is as the window is.
class RecordingHost : public QObject, public calls::CallViewHost, public calls::DNMRRTCClientDelegate {
 public:
  void showOutgoing(const QString& callee) override { shown << QStringLiteral("outgoing:") + callee; }
  void showIncoming(calls::DNMRRTCClient* client) override {
    shown << QStringLiteral("incoming:") + client->remoteUserId;
    take(client);
  }
  void setupRTCClient(calls::DNMRRTCClient* client) override { take(client); }
  calls::DNMRRTCClient* webrtcClient() const override { return engine.get(); }
  void closeWindow() override { ++closes; }

  void appClientDidReceiveLocalVideoTrack(calls::DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidReceiveRemoteVideoTrack(calls::DNMRRTCClient*, const rtc::VideoTrackPtr&) override {}
  void appClientDidCreateLocalCapturer(calls::DNMRRTCClient*, const rtc::CameraVideoCapturerPtr&) override {}
  void appClientDidReceiveOfferWithUserName(calls::DNMRRTCClient*, const QString&) override {}
  void appClientDidGetStatsString(calls::DNMRRTCClient*, const QString&) override {}
  bool answersStatsString() const override { return false; }
  void appClientDidChangeConnectionState(calls::DNMRRTCClient*, rtc::IceConnectionState) override {}
  void appClientDidStreamRuningCheckState(calls::DNMRRTCClient*, bool) override {}
  void appClientDidClose(calls::DNMRRTCClient*, bool) override { ++engineCloses; }
  void appClientDidCallerJoinRoom(calls::DNMRRTCClient*) override {}
  void appClientCallTypeCahngeFromRemote(calls::DNMRRTCClient*) override {}

  QStringList shown;
  int closes = 0;
  int engineCloses = 0;
  std::unique_ptr<calls::DNMRRTCClient> engine;

 private:
  void take(calls::DNMRRTCClient* client) {
    engine.reset(client);
    client->setDelegate(this, this);
  }
};

// Every "MainVCPopupNormalAlert" text posted while it lives.
class AlertCapture {
 public:
  AlertCapture() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, {}, nullptr, [this](const platform::Notification& n) {
          std::lock_guard lock(mutex_);
          texts_ << n.userInfo.value(QStringLiteral("msg")).toString();
        });
  }
  ~AlertCapture() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QStringList texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  mutable std::mutex mutex_;
  QStringList texts_;
  platform::NotificationCenter::ObserverToken token_ = 0;
};

struct Row {
  int type = -1, status = -1, read = -1;
  QString owner, text, key;
  double time = 0, duedate = 0;
};

class SignalManagerTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    accounttest::freshStores();
    static int counter = 0;
    ++counter;
    own = QStringLiteral("own%1").arg(counter);
    peer = QStringLiteral("peer%1").arg(counter);
    other = QStringLiteral("other%1").arg(counter);
    emulator->addAccount(own, kToken, 100 + counter, {{"uuid", "own-device"}});
    emulator->addAccount(peer, "peer-token", 200 + counter, {{"uuid", "peer-device"}});
    emulator->addAccount(other, "other-token", 300 + counter, {{"uuid", "other-device"}});
    emulator->setDeployment({{"callUseTestMediaSources", true}});
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setAccountKeyChainPassword(kToken, AccountPreferenceManager::kToken, own));
    ASSERT_TRUE(prefs.setUUID(QStringLiteral("own-device"), own));
    ASSERT_TRUE(LoginManager::instance().setLoginAccountName(own));
    SignalManager::install();
    manager().setCallViewHost(&host);
  }
  void TearDown() override {
    manager().handUp();
    manager().didCloseWindow();
    manager().setCallViewHost(nullptr);
    host.engine.reset();
    testsupport::drain({testsupport::networkIdle});
    DataBaseManager::instance().resetForTesting();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    platform::Keychain::resetForTesting();
    apitest::EmulatorTest::TearDown();
  }
  static SignalManager& manager() { return SignalManager::instance(); }

  void addContact(const QString& name, bool isFriend, bool blocked = false, qint64 deleteTime = 0) {
    DataBaseManager::instance().getDBQueueWithAccountName(own)->inDatabase([&](database::Connection& db) {
      auto contact = std::make_shared<Contact>();
      contact->accountName = name;
      contact->displayName = name + QStringLiteral(" display");
      contact->isFriend = isFriend;
      contact->isBlock = blocked;
      contact->msgDeleteTime = deleteTime;
      ASSERT_TRUE(contact->createWithDB(db));
    });
  }
  QList<Row> rows(const QString& account = {}) {
    QList<Row> found;
    DataBaseManager::instance()
        .getDBQueueWithAccountName(account.isEmpty() ? own : account)
        ->inDatabase([&](database::Connection& db) {
          auto rs = db.executeQuery(
              "SELECT msg_type, status, read_count, owner, msg, hash_content_key, time, duedate FROM Message ORDER BY "
              "id");
          while (rs.next()) {
            Row r;
            r.type = rs.longLongIntForColumn(0);
            r.status = rs.longLongIntForColumn(1);
            r.read = rs.longLongIntForColumn(2);
            r.owner = rs.stringForColumn(3);
            r.text = rs.stringForColumn(4);
            r.key = rs.stringForColumn(5);
            r.time = rs.doubleForColumn(6);
            r.duedate = rs.doubleForColumn(7);
            found << r;
          }
        });
    return found;
  }
  int callKeys() {
    int n = -1;
    DataBaseManager::instance().getDBQueueWithAccountName(own)->inDatabase([&](database::Connection& db) {
      auto rs = db.executeQuery("SELECT COUNT(*) FROM RTCCallKey");
      if (rs.next()) n = rs.longLongIntForColumn(0);
    });
    return n;
  }
  // The newest room of that id.
  QJsonObject callRoom(const QString& roomId) {
    QJsonObject found;
    for (const QJsonValue& call : emulator->control("signaling.calls").toArray())
      if (call["roomId"].toString() == roomId) found = call.toObject();
    return found;
  }
  // The pending call for the signed-in account, fetched as the user web socket does.
  calls::SignalInviteResponse fetchIncoming() {
    std::optional<calls::SignalInviteResponse> got;
    std::mutex m;
    manager().getIncomingCallWithUserId(own, kToken, [&](qint64, const QString&, const QVariant& reply) {
      std::lock_guard lock(m);
      got = reply.value<calls::SignalInviteResponse>();
    });
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          std::lock_guard lock(m);
          return got.has_value();
        },
        15000));
    std::lock_guard lock(m);
    return got.value_or(calls::SignalInviteResponse());
  }

  // The replies' ICE lists name a real relay, as the service's do. False: skip or fail.
  bool startRelay() {
    if (!turn.start(QStringLiteral("call-relay"), QStringLiteral("relay-s3cret"))) {
      relayMissing = turn.missing();
      return false;
    }
    emulator->control("signaling.setTurn", {{"host", turn.url().section(':', 1, 1)},
                                            {"port", turn.port()},
                                            {"user", "call-relay"},
                                            {"password", "relay-s3cret"}});
    return true;
  }
  // The peer's client as a process of its own (tests/support/callparty), printing into `out`.
  void startParty(QProcess& party, QByteArray& out, const QString& role) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      env.insert(variable, testsupport::freshDir(QStringLiteral("party-") + variable));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    party.setProcessEnvironment(env);
    QObject::connect(&party, &QProcess::readyReadStandardOutput, [&] { out += party.readAllStandardOutput(); });
    party.start(QString::fromUtf8(DNMR_CALL_PARTY_BINARY),
                {"--deployment", emulator->deploymentFile(), "--account", peer, "--token", "peer-token", "--uuid",
                 "peer-device", "--user-id", "200", "--peer", own, "--role", role, "--type", "audio"});
    EXPECT_TRUE(party.waitForStarted());
  }

  testturn::TurnServer turn;
  bool relayMissing = false;
  RecordingHost host;
  AlertCapture alerts;
  QString own, peer, other;
};

TEST_F(SignalManagerTest, OutgoingCallOpensTheWindowThenStartsTheEngineFromTheReply) {
  addContact(peer, true);
  manager().callFreeCallWithAccountName(peer, 1);
  EXPECT_EQ(host.shown, QStringList{"outgoing:" + peer});
  EXPECT_TRUE(manager().haveAnotherCall());
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.engine != nullptr; }, 15000));
  const QJsonObject invite = emulator->lastRequest("/signaling/Call/V3/invite/" + own);
  EXPECT_EQ(invite["json"]["callee"].toString(), peer);
  EXPECT_EQ(invite["json"]["callType"].toString(), "video");
  EXPECT_EQ(invite["json"]["uuid"].toString(), "own-device");

  calls::DNMRRTCClient& engine = *host.engine;
  EXPECT_EQ(engine.callDirect, 1);
  EXPECT_EQ(engine.callType, 1);
  EXPECT_EQ(engine.callerName, own);
  EXPECT_EQ(engine.remoteUserId, peer);
  EXPECT_EQ(engine.roomID, own + "-" + peer);
  EXPECT_TRUE(engine.signalDataKey.startsWith(engine.roomID + "-")) << engine.signalDataKey.toStdString();
  // Started: it joins the room's signalling.
  ASSERT_TRUE(testsupport::spinUntil([&] { return callRoom(engine.roomID)["callerJoined"].toBool(); }, 15000));
  EXPECT_TRUE(alerts.texts().isEmpty());

  // Hung up before an answer: the record of an outgoing call this account ended (0), read.
  engine.hangupCall();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !rows().isEmpty(); }, 15000));
  const Row row = rows().first();
  EXPECT_EQ(row.type, 1);
  EXPECT_EQ(row.status, 0);
  EXPECT_EQ(row.read, 1);
  EXPECT_EQ(row.owner, own);
  EXPECT_EQ(row.key, engine.signalDataKey);
  EXPECT_EQ(callKeys(), 1);
}

// A call that connects: the manager places it and starts its engine, a second engine in a
// process of its own (the callee's client) fetches and answers it, both reach the call, and the
// caller's hang-up leaves the connected call's record in the caller's chat.
TEST_F(SignalManagerTest, PlacedCallConnectsWithTheCalleesEngineAndLeavesAConnectedRecord) {
  if (!startRelay()) {
    if (relayMissing) GTEST_SKIP() << "coturn is not installed: the sub peer is relay-only";
    FAIL() << turn.error().toStdString();
  }
  addContact(peer, true);
  manager().callFreeCallWithAccountName(peer, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.engine != nullptr; }, 15000));
  calls::DNMRRTCClient* engine = host.engine.get();

  QProcess callee;
  QByteArray out;
  startParty(callee, out, QStringLiteral("callee"));
  callee.write("fetch\n");
  ASSERT_TRUE(testsupport::spinUntil([&] { return out.contains("\"fetched\""); }, 15000)) << out.toStdString();
  callee.write("answer\n");
  ASSERT_TRUE(testsupport::spinUntil([&] { return engine->callState == calls::DNMRRTCClientStateInCall; }, 30000))
      << out.toStdString();
  ASSERT_TRUE(testsupport::spinUntil([&] { return out.contains("\"state\":5"); }, 15000)) << out.toStdString();

  engine->hangupCall();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !rows().isEmpty(); }, 15000)) << out.toStdString();
  const Row row = rows().first();
  EXPECT_EQ(row.type, 1);
  EXPECT_EQ(row.status, calls::kCallHistoryConnected);
  EXPECT_EQ(row.read, 1);
  EXPECT_EQ(row.text, QStringLiteral("00:00"));  // no window counted the seconds here
  EXPECT_EQ(row.key, engine->signalDataKey);
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee.state() == QProcess::NotRunning; }, 30000))
      << out.toStdString();
  EXPECT_TRUE(out.contains("\"status\":4")) << out.toStdString();
}

// The user answers the moment the incoming window opens, before the engine has joined the
// room or made its answer: the answer waits and goes once it can, and the call connects.
TEST_F(SignalManagerTest, AnswerPressedAtOnceIsSentOnceItCanAndTheCallConnects) {
  if (!startRelay()) {
    if (relayMissing) GTEST_SKIP() << "coturn is not installed: the sub peer is relay-only";
    FAIL() << turn.error().toStdString();
  }
  addContact(peer, true);
  QProcess caller;
  QByteArray out;
  startParty(caller, out, QStringLiteral("caller"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return out.contains("\"invited\""); }, 15000)) << out.toStdString();
  manager().handleSingnalInviteResponse(fetchIncoming(), own);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.engine != nullptr; }, 15000));
  calls::DNMRRTCClient* engine = host.engine.get();
  EXPECT_FALSE(engine->isCallerJoinRoom);
  manager().answer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return engine->callState == calls::DNMRRTCClientStateInCall; }, 30000))
      << out.toStdString();
  ASSERT_TRUE(testsupport::spinUntil([&] { return out.contains("\"state\":5"); }, 15000)) << out.toStdString();
  caller.write("hangup\n");
  ASSERT_TRUE(testsupport::spinUntil([&] { return !rows().isEmpty(); }, 15000)) << out.toStdString();
  EXPECT_EQ(rows().first().status, calls::kCallHistoryConnected);
  EXPECT_EQ(rows().first().owner, peer);
  EXPECT_TRUE(testsupport::spinUntil([&] { return caller.state() == QProcess::NotRunning; }, 30000));
}

// Refusals before anything is sent, and the service's refusals after the window opened.
TEST_F(SignalManagerTest, RefusalsShowTheirAlertAndLeaveNoWindow) {
  manager().callFreeCallWithAccountName(QString(), 0);
  EXPECT_EQ(alerts.texts(), QStringList{foundation::localized(calls::texts::kCallReasonBusy)});
  EXPECT_TRUE(host.shown.isEmpty());
  EXPECT_TRUE(emulator->requests("/signaling/").isEmpty());

  // Busy: the callee already rings in another room.
  emulator->control("signaling.ring", {{"caller", other}, {"callee", peer}});
  manager().callFreeCallWithAccountName(peer, 0);
  EXPECT_EQ(host.shown, QStringList{"outgoing:" + peer});
  ASSERT_TRUE(testsupport::spinUntil([&] { return alerts.texts().size() == 2; }, 15000));
  EXPECT_EQ(alerts.texts()[1], foundation::localized(calls::texts::kCallReasonBusy));
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(manager().haveAnotherCall());
  EXPECT_EQ(host.engine, nullptr);

  // An unknown callee: the unknown-error text with the HTTP status.
  manager().callFreeCallWithAccountName(QStringLiteral("nobody"), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return alerts.texts().size() == 3; }, 15000));
  EXPECT_EQ(alerts.texts()[2], foundation::localized(calls::texts::kUnknownError) + " (200)");
  EXPECT_EQ(host.closes, 2);
}

TEST_F(SignalManagerTest, SecondOutgoingCallWhileOneIsOpenIsRefused) {
  emulator->respond({{"method", "POST"}, {"prefix", "/signaling/Call/V3/invite/"}, {"delayMs", 3000}});
  manager().callFreeCallWithAccountName(peer, 0);
  manager().callFreeCallWithAccountName(other, 0);
  EXPECT_EQ(alerts.texts(), QStringList{foundation::localized(calls::texts::kHaveAnotherCall)});
  EXPECT_EQ(host.shown, QStringList{"outgoing:" + peer});
}

// Transport errors are retried at once, up to four sends in all; the last error picks the alert.
// (The network layer may itself resend a request whose reused connection closed, so the
// service can see more requests than the manager's sends: the manager counts its replies.)
TEST_F(SignalManagerTest, InvitationIsSentAtMostFourTimesOnTransportErrors) {
  const QString path = "/signaling/Call/V3/invite/" + own;
  emulator->respond({{"method", "POST"}, {"path", path}, {"drop", true}, {"times", 3}});
  manager().callFreeCallWithAccountName(peer, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.engine != nullptr; }, 20000))
      << alerts.texts().join(",").toStdString();
  EXPECT_LE(manager().callInviteAPIRetryCount(), 4);
  EXPECT_GE(emulator->requests(path).size(), 4);
  EXPECT_TRUE(alerts.texts().isEmpty());
  host.engine->hangupCall();
  host.engine.reset();
  manager().handUp();

  emulator->respond({{"method", "POST"}, {"path", path}, {"drop", true}, {"times", -1}});
  manager().callFreeCallWithAccountName(other, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.texts().isEmpty(); }, 30000));
  EXPECT_EQ(manager().callInviteAPIRetryCount(), 4);
  EXPECT_GE(emulator->requests(path).size(), 4);
  EXPECT_EQ(alerts.texts(), QStringList{foundation::localized(calls::texts::kTimeout)});
  EXPECT_EQ(host.engine, nullptr);
  EXPECT_EQ(host.closes, 2);
  EXPECT_FALSE(manager().haveAnotherCall());
}

// Hang-up pressed before the reply: the window closes at once, the late reply starts no engine
// and the room it opened is hung up.
TEST_F(SignalManagerTest, HangUpBeforeTheReplyStartsNothingAndEndsTheRoom) {
  emulator->respond({{"method", "POST"}, {"prefix", "/signaling/Call/V3/invite/"}, {"delayMs", 1500}});
  manager().callFreeCallWithAccountName(peer, 1);
  manager().onHandUpWithoutEngine();
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(manager().haveAnotherCall());
  ASSERT_TRUE(emulator->waitForRequests("/signaling/hangup", 1, 15000));
  const QJsonObject hangup = emulator->lastRequest("/signaling/hangup");
  EXPECT_EQ(hangup["query"]["roomId"].toString(), own + "-" + peer) << QJsonDocument(hangup).toJson().toStdString();
  EXPECT_EQ(hangup["query"]["character"].toString(), "0");
  EXPECT_EQ(host.engine, nullptr);
  EXPECT_TRUE(host.shown == QStringList{"outgoing:" + peer});
  EXPECT_TRUE(testsupport::spinUntil([&] { return callRoom(own + "-" + peer)["state"].toString() == "ended"; }));
}

TEST_F(SignalManagerTest, IncomingCallFromAFriendOpensOnceAndStartsTheEngine) {
  addContact(peer, true);
  emulator->control("signaling.ring", {{"caller", peer}, {"callee", own}, {"callType", "video"}});
  const calls::SignalInviteResponse reply = fetchIncoming();
  ASSERT_EQ(reply.code, 1);
  // As the user web socket hands it on: the reply in a QVariant, for the signed-in account.
  manager().handleSingnalInviteResponse(QVariant::fromValue(reply));
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.engine != nullptr; }, 15000));
  EXPECT_EQ(host.shown, QStringList{"incoming:" + peer});
  EXPECT_EQ(host.engine->callDirect, 0);
  EXPECT_EQ(host.engine->callType, 1);
  EXPECT_EQ(host.engine->signalDataKey, reply.signalDataKey);
  ASSERT_TRUE(testsupport::spinUntil([&] { return callRoom(reply.msg)["calleeJoined"].toBool(); }, 15000));

  // Handled already: even once the window is gone, the same invitation is not shown again.
  host.engine.reset();
  manager().handUp();
  manager().handleSingnalInviteResponse(reply, own);
  testsupport::drain();
  EXPECT_EQ(host.shown.size(), 1);

  // While a call is open, the announcement's query is not even sent.
  manager().callFreeCallWithAccountName(other, 0);
  emulator->clearRequests();
  bool called = false;
  manager().getIncomingCallWithUserId(own, kToken, [&](qint64, const QString&, const QVariant&) { called = true; });
  testsupport::drain({testsupport::networkIdle});
  EXPECT_FALSE(called);
  EXPECT_TRUE(emulator->requests("/signaling/Call/V3/incomingCallQuery").isEmpty());
}

// Blocked callers, strangers and unknown call types never ring; a stranger leaves one unread
// notice row with its name.
TEST_F(SignalManagerTest, IncomingCallsThatDoNotRing) {
  addContact(peer, true, true);
  emulator->control("signaling.ring", {{"caller", peer}, {"callee", own}});
  const calls::SignalInviteResponse blocked = fetchIncoming();
  ASSERT_EQ(blocked.caller, peer);
  manager().handleSingnalInviteResponse(blocked, own);
  testsupport::drain();
  EXPECT_TRUE(host.shown.isEmpty());
  EXPECT_TRUE(rows().isEmpty());
  // The blocked caller gives up, so that the next query finds the next call.
  run([&](api::DataCompletion done) {
    api::CallSignalCalls::instance().call_callHangupAPIWithUserId(peer, "peer-token", blocked.msg, 0, done);
  });

  emulator->control("signaling.ring", {{"caller", other}, {"callee", own}, {"callType", "video"}});
  calls::SignalInviteResponse stranger = fetchIncoming();
  ASSERT_EQ(stranger.code, 1);
  manager().handleSingnalInviteResponse(stranger, own);
  testsupport::drain();
  EXPECT_TRUE(host.shown.isEmpty());
  const QList<Row> notice = rows();
  ASSERT_EQ(notice.size(), 1);
  EXPECT_EQ(notice[0].type, 0);
  EXPECT_EQ(notice[0].read, 0);
  EXPECT_EQ(notice[0].owner, other);
  EXPECT_EQ(notice[0].text, platform::stringWithFormat(foundation::localized(calls::texts::kNotFriendCalled), other));
  ASSERT_TRUE(stranger.callTime);
  EXPECT_DOUBLE_EQ(notice[0].time, *stranger.callTime);

  // "Video" is not a call type.
  stranger.callType = QStringLiteral("Video");
  stranger.signalDataKey += QStringLiteral("-again");
  addContact(QStringLiteral("friendly"), true);
  stranger.caller = QStringLiteral("friendly");
  manager().handleSingnalInviteResponse(stranger, own);
  testsupport::drain();
  EXPECT_TRUE(host.shown.isEmpty());
}

// Rows the engine's end writes: sender, read state and text by status and direction; one row a
// key; none for an incoming call of someone who is no friend (any more).
TEST_F(SignalManagerTest, CallRecordRows) {
  addContact(peer, true);
  addContact(other, false);
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000123);
  struct Case {
    int status;
    bool incoming;
    int duration;
    int read;
    QString text;
  };
  const QList<Case> cases{
      {0, false, 0, 1, ""},     {1, true, 0, 0, ""},       {2, true, 0, 0, ""},       {3, false, 0, 1, ""},
      {4, true, 0, 1, "00:00"}, {4, false, 5, 1, "00:05"}, {4, true, 65, 1, "01:05"}, {4, false, 3605, 1, "01:00:05"}};
  for (int i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    manager().saveCallHistoryWithReasonStatus(c.status, peer, c.incoming, start, QStringLiteral("key-%1").arg(i),
                                              c.duration, 1, own);
  }
  // Once a key has its row (the engine's or the service's), nothing more is written.
  manager().saveCallHistoryWithReasonStatus(4, peer, false, start, QStringLiteral("key-0"), 9, 1, own);
  manager().saveCallHistoryWithReasonStatus(2, other, true, start, QStringLiteral("key-stranger"), 0, 0, own);

  const QList<Row> written = rows();
  ASSERT_EQ(written.size(), cases.size());
  for (int i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(written[i].type, 1);
    EXPECT_EQ(written[i].status, cases[i].status);
    EXPECT_EQ(written[i].read, cases[i].read);
    EXPECT_EQ(written[i].owner, cases[i].incoming ? peer : own);
    EXPECT_EQ(written[i].text, cases[i].text);
    EXPECT_EQ(written[i].key, QStringLiteral("key-%1").arg(i));
    EXPECT_DOUBLE_EQ(written[i].time, 1700000000.123);
  }
  EXPECT_EQ(callKeys(), cases.size());
  // Not a friend, outgoing: still written.
  manager().saveCallHistoryWithReasonStatus(3, other, false, start, QStringLiteral("key-out"), 0, 0, own);
  EXPECT_EQ(rows().size(), cases.size() + 1);
}

// A call that comes or ends after its account's database went (signed out, unreadable: here a
// name no database can have) neither rings nor writes, and does not bring the program down.
TEST_F(SignalManagerTest, ACallOfAnAccountWithoutADatabaseNeitherRingsNorWrites) {
  addContact(peer, true);
  const QString gone = QStringLiteral("gone/account");
  emulator->control("signaling.ring", {{"caller", peer}, {"callee", own}});
  const calls::SignalInviteResponse reply = fetchIncoming();
  ASSERT_EQ(reply.code, 1);
  manager().handleSingnalInviteResponse(reply, gone);
  manager().saveCallHistoryWithReasonStatus(4, peer, false, QDateTime::currentDateTimeUtc(), reply.signalDataKey, 5, 1,
                                            gone);
  testsupport::drain();
  EXPECT_TRUE(host.shown.isEmpty());
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(SignalManagerTest, DueDateTakesTheShorterLifetime) {
  addContact(peer, true, false, 0);
  addContact(other, true, false, 3600);
  const double defaultLifetime = double(InAppSettingManager::getDefaultDeleteMsgCountTime());
  manager().saveCallHistoryWithReasonStatus(4, peer, false, {}, "k1", 1, 0, own);
  manager().saveCallHistoryWithReasonStatus(4, other, false, {}, "k2", 1, 0, own);
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const QList<Row> written = rows();
  ASSERT_EQ(written.size(), 2);
  EXPECT_NEAR(written[0].duedate, now + defaultLifetime, 5);
  EXPECT_NEAR(written[1].duedate, now + 3600, 5);
  // No start time: the network time.
  EXPECT_NEAR(written[0].time, now, 5);
}

TEST_F(SignalManagerTest, RemoteControls) {
  EXPECT_TRUE(
      manager().handleMissCallRemoteControl({{"room_id", "a-b"}, {"time", 1}, {"caller", "a"}, {"callee", "b"}}));
  EXPECT_FALSE(manager().handleMissCallRemoteControl({{"room_id", "a-b"}, {"time", 1}, {"caller", "a"}}));
  EXPECT_TRUE(rows().isEmpty());

  const QJsonObject control{{"callerName", other},
                            {"callerNickname", "Stranger Name"},
                            {"callerId", 9007199254740993LL},  // above 2^53: read exactly
                            {"calleeName", own},
                            {"time", 1700000000000.0}};
  QJsonObject noTime = control;
  noTime.remove("time");
  EXPECT_FALSE(manager().handleNotFriendCallRemoteControl(noTime, own));
  QJsonObject nullNick = control;
  nullNick["callerNickname"] = QJsonValue::Null;
  EXPECT_FALSE(manager().handleNotFriendCallRemoteControl(nullNick, own));
  EXPECT_TRUE(rows().isEmpty());

  // A control for another account, or for a name that is no account, opens no database.
  const QString foreign = QStringLiteral("foreign%1").arg(own);
  for (const QString& callee : {foreign, QStringLiteral("../escape"), QStringLiteral("bad name")}) {
    QJsonObject elsewhere = control;
    elsewhere["calleeName"] = callee;
    EXPECT_FALSE(manager().handleNotFriendCallRemoteControl(elsewhere, own)) << callee.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DataBaseManager::databasePathForAccount(callee))) << callee.toStdString();
  }

  EXPECT_TRUE(manager().handleNotFriendCallRemoteControl(control, own));
  const QList<Row> notice = rows();
  ASSERT_EQ(notice.size(), 1);
  EXPECT_EQ(notice[0].type, 0);
  EXPECT_EQ(notice[0].read, 0);
  EXPECT_EQ(notice[0].owner, other);
  EXPECT_EQ(notice[0].text,
            platform::stringWithFormat(foundation::localized(calls::texts::kNotFriendCalled), "Stranger Name"));
  EXPECT_DOUBLE_EQ(notice[0].time, 1700000000.0);
  const ContactPtr added = [&] {
    ContactPtr c;
    DataBaseManager::instance().getDBQueueWithAccountName(own)->inDatabase(
        [&](database::Connection& db) { c = Contact::readByAccountName(other, db); });
    return c;
  }();
  ASSERT_TRUE(added);
  EXPECT_FALSE(added->isFriend);
  EXPECT_EQ(added->userId, 9007199254740993LL);
}

}  // namespace
