// The call manager's newer incoming calls against the emulator, bob signed in: which pushes are
// taken, the pending-call query with its retries, the offer handed to the view, a second caller
// during a call (banner, in-app note, waiting room, and the waiting call opened when the first
// ends), the older generation's blocked and not-a-friend rules, and what never reaches the log.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>

#include "LogCapture.h"
#include "NetworkDrain.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "newer/BVCallManagerTestSupport.h"

using calls::BVCallClient;
using calls::BVCallState;

namespace {

class OlderHost : public calls::CallViewHost {
 public:
  void showOutgoing(const QString&) override { ++shown; }
  void showIncoming(calls::DNMRRTCClient*) override {}
  void setupRTCClient(calls::DNMRRTCClient*) override {}
  calls::DNMRRTCClient* webrtcClient() const override { return nullptr; }
  void closeWindow() override {}
  int shown = 0;
};

class SignalManagerNewerIncomingTest : public bvmanagertest::BVCallManagerTest {
 protected:
  void SetUp() override {
    bvmanagertest::BVCallManagerTest::SetUp();
    if (HasFatalFailure()) return;
    signInAs(QStringLiteral("bob"));
    addContact("bob", "alice", true);
  }
  // alice's call rings at bob and its window is open.
  QString ringAndOpen() {
    const QString roomId = openRoom();
    manager().bvCallIncomingCallFromPushWithDict(push(roomId));
    EXPECT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 1; }, 15000));
    return roomId;
  }
  int fetches() { return requestCount("/signaling/v4/incoming-call"); }
};

}  // namespace

// Pushes that are malformed, or meant for another account, are dropped without a query or a log
// line; a sound one is fetched and opens its call.
TEST_F(SignalManagerNewerIncomingTest, MalformedOrForeignPushesAreIgnored) {
  const QString roomId = openRoom();
  const QJsonObject good = push(roomId);
  const auto with = [&](const QString& key, const QJsonValue& value) {
    QJsonObject payload = good["payload"].toObject();
    if (value.isUndefined())
      payload.remove(key);
    else
      payload[key] = value;
    QJsonObject event = good;
    event["payload"] = payload;
    return event;
  };
  const QList<QPair<const char*, QJsonObject>> pushes = {
      {"no payload", QJsonObject{{"type", 5}}},
      {"msg without '-'", with("msg", "alicebob")},
      {"callee another account", with("msg", "alice-carol-1")},
      {"no startTime", with("startTime", QJsonValue::Undefined)},
      {"startTime as text", with("startTime", "1700000000000")},
      {"no callType", with("callType", QJsonValue::Undefined)},
      {"msg a number", with("msg", 5)},
  };
  testlog::LogCapture log;
  for (const auto& [name, event] : pushes) manager().bvCallIncomingCallFromPushWithDict(event);
  ASSERT_TRUE(settle());
  EXPECT_EQ(fetches(), 0);
  EXPECT_EQ(host.windowsMade, 0);
  EXPECT_TRUE(log.lines().filter("shouldHandleIncoming").isEmpty());

  manager().bvCallIncomingCallFromPushWithDict(good);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 1; }, 15000));
  EXPECT_EQ(fetches(), 1);
}

// The same room pushed twice opens one call; the view gets the room and the caller's offer
// parsed from its JSON text.
TEST_F(SignalManagerNewerIncomingTest, TheSameRoomPushedTwiceOpensOneCall) {
  testlog::LogCapture log;
  const QString roomId = openRoom(QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0 caller\"}"));
  manager().bvCallIncomingCallFromPushWithDict(push(roomId, "video"));
  manager().bvCallIncomingCallFromPushWithDict(push(roomId, "video"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 1; }, 15000));
  ASSERT_TRUE(settle());
  EXPECT_EQ(host.windowsMade, 1);
  EXPECT_EQ(fetches(), 1);
  EXPECT_EQ(log.count("shouldHandleIncoming 此通話已處理過"), 1);
  const auto v = view();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->setup.remoteAccountName, "alice");
  EXPECT_FALSE(v->setup.isOutgoingCall);
  EXPECT_TRUE(v->setup.isVideoMode);
  ASSERT_TRUE(v->offer);
  EXPECT_EQ(v->offer->type, rtc::SdpType::Offer);
  EXPECT_EQ(v->offer->sdp, "v=0 caller");
  ASSERT_TRUE(v->model.callClient());
  EXPECT_EQ(v->model.callClient()->roomId, roomId);
}

// A caller offer that is no JSON is logged and the call opens without one.
TEST_F(SignalManagerNewerIncomingTest, AnOfferThatIsNoJsonOpensTheCallWithoutOne) {
  testlog::LogCapture log;
  const QString roomId = openRoom(QStringLiteral("not json"));
  manager().bvCallIncomingCallFromPushWithDict(push(roomId));
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 1; }, 15000));
  EXPECT_TRUE(log.contains("incomingCall without callerSDP"));
  EXPECT_FALSE(view()->offer);
}

