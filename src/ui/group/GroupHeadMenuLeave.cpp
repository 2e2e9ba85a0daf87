// The settings menu's weighty actions: leaving the group, deleting all its chats here and on the
// account's other devices, and reporting it.
//
// The service's answer and the database work come back to the GUI thread holding the view weakly;
// the writes run on the room-actions queue, which writes through the account's database queue.
#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatConfirmText.h"
#include "ui/chat/ChatHeadReport.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/group/GroupAdminActions.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupPins.h"
#include "ui/shell/CustomTittleWindowController.h"

using chatlist::ChatRoomActions;
using platform::DispatchQueue;

namespace {

using namespace groupheadmenu;

void post(const QString& name, const QVariantMap& userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, QVariant(), userInfo);
}

QString leaveRefusalText(qint64 status) {
  if (status == kLeaveRefusedStatus) return foundation::localized(kLeaveRefusedKey);
  return LoginManager::getErrorMsgFromState(status);
}

}  // namespace

// ---- Leaving ----

void GroupHeadMenu::onMenuLeaveButton() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group) return;
  if (ChatRoomActions::mustAppointNewOwner(group)) {
    vc_.adminActions().showRootLeaveAlert(group);
    return;
  }
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.showConfirm(foundation::localized(kConfirmLeaveKey), [weakView](PopupAlertViewController*, qint32 index) {
    if (weakView && index == 0) weakView->headMenu().leaveConfirmed();
  });
}

void GroupHeadMenu::leaveConfirmed() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group) return;
  QPointer<GroupIMViewController> weakView(&vc_);
  GroupIMViewController::joinCalls().selfLeaveGroup(group, [weakView, group](qint64 status) {
    DispatchQueue::main()->async([weakView, group, status] {
      if (!leaveStatusMeansLeft(status)) {
        DLogWarn("group view: leaving the group was refused (%d)", static_cast<int>(status));
        if (weakView) weakView->showAlert(leaveRefusalText(status));
        return;
      }
      // Out of the group whether or not the view is still there: the row goes and the main
      // window hears of it once it is gone.
      ChatRoomActions::queue()->async([group] {
        group->deleteRecord();
        DispatchQueue::main()->async([group] {
          post(foundation::kGroupKickNotification, {{QStringLiteral("group"), QVariant::fromValue(group)}});
          post(foundation::kChatlistDataUpdateNotification);
        });
      });
      if (weakView && weakView->delegate()) weakView->delegate()->reloadAfterChange();
    });
  });
}

// ---- Deleting all chats ----

void GroupHeadMenu::onMenuDeleteAllChatsButton() {
  const RichText message =
      chatconfirm::twoLineConfirm(foundation::localized(kDeleteAllChatsKey), foundation::localized(kDeleteAllInfoKey));
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.showConfirmUseAttributedString(message, [weakView](PopupAlertViewController*, qint32 index) {
    if (weakView && index == 0) weakView->headMenu().deleteAllChatsConfirmed();
  });
}

void GroupHeadMenu::deleteAllChatsConfirmed() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group || !group->groupId) return;
  const qint64 groupId = *group->groupId;
  group->lastReceiveMessageId = -1;
  group->showInChatroomList = false;
  // The row is written from a copy, so nothing reads the shown group while it changes.
  const auto row = std::make_shared<GroupInfo>(*group);
  const QVariantMap record{{QStringLiteral("chatroomName"), groupId}, {QStringLiteral("isGroup"), true}};

  // What the user sees goes at once; the chat stays open and the group joined.
  vc_.rows.clear();
  vc_.haveMoreOldMessage = false;
  vc_.haveMoreNewMessage = false;
  vc_.reloadMessageTable();
  vc_.pins().removeAllPinChats();
  vc_.pins().pinTableViewReloadDispatchToMainQueue(false);
  vc_.dateTipView()->hide();

  ChatRoomActions::queue()->async([row, groupId, record] {
    GroupChat::hideByGroupid(static_cast<int>(groupId));
    row->update();
    // The account's other devices clear the chat too, now or at the servicer's next start.
    ChatRoomActions::sendDeleteSyncJob({record});
  });
}

// ---- Reporting ----

void GroupHeadMenu::onReportButton() {
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!reportWindow_ && (!group || !group->groupId)) return;
  GroupIMViewController* vc = &vc_;
  chathead::showReport(vc_, reportWindow_, reportContent_, [vc, group]() -> QWidget* {
    const auto& make = GroupIMViewController::later().illegalReportViewController;
    return make ? make(*vc, true, *group->groupId) : nullptr;
  });
}
