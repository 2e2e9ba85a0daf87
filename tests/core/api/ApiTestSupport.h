#pragma once
// Shared fixture of the service API tests: a running emulator with the deployment pointed at
// it and the host controllers rebuilt on its hosts, and a capture of call completions.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <atomic>
#include <memory>
#include <mutex>

#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/ApiTypes.h"

namespace apitest {

// What one completion received.
struct CallResult {
  api::ReplyData data;
  api::HttpResponse response;
  std::optional<platform::Error> error;
  qint64 status = 0;           // for (status, reply) completions
  QJsonValue reply;            // for (status, reply) completions
  QString threadLabel;         // the queue the completion ran on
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

class EmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Rebuilds the host controllers from the deployment now in force.
  static void rebuildDomains();

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  // Options for the emulator, set before SetUp by a derived fixture's constructor.
  testsupport::ServiceEmulator::Options emulatorOptions;
};

}  // namespace apitest
