#pragma once
// The per-account receive servicer: turns the message-box pages that the engine fetches into
// stored messages, decrypts them, applies read receipts and asks for missing keys.
//
// Where the code lives (one area per file, operations named with the area as prefix):
//   DNMRIMMessageReceiveServicer.cpp   state, queues, caches, automatic adding, timer, start/stop
//   ReceiveServicerInstall.cpp         registration with the engine and the session
//   ReceiveServicerPrepare.cpp         preparePage: decrypting a page ahead of its unit of work
//   ReceiveServicerPatchReceive.cpp    patchReceive_: entries per topic kind
//   ReceiveServicerProcess.cpp         process_: one-to-one envelope processing
//   ReceiveServicerReadTime.cpp        processMessage_: read receipts and due dates
//   ReceiveServicerEdit.cpp            process_: edit and delete-for-everyone envelopes
//   ReceiveServicerReaction.cpp        decodeSuccess_: reaction payloads
//   ReceiveServicerDecodeSuccess.cpp   decodeSuccess_: decrypted payloads by kind (text, pin, card)
//   ReceiveServicerMediaImage.cpp      decodeSuccess_: image payloads and album photos
//   ReceiveServicerMediaFiles.cpp      decodeSuccess_: voice, video and file payloads, finishing steps
//   ReceiveServicerMediaGif.cpp        decodeSuccess_: GIF and sticker payloads
//   ReceiveServicerMediaNotice.cpp     decodeSuccess_: post and album notices
//   ReceiveServicerMediaKanban.cpp     decodeSuccess_: kanban and card notices
//   ReceiveServicerMediaSupport.cpp    pieces the media handlers share, the kanban reload hook
//   ReceiveServicerMediaComplete.cpp   downloadSuccess_: finishing received photo, video, voice rows
//   ReceiveServicerDecode.cpp          decode_: decryption by cipher code
//   ReceiveServicerKey.cpp             key_: fetching, requesting and answering peer keys
//   ReceiveServicerRedo.cpp            redo: re-trying undecoded messages
//   ReceiveServicerControlKeys.cpp     announcement_: activity notices, key saves and requests
//   ReceiveServicerCalls.cpp           decodeSuccess_: conference-call and call-history payloads
//   ReceiveServicerReminder.cpp        process_: reminders and unread reminders
//   ReceiveServicerGroupEntry.cpp      patchReceive_: group and anonymous-group pages
//   ReceiveServicerGroupReadTime.cpp   processGroupMessage_: group read times, burn and due dates
//   ReceiveServicerGroupProcess.cpp    processGroupMessage_: group content messages
//   ReceiveServicerGroupControl.cpp    processGroup_: group deletes, edits, reminders, system notices
//   ReceiveServicerControlSupport.h    pieces the one-to-one and group processing share
//   ReceiveKindRules.h                 how each content kind is stored, one-to-one and group
//   ReceivePageChecks.h                what the checks of a page's rows read, read once a page
//
// Queues: entries and payload handlers run on the account's write queue inside the engine's unit
// of work and use its handle; they never open that queue again. Follow-up work goes to the
// internal queue (dropped at termination), auto-delete work to the message-delete queue. The
// caches and the key markers are guarded by one mutex each, so the views may empty them from the
// main queue while a batch reads them.
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/database/records/ReadReceiptMark.h"
#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/engine/EnvelopeFields.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/engine/SocketServicerSeams.h"
#include "core/receiving/ReceiveDecryptMemo.h"
#include "core/receiving/ReceivePageChecks.h"
#include "platform/DispatchQueue.h"

class Chat;
class ChatRoom;
class Contact;
class GroupChat;
class GroupInfo;
class MessageProtocol;
namespace foundation {
class BlockTimer;
}

// Auto-delete of messages whose due date passed; registered by the auto-delete subsystem.
class ReceiveAutoDelete {
 public:
  virtual ~ReceiveAutoDelete() = default;
  virtual void autoDelete_StartLaunch() = 0;
  virtual void autoDelete_timerFire() = 0;
  virtual void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& row) = 0;
  // At the servicer's termination: later steps do nothing, and a step under way has finished when
  // this returns (its database work must not outlive the account's database).
  virtual void autoDelete_terminate() {}
};

