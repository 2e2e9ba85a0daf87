#pragma once
// Removing a member from a member list, as the group and secret-chat lists both ask it: the
// confirmation, then a bot's or a member's removal. One removal at a time: the list's flag is set
// while one is asked or under way and cleared on any answer but yes, and when no confirmation
// could show (another alert is up, so none will answer).
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "platform/Format.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/shell/PopupAlertViewController.h"

namespace groupmembers {

template <class View>
void confirmKick(View& view, const ContactPtr& contact, bool View::*kicking, void (View::*kickBot)(const ContactPtr&),
                 void (View::*kickMember)(const ContactPtr&)) {
  view.*kicking = true;
  QWidget* before = view.alertWindowController();
  QPointer<View> weakSelf(&view);
  view.showConfirm(
      platform::stringWithFormat(foundation::localized(groupmembertexts::kConfirmKickKey), contact->searchKey()), false,
      [weakSelf, contact, kicking, kickBot, kickMember](PopupAlertViewController*, qint32 index) {
        if (!weakSelf) return;
        View& shown = *weakSelf;
        if (index != 0) {
          shown.*kicking = false;
          return;
        }
        (shown.*(contact->isBotAccount() ? kickBot : kickMember))(contact);
      });
  if (view.alertWindowController() == before) view.*kicking = false;
}

}  // namespace groupmembers
