// The servicer across an outage of the service, with alice's real web socket: items kept while
// the service is away use up their tries and wait, and go up once the connection is back, without
// a restart; a servicer started while the service is away makes its key check when it is back.
#include "SafeBoxServicerFixture.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRWebSocket.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

using namespace safeboxtest;

class SafeBoxServicerOutageTest : public ServicerTest {
 protected:
  void SetUp() override {
    ServicerTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/300, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
    BVSocketServicer::setReconnectDelayForTesting(100);
    useWebSocket();
  }
  void TearDown() override {
    ServicerTest::TearDown();
    DNMRWebSocket::setTimingForTesting({});
    BVSocketServicer::setReconnectDelayForTesting(2000);
  }

  // alice's engine with its web socket, connected.
  std::shared_ptr<BVSocketServicer> connectAlice() {
    DNMRIMSystem::defaultIMSystem().start();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
    auto socket = std::dynamic_pointer_cast<BVSocketServicer>(
        DNMRIMSystem::defaultIMSystem().getSocketServicer(QStringLiteral("alice")));
    if (!socket) return nullptr;
    if (!testsupport::spinUntil([&] { return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected; },
                                20000))
      return nullptr;
    return socket;
  }
  // The service goes away: the socket is cut and refused, and the safe-box calls find nobody.
  void serviceDown(BVSocketServicer& socket) {
    emulator->control("ws.refuse", {{"account", "alice"}, {"times", -1}});
    emulator->respond({{"prefix", keepPrefix()}, {"times", -1}, {"drop", true}});
    emulator->control("ws.drop", {{"account", "alice"}, {"hard", true}});
    ASSERT_TRUE(testsupport::spinUntil([&] { return socket.sessionStatusCode() != BVSocketServicer::kStatusConnected; },
                                       20000));
  }
  void serviceBack() {
    emulator->control("clearResponses");
    emulator->control("ws.refuse", {{"account", "alice"}, {"times", 0}});
  }
  void announce(const SafeBoxMessagePtr& item) {
    platform::NotificationCenter::defaultCenter().post(foundation::kKeepAddUploadNotification, {},
                                                       {{"D_NOTIFICATION_KEEP_USERINFO_MSG", QVariant::fromValue(item)},
                                                        {foundation::kNotifyAccountNameKey, "alice"}});
  }
  bool allUploaded() {
    const auto all = rows();
    return !all.isEmpty() && std::all_of(all.begin(), all.end(), [](const auto& r) { return !r->keep_key.isEmpty(); });
  }
};

TEST_F(SafeBoxServicerOutageTest, ItemsKeptWhileTheServiceIsAwayGoUpOnceTheConnectionIsBack) {
  startConfirmed();
  ASSERT_FALSE(HasFatalFailure());
  const auto socket = connectAlice();
  ASSERT_TRUE(socket);
  serviceDown(*socket);
  ASSERT_FALSE(HasFatalFailure());

  QList<SafeBoxMessagePtr> kept;
  for (const char* words : {"gate code 4411", "the spare key", "call the plumber"}) {
    kept << addLocalItem(0, {{"msg", words}});
    announce(kept.last());
  }
  kept << addLocalItem(8, {{"zip_password", "p"}, {"file_name", "plan.txt"}, {"file_key", ""}}, "the plan");
  announce(kept.last());
  // Every item used up its tries and nothing is queued any more: what the outage leaves.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return servicer->uploadJobCount() == 0 && std::all_of(kept.begin(), kept.end(), [&](const auto& item) {
                 return servicer->uploadFailCount(item->UID()) >= DNMRSafeBoxServicer::kMaxUploadFailures;
               });
      },
      30000));

  serviceBack();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected; }, 20000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return allUploaded(); }, 30000))
      << "items kept during the outage still wait after the connection came back";
  EXPECT_EQ(serverKeeps().size(), kept.size()) << "each item once";
  EXPECT_TRUE(servicer->isAvailable());
}

TEST_F(SafeBoxServicerOutageTest, AServicerStartedWhileTheServiceIsAwayChecksItsKeyWhenItIsBack) {
  setBackup(kHashId);
  storeKey(kKey, kHashId);
  const auto socket = connectAlice();
  ASSERT_TRUE(socket);
  serviceDown(*socket);
  ASSERT_FALSE(HasFatalFailure());

  servicer = makeServicer();
  servicer->launchSchedule();
  const auto item = addLocalItem(0, {{"msg", "written offline"}});
  announce(item);
  // The start's keep list finds nobody: the key is neither confirmed nor refused.
  ASSERT_TRUE(emulator->waitForRequests(keepPrefix() + "keeplist", 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isGettingKeepList(); }, 20000));
  EXPECT_FALSE(servicer->isAvailable());
  EXPECT_TRUE(localKey()) << "an unanswered check wipes nothing";

  serviceBack();
  ASSERT_TRUE(testsupport::spinUntil([&] { return servicer->isAvailable() && allUploaded(); }, 30000))
      << "the servicer stayed unavailable after the connection came back";
  EXPECT_EQ(serverKeeps().size(), 1);
}

}  // namespace
