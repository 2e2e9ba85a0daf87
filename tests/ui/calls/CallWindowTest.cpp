// The older call window driven as a user drives it (Qt Test clicks and pointer events on the
// offscreen platform), with engines that have no media factory so that their states are set by
// the test: status texts by direction, type and state, the buttons and their bar, the ring's
// pause and its end, the duration clock, the video pictures, mute and camera, hang-up before
// and after the engine came, and the window closing at the end. Renderings of the outgoing,
// incoming, connected voice and video states in English and Traditional Chinese go to the test
// output.
#include <QPainter>
#include <QTest>

#include "CallPeople.h"
#include "CallVideoFrames.h"
#include "TestSupport.h"
#include "core/calls/CallTexts.h"
#include "core/calls/SignalManager.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/calls/CallWindows.h"
#include "ui/calls/ReturnCallScreenView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using calls::SignalManager;

const QString kPeer = QStringLiteral("bobcaller");

using callframes::frameOf;

calls::DNMRRTCClient* engine(int direction, int callType) {
  auto* client =
      new calls::DNMRRTCClient(QStringLiteral("https://127.0.0.1:9/"), {}, QStringLiteral("room"), QStringLiteral("me"),
                               QStringLiteral("token"), kPeer, callType, direction, {}, nullptr);
  return client;
}

class CallWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    accounttest::signInFresh(QStringLiteral("windowown%1").arg(++counter));
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      ASSERT_TRUE(callpeople::friendContact(kPeer, QStringLiteral("Bob Tanaka"))->createWithDB(db));
    });
    windows = std::make_unique<CallWindows>(SignalManager::instance());
    SignalManager::instance().setCallViewHost(windows.get());
  }
  void TearDown() override {
    SignalManager::instance().handUp();
    SignalManager::instance().setCallViewHost(nullptr);
    windows.reset();
    testsupport::drain();
    BundleEx::setLanguage(QStringLiteral("en"));
    DataBaseManager::instance().resetForTesting();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    platform::Keychain::resetForTesting();
  }

  RTCCallView* view() const { return windows->controller()->mainView(); }
  // The x of each shown button of the bar, in bar order.
  QList<int> buttonXs() const {
    QList<int> xs;
    for (auto tag : {RTCCallView::kAnswer, RTCCallView::kCamera, RTCCallView::kMute, RTCCallView::kHandUp}) {
      const QPushButton* b = view()->button(tag);
      if (!b->isHidden()) xs << b->x();
    }
    return xs;
  }
  void click(RTCCallView::ButtonTag tag) { QTest::mouseClick(view()->button(tag), Qt::LeftButton); }
  void snapshot(const QString& name) {
    // Every call window names its peer; the contact is read off the GUI thread.
    EXPECT_TRUE(testsupport::spinUntil([&] { return !view()->nameText().isEmpty(); })) << name.toStdString();
    const QString path = testsupport::saveSnapshot(windows->window(), name);
    EXPECT_FALSE(path.isEmpty()) << name.toStdString();
  }
  static QString text(const QString& key) { return foundation::localized(key); }

  std::unique_ptr<CallWindows> windows;
};

// Before the reply: name and photo, an empty status line, three buttons, and the ring's first
// sound two seconds after the window came up. Hang-up then closes the window.
TEST_F(CallWindowTest, OutgoingWindowBeforeTheReplyRingsAndHangsUp) {
  SignalManager::instance().showOutgoingRTCCallViewController(kPeer, 0);
  ASSERT_TRUE(windows->window());
  EXPECT_TRUE(windows->window()->isVisible());
  EXPECT_EQ(windows->window()->windowTitle(), text(calls::texts::kWindowTitle));
  // The contact is read off the GUI thread.
  EXPECT_TRUE(testsupport::spinUntil([&] { return view()->nameText() == QStringLiteral("Bob Tanaka"); }))
      << view()->nameText().toStdString();
  EXPECT_TRUE(view()->statusText().isEmpty());
  EXPECT_EQ(buttonXs(), (QList<int>{33, 112, 191}));
  RTCCallViewController* controller = windows->controller();
  EXPECT_TRUE(controller->isRingPending());
  EXPECT_EQ(controller->ringPlays(), 0);
  snapshot(QStringLiteral("call-outgoing-before-reply-en"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->ringPlays() == 1; }, 5000));
  // The next sound waits its pause again.
  EXPECT_TRUE(testsupport::spinUntil([&] { return controller->isRingPending(); }, 3000));

  click(RTCCallView::kHandUp);
  EXPECT_EQ(windows->window(), nullptr);
  EXPECT_FALSE(SignalManager::instance().haveAnotherCall());
}

