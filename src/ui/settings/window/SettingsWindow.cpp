/*
 * Keeps track of a single settings window through two guarded pointers that turn null when their
 * objects are deleted. open() always starts from closeAll(), whereas bringToFront() opens a new
 * window only when none is visible.
 */
#include "ui/settings/window/SettingsWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/settings/window/SettingsMainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

SettingsWindow::SettingsWindow() = default;

SettingsWindow::~SettingsWindow() {
  closeAll();
}

void SettingsWindow::open(int preItem, QWidget* over) {
  closeAll();
  auto* content = new SettingsMainViewController;
  // Has to come before the window is presented, because the content reads it in its show event.
  content->setPreItem(preItem);
  CustomTittleWindowController* window = windowpresent::adopt(
      windowController_, viewController_, foundation::localized(QStringLiteral("setting_tittle")), content);
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [window] { window->deleteLater(); });
  windowpresent::present(window, over, windowpresent::Place::Centre);
}

void SettingsWindow::bringToFront(QWidget* over) {
  CustomTittleWindowController* window = windowController_;
  if (!window || !window->isVisible()) {
    open(0, over);
    return;
  }
  window->raise();
  window->activateWindow();
}

void SettingsWindow::closeAll() {
  if (CustomTittleWindowController* window = windowController_) {
    // The content is deleted at once, but the window only when the event loop runs again. It still
    // exists at the end of this call, so the pointers are cleared by hand to keep bringToFront()
    // from finding it.
    delete window->takeContentViewController();
    window->closeWindow();
    window->deleteLater();
  }
  windowController_ = nullptr;
  viewController_ = nullptr;
}
