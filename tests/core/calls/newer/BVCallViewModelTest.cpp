// The view model against the emulator: its relays reach the window's outputs set at any time,
// the engine is let go with deleteLater, and the once-a-second poll of waiting rooms drops a room
// only on the service's "call over" answers (HTTP 400 with 800 or 850), first copy first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include "BVCallTestSupport.h"
#include "LogCapture.h"
#include "NetworkDrain.h"
#include "core/calls/newer/BVCallViewModel.h"

using calls::BVCallClient;
using calls::BVCallState;
using calls::BVCallViewModel;

namespace {

class BVCallViewModelTest : public bvcalltest::BVCallTest {
 protected:
  void SetUp() override {
    bvcalltest::BVCallTest::SetUp();
    if (HasFatalFailure()) return;
    // Controllers without a connection and the engine's own limits far away: the engine of these
    // tests sits ringing and never polls (it has no room), so every poll seen is the view model's.
    BVCallClient::setPeerFactoryForTesting(rtc::PeerConnectionFactoryPtr());
    BVCallClient::setTimingsForTesting({});
    model = std::make_unique<BVCallViewModel>();
    model->hasAnotherCallChanged = [this] { ++changes; };
  }
  void TearDown() override {
    model.reset();
    testsupport::spinFor(0);
    bvcalltest::BVCallTest::TearDown();
  }
  // bob's engine of an incoming call, as the window sets it up.
  void setupBob(const std::optional<QString>& token) {
    model->setupCallClient(QStringLiteral("bob"), token, QStringLiteral("alice"), false, false, {}, std::nullopt,
                           std::nullopt, std::nullopt);
  }
  // A room for bob that is over for the given reason.
  QString endedRoom(const QString& reason) {
    const QString roomId = openRoom();
    EXPECT_FALSE(roomId.isEmpty());
    emulator->control("bvcall.end", {{"roomId", roomId}, {"reason", reason}});
    return roomId;
  }
  void registerRoom(const QString& roomId) {
    model->checkAnotherCallRoomIds.append(roomId);
    model->startPollingAnotherCall();
  }
  int polls() { return requestCount("/signaling/v4/connection"); }
  // Deletions handed to deleteLater are done by the main loop; the test's spinning runs them here.
  static bool goneLater(const QPointer<BVCallClient>& engine) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return engine.isNull();
  }

  std::unique_ptr<BVCallViewModel> model;
  int changes = 0;
};

}  // namespace

// Outputs are read when the engine calls, so the window may set them before or after the engine
// exists; a second setup replaces the engine without ending the first one's call, which is let go
// on a later turn; once the view model is gone its forwarders do nothing.
TEST_F(BVCallViewModelTest, RelaysReadTheOutputsAtCallTimeAndEnginesAreLetGoLater) {
  testlog::LogCapture log;
  int early = 0;
  model->callStateChanged = [&] { ++early; };
  setupBob(jwt["bob"]);
  EXPECT_TRUE(log.contains("setupCallClient"));
  BVCallClient* engine = model->callClient();
  ASSERT_NE(engine, nullptr);
  engine->callStateChanged();
  EXPECT_EQ(early, 1);
  QStringList stats;
  QList<bool> mic;
  model->receiveCallStatsString = [&](const QString& text) { stats.append(text); };
  model->micEnabledChanged = [&](bool on) { mic.append(on); };
  engine->receiveCallStatsString(QStringLiteral("s"));
  engine->micEnabledChanged(true);
  EXPECT_EQ(stats, QStringList{"s"});
  EXPECT_EQ(mic, QList<bool>{true});
  // Outputs the window leaves empty are still safe to call.
  engine->speakerEnabledChanged(true);
  engine->receiveLocalVideoCapturer({});

  QPointer<BVCallClient> first(engine);
  setupBob(jwt["bob"]);
  ASSERT_NE(model->callClient(), nullptr);
  EXPECT_NE(model->callClient(), first.data());
  ASSERT_TRUE(first);  // not deleted inside the setup
  EXPECT_EQ(first->callState(), BVCallState::ringing);
  ASSERT_TRUE(testsupport::spinUntil([&] { return goneLater(first); }));

  QPointer<BVCallClient> second(model->callClient());
  const std::function<void()> forwarder = second->callStateChanged;
  model.reset();
  EXPECT_TRUE(log.contains("BVCallViewModel deinit"));
  forwarder();  // the view model is gone: nothing happens
  EXPECT_EQ(early, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return goneLater(second); }));
}

