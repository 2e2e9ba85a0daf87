/*
 * Creates the tag creation window on demand and presents it. While one is open, open() only
 * presents it again and ignores the new userInfo.
 */
#include "ui/tags/CreateTagWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/tags/TagNames.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"
#include "ui/tags/CreateTagViewController.h"

CreateTagWindow::~CreateTagWindow() {
  closeAll();
}

void CreateTagWindow::open(const QVariantMap& userInfo, QWidget* over) {
  if (!windowController_) {
    auto* content = new CreateTagViewController;
    windowpresent::deleteWhenClosed(windowpresent::adopt(windowController_, viewController_,
                                                         foundation::localized(tags::kCreateNewTagKey), content, over),
                                    content);
    // Seeded before the window is presented, so the member is already chosen when the first show
    // starts loading the picker, and the load keeps it.
    const QVariant contact = userInfo.value(QStringLiteral("contact"));
    if (const auto person = contact.value<ContactPtr>()) {
      content->setupDefaultSelectContact(person);
    } else if (const auto group = contact.value<GroupInfoPtr>()) {
      content->setupDefaultSelectContact(group);
    }
  }
  // Where it was (or where the window system puts it): not moved.
  windowpresent::present(windowController_, nullptr, windowpresent::Place::Centre);
}

void CreateTagWindow::closeAll() {
  windowpresent::closeAndDrop(windowController_);
  // A QPointer clears itself only when its object is destroyed, so this one is reset without
  // waiting for that.
  viewController_ = nullptr;
}
