// Where call windows open: both generations, outgoing and incoming, voice and video, come up
// centred over the main window (inside the screen), even while another of the program's windows
// is the active one and whatever size the window had before its content came.
#include <QGuiApplication>
#include <QScreen>

#include "CallPeople.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/calls/SignalManager.h"
#include "core/calls/newer/BVCallClient.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/calls/BVCallWindows.h"
#include "ui/calls/CallWindows.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"

namespace {

using calls::SignalManager;

const QString kPeer = QStringLiteral("placedpeer");

// Builds a new object at each call. SetUp stores one in the database, while the newer windows get
// another directly in their setup.
std::shared_ptr<Contact> peer() {
  return callpeople::friendContact(kPeer, QStringLiteral("Pat"));
}

// Where a window of `size` belongs: its centre on the main window's, moved inside the screen.
QRect expectedOver(const QSize& size, const QWidget& main) {
  // For a main window at 300,300 of 300x300, QRect gives the centre 449,449, since its right and
  // bottom edges are 599. A 200x400 window then gets its top left corner at 350,250.
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(main.geometry().center());
  const QRect area = main.screen()->availableGeometry();
  // Right and bottom are corrected before left and top, so a window larger than the screen keeps
  // its top left corner visible. In an area from 0 to 799, a window 900 wide first moves to -100
  // and then back to 0.
  if (rect.right() > area.right()) rect.moveRight(area.right());
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.left() < area.left()) rect.moveLeft(area.left());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  return rect;
}

// Sets up a main window and a second, active window away from it, so that centring over the wrong
// one gives a different rectangle. Each test opens call windows in turn, lets pending events
// settle and compares the geometry with expectedOver.
class CallWindowPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The counter gives each test of the process its own account: placeown1, then placeown2.
    accounttest::signInFresh(QStringLiteral("placeown%1").arg(++counter));
    DataBaseManager::instance().getDBQueue()->inDatabase(
        [&](database::Connection& db) { ASSERT_TRUE(peer()->createWithDB(db)); });
    // This passes a null factory, which is not the same as the nullopt in TearDown: one sets an
    // empty factory, the other sets no override.
    calls::BVCallClient::setPeerFactoryForTesting(rtc::PeerConnectionFactoryPtr());
    // A main window smaller than the test screen, off its middle, and another window of the
    // program active far from it.
    main.setMinimumSize(0, 0);
    main.setGeometry(300, 300, 300, 300);
    main.show();
    other.setGeometry(600, 650, 150, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(testsupport::spinUntil([&] { return main.isVisible() && other.isVisible(); }));
    // The expected rectangles are computed from main, so the program must regard this same window
    // as its main one.
    ASSERT_EQ(MainWindowController::shown(), &main);
  }
  void TearDown() override {
    SignalManager::instance().handUp();
    SignalManager::instance().setCallViewHost(nullptr);
    testsupport::closeAlerts();
    testsupport::drain();
    // Objects released with deleteLater are not destroyed by ordinary event processing outside an
    // event loop. Delivering their events here destroys them before the factory and the stores are
    // reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    calls::BVCallClient::setPeerFactoryForTesting(std::nullopt);
    DataBaseManager::instance().resetForTesting();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    platform::Keychain::resetForTesting();
  }

  MainWindowController main;
  // Without a parent this is a top-level window of its own, which can be active instead of main.
  QWidget other{nullptr, Qt::Window};
};

TEST_F(CallWindowPlaceTest, OlderWindowsOpenCentredOverTheMainWindow) {
  CallWindows windows(SignalManager::instance());
  SignalManager::instance().setCallViewHost(&windows);
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  // In the engine's arguments the number after the peer is the call type, 0 for voice and 1 for
  // video; the 0 after it is the direction, incoming.
  const Case cases[] = {
      {"outgoing voice", [] { SignalManager::instance().showOutgoingRTCCallViewController(kPeer, 0); }},
      {"incoming voice",
       [] {
         SignalManager::instance().showRTCCallViewController(
             new calls::DNMRRTCClient(QStringLiteral("https://127.0.0.1:9/"), {}, QStringLiteral("room"),
                                      QStringLiteral("me"), QStringLiteral("token"), kPeer, 0, 0, {}, nullptr));
       }},
      {"incoming video",
       [] {
         SignalManager::instance().showRTCCallViewController(
             new calls::DNMRRTCClient(QStringLiteral("https://127.0.0.1:9/"), {}, QStringLiteral("room"),
                                      QStringLiteral("me"), QStringLiteral("token"), kPeer, 1, 0, {}, nullptr));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round's call window may have become active, so the other window is activated
    // again before each opening.
    other.activateWindow();
    c.open();
    CustomTittleWindowController* window = windows.window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    testsupport::drain();
    // The size is read after the drain, so the expectation follows the size the window has once
    // its content is in place, not the one it opened with.
    EXPECT_EQ(window->geometry(), expectedOver(window->size(), main));
    // Each case ends its call, so the next one opens a window with no call under way.
    SignalManager::instance().handUp();
    testsupport::drain();
  }
}

TEST_F(CallWindowPlaceTest, NewerWindowsOpenCentredOverTheMainWindow) {
  // The tuples hold the label, then outgoing, then video, and cover the four combinations.
  for (const auto& [what, outgoing, video] :
       {std::tuple{"outgoing voice", true, false}, std::tuple{"outgoing video", true, true},
        std::tuple{"incoming voice", false, false}, std::tuple{"incoming video", false, true}}) {
    SCOPED_TRACE(what);
    // This host is used directly, without SignalManager, and is new in each round, so no window
    // carries over.
    BVCallWindows host;
    other.activateWindow();
    calls::BVCallViewSetup setup;
    setup.selfAccountName = QStringLiteral("me");
    setup.remoteAccountName = kPeer;
    setup.currentUser = peer();
    setup.isOutgoingCall = outgoing;
    setup.isVideoMode = video;
    const std::shared_ptr<calls::BVCallView> view = host.createCallWindow(setup);
    ASSERT_TRUE(host.showCallWindow(view));
    CustomTittleWindowController* window = host.window();
    ASSERT_TRUE(window);
    testsupport::drain();
    EXPECT_EQ(window->geometry(), expectedOver(window->size(), main));
    host.closeCallWindow();
    // Events left by the closing are handled while the host still exists.
    testsupport::drain();
  }
}

}  // namespace
