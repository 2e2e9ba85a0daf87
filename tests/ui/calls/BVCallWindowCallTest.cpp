// A whole newer-generation video call in the program's newer call window against the service
// emulator: the window places the call through its view model's engine, a bare engine of the
// callee (made from the pending call the service hands it) answers, and the window shows the
// callee's test-source video, counts the duration, mutes, turns its camera off and on (the
// capture stops and resumes) and hangs up on a click; the callee hears the end from its poll.
#include <QJsonDocument>
#include <QTest>

#include "ApiTestSupport.h"
#include "CallPeople.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/calls/BVCallModels.h"
#include "core/calls/SignalManager.h"
#include "core/calls/SignalingJson.h"
#include "core/calls/newer/BVCallClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/calls/BVCallViewController.h"
#include "ui/calls/BVCallWindows.h"
#include "ui/calls/CallVideoView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using calls::BVCallClient;
using calls::BVCallState;

class BVCallWindowCallTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    // One keychain for the process: alice's database, keyed by it, opens again in a later test.
    static const QString keychain = accounttest::useOwnKeychain();
    platform::Keychain::useFileStoreForTesting(keychain);
    AccountPreferenceManager::instance().clearCacheForTesting();
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", "alice-login-token", 7, {{"uuid", "alice-device"}});
    emulator->addAccount("bob", "bob-login-token", 8, {{"uuid", "bob-device"}});
    // The test sources stand in for camera and microphone, as the deployment says.
    emulator->setDeployment({{"callUseTestMediaSources", true}});
    for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
      jwt[account] = emulator->control("issueJwt", {{"name", account}}).toString();
      ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(account + "-device", account));
      ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt[account], account));
    }
    DataBaseManager::instance().resetForTesting();
    LoginManager::instance().setLoginAccountName(QStringLiteral("alice"));
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      const auto bob = callpeople::friendContact(QStringLiteral("bob"), QStringLiteral("Bob Tanaka"));
      if (Contact::readByAccountName(bob->accountName, db)) return;
      ASSERT_TRUE(bob->createWithDB(db));
    });
    // The engines check and poll every 100 ms, with their limits kept near their real lengths (a
    // muted side is silence to the other); the window's own clock keeps its second.
    BVCallClient::Timings quick;
    quick.checkMs = 100;
    quick.pollMs = 100;
    quick.waitingLimitTicks = 600;
    quick.streamingLostLimitTicks = 150;
    quick.inviteRetryMs = quick.acceptRetryMs = quick.candidateRetryMs = 11;
    quick.ringStartDelayMs = 26;
    BVCallClient::setTimingsForTesting(quick);
    host = std::make_unique<BVCallWindows>();
  }
  void TearDown() override {
    callee.reset();
    view.reset();
    calls::SignalManager::instance().setBVCallViewHost(nullptr);
    host.reset();
    testsupport::drain({testsupport::networkIdle});
    DataBaseManager::instance().resetForTesting();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BVCallClient::setTimingsForTesting({});
    LoginManager::instance().setLoginAccountName(QString());
    apitest::EmulatorTest::TearDown();
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  // bob's engine from the pending call the service hands him, as his call manager makes it.
  void answerAsBob() {
    const apitest::CallResult pending =
        run([&](auto c) { api::AccountSysAPI::instance().incomingCall("bob", jwt["bob"], c); });
    const calls::IncomingCallResponseModel reply(pending.data.object());
    ASSERT_TRUE(reply.data && reply.data->roomInfo && reply.data->callerSDP);
    const std::optional<rtc::SessionDescription> offer =
        calls::descriptionFromJSONDictionary(QJsonDocument::fromJson(reply.data->callerSDP->toUtf8()).object());
    ASSERT_TRUE(offer);
    callee = std::make_unique<BVCallClient>(QStringLiteral("bob"), jwt["bob"], reply.data->remoteAccountName, true,
                                            false, reply.data->turnServerList.value_or(QList<calls::TurnServerModel>{}),
                                            offer, reply.data->roomInfo, reply.data->agoraInfo);
    // bob's window would open his microphone once connected; his bare engine does it at once.
    callee->setMicEnable(true);
    callee->answerCall();
  }
  static bool capturing(BVCallClient* engine) {
    return engine && engine->peerController && engine->peerController->videoCapturer &&
           engine->peerController->videoCapturer->isCapturing();
  }

  QMap<QString, QString> jwt;
  std::unique_ptr<BVCallWindows> host;
  std::shared_ptr<calls::BVCallView> view;
  std::unique_ptr<BVCallClient> callee;
};

