#include "app/SafeBoxWindowWiring.h"

#include "core/foundation/Log.h"
#include "core/safebox/DNMRSafeBoxServicer.h"
#include "ui/safebox/SafeboxViewController.h"

namespace app {

namespace {

void installWindowServices() {
  SafeboxViewController::Services services = SafeboxViewController::services();
  services.setSafeboxReload = [](const QString& accountName, std::function<void()> reload) {
    if (const DNMRSafeBoxServicer::Ptr servicer = DNMRSafeBoxServicer::forAccount(accountName)) {
      servicer->setOnSafeboxReload(std::move(reload));
    } else {
      DLogInfo("safe-box window: no safe-box servicer for the account yet; the list reloads on its own actions");
    }
  };
  SafeboxViewController::setServices(std::move(services));
}

}  // namespace

void safeBoxWindowContent(MainViewController::FeatureWindows& features) {
  installWindowServices();
  features.safeboxContent = [](MainViewController*, QWidget* current, const mainview::FeatureRequest&) -> QWidget* {
    if (auto* shown = qobject_cast<SafeboxViewController*>(current)) return shown;
    if (!SafeboxViewController::services().forwardItems) DLogInfo("safe-box window: forwarding items is not wired");
    return new SafeboxViewController;
  };
}

}  // namespace app
