// The TURN speed test against real TURN servers on loopback, and its URL helpers.
#include "core/calls/TurnSpeedUtil.h"

#include "TestSupport.h"
#include "TurnServer.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QUdpSocket>

#include <memory>

using calls::SignalICEServer;
using calls::TurnSpeedUtil;

namespace {

struct Result {
  int calls = 0;
  QStringList good;
  bool timedOut = false;
  bool done() const { return calls > 0; }
};

const QString kUser = QStringLiteral("speedtest");
const QString kPassword = QStringLiteral("relay-secret");

SignalICEServer record(const QString& url, const QString& user = kUser, const QString& password = kPassword) {
  SignalICEServer server;
  server.url = url;
  server.username = user;
  server.password = password;
  return server;
}

// A loopback UDP port that nothing answers on: bound, then released.
quint16 closedUdpPort() {
  QUdpSocket socket;
  socket.bind(QHostAddress::LocalHost, 0);
  const quint16 port = socket.localPort();
  socket.close();
  return port;
}

class TurnSpeedUtilTest : public ::testing::Test {
 protected:
  // Starts n TURN servers into `urls`; false when turnserver is not installed.
  bool startServers(int n, QStringList& urls) {
    for (int i = 0; i < n; ++i) {
      servers_.push_back(std::make_unique<testturn::TurnServer>());
      if (!servers_.back()->start(kUser, kPassword)) {
        if (servers_.back()->missing()) return false;
        ADD_FAILURE() << servers_.back()->error().toStdString();
      }
      urls.append(servers_.back()->url());
    }
    return true;
  }
  // A test that cannot call back once this test has ended, even when its time limit outlives it.
  std::shared_ptr<TurnSpeedUtil> makeTest(const QList<SignalICEServer>& servers, int timeout, bool onlyFirst,
                                          Result& result) {
    made_.push_back(TurnSpeedUtil::initWithIceServers(
        servers, timeout, onlyFirst,
        [&result](const QList<SignalICEServer>& good, const QList<SignalICEServer>& second, bool timedOut) {
          ++result.calls;
          result.good.clear();
          for (const SignalICEServer& server : good) result.good.append(server.url);
          result.timedOut = timedOut;
          EXPECT_TRUE(second.isEmpty());
        }));
    return made_.back();
  }
  void TearDown() override {
    for (const auto& test : made_) test->stopTest();
  }

  std::vector<std::unique_ptr<testturn::TurnServer>> servers_;
  std::vector<std::shared_ptr<TurnSpeedUtil>> made_;
};

#define START_SERVERS(n, urls) \
  if (!startServers(n, urls)) GTEST_SKIP() << "turnserver is not installed"

}  // namespace

TEST_F(TurnSpeedUtilTest, FirstOnlyEndsWithTheFirstServerThatAnswers) {
  QStringList urls;
  START_SERVERS(3, urls);
  Result result;
  auto test = makeTest({record(urls[0]), record(urls[1]), record(urls[2])}, 30, true, result);
  EXPECT_EQ(test->testedCount(), 3);
  test->startTest();
  EXPECT_TRUE(test->testing);
  ASSERT_TRUE(testsupport::spinUntil([&] { return result.done(); }, 20000));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(result.calls, 1);
  ASSERT_EQ(result.good.size(), 1);
  EXPECT_TRUE(urls.contains(result.good.first()));
  EXPECT_FALSE(result.timedOut);
  EXPECT_FALSE(test->testing);
  EXPECT_FALSE(test->hasPeerConnection());
}

TEST_F(TurnSpeedUtilTest, AllServersListsEachOnceInAnswerOrder) {
  QStringList urls;
  START_SERVERS(2, urls);
  Result result;
  auto test = makeTest({record(urls[0]), record(urls[1])}, 30, false, result);
  test->startTest();
  test->startTest();  // a second start while testing does nothing
  ASSERT_TRUE(testsupport::spinUntil([&] { return result.done(); }, 20000));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(result.calls, 1);
  EXPECT_FALSE(result.timedOut);
  ASSERT_EQ(result.good.size(), 2);
  EXPECT_NE(result.good[0], result.good[1]);
  EXPECT_TRUE(urls.contains(result.good[0]) && urls.contains(result.good[1]));
}

