#pragma once
// What members holding a role in the group do from the chat view: delete other members'
// messages for everyone, ban and release senders, set roles, remove members, hand the group to a
// new owner. Owned by the view; GUI thread only; the service calls run off it.
#include <QList>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "ui/chat/ChatMessageSubject.h"

class GroupIMViewController;
class MessageProtocol;

class GroupAdminActions {
 public:
  using Records = QList<std::shared_ptr<MessageProtocol>>;

  explicit GroupAdminActions(GroupIMViewController& view) : vc_(view) {}

  void doAdminDelete(const Records& items);
  void onBannedMember(const ChatMessageSubject& subject);
  void onUnBannedMember(const ChatMessageSubject& subject);
  // The owner must appoint a new owner before leaving.
  void showRootLeaveAlert(const GroupInfoPtr& group);

 private:
  GroupIMViewController& vc_;
};
