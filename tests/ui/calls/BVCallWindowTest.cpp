// The newer call window driven as a user drives it (Qt Test clicks on the offscreen platform),
// in its program window, with engines whose controllers have no connection so that their states
// and reports are set by the test: the tool bars and state line per state and direction, the
// duration in connected ticks, the camera and mute buttons against the engine, the peer's
// switch to video and its question, the swap of the pictures, the photo or initial, the
// another-call banner, hang-up with and without an engine, and the host's one close report.
// Renderings of incoming voice and video, outgoing, connected voice and connected video calls
// in English and Japanese go to the test output.
#include <QPainter>
#include <QTest>

#include "CallPeople.h"
#include "CallVideoFrames.h"
#include "LabelFit.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/calls/CallTexts.h"
#include "core/calls/newer/BVCallClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/calls/BVCallRingTonePlayer.h"
#include "ui/calls/BVCallToolButton.h"
#include "ui/calls/BVCallViewController.h"
#include "ui/calls/BVCallWindowTexts.h"
#include "ui/calls/BVCallWindows.h"
#include "ui/calls/CallVideoView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using calls::BVCallClient;
using calls::BVCallState;

const QString kPeer = QStringLiteral("bobcaller");
const QString kOther = QStringLiteral("carolcaller");

using callframes::frameOf;

using callpeople::friendContact;

class BVCallWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    accounttest::signInFresh(QStringLiteral("bvwindowown%1").arg(++counter));
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      ASSERT_TRUE(friendContact(kPeer, QStringLiteral("Bob Tanaka"))->createWithDB(db));
    });
    // Controllers without a connection, and the engine's own checks far away: the test moves
    // the engine's state itself.
    BVCallClient::setPeerFactoryForTesting(rtc::PeerConnectionFactoryPtr());
    BVCallClient::Timings slow;
    slow.checkMs = 3600 * 1000;
    slow.pollMs = 3600 * 1000;
    BVCallClient::setTimingsForTesting(slow);
    host = std::make_unique<BVCallWindows>();
  }
  void TearDown() override {
    testsupport::closeAlerts();
    view.reset();
    host.reset();
    testsupport::drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BVCallClient::setTimingsForTesting({});
    BVCallClient::setPeerFactoryForTesting(std::nullopt);
    BundleEx::setLanguage(QStringLiteral("en"));
    DataBaseManager::instance().resetForTesting();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    platform::Keychain::resetForTesting();
  }

  // A window of a call with the peer, shown and settled; with `engine` the view made its engine.
  void open(bool outgoing, bool video, bool engine = true,
            const std::shared_ptr<Contact>& contact = friendContact(kPeer, QStringLiteral("Bob Tanaka"))) {
    create(outgoing, video, engine, contact);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::drain());
  }
  // The same, without waiting for what the window started.
  void create(bool outgoing, bool video, bool engine, const std::shared_ptr<Contact>& contact) {
    dismissed = 0;
    closed = 0;
    calls::BVCallViewSetup setup;
    setup.selfAccountName = QStringLiteral("me");
    setup.jwt = engine ? QStringLiteral("jwt-of-me") : QString();
    setup.remoteAccountName = kPeer;
    setup.currentUser = contact;
    setup.isOutgoingCall = outgoing;
    setup.isVideoMode = video;
    setup.callDidDismiss = [this] { ++dismissed; };
    setup.windowDidClose = [this] { ++closed; };
    view = host->createCallWindow(setup);
    view->setupCallClient({}, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(host->showCallWindow(view));
  }
  BVCallViewController& vc() const { return *host->controller(); }
  BVCallClient* engine() const { return vc().callClient(); }
  // Moves the engine and lets the window hear it.
  void move(BVCallState state) {
    engine()->setCallState(state);
    ASSERT_TRUE(testsupport::drain());
  }
  static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static QString text(const QString& key) { return foundation::localized(key); }
  void snapshot(const QString& name) {
    const QStringList overflows = testsupport::labelOverflows(vc());
    EXPECT_TRUE(overflows.isEmpty()) << name.toStdString() << ": " << overflows.join(", ").toStdString();
    for (BVCallToolButton* button : vc().findChildren<BVCallToolButton*>()) {
      if (!button->isVisibleTo(&vc())) continue;
      EXPECT_LE(button->titleLines().size(), 2) << name.toStdString();
    }
    EXPECT_FALSE(testsupport::saveSnapshot(host->window(), name).isEmpty()) << name.toStdString();
  }

  std::unique_ptr<BVCallWindows> host;
  std::shared_ptr<calls::BVCallView> view;
  int dismissed = 0;
  int closed = 0;
};