TEST_F(BVCallWindowCallTest, VideoCallShowsThePeerMutesTurnsTheCameraAndHangsUp) {
  int dismissed = 0;
  int closed = 0;
  calls::BVCallViewSetup setup;
  setup.selfAccountName = QStringLiteral("alice");
  setup.jwt = jwt["alice"];
  setup.remoteAccountName = QStringLiteral("bob");
  setup.currentUser = std::make_shared<Contact>();
  setup.currentUser->accountName = QStringLiteral("bob");
  setup.currentUser->displayName = QStringLiteral("Bob Tanaka");
  setup.isOutgoingCall = true;
  setup.isVideoMode = true;
  setup.callDidDismiss = [&] { ++dismissed; };
  setup.windowDidClose = [&] { ++closed; };
  view = host->createCallWindow(setup);
  view->setupCallClient({}, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(host->showCallWindow(view));
  BVCallViewController& vc = *host->controller();
  BVCallClient* engine = vc.callClient();
  ASSERT_NE(engine, nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return engine->roomId.has_value(); }, 15000));
  answerAsBob();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return engine->callState() == BVCallState::connected && !vc.rtcRemoteVideoView()->currentFrame().isNull() &&
               !vc.cameraPreview()->currentFrame().isNull();
      },
      30000))
      << "state " << int(engine->callState()) << " remote track " << bool(vc.remoteVideoTrack()) << " frame "
      << !vc.rtcRemoteVideoView()->currentFrame().isNull() << " local track " << bool(vc.localVideoTrack()) << " frame "
      << !vc.cameraPreview()->currentFrame().isNull() << " callee " << int(callee->callState());
  EXPECT_TRUE(vc.videoCallSmallView()->isVisible());
  EXPECT_FALSE(vc.voiceCallBackgroundView()->isVisible());
  // The duration counts the window's seconds while connected.
  const qint64 start = vc.timeDuration();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.timeDuration() == start + 1; }, 5000));
  EXPECT_EQ(vc.callStateLabel()->text(), QStringLiteral("00:%1").arg(start + 1, 2, 10, QLatin1Char('0')));

  QTest::mouseClick(vc.callingMuteButton(), Qt::LeftButton);
  EXPECT_TRUE(vc.isMute());
  EXPECT_FALSE(engine->micEnable());
  ASSERT_TRUE(capturing(engine));
  QTest::mouseClick(vc.callingCameraButton(), Qt::LeftButton);
  EXPECT_TRUE(vc.cameraPreview()->isHidden());
  EXPECT_TRUE(testsupport::spinUntil([&] { return !capturing(engine); }, 5000));
  QTest::mouseClick(vc.callingCameraButton(), Qt::LeftButton);
  EXPECT_FALSE(vc.cameraPreview()->isHidden());
  EXPECT_TRUE(testsupport::spinUntil([&] { return capturing(engine); }, 5000));
  EXPECT_FALSE(testsupport::saveSnapshot(host->window(), QStringLiteral("bvcall-two-engines-video-en")).isEmpty());

  QPointer<BVCallClient> gone(engine);
  QTest::mouseClick(vc.callingHangUpButton(), Qt::LeftButton);
  EXPECT_TRUE(gone->selfHangup);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host->window() == nullptr; }, 5000));
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee->callState() == BVCallState::end; }, 15000));
  EXPECT_TRUE(callee->skipHangupAPI);
  EXPECT_TRUE(testsupport::spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone.isNull();
  }));
}

// The same window placed by the call manager: it opens with the peer's contact, and the user's
// close button during the connected call ends the engine, whose hang-up ends the callee's call
// too and dismisses the view; afterwards no call is open.
TEST_F(BVCallWindowCallTest, ClosingTheWindowOfTheManagersCallEndsIt) {
  calls::SignalManager& manager = calls::SignalManager::instance();
  manager.setBVCallViewHost(host.get());
  manager.startCallWithCallee(QStringLiteral("bob"), false);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return host->window() && host->window()->isVisible() && host->controller()->callClient(); }, 15000));
  BVCallViewController& vc = *host->controller();
  BVCallClient* engine = vc.callClient();
  EXPECT_EQ(vc.contactDisplayNameLabel()->text(), QStringLiteral("Bob Tanaka"));
  EXPECT_TRUE(vc.callingToolBarView()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return engine->roomId.has_value(); }, 15000));
  answerAsBob();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return engine->callState() == BVCallState::connected && callee->callState() == BVCallState::connected; },
      30000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.timeDuration() >= 1; }, 5000));

  QPointer<BVCallViewController> gone(&vc);
  QTest::mouseClick(host->window()->closeButton(), Qt::LeftButton);
  EXPECT_EQ(host->window(), nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return callee->callState() == BVCallState::end; }, 15000));
  EXPECT_TRUE(callee->skipHangupAPI);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager.bvCallViewController(); }, 5000));
  EXPECT_FALSE(manager.haveAnotherCall());
  EXPECT_TRUE(testsupport::spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone.isNull();
  }));
}

}  // namespace
