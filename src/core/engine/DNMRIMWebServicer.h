#pragma once
// The per-account servicer of message traffic with the service API: it sends outgoing
// envelopes and sends them again until the server confirms them, learns of new messages and
// fetches them topic by topic for the receive servicer, and hosts the areas that keep read
// receipts, read state, deletions and drafts in step with the service.
//
// Where the code lives:
//   DNMRIMWebServicer.cpp                state, start and stop, events, the read timer, the
//                                        read-sync cache file, echoes, the area registry
//   DNMRIMWebServicerSend.cpp            sending, echo matching and the resend loop
//   DNMRIMWebServicerFetch.cpp           the new-message check and the per-topic fetch
//   DNMRIMWebServicerFetchAhead.cpp      the next page, asked for and decrypted while the
//                                        page before it is written
//   DNMRIMWebServicerFetchTask.cpp       the cycle's task rows: held from the query until the
//                                        fetch's next unit of work, the rejected topic, the end
//   DNMRIMWebServicerReadCache.cpp       the read calls handed to the read area (the area,
//                                        engine::ReadArea, lives there and in
//                                        DNMRIMWebServicerReadState.cpp)
//   DNMRIMWebServicerSyncDelete.cpp      the delete-sync job rows
//   DNMRIMWebServicerBroadcast.cpp       broadcasts to tag lists: rows, payloads, text sends, the
//                                        send cache and the broadcast media steps' registration
//   DNMRIMWebServicerBroadcastMedia.cpp  the broadcast media ladders (photo, voice, video, file):
//                                        archives, uploads, video conversion
//   DNMRIMWebServicerDraft.cpp           draft payloads and job rows (the draft area itself in
//                                        DraftArea.cpp)
//
// The read-receipt, read-state, delete-sync and draft areas belong to their own subsystems; each
// registers a factory (registerAreaFactory) and the servicer calls its area at the moments given
// by DNMRIMWebServicerArea. Until one is registered, that area's moments do nothing.
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/database/Connection.h"
#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/engine/MessageApiRecords.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

class GroupInfo;
class MessageProtocol;
class UnFinishedControl;
class SequenceId;
class QTimer;

// What an area of the web servicer answers. Every operation runs on the thread that calls it
// (launch and stop on the caller's queue, events on the posting thread, the read timer on the
// main thread).
class DNMRIMWebServicerArea {
 public:
  virtual ~DNMRIMWebServicerArea() = default;
  // At the servicer's launch, after the read-sync cache is loaded, in the order read, delete
  // sync, draft.
  virtual void launchSchedule() = 0;
  // At the servicer's termination.
  virtual void terminateSchedule() = 0;
  // The application became active, or (for the read and delete-sync areas) the machine woke.
  virtual void receiveAppDidBecomeActive(const platform::Notification& notification) = 0;
  // Each second of the read timer (only the read area's is called).
  virtual void readTimerAction() = 0;
  // A draft event pushed on the user web socket (only the draft area's is called).
  virtual void handleDraftWSEvent(const QJsonValue& event) {}
  // A delete-sync job row just stored, to be queued for upload (only the delete-sync area's is
  // called; without that area the row waits in the database).
  virtual void syncDelete_addSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) {}
  // A delete-for-everyone job row just stored, to be sent now (only the delete-sync area's is
  // called; without that area the row waits in the database).
  virtual void sendDeleteForAllByUnfinishedJob(const std::shared_ptr<UnFinishedControl>& row) {}
  // A draft job row just stored, to be queued for upload (only the draft area's is called;
  // without that area the row waits in the database).
  virtual void draft_addSyncDraftWithControl(const std::shared_ptr<UnFinishedControl>& row) {}
};

class DNMRIMWebServicer : public DNMRIMServicerProtocol, public std::enable_shared_from_this<DNMRIMWebServicer> {
 public:
  static constexpr const char* kCheckMessageProcessQueueLabel = "DNMR.DNMRIMWebServicer.checkMessageProcessQueue";

  enum State : int { kStateCreated = 0, kStateRunning = 1, kStateTerminated = 2 };
  enum class AreaKind { Read, SyncDelete, Draft };

