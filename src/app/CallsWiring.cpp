#include "app/CallsWiring.h"

#include "core/calls/SignalManager.h"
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

}  // namespace app