// Ringing: which bar shows and what the state line says, by direction and mode; connecting
// encrypts; connected starts at "00:00". An incoming video call rings on the video layout, and
// answering it brings the calling bar back.
TEST_F(BVCallWindowTest, ToolBarsAndStateLinePerStateAndDirection) {
  struct Case {
    const char* what;
    bool outgoing;
    bool video;
    QString ringingKey;
  };
  for (const Case& c : {Case{"outgoing voice", true, false, calls::texts::kStatusRinging},
                        Case{"outgoing video", true, true, calls::texts::kStatusRinging},
                        Case{"incoming voice", false, false, calls::texts::kStatusIncoming},
                        Case{"incoming video", false, true, calls::texts::kStatusVideoIncoming}}) {
    SCOPED_TRACE(c.what);
    open(c.outgoing, c.video);
    if (HasFatalFailure()) return;
    EXPECT_EQ(host->window()->windowTitle(), text(calls::texts::kWindowTitle));
    EXPECT_GE(host->window()->minimumHeight(), BVCallViewController::kMinimumHeight);
    EXPECT_EQ(vc().minimumSize(), QSize(800, 600));
    EXPECT_EQ(vc().callStateLabel()->text(), text(c.ringingKey));
    EXPECT_EQ(vc().incomingToolBarView()->isVisible(), !c.outgoing);
    EXPECT_EQ(vc().callingToolBarView()->isVisible(), c.outgoing);
    EXPECT_EQ(vc().videoCallBackgroundView()->isVisible(), c.video);
    EXPECT_EQ(vc().voiceCallBackgroundView()->isVisible(), !c.video);
    EXPECT_TRUE(vc().contactDisplayNameLabel()->isVisible());
    EXPECT_EQ(vc().contactDisplayNameLabel()->text(), QStringLiteral("Bob Tanaka"));
    EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingCameraButton()),
              c.video ? bvcallwindow::kCameraVideo : bvcallwindow::kCameraPhone);

    if (!c.outgoing) {
      click(vc().incomingAnswerButton());
      EXPECT_TRUE(engine()->selfAccept);
      ASSERT_TRUE(testsupport::drain());
    } else {
      move(BVCallState::connecting);
    }
    EXPECT_EQ(engine()->callState(), BVCallState::connecting);
    EXPECT_EQ(vc().callStateLabel()->text(), text(calls::texts::kStatusEncrypt));
    EXPECT_TRUE(vc().callingToolBarView()->isVisible());
    EXPECT_FALSE(vc().incomingToolBarView()->isVisible());
    move(BVCallState::connected);
    EXPECT_EQ(vc().callStateLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(vc().videoCallSmallView()->isVisible(), c.video);
    host->closeCallWindow();
  }
}

// The duration counts refresh ticks while connected, not before: 65 of them read 01:05 and
// 3,725 read 01:02:05. A connected voice call offers the camera.
TEST_F(BVCallWindowTest, DurationCountsConnectedTicks) {
  open(true, false);
  const auto ticks = [&](int n) {
    for (int i = 0; i < n; ++i) vc().updateInfo();
    ASSERT_TRUE(testsupport::drain());
  };
  ticks(3);
  EXPECT_EQ(vc().timeDuration(), 0);
  EXPECT_EQ(vc().callStateLabel()->text(), text(calls::texts::kStatusRinging));
  move(BVCallState::connected);
  EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingCameraButton()), bvcallwindow::kCameraPhone);
  ticks(65);
  EXPECT_EQ(vc().callStateLabel()->text(), QStringLiteral("01:05"));
  ticks(3725 - 65);
  EXPECT_EQ(vc().callStateLabel()->text(), QStringLiteral("01:02:05"));
  // The window's own clock is what ticks while it is shown.
  ASSERT_NE(vc().updateTimer(), nullptr);
  EXPECT_TRUE(vc().updateTimer()->isActive());
  EXPECT_EQ(vc().updateTimer()->interval(), 1000);
}

