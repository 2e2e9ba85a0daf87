#pragma once
// Group sending: the one object through which the interface sends to groups and anonymous groups,
// always as the signed-in account (in an anonymous group under the group's anonymous name).
// Entry points return at once; rows are built, stored and shown on the immediate queue in call
// order, then encrypted with the group's key and handed to the account's web servicer on the
// internal queue.
//
// Where the code lives:
//   GroupIMManager.cpp         the manager, its queues, row creation, group lookups
//   GroupIMManagerText.cpp     text-like entry points (text, quote, style, forward, postback, pin,
//                              reaction, conference call)
//   GroupIMManagerCipher.cpp   cipher choice, group keys, content keys, read-to-delete seconds
//   GroupIMManagerPublish.cpp  payload pre-processing, the group envelope, publishing, finished
//                              statuses
//   GroupIMManagerRead.cpp     group read receipts
//   GroupIMManagerNotice.cpp   post notices
//   GroupIMManagerControl.cpp  delete for everyone and edits
//   GroupIMManagerBatch.cpp    batch publishing of built rows and album photos
//   GroupIMManagerForwardBuild.cpp forward builders (rows made now, published as a batch)
//   GroupIMManagerResend.cpp   user resend and cancel, reprocessing after a reconnect
//   GroupIMManagerForward.cpp  forwarding and safe-box sends, GIFs by key
//   GroupIMManagerPhoto.cpp    photos, picked media batches and albums, album photo publishing
//   GroupIMManagerGif.cpp      GIF photos and GIF messages
//   GroupIMManagerMedia.cpp    video, file and voice entry points and their publishing
//   GroupIMManagerSticker.cpp  stickers and contact cards
//   GroupIMManagerMediaSupport.cpp  the shared media publish step, installation of the seams
//   GroupIMManagerMembership.cpp  joining, blocking, leaving and renaming groups
//   GroupIMManagerCreate.cpp   new groups, sub-groups and temporary groups with their first key
//   GroupIMManagerInvite.cpp   inviting people and bots, removing members
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/DispatchQueue.h"

class GroupChat;
class GroupInfo;
class MessageProtocol;
class PostMessageCommentInfo;
class PostMessageInfo;
// Media sending.
class AlbumMedia;
class QImage;
class QUrl;
namespace filetransfer {
class MediaUploadObject;
}

class GroupIMManager {
 public:
  using GroupChatPtr = std::shared_ptr<GroupChat>;
  using GroupInfoPtr = std::shared_ptr<GroupInfo>;

  static constexpr const char* kInternalQueueLabel = "DNMR.Manager.GROUPIM";
  static constexpr const char* kImmediateQueueLabel = "DNMR.Manager.GROUPIM.Immediate";
  static constexpr const char* kSaveMessageQueueLabel = "DNMR.Manager.GROUPIM.ImmediateSaveReceiveMessage";
  static constexpr const char* kMessageExpiredCheckQueueLabel = "DNMR.Manager.GROUPIM.MessageExpiredCheck";

  // Cipher codes of group payloads: the key-table key of the group id, or the group's own key.
  static constexpr int kHashTypeTableKey = 6;
  static constexpr int kHashTypeGroupKey = 9;
  // Read modes of group read receipts: normal, or silent for groups of kSilentReadMembers or more.
  static constexpr int kReadModeNormal = 0;
  static constexpr int kReadModeSilent = 2;
  static constexpr int kSilentReadMembers = 101;

  // ---- the manager (GroupIMManager.cpp) ----
  static GroupIMManager& instance();

  platform::DispatchQueue::Ptr internalQueue() const { return internalQueue_; }
  platform::DispatchQueue::Ptr immediateQueue() const { return immediateQueue_; }
  platform::DispatchQueue::Ptr saveMessageQueue() const { return saveMessageQueue_; }
  platform::DispatchQueue::Ptr messageExpiredCheckQueue() const { return messageExpiredCheckQueue_; }
  // Nothing is cached by the manager.
  void clearCache() {}

