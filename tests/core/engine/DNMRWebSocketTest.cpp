// The web socket connection on its own, with a recording delegate, over wss to the emulator:
// one task however often it is asked to connect, the reconnect check, frames that are not sent,
// the domain switch after a failure, and the warnings of a service that is away for a while.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <atomic>

#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/HttpHelper.h"
#include "core/engine/DNMRWebSocket.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;

class RecordingDelegate : public DNMRWebSocketDelegate {
 public:
  explicit RecordingDelegate(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  bool willReconnectingWithSocket(DNMRWebSocket&) override {
    journal_->add(QStringLiteral("reconnecting"));
    return true;
  }
  void newMessageWithSocket(DNMRWebSocket&, const QString& data, const QString& topic) override {
    journal_->add(QStringLiteral("frame %1 %2").arg(topic, data));
  }
  void handleEventWithSocket(DNMRWebSocket& socket, const std::optional<platform::Error>&) override {
    journal_->add(QStringLiteral("state %1").arg(socket.stateDescription()));
  }

 private:
  std::shared_ptr<Journal> journal_;
};

class DNMRWebSocketTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/500, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
    delegate = std::make_shared<RecordingDelegate>(journal);
  }
  void TearDown() override {
    if (socket) {
      socket->stopReconnectCheck();
      socket->disconnect();
    }
    socket.reset();
    DNMRWebSocket::setTimingForTesting({});
    EngineTest::TearDown();
  }
  // A socket for bob with the headers the service checks.
  std::shared_ptr<DNMRWebSocket> make(const QUrl& url) {
    api::HeaderMap headers = api::AccountSysAPI::getDefaultHeaders();
    headers.insert(QStringLiteral("user"),
                   QString::number(AccountPreferenceManager::instance().getAccountID(QStringLiteral("bob"))));
    headers.insert(QStringLiteral("authorization"),
                   api::HttpHelper::getAuthorizationStringWithToken(tokenOf(QStringLiteral("bob"))));
    headers.insert(QStringLiteral("uuid"), uuidOf(QStringLiteral("bob")));
    auto made = url.isEmpty() ? DNMRWebSocket::initWithHeader(headers) : DNMRWebSocket::initWithURL(url, headers);
    made->setDelegate(delegate);
    made->setTimeout(5);
    return made;
  }
  int opens() const {
    return emulator->control("ws.connections", {{"account", "bob"}}).toObject().value("opens").toInt();
  }
  // The state turns Open on the socket's thread a moment before the delegate hears it.
  bool waitOpen() {
    return testsupport::spinUntil([&] {
      return socket->state() == DNMRWebSocket::kStateOpen && journal->count(QStringLiteral("state Open")) > 0;
    });
  }

  std::shared_ptr<RecordingDelegate> delegate;
  std::shared_ptr<DNMRWebSocket> socket;
};

TEST_F(DNMRWebSocketTest, OneTaskHoweverOftenItIsAskedToConnect) {
  // Checks every 100 ms, so that three of them pass in a short wait.
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/100, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
  socket = make(QUrl());
  EXPECT_EQ(socket->URL().toString(),
            api::url::wssUrl(api::DomainConfig::instance().websocketDomain(), QStringLiteral("/ws/api")));
  EXPECT_TRUE(socket->isFirstConnect());
  EXPECT_EQ(socket->stateDescription(), QStringLiteral("None"));
  socket->connect();
  socket->connect();
  ASSERT_TRUE(waitOpen());
  socket->connect();
  testsupport::spinFor(300);  // three reconnect checks: what they do not do has no state to wait for
  EXPECT_EQ(opens(), 1);
  EXPECT_FALSE(socket->isFirstConnect());
  EXPECT_EQ(journal->entries(), QStringList{QStringLiteral("state Open")});
}

TEST_F(DNMRWebSocketTest, OnlyTextAndBytesAreSent) {
  socket = make(QUrl());
  socket->connect();
  ASSERT_TRUE(waitOpen());
  EXPECT_TRUE(socket->publishData(QVariant(5)));
  EXPECT_TRUE(socket->publishData(QVariant(QStringLiteral("{\"protocol\":\"ws\",\"path\":\"/probe\"}"))));
  const auto frames = [&] {
    return emulator->control("ws.connections", {{"account", "bob"}}).toObject().value("frames").toArray();
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return frames().size() == 1; }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  ASSERT_EQ(frames().size(), 1);
  EXPECT_EQ(frames()[0].toObject().value("path").toString(), QStringLiteral("/probe"));
}

TEST_F(DNMRWebSocketTest, ADisconnectedSocketComesBackByItselfUnlessDiscarded) {
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/100, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
  socket = make(QUrl());
  socket->connect();
  ASSERT_TRUE(waitOpen());
  journal->clear();
  socket->disconnect();
  EXPECT_EQ(socket->state(), DNMRWebSocket::kStateNone);
  EXPECT_EQ(journal->entries(), QStringList{QStringLiteral("state None")}) << "heard at once, on this thread";
  ASSERT_TRUE(testsupport::spinUntil([&] { return opens() == 2 && socket->state() == DNMRWebSocket::kStateOpen; }));
  EXPECT_EQ(journal->count(QStringLiteral("reconnecting")), 1);

  socket->stopReconnectCheck();
  socket->disconnect();
  testsupport::spinFor(300);  // three reconnect checks that must not reconnect
  EXPECT_EQ(opens(), 2);
  EXPECT_EQ(socket->state(), DNMRWebSocket::kStateNone);
  EXPECT_FALSE(socket->hasSocketForTesting());
}