// The peer turns the call to video while this side is in voice: the layout turns to video and
// the question comes; its second button keeps the camera off, its first turns it on. A switch
// reported while already in video asks nothing.
TEST_F(BVCallWindowTest, PeerSwitchToVideoAsksAndBothAnswersApply) {
  for (const int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    open(true, false);
    move(BVCallState::connected);
    engine()->callTypeChangedToVideo();
    ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(&vc()) != nullptr; }));
    EXPECT_TRUE(vc().isVideoMode());
    PopupAlertViewController* alert = testsupport::upConfirm(&vc());
    EXPECT_EQ(alert->alertMsg(), text(bvcallwindow::kTurnOnCameraQuestion));
    EXPECT_EQ(alert->customButtonTitle0(), text(bvcallwindow::kTurnOn));
    EXPECT_EQ(alert->customButtonTitle1(), text(bvcallwindow::kClose));
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(vc().videoCallBackgroundView()->isVisible());
    EXPECT_FALSE(vc().voiceCallBackgroundView()->isVisible());
    ASSERT_TRUE(testsupport::answerConfirm(&vc(), answer));
    EXPECT_EQ(vc().isVideoModeCameraOff(), answer == 1);
    EXPECT_EQ(engine()->isVideoMode(), answer == 0);
    EXPECT_EQ(vc().cameraPreview()->isHidden(), answer == 1);
    EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingCameraButton()),
              answer == 1 ? bvcallwindow::kCameraVideoOff : bvcallwindow::kCameraVideo);

    engine()->callTypeChangedToVideo();
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(testsupport::upConfirm(&vc()), nullptr);
    host->closeCallWindow();
  }
}

// In a video call the camera button turns the local camera off and on again: the preview hides
// and shows, the engine stops and resumes its capture. In a voice call it turns the call to video.
TEST_F(BVCallWindowTest, CameraButtonInVideoAndVoiceCalls) {
  open(true, true);
  move(BVCallState::connected);
  click(vc().callingCameraButton());
  EXPECT_TRUE(vc().isVideoModeCameraOff());
  EXPECT_TRUE(vc().cameraPreview()->isHidden());
  EXPECT_FALSE(engine()->isVideoMode());
  EXPECT_FALSE(engine()->peerController->isVideoCapturing);
  EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingCameraButton()), bvcallwindow::kCameraVideoOff);
  click(vc().callingCameraButton());
  EXPECT_FALSE(vc().isVideoModeCameraOff());
  EXPECT_FALSE(vc().cameraPreview()->isHidden());
  EXPECT_TRUE(engine()->isVideoMode());
  EXPECT_TRUE(engine()->peerController->isVideoCapturing);
  EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingCameraButton()), bvcallwindow::kCameraVideo);
  host->closeCallWindow();

  open(true, false);
  move(BVCallState::connected);
  EXPECT_FALSE(engine()->isVideoMode());
  click(vc().callingCameraButton());
  EXPECT_TRUE(vc().isVideoMode());
  EXPECT_TRUE(engine()->isVideoMode());
  EXPECT_TRUE(engine()->peerController->isVideoCapturing);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(vc().videoCallBackgroundView()->isVisible());
  EXPECT_EQ(BVCallViewController::imageNameOf(vc().incomingCameraButton()), bvcallwindow::kCameraVideo);
}

// Muted while ringing, the microphone is off the moment the call connects, whatever the engine
// had turned on meanwhile; the engine's own reports flip the button.
TEST_F(BVCallWindowTest, MutedWhileRingingStaysMutedWhenConnected) {
  open(true, false);
  click(vc().callingMuteButton());
  EXPECT_TRUE(vc().isMute());
  EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingMuteButton()), bvcallwindow::kMicMuted);
  // The engine turns its microphone on without telling the window.
  const auto report = engine()->micEnabledChanged;
  engine()->micEnabledChanged = nullptr;
  engine()->setMicEnable(true);
  engine()->micEnabledChanged = report;
  move(BVCallState::connected);
  EXPECT_FALSE(engine()->micEnable());
  EXPECT_TRUE(vc().isMute());

  click(vc().callingMuteButton());
  EXPECT_TRUE(engine()->micEnable());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(vc().isMute());
  EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingMuteButton()), bvcallwindow::kMic);
  engine()->setMicEnable(false);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(vc().isMute());
  EXPECT_EQ(BVCallViewController::imageNameOf(vc().callingMuteButton()), bvcallwindow::kMicMuted);
}