  // The group from the receive servicer's cache, else the database; null when not stored. Runs on
  // the signed-in account's write queue and waits for it: never from inside it.
  GroupInfoPtr getGroupInfoFromCacheOrDB(std::optional<qint64> groupId);
  // The receiver of group envelopes and read receipts: always "*".
  static QString createReceiverStringByGroup(const GroupInfoPtr& group);

  // Makes and stores an own pending row of the group (runs on the caller's queue). Null, with
  // nothing stored, for an anonymous group without an anonymous name or when the insert fails.
  GroupChatPtr createGroupChatWithMediaInfo(const QJsonObject& mediaInfo, int sendStatus, int messageType,
                                            std::optional<qint64> groupID, const GroupInfoPtr& groupInfo,
                                            bool disableReadToDelete = false);

  // ---- text-like entry points (GroupIMManagerText.cpp) ----
  // Blank texts are not sent (a conference-call notice excepted); information objects that are
  // missing make the call do nothing. mentions: account names, or the single "*" for everybody.
  // Told on the immediate queue whether the text's row was stored, as soon as it is (or is not).
  using StoredHandler = std::function<void(bool stored)>;
  void sendMessage(const QString& text, std::optional<qint64> groupId);
  // quoteChat: any message record or null.
  void sendMessage(const QString& text, std::optional<qint64> groupId,
                   const std::shared_ptr<MessageProtocol>& quoteChat, const std::optional<QStringList>& mentions,
                   const std::optional<QJsonObject>& customStyleInfo, StoredHandler onStored = {});
  void sendMessageQuoteInfo(const QString& text, std::optional<qint64> groupId,
                            const std::optional<QJsonObject>& quoteInfo, const std::optional<QStringList>& mentions,
                            const std::optional<QJsonObject>& customStyleInfo);
  // forwardFrom: the first sender's account name, or null.
  void sendMessageForwardFrom(const QString& text, std::optional<qint64> groupId,
                              const std::optional<QJsonObject>& quoteInfo,
                              const std::optional<QJsonObject>& customStyleInfo, const QString& forwardFrom);
  void sendMessagePostbackInfo(const QString& text, std::optional<qint64> groupId, const QJsonValue& postbackInfo);
  void sendMessagePinInfo(const QString& text, std::optional<qint64> groupId,
                          const std::optional<QJsonObject>& pinInfo);
  // The text is not used: a reaction carries only its information.
  void sendMessageFeedbackInfo(const QString& text, std::optional<qint64> groupId,
                               const std::optional<QJsonObject>& feedbackInfo);
  void sendMessageConferenceCallInfo(const QString& text, std::optional<qint64> groupId,
                                     const std::optional<QJsonObject>& callInfo);
  // The common tail of the text family.
  void sendMessage(const QString& text, std::optional<qint64> groupId, int messageType,
                   const std::optional<QJsonObject>& extraInfo, const std::optional<QStringList>& mentions,
                   StoredHandler onStored = {});

  // ---- cipher choice and keys (GroupIMManagerCipher.cpp) ----
  // kHashTypeGroupKey when the group encrypts with its own stored key of its current version,
  // else kHashTypeTableKey.
  int getHashType(const GroupInfoPtr& group);
  // The 64-character key that belongs to the group's cipher code; null without a usable key.
  QString getGroupEncryptKey(const GroupInfoPtr& group);
  // 40 lower-case hex digits, new every second.
  static QString createHashContentKey(const QString& accountName, std::optional<qint64> groupID);
  // The group's read-to-delete seconds when switched on, else 0.
  static double readToDeleteSecondForGroup(const GroupInfoPtr& group);
  static QStringList splitTopic(const QString& topic);

