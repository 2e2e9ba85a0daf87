/*
 * Sets up the shared contact chooser to list groups, strips its bottom bar and puts it in a window
 * of its own.
 */
#include "ui/groupmanage/members/CommonGroupViewController.h"

#include "core/foundation/BundleEx.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/shell/CustomTittleWindowController.h"

CommonGroupViewController::CommonGroupViewController(QWidget* parent) : ChooseContactViewController(parent) {
  chooseType = choose::kChooseTypeSharedGroups;
}

void CommonGroupViewController::showEvent(QShowEvent* event) {
  ChooseContactViewController::showEvent(event);
  // No bottom bar, no buttons.
  if (QWidget* bar = bottomView()) {
    // Done after the base class has handled the event, so that its own set-up of the bar cannot
    // undo this.
    bar->setFixedHeight(0);
    bar->hide();
  }
}

CustomTittleWindowController* CommonGroupViewController::open(QWidget* owner,
                                                              const QList<std::shared_ptr<GroupInfo>>& groups) {
  // Callers must be ready for null here.
  if (groups.isEmpty()) return nullptr;
  auto* window =
      new CustomTittleWindowController(foundation::localized(groupmembertexts::kCommonGroupsTitleKey), owner);
  auto* chooser = new CommonGroupViewController;
  window->setContentViewController(chooser);
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  QList<choose::Entry> entries;
  for (const std::shared_ptr<GroupInfo>& group : groups) entries.append(group);
  // The entries must be in place before reloadDataSource, which builds the rows, and both come
  // before the window is shown.
  chooser->contacts = entries;
  chooser->reloadDataSource();
  window->show();
  window->raise();
  return window;
}