// The small picture swaps with the large one on a click; a second click puts them back.
TEST_F(BVCallWindowTest, TwoClicksOnTheSmallVideoRestoreThePlacement) {
  open(true, true);
  move(BVCallState::connected);
  CallVideoView* remote = vc().rtcRemoteVideoView();
  CallVideoView* preview = vc().cameraPreview();
  EXPECT_EQ(remote->parentWidget(), vc().videoCallMainView());
  EXPECT_EQ(preview->parentWidget(), vc().videoCallSmallView());
  click(vc().videoCallSmallView());
  EXPECT_TRUE(vc().isVideoModeRemoteIsSmall());
  EXPECT_EQ(remote->parentWidget(), vc().videoCallSmallView());
  EXPECT_EQ(preview->parentWidget(), vc().videoCallMainView());
  EXPECT_EQ(remote->size(), vc().videoCallSmallView()->size());
  EXPECT_EQ(preview->size(), vc().videoCallMainView()->size());
  click(vc().videoCallSmallView());
  EXPECT_FALSE(vc().isVideoModeRemoteIsSmall());
  EXPECT_EQ(remote->parentWidget(), vc().videoCallMainView());
  EXPECT_EQ(preview->parentWidget(), vc().videoCallSmallView());
  EXPECT_EQ(remote->size(), vc().videoCallMainView()->size());
}

// Without a photo the initial shows ("0" and an empty key mean none); a cached photo is read
// off the GUI thread and replaces it; without a contact the name is the unknown text.
TEST_F(BVCallWindowTest, PhotoOrInitialAndTheUnknownPeer) {
  struct Case {
    const char* what;
    QString name;
    QString photoKey;
    QString initial;
  };
  for (const Case& c : {Case{"photo key 0", QStringLiteral("Bob Tanaka"), QStringLiteral("0"), QStringLiteral("B")},
                        Case{"no photo key", QStringLiteral("安"), QString(), QStringLiteral("安")}}) {
    SCOPED_TRACE(c.what);
    open(true, false, true, friendContact(kPeer, c.name, c.photoKey));
    EXPECT_TRUE(vc().contactAvatarNameLabel()->isVisible());
    EXPECT_EQ(vc().contactAvatarNameLabel()->text(), c.initial);
    EXPECT_EQ(vc().contactDisplayNameLabel()->text(), c.name);
    host->closeCallWindow();
  }

  QImage photo(64, 64, QImage::Format_ARGB32);
  photo.fill(QColor("#D98E04"));
  DNMRMediaFileManager::instance().storeImage(photo, QStringLiteral("bob-photo-key"));
  auto withPhoto = friendContact(kPeer, QStringLiteral("Bob Tanaka"), QStringLiteral("bob-photo-key"));
  withPhoto->editDisplayName = QStringLiteral("Bobby");
  open(true, false, true, withPhoto);
  EXPECT_EQ(vc().contactDisplayNameLabel()->text(), QStringLiteral("Bobby"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc().pendingPhotoKey().isEmpty(); }));
  EXPECT_FALSE(vc().contactAvatarNameLabel()->isVisible());
  const QImage shown = vc().contactAvatarImageView()->pixmap().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor("#D98E04"));
  host->closeCallWindow();

  // A window gone before its photo arrives takes nothing.
  create(true, false, true, withPhoto);
  QPointer<BVCallViewController> early(host->controller());
  EXPECT_FALSE(early->pendingPhotoKey().isEmpty());
  host.reset();
  view.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(early.isNull());
  EXPECT_TRUE(testsupport::drain());
  host = std::make_unique<BVCallWindows>();

  open(true, false, true, nullptr);
  EXPECT_EQ(vc().contactDisplayNameLabel()->text(), text(bvcallwindow::kUnknownName));
}