// The poll asks about the first waiting room as the callee; only HTTP 400 with 800 or 850 drops
// it, and the tick after the last removal stops the timer.
TEST_F(BVCallViewModelTest, OnlyTheServiceSayingTheCallIsOverDropsTheRoom) {
  setupBob(jwt["bob"]);
  struct Case {
    const char* name;
    QString reason;      // how the room ended on the service ("" still ringing)
    QJsonObject script;  // a scripted reply of every poll, when set
    bool dropped;
  };
  const QList<Case> cases = {
      {"hung up (800)", "hangup", {}, true},
      {"rang out (850)", "timeout", {}, true},
      {"unknown room (701)", "closed", {}, false},
      {"400 without a status", "", {{"status", 400}, {"json", QJsonObject{{"message", "x"}}}}, false},
      {"400 with 900", "", {{"status", 400}, {"json", QJsonObject{{"status", 900}}}}, false},
      {"success with 800", "", {{"status", 200}, {"json", QJsonObject{{"status", 800}}}}, false},
      {"still ringing", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changes = 0;
    const QString roomId = c.reason.isEmpty() ? openRoom() : endedRoom(c.reason);
    if (!c.script.isEmpty()) {
      QJsonObject script = c.script;
      script["path"] = "/signaling/v4/connection";
      script["times"] = -1;
      emulator->respond(script);
    }
    emulator->clearRequests();
    registerRoom(roomId);
    if (c.dropped) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return model->checkAnotherCallRoomIds.isEmpty(); }, 10000));
      EXPECT_EQ(changes, 1);
      ASSERT_TRUE(testsupport::spinUntil([&] { return model->pollingAnotherCallTimer() == nullptr; }, 10000));
    } else {
      // Asked three times and every answer handled: the room still waits, asked about again.
      ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/connection", 3, 10000));
      ASSERT_TRUE(testsupport::drainWithNetwork());
      testsupport::spinFor(0);
      EXPECT_EQ(model->checkAnotherCallRoomIds, QStringList{roomId});
      EXPECT_EQ(changes, 0);
      EXPECT_NE(model->pollingAnotherCallTimer(), nullptr);
    }
    EXPECT_EQ(emulator->lastRequest("/signaling/v4/connection")["json"].toObject(),
              (QJsonObject{{"roomId", roomId},
                           {"isCallerNeedSDP", true},
                           {"candidateId", 0},
                           {"character", 1},
                           {"deviceUuid", "bob-device"}}));
    // Next case from a clean state: the room over, the scripts gone, the list empty and the
    // timer stopped by the tick that finds it so.
    emulator->control("clearResponses");
    if (c.reason.isEmpty()) emulator->control("bvcall.end", {{"roomId", roomId}, {"reason", "hangup"}});
    model->checkAnotherCallRoomIds.clear();
    ASSERT_TRUE(testsupport::spinUntil([&] { return model->pollingAnotherCallTimer() == nullptr; }, 10000));
  }
}

// A room registered twice needs two "over" replies, each removing one copy; asking to start while
// the timer runs keeps the one timer; the emptied list stops it and a later registration starts a
// new one.
TEST_F(BVCallViewModelTest, DuplicatesLeaveOneAtATimeAndTheTimerRestartsAfterStopping) {
  setupBob(jwt["bob"]);
  const QString over = endedRoom("hangup");
  registerRoom(over);
  registerRoom(over);
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->pollingAnotherCallTimer() != nullptr; }));
  QPointer<QTimer> timer(model->pollingAnotherCallTimer());
  model->startPollingAnotherCall();
  ASSERT_TRUE(testsupport::spinUntil([&] { return changes == 1; }, 10000));
  EXPECT_EQ(model->checkAnotherCallRoomIds, QStringList({over}));
  EXPECT_EQ(model->pollingAnotherCallTimer(), timer.data());
  ASSERT_TRUE(testsupport::spinUntil([&] { return changes == 2; }, 10000));
  EXPECT_TRUE(model->checkAnotherCallRoomIds.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->pollingAnotherCallTimer() == nullptr; }, 10000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return timer.isNull(); }));

  const QString next = endedRoom("timeout");
  emulator->clearRequests();
  registerRoom(next);
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->pollingAnotherCallTimer() != nullptr; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return changes == 3; }, 10000));
  EXPECT_EQ(emulator->lastRequest("/signaling/v4/connection")["json"].toObject()["roomId"].toString(), next);
}

// With a slow service several queries about the same room are in flight: the first "over" reply
// removes it, the later ones find it gone and change nothing.
TEST_F(BVCallViewModelTest, LateRepliesForARoomNoLongerListedChangeNothing) {
  setupBob(jwt["bob"]);
  const QString roomId = openRoom();
  const QString other = QStringLiteral("carol-bob-1");
  emulator->respond({{"path", "/signaling/v4/connection"},
                     {"times", 3},
                     {"delayMs", 2500},
                     {"status", 400},
                     {"json", QJsonObject{{"status", 800}}}});
  emulator->clearRequests();
  registerRoom(roomId);
  ASSERT_TRUE(emulator->waitForRequests("/signaling/v4/connection", 3, 10000));
  // The first reply is still out: a room registered now waits behind the first.
  model->checkAnotherCallRoomIds.append(other);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changes == 1; }, 10000));
  EXPECT_EQ(model->checkAnotherCallRoomIds, QStringList{other});
  // Every delayed reply handled: the later two found nothing to remove.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return emulator->requests("/signaling/v4/connection").size() >= 4; }, 10000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::spinFor(0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model->checkAnotherCallRoomIds, QStringList{other});
}

// Without an engine, or with an engine without a token, a tick asks nothing and the timer keeps
// running, even with the list empty.
TEST_F(BVCallViewModelTest, TicksWithoutAnEngineOrTokenDoNothing) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    bool listEmpty;
  };
  const QList<Case> cases = {
      {"engine released",
       [&] {
         setupBob(jwt["bob"]);
         model->releaseCallClient();
       },
       false},
      {"no engine, empty list", [] {}, true},
      {"engine without a token", [&] { setupBob(std::nullopt); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<BVCallViewModel>();
    c.setup();
    emulator->clearRequests();
    if (!c.listEmpty) model->checkAnotherCallRoomIds.append(endedRoom("hangup"));
    model->startPollingAnotherCall();
    ASSERT_TRUE(testsupport::spinUntil([&] { return model->pollingAnotherCallTimer() != nullptr; }));
    QSignalSpy ticks(model->pollingAnotherCallTimer(), &QTimer::timeout);
    ASSERT_TRUE(testsupport::spinUntil([&] { return ticks.count() >= 2; }, 10000));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EXPECT_EQ(polls(), 0);
    EXPECT_NE(model->pollingAnotherCallTimer(), nullptr);
  }
}
