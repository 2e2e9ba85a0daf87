// Call announcements over bob's real user web socket (wss to the emulator) reach the call manager
// as the program installs it: an invitation of the newer generation opens bob's call window; an
// invitation while bob is in a call is refused as busy and announces nothing, in either
// generation; the older generation's announcement takes the older flow.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSignalCalls.h"
#include "core/calls/SignalManager.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/BVSocketServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "newer/BVCallManagerTestSupport.h"

namespace {

class OlderHost : public calls::CallViewHost {
 public:
  void showOutgoing(const QString&) override {}
  void showIncoming(calls::DNMRRTCClient* engine) override { incoming << engine->remoteUserId; }
  void setupRTCClient(calls::DNMRRTCClient*) override {}
  calls::DNMRRTCClient* webrtcClient() const override { return nullptr; }  // the manager lets it go
  void closeWindow() override {}
  QStringList incoming;
};

class SignalManagerNewerSocketTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    addAccount(QStringLiteral("carol"));
    for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}) {
      jwt[account] = emulator->control("issueJwt", {{"name", account}}).toString();
      ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt[account], account));
    }
    signIn(QStringLiteral("bob"));
    LoginManager::instance().addAccountNameToInAppAccounts(QStringLiteral("bob"));
    DataBaseManager::instance().getDBQueueWithAccountName("bob")->inDatabase([&](database::Connection& db) {
      for (const QString& name : {QStringLiteral("alice"), QStringLiteral("carol")}) {
        auto contact = std::make_shared<Contact>();
        contact->accountName = name;
        contact->isFriend = true;
        ASSERT_TRUE(contact->createWithDB(db));
      }
    });
    calls::BVCallClient::setPeerFactoryForTesting(rtc::PeerConnectionFactoryPtr());
    useWebSocket();
    useRecordingReceiver();
    useRecordingRetained();
    calls::SignalManager::install();
    manager().setBVCallViewHost(&host);
    manager().setCallViewHost(&older);
    DNMRIMSystem::defaultIMSystem().start();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          return emulator->control("ws.connections", {{"account", "bob"}}).toObject().value("open").toInt() > 0;
        },
        15000));
  }
  void TearDown() override {
    host.userClosesWindow();
    if (manager().bvCallViewController()) manager().handleCallWindowDismissed();
    manager().setBVCallViewHost(nullptr);
    manager().setCallViewHost(nullptr);
    testsupport::drainWithNetwork();
    calls::BVCallClient::setPeerFactoryForTesting(std::nullopt);
    LoginManager::instance().setInAppAccounts(std::nullopt);
    EngineTest::TearDown();
  }
  static calls::SignalManager& manager() { return calls::SignalManager::instance(); }
  // A newer invitation of bob; answers the reply's status.
  qint64 inviteNewer(const QString& caller) {
    const apitest::CallResult result = run([&](auto c) {
      api::AccountSysAPI::instance().inviteCall(caller, jwt[caller], "bob", QStringLiteral("{\"sdp\":\"v=0\"}"),
                                                uuidOf(caller), "audio", true, false, c);
    });
    return calls::InviteCallResponseModel(result.data.object()).status.value_or(-1);
  }
  // An older invitation of bob; answers the reply's code.
  qint64 inviteOlder(const QString& caller) {
    const apitest::CallResult result = run([&](auto c) {
      api::CallSignalCalls::instance().call_sendCallInviteWithCaller(caller, "bob", "audio", uuidOf(caller),
                                                                     tokenOf(caller), 0, c);
    });
    return result.data.object().value("code").toInteger(-1);
  }
  int requests(const QString& path) { return int(emulator->requests(path).size()); }

  bvmanagertest::TestHost host;
  OlderHost older;
  QMap<QString, QString> jwt;
};

}  // namespace

TEST_F(SignalManagerNewerSocketTest, AnnouncementsReachTheManagerAndABusyCalleeGetsNone) {
  ASSERT_EQ(inviteNewer("alice"), 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.windowsShown == 1; }, 15000));
  EXPECT_EQ(host.peers, QStringList{"alice"});

  // bob is in a call: both generations answer busy and nothing is announced.
  EXPECT_EQ(inviteNewer("carol"), 3);
  EXPECT_EQ(inviteOlder("carol"), 3);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  const auto v = std::static_pointer_cast<bvmanagertest::TestView>(manager().bvCallViewController());
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->banners.isEmpty());
  EXPECT_EQ(requests("/signaling/v4/incoming-call"), 1);
  EXPECT_EQ(requests("/signaling/Call/V3/incomingCallQuery/bob"), 0);

  // The call over, an older invitation is announced without "version" and takes the older flow.
  host.userClosesWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !manager().haveAnotherCall(); }));
  ASSERT_EQ(inviteOlder("carol"), 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return older.incoming == QStringList{"carol"}; }, 15000));
  EXPECT_EQ(host.windowsMade, 1);
  manager().handUp();
  manager().didCloseWindow();
}
