#pragma once
// Shared fixture of the service API tests: a running emulator with the deployment pointed at
// it and the host controllers rebuilt on its hosts, and a capture of call completions.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/ApiTypes.h"

namespace apitest {

class ForwardingTunnel;

// What one completion received.
struct CallResult {
  api::ReplyData data;
  api::HttpResponse response;
  std::optional<platform::Error> error;
  qint64 status = 0;    // for (status, reply) completions
  QJsonValue reply;     // for (status, reply) completions
  QString threadLabel;  // the queue the completion ran on
};

// Collects completions; safe to outlive the test (the state is shared with the completion).
class Capture {
 public:
  Capture();
  api::DataCompletion completion();
  api::StatusCompletion statusCompletion();
  // Runs the event loop until the first completion arrived (or the time is up).
  bool wait(int timeoutMs = 15000) const;
  int count() const;
  CallResult result() const;

 private:
  struct State {
    std::mutex lock;
    std::atomic<int> count{0};
    CallResult first;
  };
  std::shared_ptr<State> state_;
};

// The authorization a token call sends: "Bearer " and the token in Base64.
QString bearer(const QString& token);

// Replaces the bundle's "DOMAIN_SET" (a null text removes it); fails the test when it cannot.
void useDomainSet(const QString& set);

// One row of a call table: its name and how to start it with a completion.
using NamedCall = std::pair<const char*, std::function<void(api::DataCompletion)>>;

// Starts every call at once (the service must be scripted to answer too late) and checks that
// each completion gets the time-out error, no data, off the main queue: one 10 s wait for all.
void expectEveryCallTimesOut(const std::vector<NamedCall>& calls);

class EmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts one call, waits for its completion and checks that it came exactly once.
  static CallResult run(const std::function<void(api::DataCompletion)>& call, int timeoutMs = 15000);
  // Makes `tunnel` the web socket of its account until the test ends.
  static void useTunnel(const std::shared_ptr<ForwardingTunnel>& tunnel);
  // Runs each call against a service scripted to fail with `status` on paths under `prefix`
  // ({"status": 0, "message": "down"} as body): each completion gets that status error and body.
  void expectEveryCallFailsWithStatus(const std::vector<NamedCall>& calls, const QString& prefix, int status);
  // Rebuilds the host controllers from the deployment now in force.
  static void rebuildDomains();

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  // Options for the emulator, set before SetUp by a derived fixture's constructor.
  testsupport::ServiceEmulator::Options emulatorOptions;
};

}  // namespace apitest
