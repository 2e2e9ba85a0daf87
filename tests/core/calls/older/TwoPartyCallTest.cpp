// Two older-generation call engines in two processes (tests/support/callparty) call each other
// through the service emulator's REST calls and Socket.IO signalling, with the test media
// sources and a real TURN server for the relay-only sub peer: the states each side goes
// through, both peers connected, audio and video both ways, every kind of end reaching both
// sides, the watchdogs (durations shortened through the test setting only), the switch to the
// sub peer when the main path loses its audio, and a party killed mid-call.
#include <QJsonDocument>
#include <QProcess>

#include "ApiTestSupport.h"
#include "TurnServer.h"
#include "core/calls/older/DNMRRTCClient.h"

namespace {

const char* const kPartyBinary = DNMR_CALL_PARTY_BINARY;
const QString kTurnUser = QStringLiteral("call-relay");
const QString kTurnPassword = QStringLiteral("relay-s3cret");

// One party process and what it printed.
class PartyProcess {
 public:
  PartyProcess(const QString& name, const QStringList& arguments) : name_(name) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      env.insert(variable, testsupport::freshDir(name + "-" + variable));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process_.setProcessEnvironment(env);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { read(); });
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { errors_.append(process_.readAllStandardError()); });
    process_.start(QString::fromUtf8(kPartyBinary), arguments);
  }
  ~PartyProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  void send(const char* command) { process_.write(QByteArray(command) + '\n'); }
  void kill() {
    process_.kill();
    process_.waitForFinished();
  }

  QList<QJsonObject> events(const QString& kind) const {
    QList<QJsonObject> found;
    for (const QJsonObject& e : events_)
      if (e.value("event").toString() == kind) found << e;
    return found;
  }
  QList<qint64> states() const {
    QList<qint64> found;
    for (const QJsonObject& e : events("state")) found << e.value("state").toInteger();
    return found;
  }
  qint64 state() const { return states().value(states().size() - 1, 0); }
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
    return testsupport::spinUntil([&] { return condition() || !events("failed").isEmpty(); }, timeoutMs) && condition();
  }
  bool waitForEvent(const QString& kind, int timeoutMs = 30000) {
    return waitFor([&] { return !events(kind).isEmpty(); }, timeoutMs);
  }
  bool waitForState(qint64 state, int timeoutMs = 30000) {
    return waitFor([&] { return states().contains(state); }, timeoutMs);
  }
  // A media line after `from` (an index into the media lines) that satisfies the condition.
  bool waitForMedia(const std::function<bool(const QJsonObject&)>& condition, int timeoutMs = 30000,
                    qsizetype from = 0) {
    return waitFor(
        [&] {
          const QList<QJsonObject> media = events("media");
          for (qsizetype i = from; i < media.size(); ++i)
            if (condition(media[i])) return true;
          return false;
        },
        timeoutMs);
  }
  bool waitForExit(int timeoutMs = 30000) {
    return testsupport::spinUntil([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  }
  int exitCode() const { return process_.exitCode(); }
  QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
  QJsonObject record() const { return events("record").value(0); }
  // What it printed and logged, for a failure message.
  std::string output() const {
    return (name_ + " printed:\n" + QString::fromUtf8(out_) + "\nlogged (last lines):\n" +
            QString::fromUtf8(errors_.right(6000)))
        .toStdString();
  }

 private:
  void read() {
    const QByteArray bytes = process_.readAllStandardOutput();
    out_.append(bytes);
    pending_.append(bytes);
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
      const QJsonDocument line = QJsonDocument::fromJson(pending_.left(end));
      pending_.remove(0, end + 1);
      if (line.isObject()) events_ << line.object();
    }
  }

  QString name_;
  QProcess process_;
  QByteArray out_, pending_, errors_;
  QList<QJsonObject> events_;
};

bool flowing(const QJsonObject& peer, bool video) {
  return peer.value("ice").toString() == "connected" && peer.value("audioRecvBps").toDouble() > 500 &&
         (!video || peer.value("videoRecvBps").toDouble() > 1000);
}

class TwoPartyCallTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", "alice-login-token", 7, {{"uuid", "alice-device"}});
    emulator->addAccount("bob", "bob-login-token", 8, {{"uuid", "bob-device"}});
    emulator->setDeployment({{"callUseTestMediaSources", true}});
    if (!turn.start(kTurnUser, kTurnPassword)) {
      if (turn.missing()) GTEST_SKIP() << "coturn is not installed: the sub peer is relay-only";
      FAIL() << turn.error().toStdString();
    }
    // "turn:<address>:<port>?transport=udp": the replies' ICE lists name the same server.
    const QString host = turn.url().section(':', 1, 1);
    emulator->control("signaling.setTurn",
                      {{"host", host}, {"port", turn.port()}, {"user", kTurnUser}, {"password", kTurnPassword}});
  }

  std::unique_ptr<PartyProcess> party(const QString& account, const QString& peer, const QString& role,
                                      const QStringList& extra = {}) {
    QStringList arguments{"--deployment", emulator->deploymentFile(),
                          "--account",    account,
                          "--token",      account + "-login-token",
                          "--uuid",       account + "-device",
                          "--user-id",    account == "alice" ? "7" : "8",
                          "--peer",       peer,
                          "--role",       role,
                          "--type",       "video"};
    return std::make_unique<PartyProcess>(account, arguments + extra);
  }

  // Alice calls Bob; Bob fetches the call. Both are at their ringing states when this returns.
  bool ring(const QStringList& callerExtra = {}, const QStringList& calleeExtra = {}) {
    caller = party("alice", "bob", "caller", callerExtra);
    if (!caller->waitForEvent("invited")) return false;
    callee = party("bob", "alice", "callee", calleeExtra);
    callee->send("fetch");
    return callee->waitForEvent("fetched") && caller->waitForState(calls::DNMRRTCClientStateRemoteRinging);
  }

  // Rings, answers and waits until both sides stream audio and video over the main peer.
  bool connectCall() {
    if (!ring()) return false;
    callee->send("answer");
    for (PartyProcess* p : {caller.get(), callee.get()}) {
      if (!p->waitForState(calls::DNMRRTCClientStateInCall)) return false;
      if (!p->waitForMedia([](const QJsonObject& m) { return flowing(m["main"].toObject(), true); })) return false;
    }
    return true;
  }

  // Both parties' output and what the signalling server saw, for a failure message.
  std::string outputs() const {
    QStringList seen;
    for (const QJsonValue& e : emulator->control("signaling.socketEvents").toArray())
      seen << e["from"].toString() + " " + e["event"].toString() + " as " + e["as"].toString() + " to " +
                  QString::number(e["to"].toInt());
    return (caller ? caller->output() : std::string()) + "\n" + (callee ? callee->output() : std::string()) +
           "\nthe server saw:\n" + seen.join('\n').toStdString();
  }

  testturn::TurnServer turn;
  std::unique_ptr<PartyProcess> caller, callee;
};

// A whole call: each side's states in order, main and sub peer connected on both, audio and
// video both ways; then one side hangs up and both end normally with a connected call's record,
// one quality record each, and both processes end on their own.
class TwoPartyHangupTest : public TwoPartyCallTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoPartyHangupTest, ConnectedCallEndsOnBothSidesWhenOneHangsUp) {
  ASSERT_TRUE(connectCall()) << outputs();
  for (PartyProcess* p : {caller.get(), callee.get()}) {
    ASSERT_TRUE(p->waitForMedia([](const QJsonObject& m) { return m["sub"].toObject()["ice"] == "connected"; }))
        << "the sub peer did not connect\n"
        << outputs();
  }
  const bool callerHangsUp = GetParam();
  (callerHangsUp ? caller : callee)->send("hangup");
  for (PartyProcess* p : {caller.get(), callee.get()}) {
    ASSERT_TRUE(p->waitForState(calls::DNMRRTCClientStateEnded)) << outputs();
    ASSERT_TRUE(p->waitForExit()) << "the party did not end\n" << outputs();
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(p->record().value("status").toInt(), 4) << outputs();
    EXPECT_FALSE(p->events("closed").value(0).value("timeout").toBool());
  }
  EXPECT_EQ(caller->states(), (QList<qint64>{2, 3, 4, 5, 7}));
  EXPECT_EQ(callee->states(), (QList<qint64>{1, 4, 5, 7}));
  EXPECT_EQ(caller->record().value("incoming").toBool(), false);
  EXPECT_EQ(callee->record().value("incoming").toBool(), true);
  EXPECT_EQ(caller->record().value("key"), callee->record().value("key"));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return emulator->control("signaling.records").toArray().size() == 2; }, 15000));
}

