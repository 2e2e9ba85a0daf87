#include "app/CallsWiring.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include "core/calls/SignalManager.h"
#include "core/calls/newer/BVCallClient.h"
#include "core/calls/older/DNMRRTCClient.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "ui/calls/BVCallWindows.h"
#include "ui/calls/CallWindows.h"
#include "ui/im/IMViewController.h"

namespace app {

void installCalls() {
  calls::SignalManager::install();
  CallWindows::install();
  BVCallWindows::install();
  // The chat header and the contact profile (which calls through the header's service) place
  // calls of the newer generation in the staging edition and of the older one otherwise.
  imhead::Services head = IMViewController::headServices();
  head.callFreeCallWithAccountName = [](const QString& accountName, int callType) {
    calls::SignalManager& manager = calls::SignalManager::instance();
    if (LoginManager::isAccountInWhiteList(accountName)) {
      manager.startCallWithCallee(accountName, callType == 1);
    } else {
      manager.callFreeCallWithAccountName(accountName, callType);
    }
  };
  IMViewController::setHeadServices(head);
}

bool endCallsBeforeExit(int timeoutMs) {
  // Before the call manager was installed there is no call.
  if (!CallWindows::installed() && !BVCallWindows::installed()) return true;
  calls::SignalManager& manager = calls::SignalManager::instance();
  // The older call: its window closes as by the user, and its engine, told to hang up, goes once
  // the peer has been told.
  QPointer<calls::DNMRRTCClient> olderEngine;
  if (CallWindows* windows = CallWindows::installed(); windows && manager.hasCallView()) {
    olderEngine = windows->webrtcClient();
    manager.handUp();
  }
  // The newer call: closing its window ends the engine, which sends the hang-up.
  if (BVCallWindows* windows = BVCallWindows::installed(); windows && manager.hasBVCallWindow())
    windows->closeCallWindow();
  const auto ended = [&] {
    return !olderEngine && !manager.bvCallViewController() && calls::BVCallClient::hangUpsInFlight() == 0;
  };
  if (ended()) return true;
  DLogInfo("ending the call before the program ends");
  const QDeadlineTimer deadline(timeoutMs);
  // Wakes the wait below now and then, to look at the deadline.
  QTimer wake;
  wake.start(50);
  while (!ended()) {
    if (deadline.hasExpired()) {
      DLogWarn("the call did not end within %d ms", timeoutMs);
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace app