// An outgoing voice call through its states, then its end: the ring goes on through
// connecting, the clock shows 00:01 at once at the call, and everything stops at the end.
TEST_F(CallWindowTest, OutgoingVoiceCallStatusesClockAndEnd) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh-Hant")}) {
    SCOPED_TRACE(language.toStdString());
    BundleEx::setLanguage(language);
    SignalManager::instance().showOutgoingRTCCallViewController(kPeer, 0);
    calls::DNMRRTCClient* client = engine(1, 0);
    windows->setupRTCClient(client);
    RTCCallViewController* controller = windows->controller();
    EXPECT_EQ(view()->statusText(), text(calls::texts::kStatusCalling));
    client->setCallState(calls::DNMRRTCClientStateRemoteRinging);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->statusText() == text(calls::texts::kStatusRinging); }));
    snapshot("call-outgoing-ringing-" + language);
    client->setCallState(calls::DNMRRTCClientStateConnecting);
    testsupport::drain();
    EXPECT_FALSE(controller->ringStopped());
    client->setCallState(calls::DNMRRTCClientStateInCall);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->statusText() == QStringLiteral("00:01"); }));
    EXPECT_TRUE(controller->ringStopped());
    EXPECT_FALSE(controller->isRingPending());
    EXPECT_FALSE(view()->menuViewHidden());
    snapshot("call-connected-voice-" + language);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->statusText() == QStringLiteral("00:02"); }, 3000));
    EXPECT_EQ(client->timeDuration, 2);
    // A repeated report starts no second clock and keeps the count.
    controller->callStateUpdated(calls::DNMRRTCClientStateInCall);
    testsupport::drain();
    EXPECT_EQ(client->timeDuration, 2);

    client->setCallState(calls::DNMRRTCClientStateEnded);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !controller->clockRunning(); }));
    windows->controller()->appClientDidClose(client, false);
    EXPECT_EQ(windows->window(), nullptr);
  }
}

// An incoming video call: four buttons, answer leaves three, encryption status at connecting,
// and in the call only the video and the buttons remain, with both pictures drawn.
TEST_F(CallWindowTest, IncomingVideoCallAnswerAndVideo) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh-Hant")}) {
    SCOPED_TRACE(language.toStdString());
    BundleEx::setLanguage(language);
    calls::DNMRRTCClient* client = engine(0, 1);
    SignalManager::instance().showRTCCallViewController(client);
    ASSERT_TRUE(windows->window());
    EXPECT_EQ(windows->webrtcClient(), client);
    EXPECT_EQ(view()->statusText(), text(calls::texts::kStatusVideoIncoming));
    EXPECT_EQ(buttonXs(), (QList<int>{17, 80, 144, 207}));
    EXPECT_TRUE(client->speakerEnable());
    snapshot("call-incoming-video-" + language);

    click(RTCCallView::kAnswer);
    EXPECT_TRUE(windows->controller()->ringStopped());
    EXPECT_TRUE(view()->button(RTCCallView::kAnswer)->isHidden());
    EXPECT_EQ(buttonXs(), (QList<int>{33, 112, 191}));
    // The engine took the answer: it connects.
    EXPECT_EQ(client->callState, calls::DNMRRTCClientStateConnecting);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->statusText() == text(calls::texts::kStatusEncrypt); }));

    client->setCallState(calls::DNMRRTCClientStateInCall);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->menuViewHidden(); }));
    view()->remoteVideoView()->videoSink()->setVideoFrame(
        frameOf(QSize(640, 480), QColor("#3C6E71"), QStringLiteral("remote")));
    view()->localVideoView()->videoSink()->setVideoFrame(
        frameOf(QSize(320, 240), QColor("#7A4E8C"), QStringLiteral("local")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->remoteVideoSize() == QSize(638, 360); }));
    EXPECT_FALSE(view()->localVideoView()->currentFrame().isNull());
    EXPECT_TRUE(view()->remoteVideoView()->isVisible());
    snapshot("call-connected-video-" + language);
    view()->remoteVideoView()->videoSink()->setVideoFrame(frameOf(QSize(480, 640), Qt::darkBlue, "portrait"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return view()->remoteVideoSize() == QSize(270, 500); }));

    // The other side turns its camera off: the overlay comes back, the video goes.
    client->callType = 0;
    windows->controller()->appClientCallTypeCahngeFromRemote(client);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view()->menuViewHidden(); }));
    EXPECT_FALSE(view()->remoteVideoView()->isVisible());
    EXPECT_FALSE(client->videoEnable());

    // The engine reports the end: the window closes and lets the engine go.
    QPointer<calls::DNMRRTCClient> gone(client);
    windows->controller()->appClientDidClose(client, false);
    EXPECT_EQ(windows->window(), nullptr);
    EXPECT_FALSE(SignalManager::instance().haveAnotherCall());
    EXPECT_TRUE(testsupport::spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return gone.isNull();
    }));
  }
}