INSTANTIATE_TEST_SUITE_P(EitherSide, TwoPartyHangupTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "CallerHangsUp" : "CalleeHangsUp"; });

// The callee refuses while it rings: its own end (status 1), the caller's end by the room's
// hang-up before an answer (status 3).
TEST_F(TwoPartyCallTest, CalleeRefusingEndsBothSidesBeforeAnswer) {
  ASSERT_TRUE(ring()) << outputs();
  callee->send("hangup");
  for (PartyProcess* p : {caller.get(), callee.get()}) {
    ASSERT_TRUE(p->waitForState(calls::DNMRRTCClientStateEnded)) << outputs();
    ASSERT_TRUE(p->waitForExit()) << outputs();
  }
  EXPECT_EQ(callee->record().value("status").toInt(), 1);
  EXPECT_EQ(caller->record().value("status").toInt(), 3);
  EXPECT_EQ(caller->states(), (QList<qint64>{2, 3, 7}));
  EXPECT_EQ(callee->states(), (QList<qint64>{1, 7}));
}

// Nobody answers: the caller's ringing check ends the call as not answered by the callee, and
// its hang-up ends the callee's ringing as a call not answered.
TEST_F(TwoPartyCallTest, RingingTimeoutEndsAnUnansweredCallOnBothSides) {
  ASSERT_TRUE(ring({"--ringing-ms", "3000"})) << outputs();
  for (PartyProcess* p : {caller.get(), callee.get()}) {
    ASSERT_TRUE(p->waitForState(calls::DNMRRTCClientStateEnded)) << outputs();
    ASSERT_TRUE(p->waitForExit()) << outputs();
  }
  EXPECT_EQ(caller->record().value("status").toInt(), 3);
  EXPECT_EQ(callee->record().value("status").toInt(), 2);
}

// Nobody answers and the room's own ring time is the shorter: the room times out on both sides
// (end type 2, below state 4 not a time-out for the window).
TEST_F(TwoPartyCallTest, RoomTimeoutEndsAnUnansweredCallOnBothSides) {
  emulator->control("signaling.setRingTime", {{"ms", 3000}});
  ASSERT_TRUE(ring()) << outputs();
  for (PartyProcess* p : {caller.get(), callee.get()}) {
    ASSERT_TRUE(p->waitForState(calls::DNMRRTCClientStateEndedAbnormally)) << outputs();
    EXPECT_FALSE(p->events("closed").value(0).value("timeout").toBool());
    ASSERT_TRUE(p->waitForExit()) << outputs();
  }
  EXPECT_EQ(caller->record().value("status").toInt(), 3);
  EXPECT_EQ(callee->record().value("status").toInt(), 2);
}

// Answered, but the media never connect (the callee's connecting check, shortened): the callee
// ends abnormally as a time-out and its hang-up ends the caller.
TEST_F(TwoPartyCallTest, ConnectingTimeoutEndsACallWhoseMediaNeverConnect) {
  // Neither ICE list reaches a working server, and the main peer gets no candidates: nothing
  // connects. The caller keeps the default durations.
  ASSERT_TRUE(ring({}, {"--connecting-ms", "1500", "--no-media"})) << outputs();
  callee->send("answer");
  ASSERT_TRUE(callee->waitForState(calls::DNMRRTCClientStateEndedAbnormally)) << outputs();
  EXPECT_TRUE(callee->events("closed").value(0).value("timeout").toBool());
  EXPECT_EQ(callee->record().value("status").toInt(), 2);
  ASSERT_TRUE(caller->waitForState(calls::DNMRRTCClientStateEnded)) << outputs();
  for (PartyProcess* p : {caller.get(), callee.get()}) ASSERT_TRUE(p->waitForExit()) << outputs();
}