// During a newer call, each push for the same account shows the banner, posts the in-app note
// and queues its room (twice for two pushes), and the view model polls it; a push while the
// open call belongs to another account only logs.
TEST_F(SignalManagerNewerIncomingTest, APushDuringANewerCallShowsTheBannerAndQueuesTheRoom) {
  testlog::LogCapture log;
  ringAndOpen();
  if (HasFatalFailure()) return;
  addContact("bob", "carol", true);
  const QString second = emulator->control("bvcall.ring", {{"caller", "carol"}, {"callee", "bob"}}).toString();
  manager().bvCallIncomingCallFromPushWithDict(push(second));
  manager().bvCallIncomingCallFromPushWithDict(push(second));
  const auto v = view();
  ASSERT_TRUE(testsupport::spinUntil([&] { return v->banners.size() == 2; }));
  EXPECT_EQ(v->banners, QStringList({"carol", "carol"}));
  EXPECT_EQ(v->model.checkAnotherCallRoomIds, QStringList({second, second}));
  EXPECT_EQ(log.count("bvCallIncomingCall already in call connected, show another call view"), 2);
  const QVariantMap note = {
      {foundation::kNotifyAccountNameKey, "bob"},
      {foundation::kNotifyTitleKey, "carol display is calling"},
      {foundation::kNotifyMessageKey, "carol display called, you can go to listen after the call ends."}};
  EXPECT_EQ(notes->all(), QList<QVariantMap>({note, note}));
  ASSERT_TRUE(testsupport::spinUntil([&] { return v->model.pollingAnotherCallTimer() != nullptr; }));
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/connection", 1));
  EXPECT_EQ(fetches(), 1);  // no query for a banner

  // The signed-in account changed under the open call: a push for it is not this call's.
  signInAs(QStringLiteral("alice"));
  manager().bvCallIncomingCallFromPushWithDict(push("carol-alice-1"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(log.count("bvCallIncomingCall already in call connected, callee is different account, skip"), 1);
  EXPECT_EQ(v->banners.size(), 2);
  EXPECT_EQ(v->model.checkAnotherCallRoomIds.size(), 2);
  signInAs(QStringLiteral("bob"));
}

// While an older call is open a push is refused with its log line, before any query.
TEST_F(SignalManagerNewerIncomingTest, APushDuringAnOlderCallIsRefused) {
  OlderHost older;
  manager().setCallViewHost(&older);
  emulator->respond({{"prefix", "/signaling/Call/V3/invite/"}, {"hold", "older-2"}});
  manager().callFreeCallWithAccountName(QStringLiteral("carol"), 0);
  ASSERT_EQ(older.shown, 1);
  testlog::LogCapture log;
  manager().bvCallIncomingCallFromPushWithDict(push(openRoom()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.contains("shouldHandleIncoming: 舊版通話中"); }));
  ASSERT_TRUE(testsupport::drain());  // the older invitation is held
  EXPECT_EQ(fetches(), 0);
  EXPECT_EQ(host.windowsMade, 0);
  manager().onHandUpWithoutEngine();
  manager().didCloseWindow();
  manager().setCallViewHost(nullptr);
  emulator->control("clearResponses");
}

// A pending-call query that always fails is sent 11 times, a second apart, then given up without
// a window or a message.
TEST_F(SignalManagerNewerIncomingTest, APendingCallQueryThatKeepsFailingStopsAfterElevenRequests) {
  emulator->respond({{"path", "/signaling/v4/incoming-call"}, {"times", -1}, {"status", 500}, {"json", QJsonObject{}}});
  testlog::LogCapture log;
  QElapsedTimer elapsed;
  elapsed.start();
  manager().bvCallIncomingCallFromPushWithDict(push("alice-bob-77"));
  ASSERT_TRUE(log.waitFor("incomingCall Max retries reached. Giving up.", 30000));
  EXPECT_GE(elapsed.elapsed(), 9500);  // ten pauses of a second
  ASSERT_TRUE(settle());
  EXPECT_EQ(fetches(), 11);
  EXPECT_EQ(log.count("incomingCall Retrying in 1 second... (10/10)"), 1);
  EXPECT_EQ(log.count("incomingCall Retrying in 1 second... (11/10)"), 0);
  EXPECT_EQ(host.windowsMade, 0);
  EXPECT_TRUE(alerts->all().isEmpty());
}

// The service's pending call is another caller's than the push named: nothing opens.
TEST_F(SignalManagerNewerIncomingTest, AFetchedCallOfAnotherCallerOpensNothing) {
  addContact("bob", "carol", true);
  emulator->control("bvcall.ring", {{"caller", "carol"}, {"callee", "bob"}});
  manager().bvCallIncomingCallFromPushWithDict(push("alice-bob-88"));
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/incoming-call", 1));
  ASSERT_TRUE(settle());
  EXPECT_EQ(host.windowsMade, 0);
}

// A blocked caller rings nowhere (logged); a caller who is not a friend (here one unknown until
// the call adds it) leaves the not-a-friend notice in the chat instead of a window.
TEST_F(SignalManagerNewerIncomingTest, BlockedAndNotFriendCallersGetNoWindow) {
  emulator->addAccount("dave", "dave-login-token", 10);
  addContact("bob", "carol", true, true);
  testlog::LogCapture log;
  const int before = messageCount("bob", "");
  const QString fromDave = emulator->control("bvcall.ring", {{"caller", "dave"}, {"callee", "bob"}}).toString();
  manager().bvCallIncomingCallFromPushWithDict(push(fromDave));
  ASSERT_TRUE(testsupport::spinUntil([&] { return messageCount("bob", "") == before + 1; }, 15000));
  emulator->control("bvcall.end", {{"roomId", fromDave}, {"reason", "hangup"}});
  const QString fromCarol = emulator->control("bvcall.ring", {{"caller", "carol"}, {"callee", "bob"}}).toString();
  manager().bvCallIncomingCallFromPushWithDict(push(fromCarol));
  ASSERT_TRUE(log.waitFor("receive Block user Call. carol"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(messageCount("bob", ""), before + 1);
  EXPECT_EQ(host.windowsMade, 0);
  EXPECT_EQ(fetches(), 2);
}

// A second caller waits during a call; when the call ends and its view is dismissed, the waiting
// call is looked up again and opens while it still rings, and opens nothing once its caller hung
// up.
TEST_F(SignalManagerNewerIncomingTest, AWaitingCallOpensWhenTheOpenCallEndsIfItStillRings) {
  addContact("bob", "carol", true);
  for (const bool stillRings : {true, false}) {
    SCOPED_TRACE(stillRings ? "still ringing" : "hung up");
    host = {};
    emulator->control("clearResponses");
    emulator->clearRequests();
    const QString first = ringAndOpen();
    if (HasFatalFailure()) return;
    const QString second = emulator->control("bvcall.ring", {{"caller", "carol"}, {"callee", "bob"}}).toString();
    manager().bvCallIncomingCallFromPushWithDict(push(second));
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->model.checkAnotherCallRoomIds == QStringList{second}; }));
    if (!stillRings) {
      // The poll keeps the room listed (it answers "still going on"), so the lookup runs and
      // finds no call ringing.
      emulator->respond(
          {{"path", "/signaling/v4/connection"}, {"times", -1}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
      emulator->control("bvcall.end", {{"roomId", second}, {"reason", "hangup"}});
    }
    host.userClosesWindow();
    ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/incoming-call", 2, 15000));
    if (stillRings) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 2; }, 15000));
      EXPECT_EQ(host.peers, QStringList({"alice", "carol"}));
      ASSERT_TRUE(view() && view()->model.callClient());
      EXPECT_EQ(view()->model.callClient()->roomId, second);
      EXPECT_EQ(room(first)["state"].toString(), "ended");
      host.userClosesWindow();
      ASSERT_TRUE(testsupport::spinUntil([&] { return !manager().haveAnotherCall(); }));
    } else {
      ASSERT_TRUE(settle());
      EXPECT_EQ(host.windowsMade, 1);
      EXPECT_FALSE(manager().haveAnotherCall());
    }
  }
}

// Neither JWT nor login token nor TURN password reaches the log on the way in or out.
TEST_F(SignalManagerNewerIncomingTest, NoTokenOrTurnPasswordReachesTheLog) {
  emulator->control("bvcall.setTurn",
                    {{"host", "10.9.9.9"}, {"port", 3478}, {"user", "turn-user-x"}, {"password", "TURN-PASS-77"}});
  testlog::LogCapture log;
  ringAndOpen();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(view()->model.callClient()->peerController == nullptr);
  host.userClosesWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager().haveAnotherCall(); }));
  signInAs(QStringLiteral("alice"));
  manager().startCallWithCallee(QStringLiteral("bob"), false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 2; }, 15000));
  host.userClosesWindow();
  ASSERT_TRUE(settle());
  const QString all = log.lines().join('\n');
  for (const QString& secret : {jwt["alice"], jwt["bob"], QStringLiteral("TURN-PASS-77"),
                                QStringLiteral("alice-login-token"), QStringLiteral("bob-login-token")})
    EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
}