// The banner of another caller: shown for a contact, refreshed from the waiting rooms (the first
// room's caller when the contact exists, nothing otherwise, hidden when none waits), closed by
// its button.
TEST_F(BVCallWindowTest, AnotherCallBanner) {
  open(false, false);
  EXPECT_FALSE(vc().anotherCallToastView()->isVisible());
  view->showAnotherCallToastViewWithContact(friendContact(kOther, QStringLiteral("Carol")));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(vc().anotherCallToastView()->isVisible());
  EXPECT_EQ(vc().anotherCallToastLabel()->text(),
            QStringLiteral("Carol called, you can go to listen after the call ends."));
  snapshot(QStringLiteral("bvcall-another-call-banner-en"));

  calls::BVCallViewModel& model = view->bvCallViewModel();
  const auto refresh = [&] {
    model.hasAnotherCallChanged();
    EXPECT_TRUE(testsupport::drain());
  };
  model.checkAnotherCallRoomIds = {QStringLiteral("nobodyknown-me-1767200000000")};
  refresh();
  EXPECT_EQ(vc().anotherCallToastLabel()->text(),
            QStringLiteral("Carol called, you can go to listen after the call ends."));
  model.checkAnotherCallRoomIds = {kPeer + QStringLiteral("-me-1767200000000"), QStringLiteral("x-me-1")};
  refresh();
  EXPECT_TRUE(vc().anotherCallToastView()->isVisible());
  EXPECT_EQ(vc().anotherCallToastLabel()->text(),
            QStringLiteral("Bob Tanaka called, you can go to listen after the call ends."));
  model.checkAnotherCallRoomIds.clear();
  refresh();
  EXPECT_FALSE(vc().anotherCallToastView()->isVisible());

  view->showAnotherCallToastViewWithContact(friendContact(kOther, QStringLiteral("Carol")));
  ASSERT_TRUE(testsupport::drain());
  click(vc().anotherCallToastCloseButton());
  EXPECT_FALSE(vc().anotherCallToastView()->isVisible());
}

// Hang-up ends the engine's call and closes the view once (the engine's report of the hang-up
// closes it as well); without an engine the view still closes. The host reports its window's
// close once, also for a window never shown, and shows nothing once the window is gone.
TEST_F(BVCallWindowTest, HangUpWithAndWithoutEngineAndTheHostsOneClose) {
  open(false, false);
  QPointer<BVCallClient> gone(engine());
  click(vc().incomingHangUpButton());
  EXPECT_TRUE(gone->selfHangup);
  EXPECT_EQ(gone->callState(), BVCallState::end);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(host->window(), nullptr);
  EXPECT_FALSE(host->showCallWindow(view));
  EXPECT_TRUE(testsupport::spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone.isNull();
  }));
  EXPECT_EQ(vc().callClient(), nullptr);

  open(true, false, false);
  EXPECT_EQ(engine(), nullptr);
  EXPECT_EQ(vc().callStateLabel()->text(), QString());
  click(vc().callingHangUpButton());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(host->window(), nullptr);

  // Closed by its own button, and a window that was never shown.
  open(true, false);
  click(host->window()->closeButton());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(dismissed, 0);
  calls::BVCallViewSetup setup;
  setup.windowDidClose = [this] { ++closed; };
  view = host->createCallWindow(setup);
  host->closeCallWindow();
  host->closeCallWindow();
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(host->showCallWindow(view));
}

// The engine's reports on the calling thread: the unstable tip, and the statistics panel with
// both sides' addresses. This test's deployment is the staging edition, as the shipped demo is:
// the panel shows only when a developer asks for it, and never for a window without an account.
TEST_F(BVCallWindowTest, UnstableTipAndStatisticsOnlyWhenADeveloperAsks) {
  ASSERT_EQ(api::DomainConfig::instance().getEnv(), api::kDomainEnvStaging);
  const char* const variable = BVCallViewController::kStatisticsVariable;
  const QString stats = QStringLiteral("Current Peer: RTC\n RTC: H\n Local: 10.1.2.3:50000 - host - opus");
  open(true, false);
  move(BVCallState::connected);
  engine()->streamingLostUpdated(true);
  EXPECT_EQ(vc().tipLabel()->text(), text(bvcallwindow::kUnstableConnection));
  engine()->streamingLostUpdated(false);
  EXPECT_TRUE(vc().tipLabel()->text().isEmpty());
  EXPECT_TRUE(vc().stagingMode());

  for (const char* value : {static_cast<const char*>(nullptr), "", "0", "yes"}) {
    SCOPED_TRACE(value ? value : "unset");
    if (value)
      qputenv(variable, value);
    else
      qunsetenv(variable);
    engine()->receiveCallStatsString(stats);
    EXPECT_TRUE(vc().detailsLabel()->text().isEmpty());
    EXPECT_FALSE(vc().detailsView()->isVisible());
  }
  qputenv(variable, "1");
  engine()->receiveCallStatsString(stats);
  EXPECT_EQ(vc().detailsLabel()->text(), stats);
  EXPECT_TRUE(vc().detailsView()->isVisible());
  snapshot(QStringLiteral("bvcall-connected-voice-statistics-en"));
  host->closeCallWindow();

  // Without an account the edition test does not hold, asked or not.
  calls::BVCallViewSetup setup;
  view = host->createCallWindow(setup);
  ASSERT_TRUE(host->showCallWindow(view));
  EXPECT_FALSE(vc().stagingMode());
  view->bvCallViewModel().receiveCallStatsString(QStringLiteral("Current Peer: RTC"));
  EXPECT_TRUE(vc().detailsLabel()->text().isEmpty());
  EXPECT_FALSE(vc().detailsView()->isVisible());
  qunsetenv(variable);
}

