// Host choice of one service: restoring the remembered host, probing against the emulator and
// moving on past failing hosts.
#include <QSet>
#include <thread>
#include <vector>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/DomainController.h"
#include "platform/UserDefaults.h"

using api::DomainController;

namespace {

const QString kName = QStringLiteral("TestServiceDomain");
const QString kLastKey = QStringLiteral("lastTestServiceDomain");

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standard();
}

// Controllers that need no network: type 2 takes the whole list as valid at once.
class DomainControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { defaults().removeObjectForKey(kLastKey); }
  void TearDown() override { defaults().removeObjectForKey(kLastKey); }
};

TEST_F(DomainControllerTest, CreationRestoresTheRememberedHostOnlyWhileItIsListed) {
  struct Case {
    int type;
    QString remembered;  // null: nothing remembered
    QStringList list;
    QString current;
  };
  const QList<Case> cases = {
      {api::kDomainControllerSocket, {}, {"a", "b", "c"}, "a"},
      {api::kDomainControllerSocket, "c", {"a", "b", "c"}, "c"},
      // A host that left the list is not used again.
      {api::kDomainControllerSocket, "d", {"a", "b", "c"}, "a"},
      {api::kDomainControllerSocket, "d", {}, ""},
      {api::kDomainControllerSocket, "", {"a", "b"}, "a"},
      // The remote-settings fetch list always starts on its first entry.
      {api::kDomainControllerRemoteSetting, "b", {"a", "b"}, "a"},
  };
  for (const Case& c : cases) {
    if (c.remembered.isNull())
      defaults().removeObjectForKey(kLastKey);
    else
      defaults().setObject(c.remembered, kLastKey);
    const auto controller = DomainController::initWithName(kName, c.type, c.list);
    EXPECT_EQ(controller->currentDomain(), c.current) << c.type << " " << c.remembered.toStdString();
    EXPECT_TRUE(!controller->currentDomain().isNull());
    EXPECT_EQ(controller->validDomains(), c.list);
    EXPECT_EQ(controller->apiDomains(), c.list);
    EXPECT_EQ(controller->name(), kName);
    EXPECT_EQ(controller->type(), c.type);
    // Creation itself stores nothing.
    EXPECT_EQ(defaults().objectForKey(kLastKey), c.remembered.isNull() ? QVariant() : QVariant(c.remembered));
  }
}

TEST_F(DomainControllerTest, SwitchRotatesThroughTheValidHostsAndIgnoresStaleReports) {
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerSocket, {"A", "B", "C"});
  controller->setValidDomains({"C", "A"});
  ASSERT_EQ(controller->currentDomain(), "A");

  controller->switchApiDomainWithInvalidDomain("A");
  EXPECT_EQ(controller->currentDomain(), "C");
  EXPECT_EQ(defaults().stringForKey(kLastKey), "C");
  // A second report about A comes too late: C is current now.
  controller->switchApiDomainWithInvalidDomain("A");
  EXPECT_EQ(controller->currentDomain(), "C");
  controller->switchApiDomainWithInvalidDomain("C");
  EXPECT_EQ(controller->currentDomain(), "A");
  EXPECT_EQ(defaults().stringForKey(kLastKey), "A");

  // A current host that is not valid is replaced by the second valid host.
  controller->setCurrentDomain("D");
  controller->switchApiDomainWithInvalidDomain("D");
  EXPECT_EQ(controller->currentDomain(), "A");
  controller->setCurrentDomain("D");
  controller->setValidDomains({"C"});
  controller->switchApiDomainWithInvalidDomain("D");
  EXPECT_EQ(controller->currentDomain(), "C");

  // One valid host that is already current: nothing moves.
  controller->switchApiDomainWithInvalidDomain("C");
  EXPECT_EQ(controller->currentDomain(), "C");
}

TEST_F(DomainControllerTest, AReportWithoutAHostAlwaysMovesOn) {
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerSocket, {"A", "B"});
  controller->switchApiDomainWithInvalidDomain(QString());
  EXPECT_EQ(controller->currentDomain(), "B");
  controller->switchApiDomainWithInvalidDomain(QString());
  EXPECT_EQ(controller->currentDomain(), "A");
}

TEST_F(DomainControllerTest, ConcurrentReportsEachMoveTheControllerOnce) {
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerSocket, {"A", "B", "C"});
  constexpr int kThreads = 8;
  constexpr int kReportsEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&controller] {
      for (int i = 0; i < kReportsEach; ++i) {
        controller->switchApiDomainWithInvalidDomain(QString());
        EXPECT_FALSE(controller->currentDomain().isEmpty());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 2000 moves through three hosts: none lost.
  EXPECT_EQ(controller->currentDomain(), QStringList({"A", "B", "C"}).at((kThreads * kReportsEach) % 3));
  EXPECT_EQ(defaults().stringForKey(kLastKey), controller->currentDomain());
}

TEST_F(DomainControllerTest, WithoutValidHostsASwitchChangesNothing) {
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerSocket, {});
  EXPECT_EQ(controller->currentDomain(), "");
  controller->switchApiDomainWithInvalidDomain(QString());
  EXPECT_EQ(controller->currentDomain(), "");
  EXPECT_FALSE(defaults().objectForKey(kLastKey).isValid());
}

