#pragma once
// The per-account retained-message servicer: keeps the account's groups, their data, members and
// group keys in step with the service, and answers the receive servicer's group reloads.
//
// Where the code lives (one area per file, operations named with the area as prefix):
//   DNMRIMRetainMessageServicer.cpp       state, start and stop, installation, later areas' hooks,
//                                         the kanban list's model, socket connect and kanban refresh
//   RetainServicerGroupSync.cpp           groupTopic_: the whole group list (mark and sweep)
//   RetainServicerGroupData.cpp           reload and apply one group's data
//   RetainServicerGroupKey.cpp            the account's copy of a group key, re-upload, new keys
//   RetainServicerGroupMembers.cpp        member lists, bots, announcement checks, renaming
//   RetainServicerSurvivalTime.cpp        groupTopic_: a group's new message survival time
//   RetainServicerNames.cpp               the constructor and its name caches: display names,
//                                         avatar keys, bubble colours, non-friend adds
//   RetainServicerProfiles.cpp            batched profile fetches, userProfile_: applying a profile
//   RetainServicerRemoteControl.cpp       remoteControl_: paging, dispatch by type, last id, the
//                                         remote controls' actions and failed controls
//   RetainServicerRemoteControlGroup.cpp  kick, close, create and invite by remote control
//   RetainServicerRemoteControlOther.cpp  leaving a group, new friends, parser failures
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
#include "core/engine/SocketServicerSeams.h"
#include "platform/DispatchQueue.h"

class BoardMeModel;
class GroupInfo;
namespace database {
class Connection;
}