  static constexpr double minSendRetryTimeInterval() { return 1.0; }
  static constexpr double maxSendRetryTimeInterval() { return 8.0; }
  // Inputs per resend request once the queue holds more than this many.
  static constexpr int kResendBatchSize = 10;

  using AreaFactory = std::function<std::shared_ptr<DNMRIMWebServicerArea>(DNMRIMWebServicer& servicer)>;
  // Registered by each area's subsystem; applies to servicers made afterwards. An empty factory
  // removes it.
  static void registerAreaFactory(AreaKind kind, AreaFactory factory);

  DNMRIMWebServicer();
  ~DNMRIMWebServicer() override;
  DNMRIMWebServicer(const DNMRIMWebServicer&) = delete;
  DNMRIMWebServicer& operator=(const DNMRIMWebServicer&) = delete;

  void launchSchedule() override;
  // From here on the replies of its requests and of its areas' requests, and the work they queued,
  // are dropped: the account may be logged out and its data deleted.
  void terminateSchedule() override;
  int state() const { return state_.load(); }
  // The servicer a reply or a queued step goes on with: null once it is gone or terminated.
  static std::shared_ptr<DNMRIMWebServicer> runningServicer(const std::weak_ptr<DNMRIMWebServicer>& weak);
  const platform::DispatchQueue::Ptr& checkMessageProcessQueue() const { return checkMessageProcessQueue_; }
  std::shared_ptr<DNMRIMWebServicerArea> area(AreaKind kind) const;

  void launchMessageSchedule();
  void terminateMessageSchedule();

  void receiveAppDidBecomeActive(const platform::Notification& notification);
  void receiveWakeNote(const platform::Notification& notification);
  void receiveKeyMQTTMessageMessageBoxNotification(const platform::Notification& notification);
  // A draft event pushed on the user web socket, for the draft area.
  void draft_handleDraftWSEvent(const QJsonValue& event);

  // The one-second read timer on the main thread.
  void startReadTimer();
  void endReadTimer();
  bool isReadTimerRunning() const;
  // Whether this servicer belongs to the signed-in account whose interface is shown.
  bool needUIUpdate() const;

  // The read state of peers and other devices, kept in a file per account between runs.
  QVariantMap syncReadCache() const;
  void setSyncReadCache(const QVariantMap& cache);
  // Writes the cache to its file; false (with a log line) when it could not.
  bool setSyncReadCacheToDisk();
  // True when the account read the topic on another device later than the moment (seconds).
  bool checkSyncMessageRead(std::optional<double> moment, const QString& topic) const;

  // ---------------------------------------------------------------------------------------------
  // Delete-sync job rows (DNMRIMWebServicerSyncDelete.cpp)
  // ---------------------------------------------------------------------------------------------
  // Stores a chat-room clear job (control type 73) in the account's database and answers it;
  // null for an empty list or when it could not be stored. Each entry {"chatroomName": group id
  // or peer account name, "isGroup": bool} becomes "g-<id>" or "p-<name>"; "clientTimeMs" is the
  // given time, else the network time in milliseconds. Blocks on the account's write queue, so
  // never call it from inside that queue.
  static std::shared_ptr<UnFinishedControl> syncDelete_createChatroomInfoJob(const QVariantList& chatroomInfos,
                                                                             std::optional<qint64> clientTimeMs,
                                                                             const QString& userName);
  // The same job for this servicer's account, handed to the delete-sync area for upload.
  std::shared_ptr<UnFinishedControl> syncDelete_addSetJobWithChatroomInfos(const QVariantList& chatroomInfos,
                                                                           std::optional<qint64> clientTimeMs);
  // Stores a delete-for-me job (control type 72): "chatroomName" is "sb-<account>" for the
  // account's secret-base room, else "g-<id>" or "p-<name>"; null for an empty id list or when it
  // could not be stored. Blocks on the account's write queue.
  static std::shared_ptr<UnFinishedControl> syncDelete_createJobFromChatroomName(const QString& chatroomName,
                                                                                 bool isGroup,
                                                                                 const QList<qint64>& globalIds,
                                                                                 const QString& userName);
  std::shared_ptr<UnFinishedControl> syncDelete_addSetJobWithChatroomName(const QString& chatroomName, bool isGroup,
                                                                          const QList<qint64>& globalIds);
  // Stores a clear-all-history job (type 73 for "a-clear-history"); the time as for room clears.
  static std::shared_ptr<UnFinishedControl> syncDelete_createClearHistortJob(std::optional<qint64> clientTimeMs,
                                                                             const QString& userName);
  std::shared_ptr<UnFinishedControl> syncDelete_addSetJobWithClearHistoryClientTimeMs(
      std::optional<qint64> clientTimeMs);

