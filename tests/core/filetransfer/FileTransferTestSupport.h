#pragma once
// Shared fixture of the file-transfer tests: the engine fixture (emulator, alice signed in) plus
// the emulator's storage service (stored objects of both generations, presigned forms, failing
// hosts, expiry) and a recorder of completions that counts every call.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"

namespace filetransfertest {

// Records every call of a callback with its arguments (decayed copies), from any thread.
template <typename... Args>
class CallRecorder {
 public:
  using Call = std::tuple<std::decay_t<Args>...>;

  std::function<void(Args...)> callback() const {
    auto state = state_;
    return [state](Args... args) {
      std::lock_guard lock(state->mutex);
      state->calls.emplace_back(args...);
    };
  }
  int count() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->calls.size());
  }
  // Runs the event loop until `n` calls arrived or the bound passed; answers whether they did.
  bool waitFor(int n = 1, int timeoutMs = 20000) const {
    return testsupport::spinUntil([this, n] { return count() >= n; }, timeoutMs);
  }
  Call at(int i) const {
    std::lock_guard lock(state_->mutex);
    return state_->calls.at(static_cast<size_t>(i));
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::vector<Call> calls;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Lets the work already started finish (its replies, its queues, the main queue), so that a
// second, wrong call would have arrived.
inline void settle() {
  ASSERT_TRUE(testsupport::drainWithNetwork());
}

class FileTransferTest : public enginetest::EngineTest {
 protected:
  // --- The emulator's storage service ---
  // Bytes stored under a key ("v2": uploads and the /file/ store; "v1": the first generation),
  // or none when nothing is stored there.
  std::optional<QByteArray> storedObject(const QString& key, const QString& generation = QStringLiteral("v2")) {
    const QJsonValue found = emulator->control(
        QStringLiteral("storage.object"), {{QStringLiteral("key"), key}, {QStringLiteral("generation"), generation}});
    if (!found.isObject()) return std::nullopt;
    return QByteArray::fromBase64(found.toObject().value(QStringLiteral("base64")).toString().toLatin1());
  }
  // Stores bytes under a key of a generation, as if uploaded earlier.
  void putObject(const QString& key, const QByteArray& bytes, const QString& generation = QStringLiteral("v2")) {
    emulator->control(QStringLiteral("storage.put"),
                      {{QStringLiteral("key"), key},
                       {QStringLiteral("generation"), generation},
                       {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
  }
  // Makes every storage request to a host fail with `status` (0: the connection is dropped) until
  // restoreHost.
  void failHost(const QString& host, int status = 503) {
    emulator->control(QStringLiteral("storage.failHost"),
                      {{QStringLiteral("host"), host}, {QStringLiteral("status"), status}});
  }
  void restoreHost(const QString& host) {
    emulator->control(QStringLiteral("storage.restoreHost"), {{QStringLiteral("host"), host}});
  }
  // Expires a stored object (downloads answer 403) or a presigned form not yet used (its POST
  // answers 403).
  void expire(const QString& key) {
    emulator->control(QStringLiteral("storage.expire"), {{QStringLiteral("key"), key}});
  }
  // A signed presigned entry {"url", "fields"} for a key chosen by the test (for scripted
  // presign replies).
  QJsonObject presignedEntry(const QString& key) {
    return emulator->control(QStringLiteral("storage.form"), {{QStringLiteral("key"), key}}).toObject();
  }
  // Waits for the start-up probes of the file stores to answer, then puts their hosts in the
  // emulator's order, so that a failing host moves a store to the next host of that order (the
  // probes answer in any order, and a probe answered after failHost would drop its host).
  void settleStorageDomains() {
    auto& config = api::DomainConfig::instance();
    const QStringList hosts = emulator->hosts();
    for (const auto& controller : {config.s3DomainController(), config.s3V2DomainController()}) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return controller->validDomains().size() == hosts.size(); }, 20000));
      controller->setValidDomains(hosts);
    }
  }
  // Storage requests the emulator answered: {host, method, path, key, status, fields (in order)}.
  QJsonArray storageLog() { return emulator->control(QStringLiteral("storage.log")).toArray(); }
};

}  // namespace filetransfertest
