/*
 * Moves the owner role of a group to another member and reports progress, errors and success
 * through the base model's callbacks. The plain transfer sends the request itself and, on status
 * 1, corrects both members' entries in the local list. The transfer with leaving is passed to
 * ChatRoomActions, with callbacks that lead back to this model. Both paths hold the model weakly,
 * so replies that arrive after its end are dropped.
 */
#include "core/groupmanage/GroupMemberInfoViewModel.h"

#include <QPointer>

#include "core/api/ApiTypes.h"
#include "core/api/calls/GroupCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/Log.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace {

constexpr int kAnonymousGroupType = 1;

bool isAnonymous(const GroupInfo& group) {
  return group.type.value_or(0) == kAnonymousGroupType;
}

}  // namespace

GroupMemberInfoViewModel::GroupMemberInfoViewModel(QObject* parent) : DNMRBaseModel(parent) {}

void GroupMemberInfoViewModel::doTranferRootTo(const std::shared_ptr<Contact>& newOwner,
                                               const std::shared_ptr<GroupInfo>& group, Completion completion) {
  // Without both ids nothing is sent, and neither the loading callback nor `completion` runs.
  if (!newOwner || !newOwner->userId || !group || !group->groupId) {
    DLogWarn("owner transfer not sent: new owner or group incomplete");
    return;
  }
  notifyDataLoading(true);
  LoginManager& login = LoginManager::instance();
  const qint64 targetId = *newOwner->userId;
  // Taken when the request is sent, so the reply demotes the user who made the transfer even if
  // the login changes meanwhile.
  const qint64 ownUserId = login.user_id();
  QPointer<GroupMemberInfoViewModel> weakSelf(this);
  api::GroupCalls::instance().chatroom_setGroupRootWithUserName(
      login.loginAccountName(), login.token(), *group->groupId, targetId, isAnonymous(*group),
      [weakSelf, group, targetId, ownUserId, completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const qint64 status = api::replyStatus(data.json);
        platform::DispatchQueue::main()->async([weakSelf, group, targetId, ownUserId, error, status, completion] {
          if (!weakSelf) return;
          // Loading ends before the outcome is looked at, so the error, refusal and success paths
          // all clear the progress display.
          weakSelf->notifyDataLoading(false);
          if (error) {
            weakSelf->showErrorWithErrorObject(*error);
            return;
          }
          if (status != groupmembers::kStatusOK) {
            // Refused: the group keeps its owner, here as on the service.
            DLogWarn("owner transfer of group %@ refused with status %@", group->groupId.value_or(-1), status);
            weakSelf->showErrorWithErrorObject(QVariant(status));
            return;
          }
          groupmembers::reloadMemberList(group);
          // The second call builds on the list stored by the first. With entries 7 (position 11)
          // and 8 (position 0), a transfer from 7 to 8 gives 7 (11), 8 (11) and then 8 (11), 7
          // (0).
          weakSelf->updateLocaGroupInfoWithlUser(targetId, groupmembers::kPositionOwner, group);
          weakSelf->updateLocaGroupInfoWithlUser(ownUserId, groupmembers::kPositionMember, group);
          if (completion) completion();
        });
      });
}

void GroupMemberInfoViewModel::doTranferRootAndLeaveTo(const std::shared_ptr<Contact>& newOwner,
                                                       const std::shared_ptr<GroupInfo>& group, Completion completion) {
  if (!newOwner || !newOwner->userId || !group || !group->groupId) {
    DLogWarn("owner hand-over not sent: new owner or group incomplete");
    return;
  }
  QPointer<GroupMemberInfoViewModel> weakSelf(this);
  chatlist::ChatRoomActions::HandOverCallbacks callbacks;
  callbacks.dataLoading = [weakSelf](bool loading) {
    if (weakSelf) weakSelf->notifyDataLoading(loading);
  };
  callbacks.errorAlert = [weakSelf](const QString& text) {
    if (weakSelf) weakSelf->showError(text);
  };
  // The wrapper drops `completion` once the model is gone, so a closed window's callback is not
  // run.
  callbacks.completion = [weakSelf, completion = std::move(completion)] {
    if (weakSelf && completion) completion();
  };
  chatlist::ChatRoomActions::doTranferRootAndLeaveTo(newOwner, group, std::move(callbacks));
}

// Works on the list text the group holds at the time of the call; a user without an entry gets a
// new one with just the id and position.
void GroupMemberInfoViewModel::updateLocaGroupInfoWithlUser(qint64 userId, int position,
                                                            const std::shared_ptr<GroupInfo>& group) {
  if (!group) return;
  groupmembers::storeMemberList(group, groupmembers::withPosition(group->memberList, userId, position));
}