  // ---- publishing (GroupIMManagerPublish.cpp) ----
  // Each queues the publish on the internal queue and returns at once; notify is not used.
  void publishChatToServer(const GroupChatPtr& row, const QString& customReceiver, bool notify,
                           const std::optional<QStringList>& mentions);
  void publishChatToServer(const GroupChatPtr& row, const QString& customReceiver, bool notify, bool isEdited);
  void publishChatToServer(const GroupChatPtr& row, const QString& customReceiver, bool notify, bool isEdited,
                           const std::optional<QStringList>& mentions);
  // The plain text that is encrypted for the row; null when the row yields none.
  QString messageSendPreProcess(const GroupChatPtr& row);
  static int getSendStatusFinishSending(const std::shared_ptr<MessageProtocol>& row);
  // The group envelope of a row (exposed for the senders of later kinds and for tests).
  // cipherText: the encrypted payload; contentKey: this publish's content key.
  QJsonObject singleEnvelope(const GroupChatPtr& row, const GroupInfoPtr& group, const QString& cipherText,
                             int hashType, const QString& contentKey, const QString& customReceiver, bool isEdited,
                             const std::optional<QStringList>& mentions);

  // ---- read receipts (GroupIMManagerRead.cpp) ----
  // date: seconds since 1970; the network time when the work runs when missing.
  void sendReadTimeToGroup(const GroupInfoPtr& group, std::optional<double> date);
  // The network time of the call.
  void sendReadTimeToGroup(const GroupInfoPtr& group);
  // No burn-time receipt is sent for groups.
  void sendBurnTimeToGroup(const GroupInfoPtr& group);

  // ---- post notices (GroupIMManagerNotice.cpp) ----
  // Missing information or group: logged, nothing stored.
  void sendPostAddMessage(const std::shared_ptr<PostMessageInfo>& info, const GroupInfoPtr& group);
  void sendPostShareMessage(const std::shared_ptr<PostMessageInfo>& info, const GroupInfoPtr& group);
  void sendPostCommentMessage(const std::shared_ptr<PostMessageCommentInfo>& info, const GroupInfoPtr& group);

  // ---- delete for everyone and edits (GroupIMManagerControl.cpp) ----
  // Each queues its work on the internal queue and returns at once. The completion is always
  // called, on the internal queue: false when nothing could be handed over (the interface shows
  // the control failed and may send it again); no stored message is changed then.
  using ControlCompletion = std::function<void(bool published)>;
  // rows: GroupChat rows or AlbumMedia photos. true once the job is stored (it goes out to the
  // group's message box until the service takes it, also after a restart; without a running web
  // servicer it waits for the next delete-sync run).
  void sendDeleteMessages(const QList<std::shared_ptr<MessageProtocol>>& rows, const GroupInfoPtr& group,
                          ControlCompletion completion = {});
  // An admin delete names every given row, whoever sent it, and says so in the envelope.
  void sendDeleteMessages(const QList<std::shared_ptr<MessageProtocol>>& rows, const GroupInfoPtr& group,
                          bool isAdminDelete, ControlCompletion completion = {});
  // The "delete_msgs" text: the rows of ownName (all rows for an admin delete); "[]" when none.
  static QString deleteMsgsStringFormMessages(const QList<std::shared_ptr<MessageProtocol>>& rows,
                                              const QString& ownName, bool isAdminDelete);
  // Publishes the new text of an own text row as an edit. The row (and the caller's record) takes
  // the text only once the service confirmed the edit; true then. false when it could not be
  // published or was not confirmed while the engine still resends it.
  void sendEditMessage(const GroupChatPtr& row, const GroupInfoPtr& group, const QString& newContent,
                       ControlCompletion completion = {});
  // Tests: seconds an edit waits for the service's confirmation (nullopt: the engine's resend
  // lifetime plus a little).
  static void setEditConfirmWaitForTesting(std::optional<double> seconds);

  // ---- media sending (GroupIMManagerPhoto/Gif/Media/Sticker.cpp, GroupIMManagerMediaSupport.cpp) ----
  // Entry points prepare their files in the signed-in account's media folder, store the pending
  // row, show it and hand it to the transfer hub (or, without files, to its publish step), all on
  // the immediate queue. Publish steps run on the internal queue; each reads what it needs there,
  // so none of them blocks the caller. A row that is still sending 302 s after its time is not
  // published: it waits for a user resend.
  using MediaRowPtr = std::shared_ptr<MessageProtocol>;
  static constexpr qint64 kMaxGifDataLength = 10485760;
  static constexpr int kMaxAlbumItems = 10;
  // Hands finished group uploads to the publish steps below and fills the reprocessing at
  // reconnect (installReprocessing). Idempotent.
  static void install();
  // The lifetime of a delivered row: the default, or the group's shorter non-zero lifetimes
  // (GroupIMManagerPublish.cpp).
  static double messageLifetime(const GroupInfo& group);