class DNMRIMMessageReceiveServicer : public DNMRIMServicerProtocol,
                                     public engine::MessageBoxReceiver,
                                     public engine::SocketReadReceipts,
                                     public std::enable_shared_from_this<DNMRIMMessageReceiveServicer> {
 public:
  using Ptr = std::shared_ptr<DNMRIMMessageReceiveServicer>;
  using RowPtr = std::shared_ptr<MessageProtocol>;
  using ChatPtr = std::shared_ptr<Chat>;
  using ChatRoomPtr = std::shared_ptr<ChatRoom>;
  using GroupInfoPtr = std::shared_ptr<GroupInfo>;

  static constexpr const char* kSyncQueueLabel = "DNMR.DNMRIMMessageReceiveServicer.syncQueue";
  static constexpr const char* kInternalQueueLabel = "DNMR.DNMRIMMessageReceiveServicer.internal";
  static constexpr const char* kSaveMessageQueueLabel = "DNMR.DNMRIMMessageReceiveServicer.saveMessage";
  static constexpr const char* kMessageDeleteQueueLabel =
      "DNMR.DNMRIMMessageReceiveServicer.messageDeleteDispatchQueue";

  // ---- installation (ReceiveServicerInstall.cpp) ----
  // Registers the servicer kind with DNMRIMSystem, its auto-delete (replacing any factory set
  // before), the due-date list with the records and the redo of undecoded rows with the session's
  // reconnect handlers. Idempotent.
  static void install();
  // The signed-in account's receive servicer, or null.
  static Ptr forAccount(const QString& accountName);
  // How auto-delete is made for a servicer; null factory: nothing is deleted at its due date.
  using AutoDeleteFactory = std::function<std::shared_ptr<ReceiveAutoDelete>(DNMRIMMessageReceiveServicer&)>;
  static void setAutoDeleteFactory(AutoDeleteFactory factory);

  // ---- core (DNMRIMMessageReceiveServicer.cpp) ----
  DNMRIMMessageReceiveServicer();
  ~DNMRIMMessageReceiveServicer() override;

  void launchSchedule() override;
  // From here on replies and queued steps are dropped: the account may be logged out and its
  // data deleted.
  void terminateSchedule() override;
  bool isTerminated() const;
  void onSecTimer();
  bool isTimerRunning() const;

  // The servicer's account is the signed-in one: only then are views updated.
  bool needUIUpdate() const;
  static QStringList splitTopic(const QString& topic);

  // The row's stored twin (hidden rows included) is a deletion mark (kind 400).
  bool checkChatBeDelete(const RowPtr& row, database::Connection& db);
  // Deletes the row's stored twin (hidden rows included); other classes are ignored.
  void deleteChat(const RowPtr& row, database::Connection& db);
  void showInAppNotification(const RowPtr& row);

  GroupInfoPtr getGroupInfoFromCacheOrDB(std::optional<qint64> groupId, database::Connection& db);
  ChatRoomPtr getChatroomFromCacheOrDB(std::optional<qint64> roomId, database::Connection& db);
  ChatRoomPtr getChatroomFromCacheOrDBByName(const QString& accountName, database::Connection& db);
  // The group's own key of one key version: null text when the cache was never made or holds
  // nothing for that group and version. Removal drops every version of the group.
  QString getGroupEncryptKeyCache(std::optional<qint64> groupId, std::optional<qint64> keyVersion) const;
  void setGroupEncryptKeyCache(qint64 groupId, qint64 keyVersion, const QString& key);
  void removeChatroomCache(std::optional<qint64> roomId);
  void removeGroupInfoCache(std::optional<qint64> groupId);
  void removeGroupEncryptKeyCache(std::optional<qint64> groupId);
  // Empties the room, group and group-key caches and the names already auto-added: after a page
  // was rolled back they may name rows that were never kept.
  void forgetPageCaches();

  void autoAddContactByName(const QString& accountName, const QString& displayName, const QString& photoKey,
                            std::optional<qint64> userId, database::Connection& db);
  void autoAddContactByName(const QString& accountName, const QString& displayName, const QString& photoKey,
                            database::Connection& db);
  // Opens the account's write queue itself; never from inside it.
  void autoAddContactByName(const QString& accountName, const QString& displayName, const QString& photoKey);
  void autoAddContactByName(const QString& accountName, const QString& displayName);
  // Group type 0 a group, 1 an anonymous group. False when the group was missing and its row was
  // not stored.
  [[nodiscard]] bool autoAddGroupID(std::optional<qint64> groupId, int groupType, database::Connection& db);
  [[nodiscard]] bool autoAddGroupID(std::optional<qint64> groupId, int groupType);

  QStringList remindOthersArray();
  void setRemindOthersArray(const QStringList& keys);

  platform::DispatchQueue::Ptr internalQueue() const;
  platform::DispatchQueue::Ptr messageDeleteDispatchQueue() const { return messageDeleteDispatchQueue_; }
  // Runs a task on the internal queue holding the servicer weakly; nothing after termination
  // (tasks queued before it are dropped too).
  void asyncOnInternalQueue(std::function<void(DNMRIMMessageReceiveServicer&)> task);
  // The servicer a reply goes on with: null once it is gone or terminated.
  static Ptr runningServicer(const std::weak_ptr<DNMRIMMessageReceiveServicer>& weak);
  std::shared_ptr<ReceiveAutoDelete> autoDeleteArea() const { return autoDelete_; }
  // The checks of the page whose unit of work runs on the calling thread; null outside one.
  receiving::PageChecks* pageChecks() const { return pageSlot_.current(); }
  receiving::PageSlot& pageSlot() { return pageSlot_; }

  // ---- entries (ReceiveServicerPatchReceive.cpp) ----
  // A page is taken whole or not at all: an entry answers false as soon as one of the page's rows
  // was not stored, and the engine rolls the page's unit of work back. The operations below that
  // answer a bool answer false for such a failed store; a record they drop on purpose is no failure.
  bool patchReceive_receiveMessageBox(const engine::FetchedPage& page, const QString& topic,
                                      database::Connection& db) override;
  // Decrypts the page's one-to-one and group envelopes ahead of its unit of work, with keys read
  // on the read-only pool (ReceiveServicerPrepare.cpp). The unit takes a payload only when the key
  // it reads itself is the one the payload was opened with.
  void preparePage(const engine::FetchedPage& page, const QString& topic) override;
  receiving::DecryptMemo& decryptMemo() { return decryptMemo_; }
  // What became of a row offered to be stored once decoded (decode_storeDecoded*).
  enum class DecodedAhead { NotTaken, Stored, NotStored };
  // The payload of a stored row: decrypted ahead with this key, or else decrypted now.
  QString openCipher(const QString& cipher, const QString& contentKey, const QString& key);
  bool patchReceive_receiveBotBroadcast(const engine::FetchedPage& page, const QString& topic,
                                        database::Connection& db) override;
  bool patchReceive_receiveSecretbaseMessage(const engine::FetchedPage& page, const QString& topic,
                                             database::Connection& db) override;
  // Group and anonymous-group pages: ReceiveServicerGroupEntry.cpp. Announcement pages:
  // ReceiveServicerControlKeys.cpp.
  bool patchReceive_receiveChatRoomMessageBox(const engine::FetchedPage& page, const QString& topic,
                                              database::Connection& db) override;
  bool patchReceive_receiveAnnouncement(const engine::FetchedPage& page, const QString& topic,
                                        database::Connection& db) override;
  bool patchReceive_receiveAnonymousChatRoomMessageBox(const engine::FetchedPage& page, const QString& topic,
                                                       database::Connection& db) override;
  bool isProcessedSequenceId(qint64 sequenceId, const QJsonObject& payload, database::Connection& db);
  // The same, with the envelope's kind already read.
  bool isProcessedSequenceId(qint64 sequenceId, int kind, database::Connection& db);

  // ---- one-to-one envelopes (ReceiveServicerProcess.cpp) ----
  // The envelope's fields as the page's record took them out of its payload.
  [[nodiscard]] bool process_MessageWithControlType(int controlType, const engine::EnvelopeFields& fields,
                                                    const QString& senderName, bool selfMsg,
                                                    std::optional<qint64> global_id, qint64 topicSequenceId,
                                                    std::optional<qint64> server_time, database::Connection& db,
                                                    const QString& sn);
  void handleDefaultKeyUpdateCheck(const ChatRoomPtr& room, std::optional<double> defaultKeyCreateDate,
                                   database::Connection& db);
  void process_BusinessAccountMenuMessage(const QString& senderName, bool selfMsg, database::Connection& db,
                                          const QString& sn);

  // ---- edits and deletes for everyone (ReceiveServicerEdit.cpp) ----
  // Only the author changes its message: senderName is the envelope's sender as the service
  // vouched for it; a control naming another author's message is dropped and logged. Server
  // times in milliseconds.
  [[nodiscard]] bool process_EditMessage(const QJsonObject& payloadDic, const QString& senderName, bool selfMsg,
                                         std::optional<qint64> global_id, qint64 topicSequenceId,
                                         std::optional<qint64> server_time, database::Connection& db,
                                         const QString& sn);
  [[nodiscard]] bool process_DeleteMessage(const QJsonObject& payloadDic, const QString& senderName, bool selfMsg,
                                           std::optional<qint64> server_time, database::Connection& db,
                                           const QString& sn);

  // ---- reactions (ReceiveServicerReaction.cpp) ----
  // A decrypted reaction (kind 200): recorded, summed up on the message reacted to, and its
  // carrier row removed. A handler registered for kind 200 takes over instead.
  void decodeSuccess_handleFeedbackMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                        database::Connection& db);

  // ---- read receipts and due dates (ReceiveServicerReadTime.cpp) ----
  // Times are seconds since 1970. Both read operations open the account's write queue.
  void processMessage_processRceiveReadTime(double readTime, const QString& sender) override;
  void processMessage_syncReadCountByTime(double readTime, const QString& receiver, bool notifyUpdate) override;
  // A peer's read receipt looks only past where the room's last one left off, so a long room is not
  // walked for every page; the whole room is looked at again for a row of ours that reached its
  // finished status after the last receipt (the service's late confirmation).
  void processMessage_processRceiveReadTimeOverWholeRoom(double readTime, const QString& sender);
  // Seconds since 1970; server time in milliseconds.
  double processMessage_duedateWithMessage(const QJsonObject& payloadDic, std::optional<qint64> serverTime,
                                           const ChatRoomPtr& room, bool selfMsg);
  // The same with the envelope's "duedate" already read (milliseconds).
  double processMessage_duedateWithCap(std::optional<qint64> cap, std::optional<qint64> serverTime,
                                       const ChatRoomPtr& room);

  // ---- groups: entries, read times, content and control messages (ReceiveServicerGroup*.cpp) ----
  // Times on the wire in milliseconds, read times in seconds since 1970. accountOwner is the own
  // name in the group: the account name, or in an anonymous group its anonymous name (null when
  // it has none). All but the read-time operations run inside the caller's unit of work.
  // Read times (ReceiveServicerGroupReadTime.cpp); the first three open the account's write queue.
  void processGroupMessage_processRceiveReadTime(double readTime, const QString& sender, qint64 groupId) override;
  void processGroupMessage_processBurnMsgRceiveReadTime(double readTime, qint64 groupId,
                                                        const QString& anonyousName) override;
  void processGroupMessage_syncReadCountByTime(double readTime, qint64 groupId, bool notifyUpdate,
                                               const QString& anonyousName) override;
  // Seconds since 1970.
  double processGroupMessage_duedateWithMessage(const QJsonObject& payloadDic, std::optional<qint64> serverTime,
                                                std::optional<qint64> groupId, database::Connection& db);
  // The same with the envelope's "type" and "duedate" (milliseconds) already read.
  double processGroupMessage_duedateWithKindAndCap(std::optional<qint64> kind, std::optional<qint64> cap,
                                                   std::optional<qint64> serverTime, std::optional<qint64> groupId,
                                                   database::Connection& db);
  // Content messages (ReceiveServicerGroupProcess.cpp).
  // The same with the envelope's fields already taken out of its payload.
  [[nodiscard]] bool processGroupMessage_processMessageWithControlType(
      int controlType, qint64 groupId, bool forceRead, const QString& accountOwner,
      const engine::EnvelopeFields& fields, const QString& senderName, bool selfMsg, std::optional<qint64> global_id,
      std::optional<qint64> topicSequenceId, std::optional<qint64> server_time, database::Connection& db);
  [[nodiscard]] bool processGroupMessage_processMessageWithControlType(
      int controlType, qint64 groupId, bool forceRead, const QString& accountOwner, const QJsonObject& payloadDic,
      const QString& senderName, bool selfMsg, std::optional<qint64> global_id, std::optional<qint64> topicSequenceId,
      std::optional<qint64> server_time, database::Connection& db);
  // Deletes, edits, reminders and system notices (ReceiveServicerGroupControl.cpp). A delete of
  // another member's message is applied only for an admin delete by a member holding a position.
  [[nodiscard]] bool processGroup_processDeleteMessageWithGroupID(qint64 groupId, const QString& accountOwner,
                                                                  const QJsonObject& payloadDic,
                                                                  const QString& senderName, bool selfMsg,
                                                                  std::optional<qint64> server_time,
                                                                  database::Connection& db);
  [[nodiscard]] bool processGroup_processEditMessageWithGroupID(
      qint64 groupId, const QString& accountOwner, const QJsonObject& payloadDic, const QString& senderName,
      bool selfMsg, std::optional<qint64> global_id, std::optional<qint64> topicSequenceId,
      std::optional<qint64> server_time, database::Connection& db);
  void processGroup_processReminderMessageWithGroupID(qint64 groupId, const QString& accountOwner,
                                                      const QJsonObject& payloadDic, const QString& senderName,
                                                      bool selfMsg, std::optional<qint64> global_id,
                                                      std::optional<qint64> topicSequenceId,
                                                      std::optional<qint64> server_time, database::Connection& db);
  [[nodiscard]] bool processGroupMessage_processGroupAnnounceMessage(
      qint64 groupId, const QString& accountOwner, const QJsonObject& payloadDic, std::optional<qint64> global_id,
      std::optional<qint64> topicSequenceId, std::optional<qint64> server_time, database::Connection& db);
  // Notice types of kind 412 that are stored as rows.
  static bool checkAnnounceCanSave(std::optional<qint64> type);

  // ---- decrypted payloads (ReceiveServicerDecodeSuccess.cpp) ----
  void decodeSuccess_chatDecodeSuccess(const RowPtr& row, const QString& decodeString, database::Connection& db);
  void decodeSuccess_handleTextMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                    database::Connection& db);
  // The text handler for a row not stored yet, given what was read of its payload ahead: the
  // decoded row is its one insert. NotTaken (before any change) for a payload the handler would
  // not show as a text.
  DecodedAhead decodeSuccess_storeDecodedText(const RowPtr& row, const receiving::OpenedText& opened,
                                              database::Connection& db);
  void decodeSuccess_handlePinMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                   database::Connection& db);
  void decodeSuccess_handleContactInfoMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                           database::Connection& db);
  void decodeSuccess_checkContactInfo(const RowPtr& row, database::Connection& db);
  void decodeSuccess_handleTransferPointMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                             database::Connection& db);
  void userDontSupportChat(const RowPtr& row, database::Connection& db);
  void decodeSuccess_sendAckWithGlobalId(std::optional<qint64> globalId, const QString& account);
  // Media payloads (ReceiveServicerMedia*.cpp). Names in payloads are never taken as paths:
  // the stored paths start empty and are filled by the download servicer with names it makes.
  void decodeSuccess_handleImageMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                     database::Connection& db);
  void decodeSuccess_handleVoiceMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                     database::Connection& db);
  void decodeSuccess_handleVideoMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                     database::Connection& db);
  void decodeSuccess_handleFileMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                    database::Connection& db);
  void decodeSuccess_handleGIFMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                   database::Connection& db);
  void decodeSuccess_handleStickerMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                       database::Connection& db);
  // Finishing steps of file, GIF and sticker rows: status, show, read check, last message,
  // notification of kind notifyKind (only while unread when notifyOnlyUnread), hand-over, ack.
  void decodeSuccess_finishReceivedRow(const RowPtr& row, int sendStatus, int notifyKind, bool notifyOnlyUnread,
                                       database::Connection& db);
  // Post and album notices (700 to 702, 710 to 715).
  void decodeSuccess_handlePostAddMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                       database::Connection& db);
  void decodeSuccess_handlePostShareMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                         database::Connection& db);
  void decodeSuccess_handlePostCommentMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                           database::Connection& db);
  void decodeSuccess_handleCreatNoteMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                         database::Connection& db);
  void decodeSuccess_handleAddAlbumPhotoMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                             database::Connection& db);
  void decodeSuccess_handleNoteMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                    database::Connection& db);
  // Kanban notices (900 to 909).
  void decodeSuccess_handleKanbanMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                      database::Connection& db);
  void decodeSuccess_handleKanbanMessageSetDelegateDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                                 database::Connection& db);
  void decodeSuccess_handleCardShareMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                         database::Connection& db);
  void decodeSuccess_handleMoveAllCardMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                           database::Connection& db);
  void decodeSuccess_handleKanbanMessageShareDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                           database::Connection& db);

  // ---- received media completion (ReceiveServicerMediaComplete.cpp) ----
  // Shows a received photo, video or voice row once its media part is in place: status, read
  // check, last message, hand-over and notification. Rows of another kind are left alone.
  void downloadSuccess_receiveThumbPhotDownloadCompleteChat(const RowPtr& row, database::Connection& db);
  void downloadSuccess_receiveVideoThumbPhotoDownloadCompleteChat(const RowPtr& row, database::Connection& db);
  void downloadSuccess_receiveVoiceDownloadCompleteChat(const RowPtr& row, database::Connection& db);

  // Payload handlers of kinds built by later subsystems (calls, reactions), keyed by row kind;
  // registered by those subsystems. Kinds handled above are not looked up here.
  using PayloadHandler =
      std::function<void(DNMRIMMessageReceiveServicer&, const RowPtr&, const QJsonObject&, database::Connection&)>;
  static void registerPayloadHandler(int messageType, PayloadHandler handler);
  // Asks the kanban overview of the account to reload the user's boards from the service (kanban
  // notices and album changes shown while the account is signed in); filled by kanban boards.
  using KanbanBoardsReload = std::function<void(const QString& accountName)>;
  static void setKanbanBoardsReload(KanbanBoardsReload reload);

  // ---- decryption (ReceiveServicerDecode.cpp) ----
  void decode_decodeChat(const ChatPtr& row, bool needCheckSendTime, database::Connection& db, const QString& sn,
                         bool skipGetChatKey);
  void decode_decodeGroupChat(const std::shared_ptr<GroupChat>& row, bool needCheckSendTime, database::Connection& db);
  // The same for a row just stored with this "hash_content", which then need not be parsed back
  // out of the stored envelope.
  void decode_decodeChat(const ChatPtr& row, bool needCheckSendTime, database::Connection& db, const QString& sn,
                         bool skipGetChatKey, const std::optional<QString>& storedCipher);
  void decode_decodeGroupChat(const std::shared_ptr<GroupChat>& row, bool needCheckSendTime, database::Connection& db,
                              const std::optional<QString>& storedCipher);
  // A text row not stored yet whose payload was decrypted ahead with the very key its decryption
  // reads is stored once, decoded, with the end state that storing it encrypted and rewriting it
  // gives. NotTaken: nothing was done, the row goes the usual way (stored encrypted, decoded).
  DecodedAhead decode_storeDecodedChat(const ChatPtr& row, const QString& cipher, database::Connection& db);
  DecodedAhead decode_storeDecodedGroupChat(const std::shared_ptr<GroupChat>& row, const QString& cipher,
                                            database::Connection& db);
  void decode_handleNoKey(const ChatPtr& row, const ChatRoomPtr& room, const QString& sn);
  void decode_handleNoPQKey(const ChatPtr& row, const ChatRoomPtr& room, const QString& sn);
  void decode_chatDecodeFail(const ChatPtr& row, database::Connection& db);
  void decode_groupChatDecodeFail(const std::shared_ptr<GroupChat>& row, database::Connection& db);
  void decode_showNotificationForNotDecode(const RowPtr& row, database::Connection& db);
  QString decode_getGroupAESKey(const GroupInfoPtr& group);
  QString decode_getGroupEncryptKey(const GroupInfoPtr& group, std::optional<qint64> hashId);

  // ---- peer keys (ReceiveServicerKey.cpp) ----
  using GetChatKeyCompletion = std::function<void(bool saved, bool refused)>;
  void key_getChatKey(const ChatPtr& row, GetChatKeyCompletion completion);
  void key_sendAskKeyWithDbChatSender(const QString& dbChatSender, std::optional<qint64> dbChatHashID,
                                      const QString& keyOwner);
  void key_doAskKey(const QString& requestJson);
  // Event 90: the key id as it arrived (a text or a number; anything else gives an empty id).
  void key_someUserSaveKey(const QString& sender, const QJsonValue& hashID, const QString& keyOwner);
  // Event 92: dates in seconds since 1970.
  void key_someUserAskKey(const QString& sender, const QJsonValue& hashID, const QString& keyOwner,
                          std::optional<double> sendTime, std::optional<double> serverTime);
  void key_doSaveKey(const QString& answerJson);
  void key_doSaveKeyApi(const QString& wrappedKey, const QString& targetUserName, qint64 hashId,
                        const QString& keyOwner, std::optional<double> serverTime);

  // ---- retries (ReceiveServicerRedo.cpp) ----
  void redoMessageReceive();
  void redo1v1Message();
  void redoGroupMessage();
  void redoGroupMessageByGroupID(std::optional<qint64> groupId);
  void redoGroupMessageByGroupID(std::optional<qint64> groupId, database::Connection& db);
  void redo_decodeMessageWithHashID(const QJsonValue& hashID);
  void redo_decodeMessageWithRoomID(std::optional<qint64> roomId);

  // ---- announcements: activity notices, key saves and key requests (ReceiveServicerControlKeys.cpp) ----
  // serviceSender: the record's sender as the service filled it in; a key announcement is taken
  // only when it is the envelope's sender. Server time in milliseconds.
  void announcement_processMessage(const QJsonObject& payload, const QString& topic, std::optional<qint64> global_id,
                                   std::optional<qint64> server_time, const QString& serviceSender,
                                   database::Connection& db);

  // ---- call payloads (ReceiveServicerCalls.cpp) ----
  void decodeSuccess_handleConferenceCallDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                       database::Connection& db);
  void decodeSuccess_handleServerCallHistroydMessageDeocdeSuccess(const RowPtr& row, const QJsonObject& info,
                                                                  database::Connection& db);
  // "00:00", "00:ss", "mm:ss" or "hh:mm:ss".
  static QString getTimeStringByDuration(int seconds);

  // ---- reminders (ReceiveServicerReminder.cpp) ----
  // Server time in milliseconds.
  void process_ReminderMessage(const QJsonObject& payloadDic, const QString& senderName, bool selfMsg,
                               std::optional<qint64> global_id, qint64 topicSequenceId,
                               std::optional<qint64> server_time, database::Connection& db, const QString& sn);
  // time: the envelope's send time, seconds since 1970.
  void process_ReminderNoReadMessage(const QJsonObject& payloadDic, std::optional<qint64> globalID,
                                     qint64 topicSequenceId, std::optional<double> time, database::Connection& db,
                                     const QString& sn);
  // Adds the key to remindOthersArray unless it is there already.
  void addRemindOthersKey(const QString& key);

  // ---- key markers (serialised; request ids as the decoding builds them) ----
  // Adds the id; false when it was there already.
  bool addGetKeyFlag(const QString& requestId);
  bool hasGetKeyFlag(const QString& requestId) const;
  void removeGetKeyFlag(const QString& requestId);
  bool addAskKeyFlag(const QString& requestId);
  bool hasAskKeyFlag(const QString& requestId) const;
  // Drops every ask marker whose id begins with the prefix.
  void removeAskKeyFlagsWithPrefix(const QString& prefix);
  void setSaveKeyTime(const QString& peer, const QString& keyId, double time);

 private:
  // The peer's read receipt in its person room, past the room's mark or over the whole room.
  void applyPeerReadTimeInRoom(double readTime, const QString& sender, bool pastMark);

  mutable std::mutex cacheMutex_;
  QHash<QString, GroupInfoPtr> groupCache_;
  QHash<QString, ChatRoomPtr> chatRoomCache_;
  std::optional<QHash<QString, QString>> groupEncryptKeyCache_;
  QHash<QString, QString> autoAddCheckCache_;
  std::optional<QStringList> remindOthersArray_;

  mutable std::mutex keyFlagMutex_;
  QSet<QString> getKeyFlag_;
  QSet<QString> askKeyFlag_;
  QHash<QString, double> saveKeyTimeCache_;

  mutable std::mutex queueMutex_;
  platform::DispatchQueue::Ptr syncQueue_;
  platform::DispatchQueue::Ptr internalQueue_;
  platform::DispatchQueue::Ptr saveMessageQueue_;
  platform::DispatchQueue::Ptr messageDeleteDispatchQueue_;
  std::shared_ptr<foundation::BlockTimer> secTimer_;
  std::shared_ptr<ReceiveAutoDelete> autoDelete_;
  receiving::DecryptMemo decryptMemo_;
  // Per room, where its last peer read receipt left off; read and written only on the write queue.
  QHash<int, records::ReadReceiptMark> readReceiptMarks_;
  receiving::PageSlot pageSlot_;
  int state_ = 0;
};
