// The call manager's newer outgoing call against the emulator, with a window host and view that
// behave as the program's and a real view model and engine: one call at a time across both
// generations, the TURN list's outcomes, the window's close and the view's dismissal, and a call
// hung up before the TURN list or the invitation's reply came.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include "LogCapture.h"
#include "NetworkDrain.h"
#include "core/calls/CallTexts.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/rtc/MediaDevices.h"
#include "newer/BVCallManagerTestSupport.h"

using calls::BVCallClient;
using calls::BVCallState;

namespace {

// The older window as far as the manager reaches it here: it only opens and closes.
class OlderHost : public calls::CallViewHost {
 public:
  void showOutgoing(const QString&) override { ++shown; }
  // The manager lets an engine go that its window did not take.
  void showIncoming(calls::DNMRRTCClient*) override { ++incoming; }
  void setupRTCClient(calls::DNMRRTCClient*) override {}
  calls::DNMRRTCClient* webrtcClient() const override { return nullptr; }
  void closeWindow() override {}
  int shown = 0;
  int incoming = 0;
};

class SignalManagerNewerTest : public bvmanagertest::BVCallManagerTest {
 protected:
  // alice calls bob; answers once the window is shown.
  void placeCall(bool video = false) {
    manager().startCallWithCallee(QStringLiteral("bob"), video);
    ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 1; }, 15000));
    ASSERT_TRUE(view());
  }
  const QString haveAnother = foundation::localized(calls::texts::kHaveAnotherCall);
};

}  // namespace

// A prepared newer call refuses a second call of either generation with the pop-up and no
// window; so does an open older call. The window closed before its TURN list came leaves no view
// behind and, once the list comes, no engine and no invitation.
TEST_F(SignalManagerNewerTest, OneCallAtATimeAcrossBothGenerations) {
  emulator->respond({{"path", "/signaling/v4/turn-server-list"}, {"hold", "turn-1"}});
  manager().startCallWithCallee(QStringLiteral("bob"), false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsMade == 1; }));
  EXPECT_TRUE(manager().haveAnotherCall());
  EXPECT_EQ(host.windowsShown, 0);  // not before the call's parameters are known
  manager().startCallWithCallee(QStringLiteral("carol"), false);
  manager().callFreeCallWithAccountName(QStringLiteral("carol"), 0);
  // The TURN list is held: only the queues are waited out.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(alerts->texts(), QStringList({haveAnother, haveAnother}));
  EXPECT_EQ(host.windowsMade, 1);
  // An older incoming call of a friend fetched meanwhile opens no older window either.
  addContact("alice", "carol", true);
  OlderHost older;
  manager().setCallViewHost(&older);
  testlog::LogCapture log;
  const QJsonObject call = {{"code", 1},
                            {"msg", "carol-alice"},
                            {"callType", "audio"},
                            {"startTime", 1700000000000.0},
                            {"iceServers", QJsonArray{}}};
  manager().handleSingnalInviteResponse(calls::SignalInviteResponse(call, 200), QStringLiteral("alice"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(older.incoming, 0);
  EXPECT_EQ(log.lines().filter("現在通話中").size(), 1);

  // Closed while the list is out: nothing else would report the view's end, so it goes now.
  const std::weak_ptr<bvmanagertest::TestView> prepared = host.lastView;
  host.userClosesWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager().haveAnotherCall(); }));
  EXPECT_TRUE(prepared.expired());
  emulator->control("release", {{"name", "turn-1"}});
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/turn-server-list", 1));
  ASSERT_TRUE(bvmanagertest::BVCallManagerTest::settle());
  EXPECT_EQ(requestCount("/signaling/v4/invite-call"), 0);
  EXPECT_EQ(host.windowsShown, 0);

  // An older call is open: the newer one is refused the same way.
  emulator->respond({{"prefix", "/signaling/Call/V3/invite/"}, {"hold", "older-1"}});
  manager().callFreeCallWithAccountName(QStringLiteral("bob"), 0);
  ASSERT_EQ(older.shown, 1);
  manager().startCallWithCallee(QStringLiteral("carol"), true);
  ASSERT_TRUE(testsupport::drain());  // the older invitation is held
  EXPECT_EQ(alerts->texts().size(), 3);
  EXPECT_EQ(host.windowsMade, 1);
  manager().onHandUpWithoutEngine();
  manager().didCloseWindow();
  manager().setCallViewHost(nullptr);
  emulator->control("clearResponses");
}

// A TURN list that times out, an HTTP 500 and a reply without the list close the hidden window
// (never shown, no engine) and say why.
TEST_F(SignalManagerNewerTest, TurnListFailuresCloseTheHiddenWindowWithTheirText) {
  struct Case {
    const char* name;
    QJsonObject reply;
    QString text;
  };
  const QString unknown = foundation::localized(calls::texts::kUnknownError);
  const QList<Case> cases = {
      // The request gives up after its 10 s.
      {"time-out",
       {{"delayMs", 11000}, {"status", 200}, {"json", QJsonObject{}}},
       foundation::localized(QStringLiteral("Unstable network connection. Please try again."))},
      {"HTTP 500", {{"status", 500}, {"json", QJsonObject{{"status", 0}}}}, unknown},
      {"no list", {{"status", 200}, {"json", QJsonObject{{"status", 1}, {"data", QJsonObject{}}}}}, unknown},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject script = c.reply;
    script["path"] = "/signaling/v4/turn-server-list";
    emulator->respond(script);
    const qsizetype before = alerts->texts().size();
    manager().startCallWithCallee(QStringLiteral("bob"), false);
    ASSERT_TRUE(testsupport::spinUntil([&] { return alerts->texts().size() == before + 1; }, 20000));
    EXPECT_EQ(alerts->texts().last(), c.text);
    EXPECT_EQ(host.windowsMade, ++made);
    EXPECT_FALSE(host.windowOpen);
    EXPECT_EQ(host.windowsShown, 0);
    EXPECT_FALSE(manager().bvCallViewController());
    ASSERT_TRUE(bvmanagertest::BVCallManagerTest::settle());
    EXPECT_TRUE(host.lastView.expired());
    EXPECT_FALSE(manager().haveAnotherCall());
  }
  EXPECT_EQ(requestCount("/signaling/v4/invite-call"), 0);
}

