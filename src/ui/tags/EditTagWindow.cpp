/*
 * Builds the tag editing window on the first request and reuses it afterwards: open hands the tag
 * to the content and presents the window, and closeAll drops both.
 */
#include "ui/tags/EditTagWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/rooms/Tag.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"
#include "ui/tags/EditTagViewController.h"

EditTagWindow::~EditTagWindow() {
  closeAll();
}

void EditTagWindow::open(const QVariantMap& userInfo, QWidget* over) {
  const TagPtr tag = userInfo.value(QStringLiteral("tag")).value<TagPtr>();
  if (!tag) return;
  // windowController_ is a QPointer, so it reads null again once the window has been destroyed,
  // and the next request builds a new one.
  if (!windowController_) {
    auto* content = new EditTagViewController;
    windowpresent::deleteWhenClosed(
        windowpresent::adopt(windowController_, viewController_, foundation::localized(QStringLiteral("btn_edit")),
                             content, over),
        content);
  }
  viewController_->setSelectTag(tag);
  // Where it was (or where the window system puts it): not moved.
  windowpresent::present(windowController_, nullptr, windowpresent::Place::Centre);
}

void EditTagWindow::closeAll() {
  windowpresent::closeAndDrop(windowController_);
  viewController_ = nullptr;
}