  // Photos and albums (GroupIMManagerPhoto.cpp). A null image sends nothing.
  void sendPhoto(const QImage& image, std::optional<qint64> groupId, const QString& msg);
  // One item, unGroupSend, burn-after-reading or any caption: one message per item; otherwise
  // albums of at most kMaxAlbumItems photos (videos always go singly).
  void sendMediaObjects(const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects,
                        std::optional<qint64> groupId, bool unGroupSend);
  void sendPhotoMessageInfoByChat(const MediaRowPtr& row);
  void sendPhotoMessageInfoByChatID(qint64 chatId);
  void sendAlbumMediaMessageInfoByAlbumeMediaId(qint64 albumMediaId);
  // The photo leaves its album and is sent again as an image message with its stored keys.
  void userResendAlbumMedia(const std::shared_ptr<AlbumMedia>& media, const GroupInfoPtr& group);

  // GIFs (GroupIMManagerGif.cpp). GIF data that is missing or longer than kMaxGifDataLength goes
  // out as a photo of the still.
  void sendGIFPhoto(const QImage& image, const QByteArray& gifData, const QString& msg, std::optional<qint64> groupId);
  void sendGIFMessageInfoByChat(const MediaRowPtr& row);

  // Video, file and voice (GroupIMManagerMedia.cpp).
  void sendVideo(const QUrl& videoURL, std::optional<qint64> groupId);
  // The content always comes from the file at the URL; the data only has to be present.
  void sendVideoByData(const QByteArray& videoData, const QUrl& pathUrl, std::optional<qint64> groupId);
  void sendFile(const QUrl& fileURL, std::optional<qint64> groupId);
  // Recording voice messages for groups does not exist: logged, nothing is sent.
  void sendVoice(const QString& fileName, double voiceRecorderTime, std::optional<qint64> groupId);
  void sendVoiceMessageInfoByChatID(qint64 chatId);
  void sendVideoMessageInfoByChatID(qint64 chatId);
  void sendFileMessageInfoByChat(const MediaRowPtr& row);
  void sendFileMessageInfoByChatID(qint64 chatId);

  // Stickers and contact cards (GroupIMManagerSticker.cpp); published at once. quoteChat: any
  // message record or null.
  void sendSticker(const QJsonObject& sticker, const MediaRowPtr& quoteChat, std::optional<qint64> groupId);
  void sendContactInfoWithContactAccountName(const QString& contactAccountName, std::optional<qint64> groupId);
  void sendStickerMessageInfoByChat(const MediaRowPtr& row);
  void sendContactInfoMessageInfoByChat(const MediaRowPtr& row);

  // ---- batch publishing, forward builders, resend and forwarding (GroupIMManagerBatch.cpp,
  //      GroupIMManagerForwardBuild.cpp, GroupIMManagerResend.cpp, GroupIMManagerForward.cpp) ----
  // Batch publishing (GroupIMManagerBatch.cpp). rows: GroupChat rows and AlbumMedia photos of one
  // group, at most ten; notify is not used. All rows share one content key and go out in one
  // request. The completion runs once when the request ended (false and a reason when nothing was
  // sent or the request failed) and once more per delivered row (true, "success"); only delivered
  // rows are finished, the others stay pending for the resend paths.
  using BatchCompletion = std::function<void(bool success, const QString& text)>;
  void publishChatsToServer(const QList<MediaRowPtr>& rows, bool notify, BatchCompletion completion);