TEST_F(TurnSpeedUtilTest, AServerThatNeverAnswersEndsByTheTimeLimit) {
  QStringList urls;
  START_SERVERS(1, urls);
  const QString silent = QStringLiteral("turn:127.0.0.1:%1").arg(closedUdpPort());
  // The limit's report lists the servers that answered before it. Here the limit runs once the
  // live server has answered: by the clock, a loaded machine may reach a short limit first.
  Result result;
  auto test = makeTest({record(urls[0]), record(silent)}, 3600, false, result);
  test->startTest();
  ASSERT_TRUE(testsupport::spinUntil([&] { return test->succesList.size() == 1; }, 30000));
  EXPECT_FALSE(result.done());
  test->checkFinishAndReturnCallBack(true);
  EXPECT_EQ(result.calls, 1);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.good, QStringList{urls[0]});
  EXPECT_FALSE(test->testing);
  EXPECT_FALSE(test->hasPeerConnection());

  // By the clock: a server that never answers ends the test at its limit, with none good.
  Result alone;
  auto quiet = makeTest({record(silent)}, 2, false, alone);
  quiet->startTest();
  ASSERT_TRUE(testsupport::spinUntil([&] { return alone.done(); }, 15000));
  EXPECT_TRUE(alone.timedOut);
  EXPECT_TRUE(alone.good.isEmpty());
  EXPECT_FALSE(quiet->testing);
  // Started again after it stopped: no connection, and its limit reports nothing (a second test
  // with the same limit, started after it, has reported by then).
  quiet->startTest();
  Result witness;
  auto later = makeTest({record(silent)}, 2, false, witness);
  later->startTest();
  ASSERT_TRUE(testsupport::spinUntil([&] { return witness.done(); }, 15000));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(alone.calls, 1);
}

TEST_F(TurnSpeedUtilTest, UntestableRecordsAreNotWaitedFor) {
  QStringList urls;
  START_SERVERS(1, urls);
  Result result;
  QString turns = urls[0];
  turns.replace(QStringLiteral("turn:"), QStringLiteral("turns:"));
  const QList<SignalICEServer> list = {record(turns), record(urls[0]), record(QStringLiteral("stun:127.0.0.1:3478")),
                                       record(QStringLiteral("turn:127.0.0.1:3479"), QString(), QString())};
  // A long limit: the test must end as soon as the one tested server answered.
  auto test = makeTest(list, 60, false, result);
  EXPECT_EQ(test->testIceServerList.size(), 4);
  EXPECT_EQ(test->testedCount(), 1);
  test->startTest();
  ASSERT_TRUE(testsupport::spinUntil([&] { return result.done(); }, 20000));
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.good, QStringList{urls[0]});
}

TEST(TurnSpeedUtilUrls, ServerNamesAndHostDigest) {
  struct Case {
    const char* url;
    const char* domain;
  };
  // Rows of the deployment's table: "turns:" + address becomes "turns:" + host name.
  const QList<Case> domains = {
      {"turns:192.0.2.11:443?transport=tcp", "turns:relay1.turn.example"},
      {"turns:192.0.2.16", "turns:relay6.turn.example"},
      {"turn:192.0.2.11:3478", "turn:192.0.2.11:3478"},
      {"turns:198.51.100.7:443", "turns:198.51.100.7:443"},
      {"", ""},
  };
  for (const Case& c : domains) {
    EXPECT_EQ(TurnSpeedUtil::getDomainFromIP(QString::fromLatin1(c.url)), QString::fromLatin1(c.domain)) << c.url;
  }
  EXPECT_EQ(TurnSpeedUtil::getSha1ValueFromIP(QStringLiteral("turn:127.0.0.1:3478")),
            QStringLiteral("4b84b15bff6ee5796152495a230e45e3d7e947d9"));
  EXPECT_EQ(TurnSpeedUtil::getSha1ValueFromIP(QStringLiteral("turn:127.0.0.1")), QString());
  EXPECT_EQ(TurnSpeedUtil::getRTCIceGatheringState(2), QStringLiteral("RTCIceGatheringStateComplete"));
}
