#pragma once
// What the chat list does to its conversations, without widgets: favourites (asked of the
// service first), muting, leaving a group (the owner hands the group over first), deleting
// conversations locally with a delete-sync job for the account's other devices, and marking
// conversations read.
//
// Threads: call everything on the main thread. Service requests run on the service client and
// database work on the actions' serial queue (which writes through the account's write queue), so
// the GUI thread never waits on either; every completion is called on the main queue. A record
// the list shows is changed in memory on the main thread only, before the background work starts
// (the background work reads it and writes its row).
//
// Neighbours that live above this library are reached through hooks registered at start-up:
// the group manager's leave call and the read-time senders of the one-to-one and group senders.
// Until one is registered, that step is logged and skipped, never pretended.
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/chatlist/ChatListRow.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"

namespace chatlist {

class ChatRoomActions {
 public:
  static constexpr const char* kQueueLabel = "DNMR.ChatList.RoomActions";

  // Update type of the hub's immediate notification for a changed room.
  static constexpr int kRoomChangedUpdateType = 4;

  // The serial queue of the database work.
  static platform::DispatchQueue::Ptr queue();

  // ---- Requests: the text a failed reply shows ----
  // Null for a reply without error whose "status" is 1. Transport error -1009 "msg_no_network";
  // -599, -1001, -1005 "msg_timeout"; any other error "<msg_unknown_error> (<code>)"; a "status"
  // other than 1 "<msg_unknown_error> (<status>)".
  static QString requestFailureText(const std::optional<platform::Error>& error, const QJsonValue& reply);

  // ---- Favourites ----
  // The object a favourite is kept on: the room's contact or the group; none for anything else.
  using FavoriteObject = std::variant<std::monostate, ContactPtr, GroupInfoPtr>;
  static FavoriteObject favoriteObject(const ChatListRow& row);
  static bool favoriteOf(const FavoriteObject& object);
  // The service's target {"contactType": "bot" | "chatroom" | "person" | "secretbase",
  // "targetId": number}: a bot its business account id, the personal hideout the account's own
  // user id, another contact its user id, a group its id (-1 when the id is missing). nullopt
  // without an object.
  static std::optional<QVariantMap> favoriteTarget(const FavoriteObject& object);
  // Asks the service to change the favourite state. Nothing is sent (and `completion` is never
  // called) without a target; the answer is false. Otherwise `completion` runs on the main queue
  // with a null text on success or the text to show.
  using RequestCompletion = std::function<void(const QString& failureText)>;
  static bool updateFavoriteToServer(bool isFavorite, const FavoriteObject& object, RequestCompletion completion);
  // Sets the flag on the record now and writes it off the main thread; `done` on the main queue.
  static void setFavorite(const FavoriteObject& object, bool isFavorite, std::function<void()> done);

  // ---- Muting (local to this device) ----
  // Flips the group's flag, writes it, and has the hub announce the group as changed (type 4).
  static void muteGroup(const GroupInfoPtr& group, std::function<void()> done);
  // Flips the room contact's flag and writes it.
  static void muteChatRoom(const ChatRoomPtr& room, std::function<void()> done);

  // ---- Leaving a group ----
  // The account's member name in the group: its anonymous name in an anonymous group (type 1),
  // else the signed-in account's name.
  static QString memberNameInGroup(const GroupInfoPtr& group);
  // The account owns the group (position 11) and the group has more than one member.
  static bool mustAppointNewOwner(const GroupInfoPtr& group);
  // Who can take the group over: its members except the owner(s). Builds the member contacts in
  // place when they are not in: the GUI thread waits for them first (groupcontacts::whenRead).
  static QList<ContactPtr> ownerCandidates(const GroupInfoPtr& group);
  // Leave statuses after which the list reloads: 1, 2, 31, 51.
  static bool leaveStatusReloads(qint64 status);
  // The group manager's leave call (selfLeaveGroup): the completion gets the service's status or
  // the error's code. Registered by the group manager; an empty handler removes it.
  using LeaveGroupHandler =
      std::function<void(const GroupInfoPtr& group, std::function<void(qint64 status)> completion)>;
  static void setLeaveGroupHandler(LeaveGroupHandler handler);
  // Leaves through the handler; `completion` on the main queue. False (nothing asked, never
  // called) without a handler or group.
  static bool leaveGroup(const GroupInfoPtr& group, std::function<void(qint64 status)> completion);

  // The owner hands the group to `member` and leaves it, in one service call. `dataLoading` is
  // told true before and false after the call; a failure goes to `errorAlert` (its text) and
  // `completion` is not called; on success the group's row is deleted, "kGroupKickNotif"
  // {"group"} and "kChatlistDataUpdate" are posted and `completion` runs. All on the main queue.
  struct HandOverCallbacks {
    std::function<void(bool loading)> dataLoading;
    std::function<void(const QString& text)> errorAlert;
    std::function<void()> completion;
  };
  static void doTranferRootAndLeaveTo(const ContactPtr& member, const GroupInfoPtr& group, HandOverCallbacks callbacks);

  // ---- Deleting ----
  // The delete-sync record of a row: {"chatroomName": group id or peer account name, "isGroup"};
  // nullopt for a broadcast list or a row without a name.
  static std::optional<QVariantMap> deleteSyncRecord(const ChatListRow& row);
  // One conversation (the context menu): its messages are hidden, it leaves the list, "ChatBeDelete"
  // (and for a group the badge refresh) is posted, and a group or room sends its delete-sync job.
  static void deleteChat(const ChatListRow& row, std::function<void()> done);
  // Several conversations (the edit window): each group or room as above without the
  // notifications (groups ask the hub for a read update instead), then ONE delete-sync job with
  // every record. Broadcast lists are skipped.
  static void deleteChats(const QList<ChatListRow>& rows, std::function<void()> done);
  // Hands the records to the signed-in account's running web servicer as one job, or stores the
  // job for its next start. The job carries the network time. Runs on the caller's thread and
  // blocks on the account's write queue: call it on the actions' queue.
  static void sendDeleteSyncJob(const QVariantList& records);

  // ---- Marking read (the edit window) ----
  // The senders' read-time calls (sendReadTimeToSender, sendReadTimeToGroup). Registered by the
  // senders; an empty member removes that call.
  struct ReadTimeSenders {
    std::function<void(const QString& peerAccountName)> toSender;
    std::function<void(const GroupInfoPtr& group)> toGroup;
  };
  static void setReadTimeSenders(ReadTimeSenders senders);
  // Every room, and every group the account has joined, that has unread messages or unread album
  // photos is marked read, its read time is sent and its badge becomes 0. Others are untouched.
  static void readChats(const QList<ChatListRow>& rows, std::function<void()> done);
};

}  // namespace chatlist
