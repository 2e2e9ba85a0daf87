#pragma once
// Draining with the process's network, for tests that link the service API: a request the work
// under test sends is waited out until its reply has come back and been handed on, a frame for
// the web socket until its thread has written it.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <atomic>
#include <memory>

#include "TestSupport.h"
#include "core/api/UrlSession.h"

namespace testsupport {

// True when the shared session runs no request: everything handed to it before has started, and
// every reply has finished (a reply's own finished handlers run before it counts as finished).
inline bool networkIdle() {
  auto running = std::make_shared<std::atomic<int>>(-1);
  api::UrlSession::shared().perform([running](QNetworkAccessManager& manager) {
    int count = 0;
    for (const QNetworkReply* reply : manager.findChildren<QNetworkReply*>())
      if (!reply->isFinished()) ++count;
    *running = count;
  });
  return spinUntil([&] { return running->load() >= 0; }) && running->load() == 0;
}

// The thread the web sockets run on (DNMRWebSocket's).
inline const QString kWebSocketThread = QStringLiteral("DNMR.WebSocket");

// drain() that also waits out the network session and the web sockets' thread.
inline bool drainWithNetwork(int timeoutMs = 10000) {
  return drain({networkIdle, threadIdle(kWebSocketThread)}, timeoutMs);
}

}  // namespace testsupport