  // Forward builders (GroupIMManagerForwardBuild.cpp), run on the caller's queue (never the GUI
  // thread, never inside the account's write queue): the row is stored with local copies of the
  // source's files, made the group's last message and shown, but not published (the caller hands
  // the rows to publishChatsToServer). extraInfo's entries ("forward_from", ...) replace the
  // source's forward marks. Null when nothing is made (no media info for a kind other than text,
  // a card without "user_name", an anonymous group without an anonymous name).
  GroupChatPtr createMessage(const QString& text, std::optional<qint64> groupId, int messageType,
                             const std::optional<QJsonObject>& mediaInfo, const std::optional<QJsonObject>& extraInfo,
                             int contactIndex);
  // One photo of a forwarded album: the stored item, joined to the album row of album id
  // "F_<contactIndex>_<album_id>" (made with the first photo). Null when nothing could be stored.
  std::shared_ptr<AlbumMedia> createAlbumMessage(const QString& text, std::optional<qint64> groupId, int messageType,
                                                 const std::optional<QJsonObject>& mediaInfo,
                                                 const std::optional<QJsonObject>& extraInfo, int contactIndex);

  // Resend and cancel (GroupIMManagerResend.cpp); each places one task on the internal queue and
  // reads the row again there. Own rows (in anonymous groups: written under the group's anonymous
  // name) of this device are resent; only rows under the account's own name have their upload
  // cancelled; only rows not written on this device have their download cancelled.
  void userResendChat(const MediaRowPtr& chat);
  void userCancelUploadChat(const MediaRowPtr& chat);
  void userCancelDownloadChat(const MediaRowPtr& chat);
  // Drives again every own row of this device younger than 302 s that stopped before its upload or
  // publishing ended, in groups and anonymous groups (the web socket connected again).
  void reprocessUncompletedMessage();
  // Fills the sign-in manager's group reprocessing at reconnect. Idempotent.
  static void installReprocessing();

