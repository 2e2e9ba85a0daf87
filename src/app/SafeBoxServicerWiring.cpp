/*
 * Connects the safe-box sync servicer to the engine and to the main window: one call registers the
 * servicer kind, the other fills two slots of the feature windows. Both slots get the general
 * servicer pointer and narrow it with a dynamic cast, so a null servicer or one of another kind
 * gets no hooks and no keep-list request.
 */
#include "app/SafeBoxServicerWiring.h"

#include "core/foundation/Log.h"
#include "core/safebox/DNMRSafeBoxServicer.h"
#include "ui/main/FeatureRequest.h"

namespace app {

void installSafeBoxServicer() {
  DNMRSafeBoxServicer::install();
}

void safeBoxServicerWindows(MainViewController::FeatureWindows& features) {
  features.setupSafeboxServicer = [](const DNMRIMServicerPtr& servicer, const mainview::SafeboxCallbacks& callbacks) {
    const auto safeBox = std::dynamic_pointer_cast<DNMRSafeBoxServicer>(servicer);
    if (!safeBox) return;
    // The main window sets them on the GUI thread, the servicer's own.
    safeBox->setOnSafeboxNeedPassword(callbacks.onSafeboxNeedPassword);
    safeBox->setOnSafeboxNeedSync(callbacks.onSafeboxNeedSync);
    safeBox->setOnSafeboxWindowShow(callbacks.onSafeboxWindowShow);
  };
  features.getKeepList = [](const DNMRIMServicerPtr& servicer) {
    if (const auto safeBox = std::dynamic_pointer_cast<DNMRSafeBoxServicer>(servicer)) {
      safeBox->getKeepList(false, true);
    } else {
      DLogWarn("safe box: the account has no sync servicer");
    }
  };
}

}  // namespace app
