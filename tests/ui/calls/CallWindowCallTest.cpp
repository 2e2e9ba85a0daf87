// A whole video call in the program's call window: the call manager places it against the
// service emulator, the callee's client (an engine in a process of its own) answers, and the
// window shows the test sources' video both ways, counts the duration, hangs up on a click and
// leaves the connected call's record with that duration. A rendering goes to the test output.
#include <QProcess>
#include <QTest>

#include "ApiTestSupport.h"
#include "CallPeople.h"
#include "NetworkDrain.h"
#include "TurnServer.h"
#include "core/calls/SignalManager.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/calls/CallWindows.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using calls::SignalManager;

// Plays the caller's side of one call with the program's own classes: SignalManager drives the
// CallWindows object that is set as its host, backed by a TURN server, the service emulator and
// fresh account stores. SetUp builds these in order of dependence, so the relay runs before the
// emulator is told its address. The test steers the callee's process through its standard input
// and learns its progress from its output.
class CallWindowCallTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the emulator is used.
    if (HasFatalFailure()) return;
    if (!turn.start(QStringLiteral("call-relay"), QStringLiteral("relay-s3cret"))) {
      // Without coturn the test is skipped; another start error fails it. Both macros return from
      // SetUp, and the test body does not run.
      if (turn.missing()) GTEST_SKIP() << "coturn is not installed: the sub peer is relay-only";
      FAIL() << turn.error().toStdString();
    }
    emulator->control("signaling.setTurn", {{"host", turn.url().section(':', 1, 1)},
                                            {"port", turn.port()},
                                            {"user", "call-relay"},
                                            {"password", "relay-s3cret"}});
    accounttest::freshStores();
    emulator->addAccount(kOwn, "own-token", 41, {{"uuid", "own-device"}});
    emulator->addAccount(kPeer, "peer-token", 42, {{"uuid", "peer-device"}});
    emulator->setDeployment({{"callUseTestMediaSources", true}});
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setAccountKeyChainPassword("own-token", AccountPreferenceManager::kToken, kOwn));
    ASSERT_TRUE(prefs.setUUID(QStringLiteral("own-device"), kOwn));
    ASSERT_TRUE(LoginManager::instance().setLoginAccountName(kOwn));
    // An ASSERT inside the lambda leaves only the lambda, but the recorded failure still keeps the
    // test body from running.
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      ASSERT_TRUE(callpeople::friendContact(kPeer, QStringLiteral("Bob Tanaka"))->createWithDB(db));
    });
    SignalManager::install();
    windows = std::make_unique<CallWindows>(SignalManager::instance());
    SignalManager::instance().setCallViewHost(windows.get());
  }
  // GoogleTest calls this after a skipped or failed SetUp too, so windows may still be null here.
  void TearDown() override {
    SignalManager::instance().handUp();
    // The manager is given a plain pointer to an object the fixture owns, so it is cleared before
    // that object is destroyed.
    SignalManager::instance().setCallViewHost(nullptr);
    windows.reset();
    // Requests still under way finish before the database and keychain are reset.
    testsupport::drain({testsupport::networkIdle});
    DataBaseManager::instance().resetForTesting();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    platform::Keychain::resetForTesting();
    apitest::EmulatorTest::TearDown();
  }
  // The call record rows of the account: status and text.
  QList<QPair<int, QString>> records() {
    QList<QPair<int, QString>> found;
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      // The rows come in no stated order. The test can read the first one because it starts from
      // fresh stores and places a single call.
      auto rs = db.executeQuery("SELECT status, msg FROM Message WHERE msg_type = 1");
      while (rs.next()) found.append({int(rs.longLongIntForColumn(0)), rs.stringForColumn(1)});
    });
    return found;
  }

  const QString kOwn = QStringLiteral("windowcaller");
  const QString kPeer = QStringLiteral("windowcallee");
  testturn::TurnServer turn;
  std::unique_ptr<CallWindows> windows;
};

TEST_F(CallWindowCallTest, VideoCallShowsBothPicturesCountsAndHangsUp) {
  SignalManager::instance().callFreeCallWithAccountName(kPeer, 1);
  ASSERT_TRUE(windows->window());
  // The window is there as soon as the call is placed, while the engine arrives later and has to
  // be waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return windows->webrtcClient() != nullptr; }, 15000));

  QProcess callee;
  QByteArray out;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Directories of its own keep the callee's settings and stores apart from the caller's, which
  // runs under the same user.
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    env.insert(variable, testsupport::freshDir(QStringLiteral("callee-") + variable));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  callee.setProcessEnvironment(env);
  // The output is gathered while events are processed, so the steps below poll it through
  // spinUntil.
  QObject::connect(&callee, &QProcess::readyReadStandardOutput, [&] { out += callee.readAllStandardOutput(); });
  callee.start(QString::fromUtf8(DNMR_CALL_PARTY_BINARY),
               {"--deployment", emulator->deploymentFile(), "--account", kPeer, "--token", "peer-token", "--uuid",
                "peer-device", "--user-id", "42", "--peer", kOwn, "--role", "callee", "--type", "video"});
  ASSERT_TRUE(callee.waitForStarted());
  callee.write("fetch\n");
  // The answer is written only after the callee has reported its fetch.
  ASSERT_TRUE(testsupport::spinUntil([&] { return out.contains("\"fetched\""); }, 15000)) << out.toStdString();
  callee.write("answer\n");

  RTCCallView* view = windows->controller()->mainView();
  // A remote frame shows that the callee's video arrived, a local one that the caller's own
  // picture is running. Both are needed before the overlay and clock are checked.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return !view->remoteVideoView()->currentFrame().isNull() && !view->localVideoView()->currentFrame().isNull();
      },
      30000))
      << out.toStdString();
  EXPECT_TRUE(view->menuViewHidden());
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->statusText() == QStringLiteral("00:02"); }, 5000));
  EXPECT_FALSE(testsupport::saveSnapshot(windows->window(), QStringLiteral("call-two-engines-video-en")).isEmpty());

  QTest::mouseClick(view->button(RTCCallView::kHandUp), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return windows->window() == nullptr; }, 15000)) << out.toStdString();
  EXPECT_FALSE(SignalManager::instance().haveAnotherCall());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !records().isEmpty(); }, 15000));
  EXPECT_EQ(records().first().first, calls::kCallHistoryConnected);
  // Comparing as text works because both fields are padded with zeros: 00:02 sorts before 00:03
  // and 00:10. The record may be later than 00:02, as the clock runs on during the snapshot and
  // the hang-up.
  EXPECT_GE(records().first().second, QStringLiteral("00:02"));
  // No quit command is sent: the callee has to end by itself once the caller has hung up.
  EXPECT_TRUE(testsupport::spinUntil([&] { return callee.state() == QProcess::NotRunning; }, 30000));
  EXPECT_TRUE(out.contains("\"status\":4")) << out.toStdString();
}

}  // namespace
