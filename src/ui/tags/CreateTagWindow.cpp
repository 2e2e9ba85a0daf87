#include "ui/tags/CreateTagWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/tags/TagNames.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/tags/CreateTagViewController.h"

CreateTagWindow::~CreateTagWindow() {
  closeAll();
}

void CreateTagWindow::open(const QVariantMap& userInfo, QWidget* over) {
  if (!windowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(tags::kCreateNewTagKey), over);
    auto* content = new CreateTagViewController;
    window->setContentViewController(content);
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    QPointer<CustomTittleWindowController> weak(window);
    content->closeWindowCompletion = [weak] {
      if (weak) weak->deleteLater();
    };
    windowController_ = window;
    viewController_ = content;
    const QVariant contact = userInfo.value(QStringLiteral("contact"));
    if (const auto person = contact.value<ContactPtr>()) {
      content->setupDefaultSelectContact(person);
    } else if (const auto group = contact.value<GroupInfoPtr>()) {
      content->setupDefaultSelectContact(group);
    }
  }
  windowController_->show();
  windowController_->raise();
  windowController_->activateWindow();
}

void CreateTagWindow::closeAll() {
  if (windowController_) {
    windowController_->close();
    windowController_->deleteLater();
  }
  windowController_ = nullptr;
  viewController_ = nullptr;
}