// The ring tone's player for the engine: the bundle's ring plays without end; a sound the
// bundle lacks gives no player and no error.
TEST_F(BVCallWindowTest, RingTonePlayer) {
  QString error = QStringLiteral("unset");
  EXPECT_EQ(BVCallRingTonePlayer::make(QStringLiteral("r_missing"), QStringLiteral("wav"), &error), nullptr);
  EXPECT_TRUE(error.isEmpty());
  std::unique_ptr<calls::BVCallRingTone> ring =
      BVCallRingTonePlayer::make(calls::texts::kRingSound, QStringLiteral("wav"), &error);
  ASSERT_NE(ring, nullptr);
  ring->setNumberOfLoops(-1);
  EXPECT_EQ(static_cast<BVCallRingTonePlayer*>(ring.get())->loopCount(), int(QSoundEffect::Infinite));
  ASSERT_TRUE(ring->prepareToPlay());
  ring->play();
  EXPECT_TRUE(ring->isPlaying());
  ring->stop();
  EXPECT_FALSE(ring->isPlaying());
}

// Renderings: incoming voice and video, outgoing, connected voice and connected video (test
// pictures in both containers), in English and Japanese; every label holds its text.
TEST_F(BVCallWindowTest, Renderings) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
    SCOPED_TRACE(language.toStdString());
    BundleEx::setLanguage(language);
    open(false, false);
    snapshot("bvcall-incoming-voice-" + language);
    host->closeCallWindow();
    open(false, true);
    snapshot("bvcall-incoming-video-" + language);
    host->closeCallWindow();
    open(true, false);
    snapshot("bvcall-outgoing-" + language);
    move(BVCallState::connected);
    for (int i = 0; i < 75; ++i) vc().updateInfo();
    ASSERT_TRUE(testsupport::drain());
    engine()->streamingLostUpdated(true);
    snapshot("bvcall-connected-voice-" + language);
    host->closeCallWindow();
    open(true, true);
    move(BVCallState::connected);
    vc().rtcRemoteVideoView()->videoSink()->setVideoFrame(
        frameOf(QSize(1280, 720), QColor("#3C6E71"), QStringLiteral("remote")));
    vc().cameraPreview()->videoSink()->setVideoFrame(
        frameOf(QSize(640, 360), QColor("#7A4E8C"), QStringLiteral("local")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !vc().rtcRemoteVideoView()->currentFrame().isNull(); }));
    snapshot("bvcall-connected-video-" + language);
    host->closeCallWindow();
  }
}

// Every language's texts fit their labels and the buttons' two title lines, ringing and connected
// with the tip up.
TEST_F(BVCallWindowTest, EveryLanguageFits) {
  for (const QString& language : testsupport::allLanguages()) {
    SCOPED_TRACE(language.toStdString());
    BundleEx::setLanguage(language);
    for (const bool outgoing : {false, true}) {
      open(outgoing, false);
      if (outgoing) {
        move(BVCallState::connected);
        engine()->streamingLostUpdated(true);
      }
      const QStringList overflows = testsupport::labelOverflows(vc());
      EXPECT_TRUE(overflows.isEmpty()) << overflows.join(", ").toStdString();
      for (BVCallToolButton* button : vc().findChildren<BVCallToolButton*>()) {
        if (!button->isVisibleTo(&vc())) continue;
        const QStringList lines = button->titleLines();
        EXPECT_EQ(lines.size(), 1) << lines.join(" / ").toStdString();
        for (const QString& line : lines) EXPECT_FALSE(line.endsWith(QChar(0x2026))) << line.toStdString();
      }
      host->closeCallWindow();
    }
  }
}

}  // namespace
