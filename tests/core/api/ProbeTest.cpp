// The reachability probe against the emulator: a bare GET whose answer is handed on unjudged.
#include <QElapsedTimer>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"

namespace {

// Turns the callback-style testWeb into a blocking call, so a test can script the emulator, probe
// it and check the outcome in sequence.
class ProbeTest : public apitest::EmulatorTest {
 protected:
  // The drain comes after the wait so that a second, unwanted completion has time to arrive before
  // count() is checked. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  apitest::CallResult probe(const QString& url, int timeoutMs = 15000) {
    apitest::Capture capture;
    api::AccountSysAPI::instance().testWeb(url, capture.completion());
    EXPECT_TRUE(capture.wait(timeoutMs));
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EXPECT_EQ(capture.count(), 1);
    return capture.result();
  }
};

TEST_F(ProbeTest, SendsABareGetAndHandsOnTheAnswer) {
  emulator->respond({{"path", "/probe-target"}, {"status", 200}, {"body", "here"}});
  const apitest::CallResult result = probe(emulator->baseUrl(1) + "/probe-target");
  ASSERT_FALSE(result.error.has_value());
  EXPECT_EQ(result.response.statusCode, 200);
  EXPECT_EQ(result.data.bytes.value_or(QByteArray()), QByteArray("here"));
  EXPECT_NE(result.threadLabel, "main");

  const QJsonArray seen = emulator->requests("/probe-target");
  ASSERT_EQ(seen.size(), 1);
  const QJsonObject request = seen[0].toObject();
  EXPECT_EQ(request.value("method").toString(), "GET");
  // baseUrl(1) and hosts().at(1) must name the same entry, which shows that the probe went to the
  // host in its URL.
  EXPECT_EQ(request.value("host").toString(), emulator->hosts().at(1));
  const QJsonObject headers = request.value("headers").toObject();
  for (const char* name : {"client_ver", "language", "authorization", "x-request-id", "os_ver", "device"})
    EXPECT_FALSE(headers.contains(QLatin1String(name))) << name;
}

TEST_F(ProbeTest, AnHttpErrorStatusIsAResponseNotAnError) {
  for (const int status : {404, 503, 204}) {
    emulator->respond({{"path", "/probe-target"}, {"status", status}, {"body", ""}});
    const apitest::CallResult result = probe(emulator->baseUrl(0) + "/probe-target");
    EXPECT_FALSE(result.error.has_value()) << status;
    EXPECT_EQ(result.response.statusCode, status);
  }
}

TEST_F(ProbeTest, AHostThatRefusesGivesTheSessionErrorAndNoResponse) {
  // The port is one the emulator uses, so only the host decides that the connection is refused.
  const QString url = QStringLiteral("https://%1:%2/test.txt").arg(emulator->deadHost()).arg(emulator->port());
  const apitest::CallResult result = probe(url);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->domain, platform::urlerror::kDomain);
  EXPECT_EQ(result.error->code, platform::urlerror::kCannotConnectToHost);
  EXPECT_FALSE(result.response.isValid());
}

TEST_F(ProbeTest, AHostThatDoesNotAnswerTimesOutAfterTenSeconds) {
  // The answer is due after 13 s, past the ten-second limit but within the 20 s the capture waits,
  // so the time-out has to come from the call itself.
  emulator->respond({{"path", "/slow-probe"}, {"status", 200}, {"body", "late"}, {"delayMs", 13000}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult result = probe(emulator->baseUrl(0) + "/slow-probe", 20000);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
  EXPECT_FALSE(result.response.isValid());
  EXPECT_GE(timer.elapsed(), 9500);
  // The bound lies below the 13 s delay, so a late answer could not pass for a time-out.
  EXPECT_LT(timer.elapsed(), 12500);
}

TEST_F(ProbeTest, WorksWithoutACompletion) {
  api::AccountSysAPI::instance().testWeb(emulator->baseUrl(2) + "/probe-target");
  // With no completion to capture, the request's arrival is the only sign that the call ran.
  EXPECT_TRUE(emulator->waitForRequests("/probe-target", 1));
}

}  // namespace