  // Stores a delete-for-everyone job (control type 70, payload {"sendDict": the envelope,
  // "topic"}); null without an envelope or topic or when it could not be stored.
  static std::shared_ptr<UnFinishedControl> syncDelete_createDeleteForAllJob(const QJsonObject& sendDict,
                                                                             const QString& topic,
                                                                             const QString& userName);
  // The same job for this servicer's account, handed at once to the delete-sync area to be sent
  // (without that area the row waits for the next start).
  std::shared_ptr<UnFinishedControl> syncDelete_addDeleteForAllJobWith(const QJsonObject& sendDict,
                                                                       const QString& topic);

  // ---------------------------------------------------------------------------------------------
  // Read receipts and read state (answered by the read area, engine::ReadArea in
  // DNMRIMWebServicerRead.h; without it these answer false and do nothing)
  // ---------------------------------------------------------------------------------------------
  // Queues the account's read moment (seconds) of a topic for upload; mode 1 for peers who are not
  // friends, 2 for large groups, anything else 0.
  bool sendReadToTopic(const QString& topic, std::optional<double> time, const QString& receiver, int disable);
  bool read_syncOtherDeviceReadStatus();
  bool checkUserRead(const QString& peer);
  bool checkGroupRead(std::optional<qint64> groupId, bool isAnonymous);

  // ---------------------------------------------------------------------------------------------
  // Broadcast to tag lists (DNMRIMWebServicerBroadcast.cpp) and the draft area's class operations
  // (DNMRIMWebServicerDraft.cpp; the area itself is engine::DraftArea in DraftArea.h)
  // ---------------------------------------------------------------------------------------------
  // What the broadcast media steps ask of file transfer, which lives above the engine: filled by
  // the application at start (setBroadcastTransfer). An empty member fails its step.
  struct BroadcastTransfer {
    // Writes a one-file zip archive of the source at archivePath, protected with the password
    // (none when it is empty); true when the archive was written.
    std::function<bool(const QString& sourcePath, const QString& password, const QString& archivePath)> packArchive;
    // Uploads one file to the storage folder (postfix "@v2" for v2 keys). Progress is a fraction;
    // the completion runs exactly once with the result code (1 stored) and the stored key.
    // Called on the upload's own serial queue, never the main queue.
    std::function<void(const QByteArray& data, const QString& fileName, const QString& mime, const QString& folder,
                       const QString& postfix, std::function<void(double fraction)> progress,
                       std::function<void(qint64 code, const QString& storedKey)> completion)>
        upload;
    // Whether the row's video is being converted by file transfer.
    std::function<bool(const std::shared_ptr<MessageProtocol>& row)> isConverting;
    // Converts the video to MP4 at destPath under cacheKey; the completion runs once (1 done).
    std::function<void(const QString& sourcePath, const QString& destPath, const QString& cacheKey,
                       std::function<void(double fraction)> progress, std::function<void(qint64 code)> completion)>
        convertVideo;
    std::function<void(const QString& cacheKey)> cancelConversion;
  };
  static void setBroadcastTransfer(BroadcastTransfer transfer);

  static constexpr const char* kBroadcastArchivePrefix = "upload_broadcast_";
  static constexpr const char* kBroadcastUploadQueueLabel = "dnmr.data.handler";
  static constexpr const char* kBroadcastUploadFolder = "file";
  static constexpr const char* kBroadcastUploadPostfix = "@v2";
  static constexpr const char* kBroadcastUploadMime = "audio/mpeg";
  static constexpr const char* kBroadcastWaitKey = "You can send another broadcast message after %@";
  static constexpr const char* kBroadcastFailedKey = "Broadcast message delivery failed(%@)";
  static constexpr qint64 kBroadcastStatusOk = 1;
  static constexpr qint64 kBroadcastStatusTooOften = 429;
  // Codes a broadcast completion reports for failures that have no reply or error of their own.
  static constexpr qint64 kBroadcastNoPayload = -1;
  static constexpr qint64 kBroadcastNoArchive = -2;
  static constexpr qint64 kBroadcastConversionFailed = -3;
  static constexpr qint64 kBroadcastStillConverting = -4;
  static constexpr qint64 kBroadcastUnsupportedKind = -5;
  static constexpr qint64 kBroadcastUploadCancelled = -6;
  static constexpr qint64 kBroadcastNoServicer = -7;