// The caller's main peer connection goes (its traffic stops): the callee's streaming check finds
// the main path silent, switches to the relay-only sub peer, and audio keeps arriving there.
TEST_F(TwoPartyCallTest, SilentMainPathSwitchesToTheSubPeerWhileAudioKeepsFlowing) {
  ASSERT_TRUE(connectCall()) << outputs();
  ASSERT_TRUE(callee->waitForMedia([](const QJsonObject& m) { return flowing(m["sub"].toObject(), false); }))
      << outputs();
  const qsizetype before = callee->events("media").size();
  caller->send("dropmain");
  ASSERT_TRUE(callee->waitForMedia(
      [](const QJsonObject& m) { return m["current"].toInt() == 2 && flowing(m["sub"].toObject(), false); }, 30000,
      before))
      << outputs();
  // Still in the call, still hearing the caller.
  EXPECT_EQ(callee->state(), calls::DNMRRTCClientStateInCall);
  const qsizetype switched = callee->events("media").size();
  ASSERT_TRUE(
      callee->waitForMedia([](const QJsonObject& m) { return flowing(m["sub"].toObject(), false); }, 10000, switched))
      << outputs();
  caller->send("hangup");
  for (PartyProcess* p : {caller.get(), callee.get()}) ASSERT_TRUE(p->waitForExit()) << outputs();
}

// The caller mutes for twice the streaming check's limit of silent ticks (ticks shortened on
// both sides): the callee keeps receiving the caller's silence, so neither side ends the call, and
// after the unmute the callee hears the caller's tone again.
TEST_F(TwoPartyCallTest, MutedCallerKeepsTheCallAndIsHeardAgainAfterUnmute) {
  const QStringList shortTicks{"--tick-ms", "250"};
  ASSERT_TRUE(ring(shortTicks, shortTicks)) << outputs();
  callee->send("answer");
  for (PartyProcess* p : {caller.get(), callee.get()}) {
    ASSERT_TRUE(p->waitForState(calls::DNMRRTCClientStateInCall)) << outputs();
    ASSERT_TRUE(p->waitForMedia([](const QJsonObject& m) { return flowing(m["main"].toObject(), true); })) << outputs();
  }
  const auto level = [](const QJsonObject& m) { return m["main"].toObject()["audioLevel"].toDouble(); };
  constexpr double kHeard = 3000;  // the test tone is at 0.3 of full scale
  constexpr double kSilent = 100;
  ASSERT_TRUE(callee->waitForMedia([&](const QJsonObject& m) { return level(m) > kHeard; })) << outputs();

  caller->send("mute");
  ASSERT_TRUE(callee->waitForMedia([&](const QJsonObject& m) { return level(m) < kSilent; })) << outputs();
  // One media line a tick; the check ends a call after 16 silent ticks.
  const qsizetype muted = callee->events("media").size();
  ASSERT_TRUE(callee->waitFor([&] {
    return callee->events("media").size() > muted + 32 || !callee->events("closed").isEmpty() ||
           !caller->events("closed").isEmpty();
  })) << outputs();
  for (PartyProcess* p : {caller.get(), callee.get()}) {
    EXPECT_TRUE(p->events("closed").isEmpty()) << outputs();
    EXPECT_EQ(p->state(), calls::DNMRRTCClientStateInCall) << outputs();
  }
  EXPECT_LT(level(callee->events("media").last()), kSilent);

  caller->send("unmute");
  const qsizetype unmuted = callee->events("media").size();
  EXPECT_TRUE(callee->waitForMedia([&](const QJsonObject& m) { return level(m) > kHeard; }, 30000, unmuted))
      << outputs();
  EXPECT_EQ(callee->state(), calls::DNMRRTCClientStateInCall);
  caller->send("hangup");
  for (PartyProcess* p : {caller.get(), callee.get()}) ASSERT_TRUE(p->waitForExit()) << outputs();
}

// A party killed mid-call: the other side's streaming check ends its call abnormally within its
// time-outs, and its process ends with nothing left running.
TEST_F(TwoPartyCallTest, KilledPartyEndsTheOtherSidesCall) {
  ASSERT_TRUE(connectCall()) << outputs();
  callee->kill();
  ASSERT_TRUE(caller->waitForState(calls::DNMRRTCClientStateEndedAbnormally, 30000)) << outputs();
  EXPECT_TRUE(caller->events("closed").value(0).value("timeout").toBool());
  EXPECT_EQ(caller->record().value("status").toInt(), 4);
  ASSERT_TRUE(caller->waitForExit()) << outputs();
  EXPECT_EQ(caller->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(caller->exitCode(), 0);
  EXPECT_TRUE(emulator->control("signaling.socketConnections").toArray().isEmpty());
}

}  // namespace
