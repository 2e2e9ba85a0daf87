#include "app/CallsWiring.h"

#include "core/calls/SignalManager.h"
#include "core/foundation/Log.h"
#include "ui/calls/CallWindows.h"
#include "ui/im/IMViewController.h"

namespace app {

void installCalls() {
  calls::SignalManager::install();
  CallWindows::install();
  // The chat header and the contact profile place calls of the older generation; the newer one
  // is not part of this program yet.
  imhead::Services head = IMViewController::headServices();
  head.callFreeCallWithAccountName = [](const QString& accountName, int callType) {
    calls::SignalManager::instance().callFreeCallWithAccountName(accountName, callType);
  };
  IMViewController::setHeadServices(head);
}

}  // namespace app