TEST_F(DNMRWebSocketTest, AFailureClosesTheTaskAndMovesTheWebSocketDomainOn) {
  const QString before = api::DomainConfig::instance().websocketDomain();
  // Nothing listens on port 1: the connection is refused (-1004), which calls for another domain.
  socket = make(QUrl(QStringLiteral("wss://127.0.0.1:1/ws/api")));
  socket->connect();
  ASSERT_TRUE(testsupport::spinUntil([&] { return journal->count(QStringLiteral("state Fail")) > 0; }));
  // The close may be heard before the error that names its cause; the domain moves on with the error.
  EXPECT_TRUE(testsupport::spinUntil([&] { return api::DomainConfig::instance().websocketDomain() != before; }, 5000));
  EXPECT_EQ(socket->URL().port(), 1) << "a socket made with a URL keeps it";
  EXPECT_FALSE(socket->hasSocketForTesting() && socket->state() == DNMRWebSocket::kStateOpen);
}

// While the service is away the socket retries and fails again and again: the terminal's
// warnings say that it went down and that it is back, once each; the log file has every attempt.
TEST_F(DNMRWebSocketTest, AServiceAwayForManyRetriesWarnsOnceWhenDownAndOnceWhenBack) {
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/100, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
  socket = make(QUrl());
  socket->connect();
  ASSERT_TRUE(waitOpen());
  testlog::LogCapture log;
  const auto socketLines = [](const QStringList& lines) { return lines.filter(QStringLiteral("DNMRWebSocket")); };
  // The service drops the socket and refuses the next six upgrades as a service that is away.
  emulator->control("ws.refuse", {{"account", "bob"}, {"times", 6}, {"status", 503}});
  emulator->control("ws.drop", {{"account", "bob"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return opens() == 2 && socketLines(log.warnings()).size() == 2; }, 15000))
      << qPrintable(socketLines(log.lines()).join('\n'));
  const QStringList warnings = socketLines(log.warnings());
  EXPECT_EQ(warnings.at(0), QStringLiteral("DNMRWebSocket upgrade refused with HTTP status 503"));
  EXPECT_EQ(warnings.at(1), QStringLiteral("DNMRWebSocket connected again after 6 failed attempts"));
  EXPECT_GE(log.lines(QStringLiteral("DNMRWebSocket upgrade refused")).size(), 6)
      << "every failed attempt is in the log";
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(socketLines(log.warnings()).size(), 2);
}

// The service drops the socket and comes back: the first HTTP answer of the service brings the
// socket back at once, long before its reconnect check. A service that answers calls but still
// refuses the socket gets one such attempt per outage, however many calls it answers.
TEST_F(DNMRWebSocketTest, AnAnswerOfTheServiceBringsTheSocketBackAtOnceButOncePerOutage) {
  DNMRWebSocket::setTimingForTesting({/*reconnectMs=*/600000, /*pingMs=*/300, /*pongTimeoutMs=*/3000});
  emulator->respond({{"path", "/t/up"}, {"times", -1}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  const auto answerOneCall = [&] {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    api::HttpHelper::createDataTaskWithMethod(api::kHttpGet, emulator->baseUrl() + "/t/up", {}, {}, api::kContentJson,
                                              [answered](const auto&, const auto&, const auto&) { *answered = true; })
        ->resume();
    return testsupport::spinUntil([answered] { return answered->load(); }, 15000);
  };
  socket = make(QUrl());
  socket->connect();
  ASSERT_TRUE(waitOpen());
  const auto fails = [&] { return journal->count(QStringLiteral("state Fail")); };

  emulator->control("ws.drop", {{"account", "bob"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return fails() > 0; }));
  ASSERT_TRUE(answerOneCall());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return socket->state() == DNMRWebSocket::kStateOpen && journal->count(QStringLiteral("state Open")) == 2; },
      15000))
      << qPrintable(journal->entries().join('\n'));

  testlog::LogCapture log;
  const auto refusals = [&] { return log.lines(QStringLiteral("DNMRWebSocket upgrade refused")).size(); };
  emulator->control("ws.refuse", {{"account", "bob"}, {"times", -1}, {"status", 503}});
  const int failsBefore = fails();
  emulator->control("ws.drop", {{"account", "bob"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return fails() > failsBefore; }));
  ASSERT_TRUE(answerOneCall());
  ASSERT_TRUE(testsupport::spinUntil([&] { return refusals() > 0; }, 15000))
      << qPrintable(log.lines(QStringLiteral("DNMRWebSocket")).join('\n'));
  // A refusal may be reported twice: what one attempt logs is counted once it is over.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  const qsizetype ofOneAttempt = refusals();
  ASSERT_TRUE(answerOneCall());
  ASSERT_TRUE(answerOneCall());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(refusals(), ofOneAttempt) << qPrintable(log.lines(QStringLiteral("DNMRWebSocket")).join('\n'));
  EXPECT_EQ(opens(), 2);
}

}  // namespace
