#include "app/SafeBoxWindowWiring.h"

#include "core/foundation/Log.h"
#include "ui/safebox/SafeboxViewController.h"

namespace app {

void safeBoxWindowContent(MainViewController::FeatureWindows& features) {
  features.safeboxContent = [](MainViewController*, QWidget* current, const mainview::FeatureRequest&) -> QWidget* {
    if (auto* shown = qobject_cast<SafeboxViewController*>(current)) return shown;
    const SafeboxViewController::Services& services = SafeboxViewController::services();
    // Forwarding and the servicer's reload hook are wired with the subsystems that provide them.
    if (!services.forwardItems) DLogInfo("safe-box window: forwarding items is not wired yet");
    if (!services.setSafeboxReload) DLogInfo("safe-box window: the servicer's reload hook is not wired yet");
    return new SafeboxViewController;
  };
}

}  // namespace app
