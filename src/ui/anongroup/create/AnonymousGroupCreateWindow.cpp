#include "ui/anongroup/create/AnonymousGroupCreateWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

AnonymousGroupCreateWindow::AnonymousGroupCreateWindow() = default;

AnonymousGroupCreateWindow::~AnonymousGroupCreateWindow() {
  closeAll();
}

void AnonymousGroupCreateWindow::open(QWidget* over) {
  closeAll();
  auto* content = new AnonymousGroupCreateViewController;
  CustomTittleWindowController* window = windowpresent::adopt(
      windowController_, viewController_, foundation::localized(QStringLiteral("Create Secret Chat")), content);
  QPointer<CustomTittleWindowController> weakWindow(window);
  content->closeWindowCompletion = [this, weakWindow] {
    if (windowController_ == weakWindow.data()) forget();
  };
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [this, weakWindow] {
    if (windowController_ == weakWindow.data()) forget();
  });
  windowpresent::present(window, over, windowpresent::Place::Centre);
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
