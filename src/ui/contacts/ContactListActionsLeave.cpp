// The row menu's leave: the question, the group manager's leave call, and the owner's way out
// (appoint a new owner in the chooser, who takes the group over as the account leaves).
#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupContactsRead.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/ContactListActions.h"
#include "ui/contacts/ContactListViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/forward/OwnerChooserSetup.h"
#include "ui/shell/CustomTittleWindowController.h"

using chatlist::ChatRoomActions;

namespace {

const QString& kOkKey = foundation::textkey::kOk;

}  // namespace

// An owner who must appoint a successor goes through showRootLeaveAlert and showTransferRoot to
// the hand-over, which includes leaving. The leave request below is therefore sent only for
// everyone else.
void ContactListActions::leaveGroup(const GroupInfoPtr& group) {
  if (!group) return;
  if (ChatRoomActions::mustAppointNewOwner(group)) {
    showRootLeaveAlert(group);
    return;
  }
  QPointer<ContactListViewController> weakList(&list_);
  list_.showConfirm(foundation::localized(kConfirmLeaveKey), false,
                    [weakList, group](PopupAlertViewController*, qint32 index) {
                      // Button 0 is the yes. Any other answer, or a list closed while the question
                      // was up, ends here before a request is sent.
                      if (!weakList || index != 0) return;
                      ChatRoomActions::leaveGroup(group, [weakList, group](qint64 state) {
                        // A refused status stops before the reload and both notifications, so
                        // nothing is told that the group is gone. The captured group pointer keeps
                        // the record alive until this reply.
                        if (!ChatRoomActions::leaveStatusReloads(state)) {
                          DLogWarn("contact list: leaving group %@ was refused (%d)", group->groupId.value_or(-1),
                                   static_cast<int>(state));
                          if (weakList) weakList->showAlert(LoginManager::getErrorMsgFromState(state));
                          return;
                        }
                        if (weakList) weakList->loadData();
                        // The main window hears of it whether or not the list is still there.
                        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
                        center.post(foundation::kGroupKickNotification, QVariant(),
                                    {{QStringLiteral("group"), QVariant::fromValue(group)}});
                        center.post(foundation::kChatlistDataUpdateNotification);
                      });
                    });
}

void ContactListActions::showRootLeaveAlert(const GroupInfoPtr& group) {
  QPointer<ContactListViewController> weakList(&list_);
  list_.showConfirm(foundation::localized(kAppointOwnerKey), false,
                    [weakList, group](PopupAlertViewController*, qint32 index) {
                      // This object belongs to the list, so it is reached through the weak list
                      // pointer and not through a captured this, which could dangle by the time
                      // the question is answered.
                      if (weakList && index == 0) weakList->actions().showTransferRoot(group);
                    });
}

void ContactListActions::showTransferRoot(const GroupInfoPtr& group) {
  if (!group) return;
  // The method runs twice when the members are not read yet: this pass starts the read and
  // returns, and the callback calls the method again, which then gets past this check and builds
  // the window.
  if (!groupcontacts::inRecord(*group)) {
    // The candidates are the member contacts, read off the GUI thread: the chooser opens once
    // they are in, with the list's mask up meanwhile.
    QPointer<ContactListViewController> weakList(&list_);
    groupcontacts::whenRead(
        group, weakList, [weakList, group] { weakList->actions().showTransferRoot(group); },
        [weakList](bool loading) { weakList->hudShow(loading); });
    return;
  }
  const QString title = foundation::localized(kDesignateOwnerKey);
  // A new window is built when the list holds none, when the earlier chooser is gone, or when the
  // held window shows some other content. Otherwise the same window and chooser are set up again
  // below.
  CustomTittleWindowController* window = list_.chooseForwardWindowController();
  // The window is reused while it is up and still holds this chooser.
  if (!window || !transferChooser_ || window->contentViewController() != transferChooser_.data()) {
    window = new CustomTittleWindowController(title, &list_);
    auto* chooser = new ChooseContactViewController;
    window->setContentViewController(chooser);
    // deleteLater waits for the event loop, so the window is not destroyed while it is still
    // emitting its own close signal.
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    QPointer<ContactListViewController> weakList(&list_);
    QPointer<CustomTittleWindowController> weakWindow(window);
    // The list forgets the window only if it still holds this very one; otherwise a late close of
    // an old window would drop a newer one.
    chooser->closeWindowCompletion = [weakList, weakWindow] {
      if (weakList && weakWindow && weakList->chooseForwardWindowController() == weakWindow.data())
        weakList->forgetChooseForwardWindow();
    };
    list_.holdChooseForwardWindow(window);
    transferChooser_ = chooser;
  }
  window->setTitleStr(title);
  ChooseContactViewController* chooser = transferChooser_;
  // This and the callback below run for new and reused choosers alike, so a chooser opened earlier
  // for another group gets this group's candidates.
  choose::setupOwnerChooser(*chooser, ChatRoomActions::ownerCandidates(group), foundation::localized(kOkKey));
  QPointer<ContactListViewController> weakList(&list_);
  // The callback captures the group, so it has to be replaced on each call; a reused chooser would
  // otherwise hand over the group it was opened for before.
  chooser->onSendButton = [weakList, group](const QList<choose::Entry>& selected) {
    if (!weakList || selected.isEmpty()) return;
    // Only the first entry counts, as a single contact takes the group over. An entry that yields
    // no contact ends the action without a request.
    const ContactPtr owner = choose::contactOf(selected.first());
    if (!owner) return;
    // Each callback tests the list for itself, because it may close at any point of the hand-over.
    // Only the mask, the alert and the reload depend on it.
    ChatRoomActions::HandOverCallbacks callbacks;
    callbacks.dataLoading = [weakList](bool loading) {
      if (weakList) weakList->hudShow(loading);
    };
    callbacks.errorAlert = [weakList](const QString& text) {
      if (weakList) weakList->showAlert(text);
    };
    callbacks.completion = [weakList] {
      if (weakList) weakList->loadData();
    };
    ChatRoomActions::doTranferRootAndLeaveTo(owner, group, std::move(callbacks));
  };
  window->show();
  // A reused window may already be open behind others, and show alone does not bring it forward.
  window->raise();
}