  using BroadcastChatPtr = std::shared_ptr<class BroadcastChat>;
  using TagPtr = std::shared_ptr<class Tag>;
  // (success, row, code): code 1 on success, else the reply's status, the request's error code or
  // one of the codes above. Called exactly once per send, on a background queue.
  using BroadcastCompletion = std::function<void(bool success, const BroadcastChatPtr& row, qint64 code)>;
  // (reply object, response, error) of the send request.
  using BroadcastReply = std::function<void(const QJsonObject& reply, const api::HttpResponse& response,
                                            const std::optional<platform::Error>& error)>;
  // (result code, stored key) of one archived upload.
  using BroadcastUploadCompletion = std::function<void(qint64 code, const QString& storedKey)>;

  // Entry point: picks the path by the row's kind and resumes at the row's status.
  void sendMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag, BroadcastCompletion completion);
  void sendTextMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag, BroadcastCompletion completion);
  void sendImageMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag, BroadcastCompletion completion);
  void sendVoiceMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag, BroadcastCompletion completion);
  void sendFileMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag, BroadcastCompletion completion);
  void sendVideoMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag, BroadcastCompletion completion);
  // Posts the payload once for every member of the tag and raises the row to its finished status
  // on success. A null payload is never posted: the reply callback gets a failure at once.
  void sendMessageWithChat(const BroadcastChatPtr& row, const QString& payload, const TagPtr& tag,
                           BroadcastReply completion);
  // The compact payload text; null without a row or hash content.
  static QString createPayloadByChat(const BroadcastChatPtr& row, const QString& accountName);
  static QString createHashContentByChat(const BroadcastChatPtr& row, const QString& hashContentKey);
  static QJsonObject createMessageInfoByTagContact(const std::shared_ptr<class TagContact>& member,
                                                   database::Connection& db);
  // A stored text row, or null for a blank text, a tag without members or a row not stored.
  static BroadcastChatPtr createChatByText(const QString& text, const std::optional<QJsonObject>& customStyleInfo,
                                           const TagPtr& tag, const QString& accountName);
  // A stored row of the payload; null when the row was not stored.
  static BroadcastChatPtr createChatWithInfo(const QJsonObject& info, int sendStatus, int messageType,
                                             const TagPtr& tag, const QString& accountName);
  static QJsonObject createMideaInfoWithImageFileName(const QString& imageFileName, const QString& thumbImageFileName,
                                                      const QByteArray& imageData, const QByteArray& thumbImageData,
                                                      const QString& zipPassword, const QString& text,
                                                      const TagPtr& tag);
  static constexpr int messageEncodeType() { return 8; }
  static int controlTypeFormeMessageType(int messageType);
  static void broadcastCacheAdd(const BroadcastChatPtr& row);
  static void broadcastCacheRemove(const BroadcastChatPtr& row);
  static bool broadcastCacheCheck(const BroadcastChatPtr& row);
  void showAlertBroadcastFailWithStatus(std::optional<qint64> status, const QJsonObject& reply,
                                        const std::optional<platform::Error>& error);
  void showAlertTitle(const QString& title, const QString& body);

  // Archives the row's file named by the media-info key and uploads it. Each upload packs into an
  // archive of its own (zipWritePath, else a new name in the temporary folder), deleted after it.
  void uploadFileByChat(const BroadcastChatPtr& row, const QString& mediaInfoKey, const QString& mimeType,
                        BroadcastUploadCompletion completion);
  void uploadFileByChat(const BroadcastChatPtr& row, const QString& mediaInfoKey, const QString& mimeType,
                        const QString& zipWritePath, BroadcastUploadCompletion completion);
  // The archive path, or null (logged) when the source is missing or packing failed.
  static QString zipFileToUploadWithFilePath(const QString& filePath, const QString& password,
                                             const QString& zipWritePath);
  static void convertVideoToMp4WithChat(const BroadcastChatPtr& row, std::function<void(qint64 code)> completion);
  // Stops a video row's conversion and uploads and marks it 404.
  void cancelUploadFileByChat(const BroadcastChatPtr& row);
  void saveFileWithFileName(const QString& fileName, const QByteArray& fileData,
                            std::function<void(const std::optional<platform::Error>& error)> completion);

  // Draft payloads: encrypted for the account alone with a key-table key of its secret-base name.
  static QString draft_createPayload(const QString& text, const QString& userName);
  // The draft text, or none when the payload cannot be decrypted.
  static std::optional<QString> draft_decodePayload(const QString& payload, const QString& userName);
  static QString createHashContentKey(const QString& accountName, const QString& secretBaseName);
  static qint32 getTxtNum(const QString& text);
  // Stores a draft job row (control type 74); null when draft sync is off, the payload is null or
  // topic or account name is empty. Blocks on the account's write queue.
  static std::shared_ptr<UnFinishedControl> draft_createSyncDraftJobFromTopic(const QString& topic,
                                                                              const QString& payload,
                                                                              const QString& userName,
                                                                              const QString& oriText, bool isGroup,
                                                                              qint64 roomId);
  // The same row for this servicer's account, queued for upload by the draft area.
  std::shared_ptr<UnFinishedControl> draft_addSyncDraftJobFromTopic(const QString& topic, const QString& payload,
                                                                    const QString& oriText, bool isGroup,
                                                                    qint64 roomId);
  // Whether draft sync runs: the edition's switch unless a test forces it (nullopt goes back).
  static bool draftSyncEnabled();
  static void setDraftSyncEnabledForTesting(std::optional<bool> enabled);

  // ---------------------------------------------------------------------------------------------
  // Sending (DNMRIMWebServicerSend.cpp)
  // ---------------------------------------------------------------------------------------------
  // Called with 0 when a message is reported delivered; the batch form also calls it with the
  // outcome of the batch request (1 or 0).
  using SendCompletion = std::function<void(int code)>;
  // (success: "status" 1, refused for good: "status" 702, the per-message results).
  using RequestHandler =
      std::function<void(bool success, bool refused, const QList<DNMRWebApi_SendMessage_OutputPtr>& outputs)>;

  static QString createEchoWithChatId(const QVariant& id);
  static QString createEchoWithGroupChatId(const QVariant& id);
  static QString createEchoWithAlbumMedia(const QVariant& id);
  // The receiver's message-box topic; null when neither names a receiver with a topic.
  QString createMessageTopic(const QString& userName, const std::shared_ptr<GroupInfo>& group) const;

  void message_send1v1Message(const QString& payload, const QString& userName, SendCompletion completion);
  void message_send1v1Message(const QString& payload, const QString& userName, bool isAlbum, SendCompletion completion);
  void message_sendGroupMessageByJsonString(const QString& payload, const std::shared_ptr<GroupInfo>& group,
                                            SendCompletion completion);
  void message_sendGroupMessageByJsonString(const QString& payload, const std::shared_ptr<GroupInfo>& group,
                                            bool isAlbum, SendCompletion completion);
  void message_sendMessageByIMWebServicerWithPayload(const QString& payload, const QString& topic, bool notAddToResend,
                                                     bool isAlbum, SendCompletion completion);
  // Items are {"JSONString": payload text, "AlbumMedia": bool}.
  void message_send1v1Messages(const QVariantList& items, const QString& userName, SendCompletion completion);
  void message_sendGroupMessages(const QVariantList& items, const std::shared_ptr<GroupInfo>& group,
                                 SendCompletion completion);
  void message_sendMessageByIMWebServicerWithPayloads(const QVariantList& items, const QString& topic,
                                                      bool notAddToResend, SendCompletion completion);

  // One send request with the inputs; the handler (may be empty) runs once on a background queue.
  void sendMessages(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, RequestHandler handler = {});
  void sendMessagesCompletion(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs,
                              std::function<void(bool success)> completion);
  // Whether an equal input (same "time" text and echo) was handed in since launch.
  bool hasSent(const DNMRWebApi_SendMessage_InputPtr& input) const;
  // Cancels pending re-sends of a row.
  void message_removeResendById(const QVariant& id, bool isGroup, bool isAlbum);
  // The stored row an echo names: a Chat ("p#"), GroupChat ("g#") or AlbumMedia ("album#"), or null.
  static std::shared_ptr<MessageProtocol> getChatWithEcho(const QString& echo);
  // A message was delivered: {"topic", "echo", "global_id", "server_time"} and maybe "msgID".
  void onDelivered(const QVariantMap& delivery);

  // Held uploads (DNMRIMWebServicerSendOrder.cpp). A message whose files wait for the service
  // (its upload met no service, or an outage or a restart left it unfinished) keeps its place in
  // its conversation: messages made after it (by their time) wait until it is handed in itself,
  // its hold is dropped (the upload failed otherwise or was cancelled) or it is too old to be sent
  // (302 s after its time). A Chat, GroupChat or AlbumMedia row of the signed-in account; reads
  // its room or group, so never on the main queue.
  void holdForUpload(const std::shared_ptr<MessageProtocol>& row);
  void dropUploadHold(const std::shared_ptr<MessageProtocol>& row);
  int uploadHoldCount() const;

  // Snapshots, for the views and tests.
  QList<DNMRWebApi_SendMessage_InputPtr> messageResendQueue() const;
  QList<DNMRWebApi_SendMessage_InputPtr> sendMessageInputs() const;
  double messageResendTimeInterval() const;
  int publishAckCacheCount() const;
  int deferredSendCount() const;

  // ---------------------------------------------------------------------------------------------
  // Fetching (DNMRIMWebServicerFetch.cpp)
  // ---------------------------------------------------------------------------------------------
  // Seconds a running fetch cycle holds off another one.
  static constexpr double kMessageUpdateCycleLock = 600;
  // Consecutive failed new-message queries after which the query waits between tries.
  static constexpr int kHaveNewMessageFastRetries = 16;
  // Failed pages after which a topic is left for the running cycle.
  static constexpr int kGetMessageFailLimit = 3;
  // A page of this many results or more leaves the topic open.
  static constexpr int kGetMessagePageSize = 1000;

  void message_receiveAppDidBecomeActive(const platform::Notification& notification);
  void message_receiveKeyMQTTMessageMessageBoxNotification(const platform::Notification& notification);
  void checkAndUpdateMessage();
  // A push named the message-box topic that has news: the next new-message check asks for that
  // topic's page beside it (DNMRIMWebServicerFetchAhead.cpp).
  void noteTriggeredTopic(const QString& topic);
  // A fetch by the edition's scheme (the topic states or the new-message check).
  void startFetch();
  double getHaveNewMessageTimeoutSec() const;
  // The clock of the cycle lock: seconds since 1970 (the device clock unless a test sets another).
  void setClock(std::function<double()> clock);
  bool isMessageUpdating() const;
  // Whether fetching uses the topic-state scheme (the edition decides; tests may force either,
  // nullopt goes back to the edition's choice).
  static bool useNewGetMessage();
  static void setNewGetMessageForTesting(std::optional<bool> enable);

 private:
  void observe();
  void unobserve();
  void loadSyncReadCache();
  void callArea(AreaKind kind, const std::function<void(DNMRIMWebServicerArea&)>& call) const;

  // Sending.
  void launchSendingMessageSchedule();
  void terminateSendingMessageSchedule();
  void scheduleResend(double seconds);
  void resendMessage();
  void onSendMessageSuccess(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, const QJsonObject& reply,
                            const RequestHandler& handler);
  void onSendMessageFail(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, std::optional<qint64> status,
                         const RequestHandler& handler);
  // `waitsForService`: the request failed as a whole (else the service answered for the message).
  void messageResendQueueAddIfNotContainObject(const DNMRWebApi_SendMessage_InputPtr& input,
                                               bool waitsForService = true);
  void removeResend(const DNMRWebApi_SendMessage_InputPtr& input);
  // Keeping the order in which messages were sent (DNMRIMWebServicerSendOrder.cpp): a send to a
  // conversation whose earlier messages still wait (for the service, or for a held upload) is
  // held back until they are through, and the resend queue stays in the order of the messages'
  // times (hand-over order where a message has none).
  void sendInOrder(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, RequestHandler handler);
  void stampSendOrder(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs);  // sendMutex_ held
  static bool comesBefore(const DNMRWebApi_SendMessage_Input& a, const DNMRWebApi_SendMessage_Input& b);
  // Whether the input must wait for earlier messages of its conversation; `own` is its place in
  // the held-back sends (-1 when it is none of them).
  bool mustWait(const DNMRWebApi_SendMessage_Input& input, qsizetype own) const;  // sendMutex_ held
  bool heldByUpload(const DNMRWebApi_SendMessage_Input& input) const;             // sendMutex_ held
  bool othersWait(const QString& topic) const;                                    // sendMutex_ held
  bool isDropped(const DNMRWebApi_SendMessage_Input& input) const;                // sendMutex_ held
  // The resend queue's entries that may go now, in its order.
  QList<DNMRWebApi_SendMessage_InputPtr> resendable() const;  // sendMutex_ held
  // Sends inputs whose topics are counted in releasedTopics_; the count drops with the answer.
  void sendCounted(const QList<DNMRWebApi_SendMessage_InputPtr>& inputs, const QSet<QString>& topics,
                   RequestHandler handler);
  void releaseDeferredSends();
  QString completionKey(const DNMRWebApi_SendMessage_InputPtr& input) const;

  // Fetching.
  void launchGettingMessageSchedule();
  void terminateGettingMessageSchedule();
  void deleteExpiredProcessSeqID();
  void updateMessage();
  // The first check of a device (no finished cycle stored) only learns where the account stands.
  void haveNewMessageWithSequenceId(qint64 sequenceId, bool firstCheck);
  void onHaveNewMessageSuccess(qint64 sequenceId, bool firstCheck, const QJsonObject& answer);
  void onHaveNewMessageFail(qint64 sequenceId, bool firstCheck);
  void checkAndGetMessage();
  // The input the fetch asks for next, taking `finishing` (when given) as finished; nullptr when
  // the cycle has nothing left to fetch.
  DNMRWebApi_GetMessage_InputPtr nextInputToFetch(bool logSkipped, const DNMRWebApi_GetMessage_Input* finishing);
  qint64 storedPosition(const QString& topic);
  // The server time a topic's next page is asked with: the one kept for the topic, less a margin.
  qint64 pageServerTime(const QString& topic);
  void getMessageWithInput(const DNMRWebApi_GetMessage_InputPtr& input);
  // A page's reply with the records read from it, and whether they were decrypted ahead.
  struct PageReply {
    api::ReplyData data;
    api::HttpResponse response;
    std::optional<platform::Error> error;
    QList<std::shared_ptr<class GetMessageResult>> results;
    qint64 maxSequenceId = 0;
    qint64 maxServerTime = 0;
    int skipped = 0;
    bool prepared = false;
  };
  static PageReply readPageReply(const api::ReplyData& data, const api::HttpResponse& response,
                                 const std::optional<platform::Error>& error);
  void onGetMessageReply(const DNMRWebApi_GetMessage_InputPtr& input, const PageReply& reply);
  // Decrypts a page ahead of its unit of work, when the receive servicer takes its topic.
  void prepareFetchedPage(const QList<std::shared_ptr<class GetMessageResult>>& outputs, const QString& topic,
                          qint64 maxSequenceId);
  // True when the fetch's next step is left to the page asked for ahead.
  bool onGetMessageSuccess(const DNMRWebApi_GetMessage_InputPtr& input, const PageReply& reply);
  // The topic's next page, asked for while the page before it is written
  // (DNMRIMWebServicerFetchAhead.cpp).
  struct PageAhead;
  std::shared_ptr<PageAhead> askPageAhead(const DNMRWebApi_GetMessage_InputPtr& input, qint64 from, qint64 serverTime);
  void pageWritten(const std::shared_ptr<PageAhead>& ahead, bool stored);
  void continueAfterPageAhead(const std::shared_ptr<PageAhead>& ahead);
  // The first page of each pushed topic, asked for right after the check from where the check's
  // answer will start it (`sequenceId` the check's; the topic's stored position when that is
  // further). Taken only for exactly that page and only when it reaches the check's target; else
  // it is dropped and the page asked for as before.
  struct EarlyPage;
  void askEarlyPages(qint64 sequenceId);
  bool hasEarlyPage(const QString& topic) const;
  // True when the input's page comes from its early request (whose reply goes on with the fetch).
  bool takeEarlyPage(const DNMRWebApi_GetMessage_InputPtr& input);
  void continueWithEarlyPage(const DNMRWebApi_GetMessage_InputPtr& input, const PageReply& reply);
  void requestPage(const DNMRWebApi_GetMessage_InputPtr& input);
  void onGetMessageFail(const DNMRWebApi_GetMessage_InputPtr& input, std::optional<qint64> status,
                        std::optional<qint64> errorCode, const QString& message);
  void onGetMessageFinished();
  // Takes a topic the service rejected out of the cycle's stored task.
  void removeRejectedTopic(const DNMRWebApi_GetMessage_Input& input);
  // The cycle's task row as a query answered it. It is written by the fetch's next unit of work
  // (the first page's, a rejected topic's or the cycle's end) with that unit's handle, so the
  // first page does not wait for a commit of its own (DNMRIMWebServicerFetchTask.cpp).
  struct HeldCycleTask {
    qint64 time = 0;
    qint64 currentSequenceId = 0;
    QVariantList messages;
  };
  void holdCycleTask(qint64 currentSequenceId, const QVariantList& messages);
  QList<HeldCycleTask> takeHeldCycleTasks();
  // Puts back tasks taken by a unit that did not commit, before any held since.
  void restoreHeldCycleTasks(const QList<HeldCycleTask>& tasks);
  // Writes the tasks in the order held, as the query's answer asks: the row of the same current
  // sequence id takes the work list, else a new unfinished row. False when one was not stored.
  bool writeCycleTasks(const QList<HeldCycleTask>& tasks, database::Connection& db);
  void postTokenFail();
  double now() const;

  std::atomic<int> state_{kStateCreated};
  platform::DispatchQueue::Ptr checkMessageProcessQueue_;
  QHash<int, std::shared_ptr<DNMRIMWebServicerArea>> areas_;
  std::mutex observersMutex_;
  QList<platform::NotificationCenter::ObserverToken> observers_;

  mutable std::mutex readTimerMutex_;
  QTimer* readTimer_ = nullptr;  // lives on the main thread

  mutable std::mutex syncReadMutex_;
  QVariantMap syncReadCache_;

  // Sending state.
  mutable std::mutex sendMutex_;
  QList<DNMRWebApi_SendMessage_InputPtr> sendMessageInputs_;
  QList<DNMRWebApi_SendMessage_InputPtr> messageResendQueue_;
  QList<QString> messageRemoveEchoQueue_;
  double messageResendTimeInterval_ = minSendRetryTimeInterval();
  QHash<QString, SendCompletion> publishAckCache_;
  struct DeferredSend {
    QList<DNMRWebApi_SendMessage_InputPtr> inputs;
    RequestHandler handler;
  };
  // First sends held back, in the order they were handed in.
  QList<DeferredSend> deferredSends_;
  // Topics of released held-back sends whose request has not answered yet, with their count.
  QHash<QString, int> releasedTopics_;
  struct UploadHold {
    QString topic;
    QString echo;
    qint64 timeMs = 0;  // the message's time, as its envelope carries it
    double time = 0;    // the same in seconds (network clock), for its expiry
  };
  QList<UploadHold> uploadHolds_;
  quint64 nextSendOrder_ = 0;

  // Fetching state.
  mutable std::mutex fetchMutex_;
  QList<DNMRWebApi_GetMessage_InputPtr> getMessageInputs_;
  bool needCheckMessageUpdate_ = false;
  double lastMessageUpdatingTime_ = 0;
  int haveNewMessageRetryCount_ = 0;
  QSet<qint64> haveNewMessageGettingSet_;
  QHash<QString, std::shared_ptr<SequenceId>> seqIdMap_;
  // Consecutive failures without a reply per fetch input of the running cycle.
  QHash<const DNMRWebApi_GetMessage_Input*, int> pageNetworkFailures_;
  QList<HeldCycleTask> heldCycleTasks_;
  // Pushed topics not yet asked for, and the early pages of the running cycle by topic.
  QSet<QString> triggeredTopics_;
  QHash<QString, std::shared_ptr<EarlyPage>> earlyPages_;
  std::function<double()> clock_;
};
