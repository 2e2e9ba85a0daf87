/*
 * Reuses one feedback window between calls through a guarded pointer in a function-local static,
 * which both entry points share and which turns null when the window is destroyed, so that the
 * next show builds a new one.
 */
#include "ui/feedback/SettingFeedbackWindow.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "ui/feedback/SettingFeedbackViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace feedbackwindow {

namespace {
QPointer<CustomTittleWindowController>& window() {
  static QPointer<CustomTittleWindowController> kept;
  return kept;
}
}  // namespace

CustomTittleWindowController* showFeedbackWindow() {
  QPointer<CustomTittleWindowController>& kept = window();
  const bool made = !kept;
  if (made) {
    // Closing only hides it: the form keeps what the user wrote until it is sent.
    kept = new CustomTittleWindowController(foundation::localized(QStringLiteral("title_feedback")));
    kept->setContentViewController(new SettingFeedbackViewController);
  }
  kept->show();
  kept->raise();
  kept->activateWindow();
  if (made) {
    // A new page starts scrolled to the top; when the window is reused, its scroll position is
    // left alone.
    if (auto* page = feedbackPage()) page->scrollView()->verticalScrollBar()->setValue(0);
  }
  return kept;
}

SettingFeedbackViewController* feedbackPage() {
  const QPointer<CustomTittleWindowController>& kept = window();
  return kept ? qobject_cast<SettingFeedbackViewController*>(kept->contentViewController()) : nullptr;
}

}  // namespace feedbackwindow
