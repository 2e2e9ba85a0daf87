#pragma once
// What members holding a role in the group do from the chat view: delete other members'
// messages for everyone, ban and release senders, set roles, remove members, hand the group to a
// new owner. Owned by the view; GUI thread only; the service calls and database writes run off
// it and their answers come back on the GUI thread while the view lives.
//
// Every action first checks that the acting identity holds a role (the service and the members'
// clients check again); the local member list follows only what the service confirmed.
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/api/ApiTypes.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/groups/GroupInfo.h"
#include "ui/chat/ChatMessageSubject.h"

class ChooseContactViewController;
class Contact;
class GroupIMViewController;
class MessageProtocol;

class GroupAdminActions {
 public:
  using Records = QList<std::shared_ptr<MessageProtocol>>;
  using ContactPtr = std::shared_ptr<Contact>;
  using Done = std::function<void(bool confirmed)>;

  // Member positions sent and read here; a ban set here is recorded as kBannedTime.
  static constexpr int kPositionMember = 0;
  static constexpr int kPositionAdmin = 9;
  static constexpr int kPositionOwner = 11;
  static constexpr qint64 kBannedTime = 9999;
  // Service statuses of a position change.
  static constexpr qint64 kStatusNoPermission = 31;
  static constexpr qint64 kStatusTooManyAdmins = 57;

  explicit GroupAdminActions(GroupIMViewController& view) : vc_(view) {}

  // Removes the messages (group messages and album photos; anything else is skipped) for
  // everyone, whoever sent them. The delete job is handed to the group sender first; once it is
  // stored each message becomes a removed-by-administrator notice here. When the job cannot be
  // handed over nothing changes and the user is told.
  void doAdminDelete(const Records& items);
  // Ban or release the sender of the message (the row's record or the album photo).
  void onBannedMember(const ChatMessageSubject& subject);
  void onUnBannedMember(const ChatMessageSubject& subject);
  // Sets or lifts the member's speaking ban on the service; the local member list follows a
  // confirmed change, a refused one is told.
  void doUpdateMember(const QString& member, bool banned, bool isAnonymous, Done done = {});
  // The member's entry (matched by "userName", an empty one when absent) gets the ban time and
  // moves to the end of the member list, which is stored.
  void updateLocaGroupInfoWithlUser(const QString& member, qint64 banExpiredTime);
  // The same by "userId" with the position.
  void updateLocaGroupInfoWithlUser(qint64 userId, int position);

  // The member card's actions on a member of this group. `done` (optional) runs on the GUI thread
  // with true once the service confirmed the change, false when it was refused, failed or not
  // sent; it does not run when the view went away first.
  void memberInfoSetAdminStateForContact(const ContactPtr& contact, bool setAdmin, Done done = {});
  void memberInfoSetBannedStateForContact(const ContactPtr& contact, bool setBanned, Done done = {});
  void memberInfoKickMemberForContact(const ContactPtr& contact, Done done = {});
  // Sets the member's position on the service; the local member list follows a confirmed change.
  void setMemberPosition(const ContactPtr& contact, int position, Done done = {});

  // The owner must appoint a new owner before leaving: asks, then offers the chooser.
  void showRootLeaveAlert(const GroupInfoPtr& group);
  // The chooser of the new owner (every member but the owner); the chosen member takes the group
  // over and the account leaves once the service confirmed.
  void showTransferRoot(const GroupInfoPtr& group);

  // The service calls; tests record them. Completions may run on any thread.
  struct Calls {
    std::function<void(const Records& rows, const GroupInfoPtr& group, std::function<void(bool published)> done)>
        sendAdminDelete;
    std::function<void(const QString& member, qint64 groupId, bool banned, bool isAnonymous, api::DataCompletion done)>
        setMemberSpeak;
    std::function<void(qint64 userId, int position, qint64 groupId, bool isAnonymous, api::DataCompletion done)>
        changeUserPosition;
    std::function<void(const ContactPtr& member, const GroupInfoPtr& group, std::function<void(qint64 status)> done)>
        kickUser;
    std::function<void(const ContactPtr& newOwner, const GroupInfoPtr& group,
                       chatlist::ChatRoomActions::HandOverCallbacks callbacks)>
        transferRootAndLeave;
  };
  // Unset members keep the real calls.
  static void setCallsForTesting(Calls calls);
  static Calls calls();

 private:
  bool mayAct(const char* action);
  void banSenderOf(const ChatMessageSubject& subject, bool banned);
  void storeMemberList(QJsonArray members);

  GroupIMViewController& vc_;
  // The new owner's chooser, in the view's chooser window while it is open.
  QPointer<ChooseContactViewController> transferChooser_;
};