// An empty TURN list is still a list: the view gets it and the window opens, with what the
// manager set (the peer's contact among it).
TEST_F(SignalManagerNewerTest, AnEmptyTurnListStillOpensTheCall) {
  addContact("alice", "bob", true);
  placeCall(true);
  if (HasFatalFailure()) return;
  const auto v = view();
  EXPECT_EQ(v->clientSetups, 1);
  EXPECT_FALSE(v->offer);
  EXPECT_EQ(v->setup.selfAccountName, "alice");
  EXPECT_EQ(v->setup.jwt, jwt["alice"]);
  EXPECT_EQ(v->setup.remoteAccountName, "bob");
  EXPECT_TRUE(v->setup.isOutgoingCall);
  EXPECT_TRUE(v->setup.isVideoMode);
  ASSERT_TRUE(v->setup.currentUser);
  EXPECT_EQ(v->setup.currentUser->accountName, "bob");
  BVCallClient* engine = v->model.callClient();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->isOutgoingCall);
  EXPECT_TRUE(engine->isVideoMode());
  EXPECT_TRUE(engine->turnServers.isEmpty());
}

// Closing the window ends the engine (the service hears the hang-up once the room exists) and
// keeps the view until it reports its dismissal; then nothing holds the view or its view model.
// The older window's close does not touch a newer call.
TEST_F(SignalManagerNewerTest, ClosingTheWindowEndsTheEngineAndKeepsTheViewUntilItsDismissal) {
  placeCall();
  if (HasFatalFailure()) return;
  std::shared_ptr<bvmanagertest::TestView> v = view();
  v->closesOnHangup = false;
  QPointer<BVCallClient> engine(v->model.callClient());
  ASSERT_TRUE(engine);
  manager().didCloseWindow();
  EXPECT_EQ(engine->callState(), BVCallState::ringing);
  EXPECT_TRUE(manager().hasBVCallWindow());

  host.userClosesWindow();
  EXPECT_EQ(engine->callState(), BVCallState::end);
  EXPECT_FALSE(manager().hasBVCallWindow());
  EXPECT_EQ(manager().bvCallViewController(), v);
  EXPECT_TRUE(manager().haveAnotherCall());
  v->closeView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager().bvCallViewController(); }));
  EXPECT_FALSE(manager().haveAnotherCall());
  std::weak_ptr<bvmanagertest::TestView> weak = v;
  v.reset();
  EXPECT_TRUE(weak.expired());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(engine.isNull());
}

namespace {

// A ring tone that tells whether it ever played once the call was over.
struct ToneLog {
  bool callOver = false;
  int playsAfterEnd = 0;
  int plays = 0;
  bool playing = false;
};

class RecordingTone : public calls::BVCallRingTone {
 public:
  explicit RecordingTone(std::shared_ptr<ToneLog> log) : log_(std::move(log)) {}
  void setNumberOfLoops(int) override {}
  bool prepareToPlay() override { return true; }
  void play() override {
    ++log_->plays;
    if (log_->callOver) ++log_->playsAfterEnd;
    log_->playing = true;
  }
  void stop() override { log_->playing = false; }
  bool isPlaying() const override { return log_->playing; }

 private:
  std::shared_ptr<ToneLog> log_;
};

}  // namespace

// The user hangs up while the invitation is out: the engine ends and is let go with no room to
// hang up; when the service then opens the room, it is closed again, and the ring tone never
// plays after the end.
TEST_F(SignalManagerNewerTest, HangUpBeforeTheInvitationsReplyClosesTheRoomItOpened) {
  rtc::MediaDevices::setUseTestSourcesForTesting(true);
  calls::BVCallClient::setPeerFactoryForTesting(std::nullopt);  // real offers
  auto tones = std::make_shared<ToneLog>();
  calls::setBVCallRingToneMaker(
      [tones](const QString&, const QString&, QString*) { return std::make_unique<RecordingTone>(tones); });
  emulator->respond({{"path", "/signaling/v4/invite-call"}, {"hold", "invite-1"}});
  placeCall();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/invite-call", 1));
  QPointer<BVCallClient> engine(view()->model.callClient());
  ASSERT_TRUE(engine);
  EXPECT_FALSE(engine->roomId);
  host.userClosesWindow();
  tones->callOver = true;
  EXPECT_FALSE(tones->playing);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager().bvCallViewController(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(engine.isNull());

  emulator->control("release", {{"name", "invite-1"}});
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/hangup", 1));
  const QJsonArray rooms = emulator->control("bvcall.rooms").toArray();
  ASSERT_EQ(rooms.size(), 1);
  EXPECT_EQ(rooms[0]["state"].toString(), "ended");
  EXPECT_EQ(rooms[0]["hangups"].toArray().size(), 1);
  EXPECT_EQ(rooms[0]["hangups"][0]["by"].toString(), "alice");
  ASSERT_TRUE(bvmanagertest::BVCallManagerTest::settle());
  EXPECT_EQ(tones->playsAfterEnd, 0);
  rtc::MediaDevices::setUseTestSourcesForTesting(false);
}
