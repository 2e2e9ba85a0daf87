/*
 * Captures the completions of service API calls and runs each test against an emulator of its own.
 * A capture hands out callbacks that write into shared state under a lock; the test spins the
 * event loop until the count leaves zero, then reads a copy of the first result. The fixture
 * clears the remembered hosts, starts the emulator, rebuilds the host controllers and waits for
 * their probes before the test body runs, and teardown undoes this. The call table helpers build
 * on both parts and stop at the first fatal mismatch.
 */
#include "ApiTestSupport.h"

#include <QFile>
#include <QJsonDocument>

#include "ForwardingTunnel.h"

#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"

namespace apitest {

Capture::Capture() : state_(std::make_shared<State>()) {}

api::DataCompletion Capture::completion() {
  // The callback holds the state itself, not the Capture, so a completion that arrives after the
  // Capture is gone still writes to live memory.
  std::shared_ptr<State> state = state_;
  return [state](const api::ReplyData& data, const api::HttpResponse& response,
                 const std::optional<platform::Error>& error) {
    std::lock_guard<std::mutex> locker(state->lock);
    // Only the first completion is kept; a later one just raises the count, so a duplicate call
    // shows as 2 without overwriting the result.
    if (state->count.load() == 0) {
      state->first.data = data;
      state->first.response = response;
      state->first.error = error;
      state->first.threadLabel = platform::DispatchQueue::currentLabel();
    }
    // Raised only after the result is stored, since wait() reads the count without the lock and
    // takes any value above 0 as a finished result.
    state->count.fetch_add(1);
  };
}

api::StatusCompletion Capture::statusCompletion() {
  std::shared_ptr<State> state = state_;
  return [state](qint64 status, const QJsonValue& reply) {
    std::lock_guard<std::mutex> locker(state->lock);
    if (state->count.load() == 0) {
      state->first.status = status;
      state->first.reply = reply;
      state->first.threadLabel = platform::DispatchQueue::currentLabel();
    }
    state->count.fetch_add(1);
  };
}

bool Capture::wait(int timeoutMs) const {
  std::shared_ptr<State> state = state_;
  return testsupport::spinUntil([state] { return state->count.load() > 0; }, timeoutMs);
}

int Capture::count() const {
  return state_->count.load();
}

CallResult Capture::result() const {
  std::lock_guard<std::mutex> locker(state_->lock);
  return state_->first;
}

QString bearer(const QString& token) {
  // The token "abc" gives "Bearer YWJj".
  return QStringLiteral("Bearer ") + QString::fromLatin1(token.toUtf8().toBase64());
}

void useDomainSet(const QString& set) {
  QFile shipped(QStringLiteral(":/config/bundle.json"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  QJsonObject bundle = QJsonDocument::fromJson(shipped.readAll()).object();
  // Only a null text removes the key; an empty but non-null one is written as an empty value.
  if (set.isNull())
    bundle.remove("DOMAIN_SET");
  else
    bundle.insert("DOMAIN_SET", set);
  const QString path = testsupport::writeFreshFile("bundle", "bundle.json", QJsonDocument(bundle).toJson());
  ASSERT_FALSE(path.isEmpty());
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
}

void expectEveryCallTimesOut(const std::vector<NamedCall>& calls) {
  std::vector<Capture> captures(calls.size());
  // All calls start before the first wait, so their time-outs run side by side instead of adding
  // up.
  for (size_t i = 0; i < calls.size(); ++i) calls[i].second(captures[i].completion());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].first);
    ASSERT_TRUE(captures[i].wait(20000));
    const CallResult result = captures[i].result();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
    EXPECT_TRUE(result.data.isNone());
    EXPECT_NE(result.threadLabel, platform::DispatchQueue::main()->label());
  }
}

void EmulatorTest::expectEveryCallFailsWithStatus(const std::vector<NamedCall>& calls, const QString& prefix,
                                                  int status) {
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    emulator->respond(
        {{"prefix", prefix}, {"status", status}, {"json", QJsonObject{{"status", 0}, {"message", "down"}}}});
    const CallResult result = run(call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    // The HTTP status becomes the error code, and the body is still delivered beside the error.
    EXPECT_EQ(result.error->code, status);
    EXPECT_EQ(result.data.object().value("message").toString(), "down");
  }
}

CallResult EmulatorTest::run(const std::function<void(api::DataCompletion)>& call, int timeoutMs) {
  Capture capture;
  call(capture.completion());
  // A fatal assertion cannot be used in a function that returns a value, so after a time-out the
  // caller gets a default CallResult with no error and status 0.
  EXPECT_TRUE(capture.wait(timeoutMs));
  EXPECT_EQ(capture.count(), 1);
  return capture.result();
}

void EmulatorTest::SetUp() {
  // Every test starts on the first host of each list, whatever an earlier test left remembered.
  // The configuration is created (and its first controllers probe) before this test's emulator
  // exists, so those probes can never show up among this test's requests.
  api::DomainConfig::instance().clearLastDomain();
  emulator = std::make_unique<testsupport::ServiceEmulator>(emulatorOptions);
  ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
  rebuildDomains();
  // The new controllers probe their hosts; let that settle so tests see only their own requests.
  api::DomainConfig& config = api::DomainConfig::instance();
  const int hosts = static_cast<int>(emulator->hosts().size());
  // Every host answers the probes; one that does not is the fault to see here, not in the test.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const auto& controller : {config.apiDomainController(), config.s3DomainController(),
                                       config.s3V2DomainController(), config.s3PersistenceDomainController(),
                                       config.s3PostDomainController(), config.conferenceDomainController()})
          if (controller && controller->validDomains().size() < hosts) return false;
        return true;
      },
      20000))
      << "the probes did not find every host of the emulator answering";
  emulator->clearRequests();
}

void EmulatorTest::useTunnel(const std::shared_ptr<ForwardingTunnel>& tunnel) {
  // The lookup shares ownership of the tunnel until TearDown replaces it; any other account gets
  // null.
  api::tunnel::setSocketServicerLookup(
      [tunnel](const QString& account) { return account == tunnel->account() ? tunnel : nullptr; });
}

void EmulatorTest::TearDown() {
  // GoogleTest runs this even when SetUp failed fatally, so each step must also work when the
  // emulator was never created. The rebuild comes last, once the emulator is gone and the
  // remembered hosts are cleared.
  api::tunnel::setSocketServicerLookup({});
  emulator.reset();
  api::DomainConfig::instance().clearLastDomain();
  rebuildDomains();
}

void EmulatorTest::rebuildDomains() {
  api::DomainConfig::instance().updateWebDomain();
}

}  // namespace apitest
