#pragma once
// The per-account retained-message servicer: keeps the account's groups, their data, members and
// group keys in step with the service, and answers the receive servicer's group reloads.
//
// Where the code lives (one area per file, operations named with the area as prefix):
//   DNMRIMRetainMessageServicer.cpp   state, start and stop, installation, later areas' hooks
//   RetainServicerGroupSync.cpp       groupTopic_: the whole group list (mark and sweep)
//   RetainServicerGroupData.cpp       reload and apply one group's data
//   RetainServicerGroupKey.cpp        the account's copy of a group key, re-upload, new keys
//   RetainServicerGroupMembers.cpp    member lists, bots, announcement checks, renaming
//   RetainServicerSurvivalTime.cpp    groupTopic_: a group's new message survival time
//
// Operations that reach the service report through an optional completion with an integer result:
// 1 success; otherwise the transport error's code, the service's "status", or kLocalFailure. The
// completion is always called once, whatever path the operation takes. The servicer is held
// weakly by every service completion: once it is gone, replies are dropped (and the completion
// gets kServicerGone).
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/engine/ReceivingSeams.h"

class GroupInfo;
namespace database {
class Connection;
}

class DNMRIMRetainMessageServicer : public DNMRIMServicerProtocol,
                                    public engine::RetainedMessageRequests,
                                    public std::enable_shared_from_this<DNMRIMRetainMessageServicer> {
 public:
  using Ptr = std::shared_ptr<DNMRIMRetainMessageServicer>;
  using GroupInfoPtr = std::shared_ptr<GroupInfo>;
  using Done = std::function<void(qint64 result)>;

  static constexpr qint64 kSuccess = 1;
  // A step of our own failed (no database, no key, the key could not be wrapped or unwrapped).
  static constexpr qint64 kLocalFailure = -1;
  static constexpr qint64 kServicerGone = -2;
  // Group types of GroupInfo.type and of the list being applied.
  static constexpr int kGroupType = 0;
  static constexpr int kAnonymousGroupType = 1;
  // Room-changed update type of the message hub's immediate notification.
  static constexpr int kRoomChangedUpdateType = 4;

  // ---- installation and later areas (DNMRIMRetainMessageServicer.cpp) ----
  // Registers the servicer kind with DNMRIMSystem. Idempotent.
  static void install();
  // The account's running servicer, or null.
  static Ptr forAccount(const QString& accountName);
  // Start-up work of areas built later (personal remote controls, the kanban list), run after the
  // group synchronisation has been started; an empty hook is skipped.
  struct LaterAreas {
    std::function<void(DNMRIMRetainMessageServicer&)> remoteControl_getPersonalRemoteControl;
    std::function<void(DNMRIMRetainMessageServicer&)> getMyBoardsFromServer;
  };
  static void setLaterAreas(LaterAreas areas);

  DNMRIMRetainMessageServicer() = default;
  ~DNMRIMRetainMessageServicer() override;

  // Starts getAllTopicRetainMessage on the global queue.
  void launchSchedule() override;
  void terminateSchedule() override;
  // 0 made, 1 launched, 2 terminated.
  int state() const;
  // The group synchronisation, then the later areas' start-up work.
  void getAllTopicRetainMessage();
  // Network time (seconds) of the last start-up fetch; empty before it.
  std::optional<double> lastExecuteGetAnnounceAndRemoteControlTime() const;

  // The servicer's account is the signed-in one: only then are views updated.
  bool needUIUpdate() const;

  // ---- receive servicer's requests (engine::RetainedMessageRequests) ----
  // Profiles arrive with the profile area: logged and not fetched.
  void getProfileFromServerByName(const QString& accountName) override;
  void getChatRoomInfoAndUpdateByObject(const GroupInfoPtr& group) override;
  void getChatRoomMemberListAndUpdateByObject(const GroupInfoPtr& group) override;

  // ---- group list (RetainServicerGroupSync.cpp) ----
  void groupTopic_syncGroup(Done done = {});
  // Applies one list of group data records (type 0 groups, 1 anonymous groups) inside the
  // synchronisation's transaction.
  void groupTopic_syncGroupHandleChatrooms(const QJsonArray& chatrooms, database::Connection& db, int type);

  // ---- one group's data (RetainServicerGroupData.cpp) ----
  void getChatRoomInfoAndUpdateByObject(const GroupInfoPtr& group, Done done);
  // Applies records to groups stored already; never creates or deletes a group. Blocks on the
  // account's database: never from inside its queue.
  void handleDatas(const QJsonArray& datas);

  // ---- group keys (RetainServicerGroupKey.cpp) ----
  // Unwraps the account's copy of the group key and stores it for the group's key version. A copy
  // that does not unwrap is reported to the service, which hands out a new copy; the group keeps
  // its key version (and every other member its key). db: a handle of the account's write queue
  // the caller holds.
  void handleAddGroupEnryptKey(const GroupInfoPtr& group, const QString& encryptedChatKey, database::Connection& db,
                               Done done = {});
  // The same in a block of the account's write queue.
  void handleAddGroupEnryptKey(const GroupInfoPtr& group, const QString& encryptedChatKey, Done done = {});
  // Hands the group's current key to the service again, wrapped with its group public key.
  void handleNeedUploadGroupEnryptKey(const GroupInfoPtr& group, Done done = {});
  // Makes a new group key under the service's lock and uploads it; stored once accepted. The
  // handle is not used after the call returns.
  void handleNeedCreateAndUploadGroupEnryptKey(const GroupInfoPtr& group, database::Connection& db, Done done = {});

  // ---- members, bots, checks, renaming (RetainServicerGroupMembers.cpp) ----
  // memberModifyTime: milliseconds; stored only when the reply holds the group.
  void getChatRoomMemberListAndUpdateByObject(const GroupInfoPtr& group, std::optional<qint64> memberModifyTime,
                                              Done done = {});
  // Each bot {"id", "name"} becomes a bot contact, in one block of the account's write queue.
  void autoAddBotByBotID(const QJsonArray& bots);
  static bool checkAnnounceCanReceive(std::optional<qint64> type);
  static bool checkAnnounceCanSave(std::optional<qint64> type);
  // Renames the stored group from a JSON text's "title"; a text without a usable title leaves the
  // name alone.
  void updateGroupTitle(std::optional<qint64> groupId, const QString& json);
  static QStringList splitTopic(const QString& topic);

  // ---- message survival time (RetainServicerSurvivalTime.cpp) ----
  // seconds: the new survival time. Clears the group's messages older than now - seconds, brings
  // the due dates of the younger ones forward, then queues the chat-room clear job of delete sync
  // with that cut-off. Blocks on the account's write queue: never from inside it.
  void groupTopic_updateGroupDBMessage(std::optional<qint64> groupId, std::optional<qint64> seconds);

 private:
  // Posts the hub's room-changed notification for the group when the account is signed in.
  void postRoomChanged(const GroupInfoPtr& group) const;
  void applyExistingGroup(const GroupInfoPtr& group, const QJsonObject& record, database::Connection& db, int type);
  void applyNewGroup(const QJsonObject& record, database::Connection& db, int type);
  void applyData(const QJsonObject& record);

  mutable std::mutex stateMutex_;
  int state_ = 0;
  std::optional<double> lastExecuteGetAnnounceAndRemoteControlTime_;
};
