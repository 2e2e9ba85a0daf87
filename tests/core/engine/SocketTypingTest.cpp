// Typing notices between two accounts' user web sockets over real wss to the emulator: what the
// other members of a group hear of the typist.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <mutex>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NetworkClock.h"

namespace {

class SocketTypingTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    useWebSocket();
    useRecordingReceiver();
    useRecordingRetained();
  }
  void TearDown() override {
    for (const auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
    EngineTest::TearDown();
    BVSocketServicer::setClocksForTesting({}, {});
  }
  static std::shared_ptr<BVSocketServicer> socketOf(const QString& account) {
    return std::dynamic_pointer_cast<BVSocketServicer>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
  }
  QJsonObject connections(const QString& account) const {
    return emulator->control("ws.connections", {{"account", account}}).toObject();
  }

  QList<platform::NotificationCenter::ObserverToken> tokens;
};

// Alice types in two groups she shares with bob: in the ordinary one bob hears of her by her user
// id; in the anonymous one only by her name there, as her messages there name her, even when her
// frame calls that group an ordinary one.
TEST_F(SocketTypingTest, TypingInAnAnonymousGroupNamesTheTypistOnlyByItsNameThere) {
  // A socket connects for the account signed in when its engine starts: alice's first, then bob's.
  signIn(QStringLiteral("alice"));
  DNMRIMSystem::defaultIMSystem().start();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  const auto alice = socketOf(QStringLiteral("alice"));
  ASSERT_TRUE(alice);
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice->sessionStatusCode() == BVSocketServicer::kStatusConnected; }));
  signIn(QStringLiteral("bob"));
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
  const auto bob = socketOf(QStringLiteral("bob"));
  ASSERT_TRUE(bob);
  ASSERT_TRUE(testsupport::spinUntil([&] { return bob->sessionStatusCode() == BVSocketServicer::kStatusConnected; }));
  ASSERT_EQ(connections(QStringLiteral("alice")).value("open").toInt(), 1);
  emulator->control("groups.create", {{"id", 801}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  emulator->control("groups.create",
                    {{"id", 802}, {"root", "alice"}, {"members", QJsonArray{"bob"}}, {"anonymous", true}});
  emulator->control("groups.member", {{"id", 802}, {"account", "alice"}, {"anonymousName", "anonymous_a11ce"}});
  emulator->control("groups.member", {{"id", 802}, {"account", "bob"}, {"anonymousName", "anonymous_b0b"}});
  const qint64 aliceId = AccountPreferenceManager::instance()
                             .getAccountPreferenceByKey(AccountPreferenceManager::kAccountID, QStringLiteral("alice"))
                             .toLongLong();
  ASSERT_GT(aliceId, 0);

  // Posted on the socket's thread.
  struct Notices {
    std::mutex mutex;
    QList<QVariantMap> list;
    QList<QVariantMap> taken() {
      std::lock_guard lock(mutex);
      return list;
    }
  };
  const auto seen = std::make_shared<Notices>();
  tokens << platform::NotificationCenter::defaultCenter().addObserver(foundation::kGroupTypingNotification, {}, nullptr,
                                                                      [seen](const platform::Notification& n) {
                                                                        std::lock_guard lock(seen->mutex);
                                                                        seen->list << n.userInfo;
                                                                      });
  const auto group = [](qint64 id, qint64 type) {
    auto g = std::make_shared<GroupInfo>();
    g->groupId = id;
    g->type = type;
    return g;
  };
  alice->sendTypingMsgToGroup(group(801, 0));
  alice->sendTypingMsgToGroup(group(802, 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return seen->taken().size() == 2; }));
  std::atomic<double> later{platform::NetworkClock::sharedNetworkClock().networkDate() + 60};
  BVSocketServicer::setClocksForTesting({}, [&later] { return later.load(); });
  alice->sendTypingMsgToGroup(group(802, 0));  // the frame says "chatroom"
  ASSERT_TRUE(testsupport::spinUntil([&] { return seen->taken().size() == 3; }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  const QList<QVariantMap> notices = seen->taken();

  ASSERT_EQ(notices.size(), 3);
  EXPECT_EQ(notices[0].value("groupID").toLongLong(), 801);
  EXPECT_EQ(notices[0].value("K_USER_ID").toLongLong(), aliceId);
  for (const QVariantMap& notice : {notices[1], notices[2]}) {
    EXPECT_EQ(notice.value("groupID").toLongLong(), 802);
    EXPECT_EQ(notice.value("K_USER_ID"), QVariant(QStringLiteral("anonymous_a11ce")));
  }
}

}  // namespace