TEST_F(DomainControllerTest, RememberingWritesTheUserDefaults) {
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerSocket, {"A", "B"});
  controller->setCurrentDomain("B");
  EXPECT_EQ(defaults().stringForKey(kLastKey), "B");
  EXPECT_EQ(controller->lastDomain(), "B");
  controller->setLastDomain("");
  EXPECT_EQ(controller->currentDomain(), "B");
  EXPECT_EQ(controller->lastDomain(), "");
  // A stored value that is not a text reads as none.
  defaults().setObject(7, kLastKey);
  EXPECT_EQ(controller->lastDomain(), "");

  const auto unnamed = DomainController::initWithName("", api::kDomainControllerSocket, {"A", "B"});
  unnamed->setCurrentDomain("B");
  EXPECT_FALSE(defaults().objectForKey(QStringLiteral("last")).isValid());
}

TEST_F(DomainControllerTest, ValidHostsAreKeptOnce) {
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerSocket, {});
  controller->addDomainPreventDuplicate("A");
  controller->addDomainPreventDuplicate("B");
  controller->addDomainPreventDuplicate("A");
  EXPECT_EQ(controller->validDomains(), (QStringList{"A", "B"}));
}

// Probing for real against the emulator.
class DomainProbeTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    defaults().removeObjectForKey(kLastKey);
    apitest::EmulatorTest::SetUp();
  }
  void TearDown() override {
    defaults().removeObjectForKey(kLastKey);
    apitest::EmulatorTest::TearDown();
  }
  QString host(int index) const { return emulator->hosts().at(index); }
  static QSet<QString> asSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }
};

TEST_F(DomainProbeTest, ProbesEveryHostAndKeepsOnlyThoseAnswering200) {
  emulator->control("settings.setProbeStatus", {{"host", host(1)}, {"status", 204}});
  const QString dead = emulator->deadHost();
  const auto controller =
      DomainController::initWithName(kName, api::kDomainControllerApi, {host(0), dead, host(1), host(2)});
  EXPECT_EQ(controller->getURLString(host(0)),
            QStringLiteral("https://%1:%2/user_service/v4/file/test").arg(host(0)).arg(emulator->port()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->validDomains().size() == 2; }, 15000));
  // The three live hosts were asked; the one answering 204 and the dead one are not valid.
  ASSERT_TRUE(emulator->waitForRequests("/user_service/v4/file/test", 3));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(asSet(controller->validDomains()), (QSet<QString>{host(0), host(2)}));
  QStringList asked;
  for (const QJsonValue& request : emulator->requests("/user_service/v4/file/test")) {
    asked.append(request.toObject().value("host").toString());
    EXPECT_EQ(request.toObject().value("method").toString(), "GET");
    EXPECT_FALSE(request.toObject().value("headers").toObject().contains("client_ver"));
  }
  asked.sort();
  EXPECT_EQ(asked, (QStringList{host(0), host(1), host(2)}));

  // The failing current host is left for a valid one; the dead host is never chosen.
  controller->switchApiDomainWithInvalidDomain(host(0));
  EXPECT_EQ(controller->currentDomain(), host(2));
  controller->switchApiDomainWithInvalidDomain(host(2));
  EXPECT_EQ(controller->currentDomain(), host(0));
  EXPECT_EQ(defaults().stringForKey(kLastKey), host(0));
}

TEST_F(DomainProbeTest, ARememberedDeadHostIsLeftAtTheFirstReport) {
  const QString dead = emulator->deadHost();
  defaults().setObject(dead, kLastKey);
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerFile, {host(0), dead, host(1)});
  EXPECT_EQ(controller->currentDomain(), dead);
  EXPECT_EQ(controller->getURLString(dead), QStringLiteral("https://%1:%2/test.txt").arg(dead).arg(emulator->port()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->validDomains().size() == 2; }, 15000));
  const QStringList valid = controller->validDomains();
  controller->switchApiDomainWithInvalidDomain(dead);
  // The dead host is not valid, so the second valid host is taken.
  EXPECT_EQ(controller->currentDomain(), valid.at(1));
  EXPECT_EQ(defaults().stringForKey(kLastKey), valid.at(1));
  EXPECT_EQ(emulator->requests("/test.txt").size(), 2);
}

TEST_F(DomainProbeTest, EveryProbeFailingLeavesTheCreationChoice) {
  for (int i = 0; i < 3; ++i) emulator->control("settings.setProbeStatus", {{"host", host(i)}, {"status", 500}});
  const auto controller = DomainController::initWithName(kName, api::kDomainControllerApi, {host(0), host(1), host(2)});
  ASSERT_TRUE(emulator->waitForRequests("/user_service/v4/file/test", 3));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(controller->validDomains().isEmpty());
  controller->switchApiDomainWithInvalidDomain(host(0));
  EXPECT_EQ(controller->currentDomain(), host(0));
}

TEST_F(DomainProbeTest, AnswersForAReplacedControllerAreDropped) {
  emulator->respond({{"path", "/test.txt"}, {"host", host(0)}, {"status", 200}, {"body", "ok"}, {"delayMs", 500}});
  auto controller = DomainController::initWithName(kName, api::kDomainControllerFile, {host(0)});
  std::weak_ptr<DomainController> weak = controller;
  controller.reset();
  EXPECT_TRUE(weak.expired());
  // The answer arrives after the controller is gone and must not touch it.
  ASSERT_TRUE(emulator->waitForRequests("/test.txt", 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(weak.expired());
}

}  // namespace
