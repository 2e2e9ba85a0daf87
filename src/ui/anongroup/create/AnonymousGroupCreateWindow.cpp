#include "ui/anongroup/create/AnonymousGroupCreateWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

AnonymousGroupCreateWindow::AnonymousGroupCreateWindow() = default;

AnonymousGroupCreateWindow::~AnonymousGroupCreateWindow() {
  closeAll();
}

void AnonymousGroupCreateWindow::open(QWidget* over) {
  closeAll();
  auto* window = new CustomTittleWindowController(foundation::localized(QStringLiteral("Create Secret Chat")));
  auto* content = new AnonymousGroupCreateViewController;
  window->setContentViewController(content);
  windowController_ = window;
  viewController_ = content;
  QPointer<CustomTittleWindowController> weakWindow(window);
  content->closeWindowCompletion = [this, weakWindow] {
    if (windowController_ == weakWindow.data()) forget();
  };
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [this, weakWindow] {
    if (windowController_ == weakWindow.data()) forget();
  });
  const QWidget* host = over ? over->window() : nullptr;
  if (host && host != window && host->isVisible()) window->move(host->geometry().center() - window->rect().center());
  window->show();
  window->raise();
  window->activateWindow();
}

void AnonymousGroupCreateWindow::forget() {
  if (CustomTittleWindowController* window = windowController_) window->deleteLater();
  windowController_ = nullptr;
  viewController_ = nullptr;
}

void AnonymousGroupCreateWindow::closeAll() {
  if (CustomTittleWindowController* window = windowController_) window->closeWindow();
  forget();
}
