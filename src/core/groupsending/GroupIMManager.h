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
  // nothing stored, for an anonymous group without an anonymous name.
  GroupChatPtr createGroupChatWithMediaInfo(const QJsonObject& mediaInfo, int sendStatus, int messageType,
                                            std::optional<qint64> groupID, const GroupInfoPtr& groupInfo,
                                            bool disableReadToDelete = false);

  // ---- text-like entry points (GroupIMManagerText.cpp) ----
  // Blank texts are not sent (a conference-call notice excepted); information objects that are
  // missing make the call do nothing. mentions: account names, or the single "*" for everybody.
  void sendMessage(const QString& text, std::optional<qint64> groupId);
  // quoteChat: any message record or null.
  void sendMessage(const QString& text, std::optional<qint64> groupId,
                   const std::shared_ptr<MessageProtocol>& quoteChat, const std::optional<QStringList>& mentions,
                   const std::optional<QJsonObject>& customStyleInfo);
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
                   const std::optional<QJsonObject>& extraInfo, const std::optional<QStringList>& mentions);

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

 private:
  GroupIMManager();
  GroupIMManager(const GroupIMManager&) = delete;
  GroupIMManager& operator=(const GroupIMManager&) = delete;

  platform::DispatchQueue::Ptr internalQueue_;
  platform::DispatchQueue::Ptr immediateQueue_;
  platform::DispatchQueue::Ptr saveMessageQueue_;
  platform::DispatchQueue::Ptr messageExpiredCheckQueue_;
};
