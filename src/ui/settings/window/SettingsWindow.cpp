#include "ui/settings/window/SettingsWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/settings/window/SettingsMainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

SettingsWindow::SettingsWindow() = default;

SettingsWindow::~SettingsWindow() {
  closeAll();
}

void SettingsWindow::open(int preItem, QWidget* over) {
  closeAll();
  auto* window = new CustomTittleWindowController(foundation::localized(QStringLiteral("setting_tittle")));
  auto* content = new SettingsMainViewController;
  content->setPreItem(preItem);
  window->setContentViewController(content);
  windowController_ = window;
  viewController_ = content;
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [window] { window->deleteLater(); });
  const QWidget* host = over ? over->window() : nullptr;
  if (host && host != window && host->isVisible()) window->move(host->geometry().center() - window->rect().center());
  window->show();
  window->raise();
  window->activateWindow();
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
    delete window->takeContentViewController();
    window->closeWindow();
    window->deleteLater();
  }
  windowController_ = nullptr;
  viewController_ = nullptr;
}
