// The owner's way out of a group: appoint a new owner, who takes the group over once the service
// confirmed, and the account leaves.
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/rooms/Contact.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/forward/OwnerChooserSetup.h"
#include "ui/group/GroupAdminActions.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kAppointOwnerKey = QStringLiteral("You must appoint a new owner before you can leave");
const QString kDesignateOwnerKey = QStringLiteral("Designate a owner");
const QString& kOkKey = foundation::textkey::kOk;

}  // namespace

void GroupAdminActions::showRootLeaveAlert(const GroupInfoPtr& group) {
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.showConfirm(foundation::localized(kAppointOwnerKey), [weakView, group](PopupAlertViewController*, qint32 index) {
    if (weakView && index == 0) weakView->adminActions().showTransferRoot(group);
  });
}

void GroupAdminActions::showTransferRoot(const GroupInfoPtr& group) {
  if (!group) return;
  if (!group->hasMemberContacts()) {
    // The candidates are the member contacts the view reads off the GUI thread: the chooser
    // opens once they are in.
    QPointer<GroupIMViewController> weakView(&vc_);
    vc_.memberNames().whenRead(group, QStringLiteral("owner"), [weakView, group] {
      if (weakView && group->hasMemberContacts()) weakView->adminActions().showTransferRoot(group);
    });
    return;
  }
  const QString title = foundation::localized(kDesignateOwnerKey);
  CustomTittleWindowController* window = vc_.chooseForwardWindowController();
  // The window is reused while it still holds this chooser.
  if (!window || !transferChooser_ || window->contentViewController() != transferChooser_.data()) {
    window = new CustomTittleWindowController(title, &vc_);
    auto* chooser = new ChooseContactViewController;
    window->setContentViewController(chooser);
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    QPointer<GroupIMViewController> weakView(&vc_);
    QPointer<CustomTittleWindowController> weakWindow(window);
    // Only while the view still holds this window (another chooser may have taken its place).
    chooser->closeWindowCompletion = [weakView, weakWindow] {
      if (weakView && weakWindow && weakView->chooseForwardWindowController() == weakWindow.data())
        weakView->setChooseForwardWindowController(nullptr);
    };
    vc_.setChooseForwardWindowController(window);
    transferChooser_ = chooser;
  }
  window->setTitleStr(title);
  ChooseContactViewController* chooser = transferChooser_;
  choose::setupOwnerChooser(*chooser, chatlist::ChatRoomActions::ownerCandidates(group), foundation::localized(kOkKey));
  QPointer<GroupIMViewController> weakView(&vc_);
  chooser->onSendButton = [weakView, group](const QList<choose::Entry>& selected) {
    if (!weakView || selected.isEmpty()) return;
    const ContactPtr owner = choose::contactOf(selected.first());
    if (!owner) return;
    chatlist::ChatRoomActions::HandOverCallbacks callbacks;
    callbacks.dataLoading = [weakView](bool loading) {
      if (weakView) weakView->hudShow(loading);
    };
    callbacks.errorAlert = [weakView](const QString& text) {
      if (weakView) weakView->showAlert(text);
    };
    // The group leaves the pane through "kGroupKickNotif" once the service confirmed.
    callbacks.completion = [] {};
    calls().transferRootAndLeave(owner, group, std::move(callbacks));
  };
  window->show();
  window->raise();
}