// Mute and camera flip the view's pictures and the engine's switches; the pointer shows the
// pointer-over pictures.
TEST_F(CallWindowTest, MuteAndCameraButtons) {
  calls::DNMRRTCClient* client = engine(0, 0);
  SignalManager::instance().showRTCCallViewController(client);
  EXPECT_EQ(view()->buttonImageName(RTCCallView::kMute), QStringLiteral("btn_mute_off"));
  click(RTCCallView::kMute);
  EXPECT_TRUE(view()->isMute());
  EXPECT_FALSE(client->micEnable());
  EXPECT_EQ(view()->buttonImageName(RTCCallView::kMute), QStringLiteral("btn_mute_on"));
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(view()->button(RTCCallView::kMute), &enter);
  EXPECT_EQ(view()->buttonImageName(RTCCallView::kMute), QStringLiteral("btn_mute_on_p"));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(view()->button(RTCCallView::kMute), &leave);
  EXPECT_EQ(view()->buttonImageName(RTCCallView::kMute), QStringLiteral("btn_mute_on"));
  click(RTCCallView::kMute);
  EXPECT_TRUE(client->micEnable());

  EXPECT_EQ(view()->buttonImageName(RTCCallView::kCamera), QStringLiteral("btn_camera_on"));
  click(RTCCallView::kCamera);
  EXPECT_EQ(view()->callType(), 1);
  EXPECT_TRUE(client->videoEnable());
  EXPECT_EQ(view()->buttonImageName(RTCCallView::kCamera), QStringLiteral("btn_camera_off"));
  EXPECT_TRUE(view()->menuViewHidden());
  click(RTCCallView::kCamera);
  EXPECT_EQ(view()->callType(), 0);
  EXPECT_FALSE(client->videoEnable());
}

// Once the call has ended, or the ring was stopped, showing the window again rings no more.
TEST_F(CallWindowTest, RingNeverStartsAfterTheCallEnded) {
  SignalManager::instance().showOutgoingRTCCallViewController(kPeer, 0);
  calls::DNMRRTCClient* client = engine(1, 0);
  windows->setupRTCClient(client);
  RTCCallViewController* controller = windows->controller();
  client->setCallState(calls::DNMRRTCClientStateEnded);
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->ringStopped(); }));
  windows->window()->hide();
  windows->window()->show();
  EXPECT_FALSE(controller->isRingPending());
  EXPECT_FALSE(controller->ringPlayerExists());
  EXPECT_EQ(controller->ringPlays(), 0);
}

// Closing the window while its call still rings hangs that call up.
TEST_F(CallWindowTest, ClosingTheWindowHangsUpItsCall) {
  const calls::DNMRRTCClient::Timings saved = calls::DNMRRTCClient::timings();
  calls::DNMRRTCClient::Timings quick = saved;
  quick.tickMs = 100;  // the hang-up check gives up on the silent room sooner
  calls::DNMRRTCClient::setTimingsForTesting(quick);
  calls::DNMRRTCClient* client = engine(0, 0);
  QPointer<calls::DNMRRTCClient> guard(client);
  SignalManager::instance().showRTCCallViewController(client);
  windows->window()->closeWindow();
  EXPECT_FALSE(SignalManager::instance().haveAnotherCall());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
      },
      15000));
  calls::DNMRRTCClient::setTimingsForTesting(saved);
}

}  // namespace

// The return-to-call bar hands a click inside it to its delegate, without a sender; a press
// dragged out of the bar before release is no click.
TEST(ReturnCallScreenViewTest, AClickInsideReachesTheDelegateWithoutASender) {
  struct Delegate : ReturnCallScreenViewDelegate {
    int taps = 0;
    QObject* sender = reinterpret_cast<QObject*>(1);
    void returnViewTap(QObject* from) override {
      ++taps;
      sender = from;
    }
  } delegate;
  ReturnCallScreenView bar;
  bar.resize(200, 32);
  bar.show();
  QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(20, 16));
  EXPECT_EQ(delegate.taps, 0) << "no delegate yet";
  bar.setDelegate(&delegate);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(20, 16));
  EXPECT_EQ(delegate.taps, 1);
  EXPECT_EQ(delegate.sender, nullptr);
  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(20, 16));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(260, 16));
  EXPECT_EQ(delegate.taps, 1);
}
