#include "ui/tags/EditTagWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/rooms/Tag.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/tags/EditTagViewController.h"

EditTagWindow::~EditTagWindow() {
  closeAll();
}

void EditTagWindow::open(const QVariantMap& userInfo, QWidget* over) {
  const TagPtr tag = userInfo.value(QStringLiteral("tag")).value<TagPtr>();
  if (!tag) return;
  if (!windowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(QStringLiteral("btn_edit")), over);
    auto* content = new EditTagViewController;
    window->setContentViewController(content);
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    QPointer<CustomTittleWindowController> weak(window);
    content->closeWindowCompletion = [weak] {
      if (weak) weak->deleteLater();
    };
    windowController_ = window;
    viewController_ = content;
  }
  viewController_->setSelectTag(tag);
  windowController_->show();
  windowController_->raise();
  windowController_->activateWindow();
}

void EditTagWindow::closeAll() {
  if (windowController_) {
    windowController_->close();
    windowController_->deleteLater();
  }
  windowController_ = nullptr;
  viewController_ = nullptr;
}
