/*
 * Holds the window and its content through guarded pointers, so a pair destroyed elsewhere reads
 * as null and the next open() builds a new one.
 */
#include "ui/contacts/add/AddContactWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

AddContactWindow::AddContactWindow() = default;

AddContactWindow::~AddContactWindow() {
  closeAll();
}

void AddContactWindow::open(const QVariantMap& userInfo, QWidget* over) {
  if (!windowController_) {
    windowpresent::adopt(windowController_, viewController_, foundation::localized(QStringLiteral("title_add_contact")),
                         new AddContactViewController);
  }
  if (viewController_) {
    viewController_->clearResult();
    const QVariant text = userInfo.value(QStringLiteral("searchText"));
    // Only a real string is taken: a missing key gives an invalid QVariant, whose type is not
    // QString, so nothing is pre-filled.
    if (text.typeId() == QMetaType::QString) viewController_->setupPreSearchText(text.toString());
  }
  windowpresent::present(windowController_, over, windowpresent::Place::CentreWhenHidden);
}

void AddContactWindow::closeAll() {
  windowpresent::closeAndDrop(windowController_);
  viewController_ = nullptr;
}
