#include "ui/contacts/add/AddContactWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

AddContactWindow::AddContactWindow() = default;

AddContactWindow::~AddContactWindow() {
  closeAll();
}

void AddContactWindow::open(const QVariantMap& userInfo, QWidget* over) {
  if (!windowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(QStringLiteral("title_add_contact")));
    auto* content = new AddContactViewController;
    window->setContentViewController(content);
    windowController_ = window;
    viewController_ = content;
  }
  if (viewController_) {
    viewController_->clearResult();
    const QVariant text = userInfo.value(QStringLiteral("searchText"));
    if (text.typeId() == QMetaType::QString) viewController_->setupPreSearchText(text.toString());
  }
  CustomTittleWindowController* window = windowController_;
  const QWidget* host = over ? over->window() : nullptr;
  if (host && host != window && host->isVisible() && !window->isVisible())
    window->move(host->geometry().center() - window->rect().center());
  window->show();
  window->raise();
  window->activateWindow();
}

void AddContactWindow::closeAll() {
  if (CustomTittleWindowController* window = windowController_) {
    window->closeWindow();
    window->deleteLater();
  }
  windowController_ = nullptr;
  viewController_ = nullptr;
}
