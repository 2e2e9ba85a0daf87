/*
 * Builds the settings window on first use, stores it in the caller's pointers, and afterwards just
 * presents it again.
 */
#include "ui/groupmanage/management/CreatingGroupManagementWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/shell/WindowPresent.h"

namespace creatinggroupmanagement {

void show(QWidget* owner, GroupManagementViewControllerDelegate* delegate,
          QPointer<CustomTittleWindowController>& window, QPointer<GroupManagementViewController>& pane,
          std::optional<bool> isTempGroup, int height) {
  if (!window || !pane) {
    auto* made = new CustomTittleWindowController(foundation::localized(QStringLiteral("Group Management")), owner);
    // With a parent, a widget would be embedded in it; this flag makes it a separate window that
    // is still destroyed with its owner.
    made->setWindowFlag(Qt::Window);
    auto* content = new GroupManagementViewController;
    content->isCreatingGroup = true;
    if (isTempGroup) content->isTempGroup = *isTempGroup;
    content->setDelegate(delegate, owner);
    made->setContentViewController(content);
    made->resize(made->width(), height);
    // Loaded last, once the mode flags and delegate are in place.
    content->reloadTable();
    window = made;
    pane = content;
  }
  // Not moved: where it was, or where the window system puts it.
  windowpresent::present(window, nullptr, windowpresent::Place::Centre);
}

}  // namespace creatinggroupmanagement
