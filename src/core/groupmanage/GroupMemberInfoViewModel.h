#pragma once
// Hands the owner role of a group or anonymous group to another member: keeping the former owner
// in the group as an ordinary member, or letting the owner leave in the same request. The owning
// window sets the loading callback (progress overlay) and the error callback (alert) first.
//
// A hand-over counts only when the service answers status 1; a failed request or any other status
// shows its error and changes nothing here. On success the group's local member list says 11 for
// the new owner and 0 for the former one at once, so the window stops offering the transfer.
// GUI thread only; replies come back on it and are dropped once the model is gone.
#include <functional>
#include <memory>

#include "core/foundation/DNMRBaseModel.h"

class Contact;
class GroupInfo;

class GroupMemberInfoViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using Completion = std::function<void()>;

  explicit GroupMemberInfoViewModel(QObject* parent = nullptr);

  // The owner role to `newOwner` (its userId); the caller stays a member. `completion` runs on
  // success only.
  void doTranferRootTo(const std::shared_ptr<Contact>& newOwner, const std::shared_ptr<GroupInfo>& group,
                       Completion completion);
  // The owner role to `newOwner` and the caller leaves: on success the group's row goes,
  // "kGroupKickNotif" {"group"} and "kChatlistDataUpdate" are posted, then `completion` runs.
  void doTranferRootAndLeaveTo(const std::shared_ptr<Contact>& newOwner, const std::shared_ptr<GroupInfo>& group,
                               Completion completion);
  // One member-list entry of the group (by "userId") gets the position; stored.
  void updateLocaGroupInfoWithlUser(qint64 userId, int position, const std::shared_ptr<GroupInfo>& group);
};