  // Forwarding and safe-box sends (GroupIMManagerForward.cpp). Each returns at once; on the
  // immediate queue the source's files are copied into the media folder under new names (kept
  // items: from the safe-box folder), the row is stored at the given status, shown and handed to
  // its kind's publish step, which reuses the source's storage keys. forwardFrom: the source's
  // account name, or null for no forward mark.
  void sendImageTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                             const QJsonObject& mediaInfo, const QString& forwardFrom);
  void sendVoiceTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                             const QJsonObject& mediaInfo, const QString& forwardFrom);
  void sendVideoTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                             const QJsonObject& mediaInfo, const QString& forwardFrom);
  void sendFileTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus, const QJsonObject& mediaInfo,
                                            const QString& forwardFrom);
  void sendKeepImageTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                 const QJsonObject& mediaInfo, const QString& forwardFrom);
  void sendKeepVoiceTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                 const QJsonObject& mediaInfo, const QString& forwardFrom);
  void sendKeepVideoTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                 const QJsonObject& mediaInfo, const QString& forwardFrom);
  // One media info per photo. One photo, or a group with read-to-delete on: single images.
  void sendAlbumTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                             const QList<QJsonObject>& mediaInfos, const QString& forwardFrom);
  // A stored GIF by its key; nothing without a key or a group.
  void sendGIF(const QString& gifKey, std::optional<qint64> groupId);

  // ---- membership and creation (GroupIMManagerMembership/Create/Invite.cpp) ----
  // The account's own membership changes, new groups and member changes, each one service call and
  // then the local records. Entry points return at once and read the session and the database off
  // the caller's thread. Completions get a result code: kMembershipSuccess, else the transport
  // error's code, the service's integer "status" or kMembershipLocalFailure; every completion is
  // called once, whatever path the operation takes.
  static constexpr qint64 kMembershipSuccess = 1;
  // A step of our own failed: no signed-in account, the key could not be wrapped, nobody to invite.
  static constexpr qint64 kMembershipLocalFailure = -1;
  // The create call failed other than by a refusal, or its success reply named no group.
  static constexpr qint64 kCreateGroupFailCode = -1004;
  static constexpr const char* kCreateGroupFailMessage = "Create Group Fail, Acc Sys API error";
  using ContactPtr = std::shared_ptr<class Contact>;
  // (code, value): value is undefined unless an operation says otherwise.
  using MembershipCompletion = std::function<void(qint64 code, const QJsonValue& value)>;

  // Joining, blocking, leaving, renaming (GroupIMManagerMembership.cpp). Accept, block, leave
  // (except sub-groups) and rename complete on the main queue; accept reports the reply's status
  // (0 when the call failed).
  void acceptGroup(const GroupInfoPtr& group, MembershipCompletion completion);
  void blockGroup(const GroupInfoPtr& group, MembershipCompletion completion);
  // Anonymous groups, sub-groups (a main group id other than 0) and other groups each their way.
  void selfLeaveGroup(const GroupInfoPtr& group, MembershipCompletion completion);
  // Without an id nothing happens and the completion is not called.
  void selfLeaveGroupId(std::optional<qint64> groupId, MembershipCompletion completion);
  // Sub-groups: no local record changes; completion on a background queue with the reply as value.
  void selfLeaveSubGroupId(std::optional<qint64> subGroupId, MembershipCompletion completion);
  void selfJoinSubGroupId(std::optional<qint64> subGroupId, MembershipCompletion completion);
  // The value is the new name on success. The stored name waits for the group's next data.
  void changeGroupName(const QString& name, const GroupInfoPtr& group, MembershipCompletion completion);

  // New groups (GroupIMManagerCreate.cpp). Completion (result, group, message, kind) on a
  // background queue: (1, the stored row, null, 0) on success; otherwise a null row, kind 2 and
  // the refusal's status and message, kCreateGroupFailCode and kCreateGroupFailMessage, or the
  // public-key call's error code or status, or kMembershipLocalFailure when the key was not wrapped
  // or the new group's row was not stored.
  using CreateGroupCompletion =
      std::function<void(qint64 result, const GroupInfoPtr& group, const QString& message, int kind)>;
  struct CreateGroupOptions {
    QString title;
    QList<ContactPtr> invitees;
    qint64 sendDeleteSeconds = 0;
    qint64 adminLevel = 0;
    QString avatarObjId, backgroundObjId;    // ids of images already uploaded; null when none
    std::optional<float> speakingFrequency;  // seconds
    bool switchChat = true;
  };
  // mainGroupId: given for a sub-group.
  void createGroupWithTitle(const CreateGroupOptions& options, std::optional<qint64> mainGroupId,
                            bool isPrivateSubGroup, CreateGroupCompletion completion);
  // A group without a key that the service disbands at disbandTimestamp (milliseconds).
  void createTempGroupWithTitle(const CreateGroupOptions& options, std::optional<qint64> disbandTimestamp,
                                CreateGroupCompletion completion);
  // "a:2;b:2;c:2": the signed-in account, then each invitee, every one with status 2.
  static QString createDefaultMemberList(const QList<ContactPtr>& invitees);

  // Inviting and removing (GroupIMManagerInvite.cpp). Bots one by one, people in one call carrying
  // the group's current key wrapped for the service. The invitation completes once, on the internal
  // queue: 1 when everybody was added, else the first failure's code; nobody given is a local
  // failure. The member list is reloaded when someone was added.
  void inviteUser(const QList<ContactPtr>& contacts, const GroupInfoPtr& group, MembershipCompletion completion);
  // Completion on a background queue, on the main queue when no public key was had (0).
  void addUsers(const QList<ContactPtr>& contacts, const GroupInfoPtr& group, MembershipCompletion completion);
  void addBot(const ContactPtr& bot, const GroupInfoPtr& group, MembershipCompletion completion);
  // Anonymous groups by the members' anonymous names (value undefined); other groups hand on the
  // reply. The member list is reloaded after the completion, whatever the result.
  void kickUser(const QList<ContactPtr>& members, const GroupInfoPtr& group, MembershipCompletion completion);

 private:
  GroupIMManager();
  GroupIMManager(const GroupIMManager&) = delete;
  GroupIMManager& operator=(const GroupIMManager&) = delete;

  platform::DispatchQueue::Ptr internalQueue_;
  platform::DispatchQueue::Ptr immediateQueue_;
  platform::DispatchQueue::Ptr saveMessageQueue_;
  platform::DispatchQueue::Ptr messageExpiredCheckQueue_;
};