class DNMRIMRetainMessageServicer : public DNMRIMServicerProtocol,
                                    public engine::RetainedMessageRequests,
                                    public engine::SocketRetainedMessages,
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
  // The later areas registered so far (to add one to them).
  static LaterAreas laterAreas();
  // The personal remote controls' fetch of the later area, for this servicer; nothing while none
  // is set.
  void remoteControl_getPersonalRemoteControl() override;

  DNMRIMRetainMessageServicer();
  ~DNMRIMRetainMessageServicer() override;

  // Starts getAllTopicRetainMessage on the global queue.
  void launchSchedule() override;
  // From here on replies and queued steps are dropped (their completions get kServicerGone): the
  // account may be logged out and its data deleted.
  void terminateSchedule() override;
  static constexpr int kStateMade = 0;
  static constexpr int kStateLaunched = 1;
  static constexpr int kStateTerminated = 2;
  int state() const;
  // The group synchronisation, then the later areas' start-up work.
  void getAllTopicRetainMessage();
  // Network time (seconds) of the last start-up fetch; empty before it.
  std::optional<double> lastExecuteGetAnnounceAndRemoteControlTime() const;

  // The servicer's account is the signed-in one: only then are views updated.
  bool needUIUpdate() const;

  // ---- receive servicer's requests (engine::RetainedMessageRequests) ----
  // Queues a batched profile fetch (RetainServicerProfiles.cpp).
  void getProfileFromServerByName(const QString& accountName) override;
  void getChatRoomInfoAndUpdateByObject(const GroupInfoPtr& group) override;
  // Also the socket's anonymous member reload (engine::SocketRetainedMessages).
  void getChatRoomMemberListAndUpdateByObject(const GroupInfoPtr& group) override;

  // ---- socket connect and kanban refresh (DNMRIMRetainMessageServicer.cpp) ----
  // The personal remote controls, unless they were fetched less than 10 whole minutes ago.
  void checkAnnounceAndRemoteControl() override;
  // On the application's activation: the kanban list, at most once per 30 seconds.
  void appDidBecomeActive();
  // The kanban model's activity changed: the hub refreshes read marks (signed-in account only).
  void onBoardDataUpdate();
  // The account's kanban list. The kanban library sits above this one, so the servicer only holds
  // the model: the application registers the maker, which makes it and starts its first load
  // (at launch, for the signed-in account only); the later area's getMyBoardsFromServer loads it
  // again. Null before launch, for another account, without a maker and after terminate.
  using BoardMeModelMaker = std::function<std::shared_ptr<BoardMeModel>(DNMRIMRetainMessageServicer&)>;
  static void setBoardMeModelMaker(BoardMeModelMaker maker);
  std::shared_ptr<BoardMeModel> boardMeModel() const;
  // Network time (seconds) of the last kanban refresh on activation; empty before one.
  std::optional<double> lastExecuteGetBoard() const;
  // The time source of the two rate limits above; the network clock unless replaced (tests).
  using Clock = std::function<double()>;
  void setClock(Clock clock);

  // ---- names, avatar keys, bubble colours, non-friend adds (RetainServicerNames.cpp) ----
  // Count limit of each of the three caches.
  static constexpr int kCacheCountLimit = 10;
  static constexpr const char* kAutoAddDone = "Done";
  // Never null: "" for no name, the account name itself when there is no contact row.
  QString getDisplayNameFromAccountName(const QString& accountName);
  // The cached display name only, never reading (for the GUI thread); nullopt on a miss.
  std::optional<QString> cachedDisplayName(const QString& accountName) const;
  // Null for the own account without an avatar; "" for others without one.
  QString getPhotoKeyFromAccountName(const QString& accountName);
  // 0: the default colour; 1 to 19 a colour of the style table.
  qint64 getTextBubbleColorFromAccountName(const QString& accountName);
  // The cached colour only, never reading (for the GUI thread); nullopt on a miss.
  std::optional<qint64> cachedTextBubbleColor(const QString& accountName) const;
  // Drops the name's display name and bubble colour.
  void removeDisplayNameCacheByName(const QString& accountName);
  void removeDisplayNameAllCache();
  // Drops cached avatar keys, so a changed photo is read again.
  void removePhotoKeyCacheByName(const QString& accountName);
  void removePhotoKeyAllCache();
  // Adds a sender without a contact row as a non-friend contact, once per name and servicer, and
  // queues its profile when a row was made. db: a handle of the account's write queue.
  void autoAddContactByName(const QString& accountName, const QString& displayName, const QString& photoKey,
                            database::Connection& db);
  // Cache state for tests and diagnostics.
  bool displayNameIsCached(const QString& accountName) const;
  bool bubbleColorIsCached(const QString& accountName) const;
  bool photoKeyIsCached(const QString& accountName) const;

  // ---- batched profile fetches, profile updates (RetainServicerProfiles.cpp) ----
  static constexpr const char* kUserProfileQueueLabel = "DNMR.DNMRIMRetainMessageServicer.userProfileQueue";
  // Names gathered within this time of the first go out in one request.
  static constexpr int kProfileBatchDelayMs = 1000;
  // Lists of this many names or more are cut into requests of kProfileChunkSize.
  static constexpr int kProfileSplitThreshold = 1000;
  static constexpr int kProfileChunkSize = 801;
  // A name a profile may be fetched for: letters, digits and ". @ _ -", not "system", no "#", "@"
  // or white space.
  static bool checkAccountNameIsValid(const QString& accountName);
  // Fetches the profiles and applies each one of the reply. done: once, after every request of
  // the list answered: 1, or the first failure's code (kLocalFailure without token or name, or
  // for an empty list). Never from the GUI thread's blocking paths: replies apply on a
  // background queue.
  void getProfileFromServerByNames(const QStringList& names, Done done = {});
  // Applies a profile record to the stored contact its "userName" names; nothing without one.
  // Reads the read-only pool and writes on the account's write queue: never from inside it.
  void userProfile_HandleReceiveJson(const QJsonObject& profile);
  void userProfile_HandleReceiveJson(const QJsonObject& profile, const QString& userName);

  // ---- group list (RetainServicerGroupSync.cpp) ----
  // One synchronisation per account at a time; it runs until the group keys it hands in are
  // answered. Requests made meanwhile are served together by one more run after it (done: once,
  // when that run has applied its list).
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

  // ---- personal remote controls ----
  //   RetainServicerRemoteControl.cpp       remoteControl_: paging, dispatch by type, last id
  //   RetainServicerRemoteControlGroup.cpp  kick, close, create and invite by remote control
  //   RetainServicerRemoteControlOther.cpp  leaving a group, new friends, parser failures
  // Controls come only from the service's queue of this servicer's account, fetched with its
  // token, and act only on that account's data (a page answered after the servicer changed
  // account is dropped). One that is malformed is logged without its content, recorded as failed,
  // and only then passed.
  using AnnouncePtr = std::shared_ptr<class Announce>;
  using LeaveCompletion = std::function<void(qint64 status, const QJsonValue& second)>;
  static constexpr int kRemoteControlFullPage = 50;
  static constexpr double kRemoteControlRetrySeconds = 3.0;
  // Account preference: the controls passed as failed, newest last ({"id", "type", "reason"}).
  static constexpr const char* kFailedRemoteControlsKey = "K_PREF_ACCOUNT_FAILED_REMOTE_CONTROLS";
  static constexpr int kFailedRemoteControlsKept = 100;
  // What the controls need of subsystems above this library (session, calls); an empty member
  // logs the control and does nothing else.
  struct RemoteControlActions {
    std::function<void(const QString& accountName)> getUserProfile;
    std::function<void(const QString& accountName)> getBindingPhone;
    std::function<void(const QJsonObject& record)> handleMissCallRemoteControl;
    std::function<void(const QJsonObject& record, const QString& accountName)> handleNotFriendCallRemoteControl;
  };
  static void setRemoteControlActions(RemoteControlActions actions);
  // One fetch of the page after the stored last id; returns at once. The body of the later-area
  // hook that remoteControl_getPersonalRemoteControl() runs.
  void remoteControl_fetchPersonalRemoteControl();
  // Dispatches the records in order and stores each one's id as the last id once it is handled or
  // recorded as failed; stops at a record it could not record.
  void remoteControlAnnounceAction(const QList<AnnouncePtr>& announces);
  // The failed controls recorded for this account.
  QJsonArray failedRemoteControls() const;
  // Handlers: false when the record is malformed (the dispatch records it as failed).
  bool processReceiveKickOrCloseByRemoteControl(const AnnouncePtr& announce);
  bool processReceiveAnonymousGroupKickOrCloseByRemoteControl(const AnnouncePtr& announce);
  bool processReceiveCreateGroupByRemoteControl(const AnnouncePtr& announce);
  bool processReceiveCreateAnonymousGroupByRemoteControl(const AnnouncePtr& announce);
  bool processReceiveInviteByRemoteControl(const AnnouncePtr& announce);
  // Takes the account out of the group on the service; the completion (main queue) gets the
  // request's code or the service's status. Nothing, not even the completion, for an empty id.
  void selfLeaveGroupId(std::optional<qint64> groupId, LeaveCompletion completion = {});
  bool foundNewFriendRemoteControl(const AnnouncePtr& announce);
  bool handleParserFailRemoteControl(const AnnouncePtr& announce);

 private:
  // Posts the hub's room-changed notification for the group when the account is signed in.
  void postRoomChanged(const GroupInfoPtr& group) const;
  // One run of the group-list synchronisation (RetainServicerGroupSync.cpp).
  struct GroupSyncRun;
  using GroupSyncRunPtr = std::shared_ptr<GroupSyncRun>;
  void groupTopic_runSync(const GroupSyncRunPtr& run);
  static void groupTopic_releaseSync(const GroupSyncRunPtr& run);
  void applyChatrooms(const QJsonArray& chatrooms, database::Connection& db, int type, const GroupSyncRunPtr& run);
  // run: the synchronisation applying the record (null outside one), which waits for the key
  // hand-ins the record asks for.
  void applyExistingGroup(const GroupInfoPtr& group, const QJsonObject& record, database::Connection& db, int type,
                          const GroupSyncRunPtr& run);
  // The new row, or null when it was not stored.
  GroupInfoPtr applyNewGroup(const QJsonObject& record, database::Connection& db, int type);
  void applyData(const QJsonObject& record);

  double now() const;
  void stopObserving();
  // Appends to the batch list on the profile queue; the first name schedules the flush.
  void queueProfileFetch(const QString& accountName);
  void flushProfileBatch();
  void sendProfileRequest(const QStringList& names, Done done);

  mutable std::mutex stateMutex_;
  int state_ = 0;
  std::optional<double> lastExecuteGetAnnounceAndRemoteControlTime_;
  std::optional<double> lastExecuteGetBoard_;
  std::shared_ptr<BoardMeModel> boardMeModel_;
  Clock clock_;
  QList<quint64> observers_;

  // The three caches and the two per-servicer memories (RetainServicerNames.cpp).
  struct NameCaches;
  std::shared_ptr<NameCaches> names_;  // made by the constructor, never null

  // Touched only on userProfileQueue_.
  QStringList keepCheckUserArray_;
  platform::DispatchQueue::Ptr userProfileQueue_ =
      platform::DispatchQueue::create(QString::fromLatin1(kUserProfileQueueLabel));
};
