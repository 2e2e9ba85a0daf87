/*
 * Creates the report window on the first call and brings the same one forward on later calls; the
 * caller holds both pointers.
 */
#include "ui/chat/ChatHeadReport.h"

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace chathead {

void showReport(BaseMessageViewController& view, QPointer<CustomTittleWindowController>& window,
                QPointer<QWidget>& content, const std::function<QWidget*()>& make) {
  // The QPointer turns null when the window is destroyed, so the next call builds window and
  // content anew.
  if (!window) {
    QWidget* made = make ? make() : nullptr;
    // Checked before the window is created, so a refusal leaves both pointers as they were.
    if (!made) {
      DLogWarn("the report window is not available; nothing is done");
      return;
    }
    auto* shown = new CustomTittleWindowController(foundation::localized(QStringLiteral("Report")), &view);
    QObject::connect(shown, &CustomTittleWindowController::didCloseWindow, &view,
                     &BaseMessageViewController::didCloseWindow);
    shown->setContentViewController(made);
    window = shown;
    content = made;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace chathead
