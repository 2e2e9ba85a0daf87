#pragma once
// One-to-one sending: the one object through which the interface sends to a contact, a bot or a
// business account, always as the signed-in account. Entry points return at once; rows are
// built, stored and shown on the immediate queue in call order, then encrypted and handed to the
// account's web servicer on the internal queue.
//
// Where the code lives:
//   PersistentIMManager.cpp            the manager, its queues, room lookups, installation
//   PersistentIMManagerText.cpp        text-like entry points (text, quote, style, forward,
//                                      postback, pin, reaction)
//   PersistentIMManagerPublish.cpp     publishing, the outgoing envelope, the status ladder
//   PersistentIMManagerCipher.cpp      cipher choice, per-peer keys, content keys
//   PersistentIMManagerPreProcess.cpp  payload pre-processing, read-to-delete period, profile
//   PersistentIMManagerPQKey.cpp       the post-quantum exchange with a contact
//   PersistentIMManagerBotKey.cpp      bot and business-account chat keys
//   PersistentIMManagerMediaPublish.cpp publishing media messages whose files are stored
//   PersistentIMManagerMedia.cpp       media entry points (photo, GIF, video, file, sticker, card)
//   PersistentIMManagerAlbum.cpp       picked media batches and albums
//   PersistentIMManagerResend.cpp      user resend and cancel, reprocessing after a reconnect
//   PersistentIMManagerForward.cpp     forwarding, safe-box re-sends, the media-row maker, copies
//   PersistentIMManagerForwardBuild.cpp forward builders (rows made now, published as a batch)
//   PersistentIMManagerControl.cpp     read times, delete for everyone, edits
//   PersistentIMManagerNotice.cpp      post notices, expiry updates
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/DispatchQueue.h"

class AlbumMedia;
class Chat;
class ChatRoom;
class Contact;
class HashKey;
class MessageProtocol;
class PQEncryptKey;
class PostMessageCommentInfo;
class PostMessageInfo;
class QImage;
class QUrl;
namespace filetransfer {
class MediaUploadObject;
}

class PersistentIMManager {
 public:
  using ChatPtr = std::shared_ptr<Chat>;
  using ChatRoomPtr = std::shared_ptr<ChatRoom>;
  using ContactPtr = std::shared_ptr<Contact>;
  using RowPtr = std::shared_ptr<MessageProtocol>;

  static constexpr const char* kInternalQueueLabel = "DNMR.Manager.PresistentIM";
  static constexpr const char* kImmediateQueueLabel = "DNMR.Manager.PresistentIM.Immediate";
  static constexpr const char* kSyncQueueLabel = "DNMR.Manager.PresistentIM.SyncQueue";

  // ---- the manager (PersistentIMManager.cpp) ----
  static PersistentIMManager& instance();
  // Fills the business-account chat-key seam of the contact sync and the sign-in manager's
  // reprocessing at reconnect. Idempotent.
  static void install();

  platform::DispatchQueue::Ptr internalQueue() const { return internalQueue_; }
  platform::DispatchQueue::Ptr immediateQueue() const { return immediateQueue_; }
  platform::DispatchQueue::Ptr syncQueue() const { return syncQueue_; }

  // Both run a task on the signed-in account's write queue and wait for it: never from inside it.
  ChatRoomPtr getChatroomFromCacheOrDBByName(const QString& accountName);
  ChatRoomPtr getChatroomFromCacheOrDB(std::optional<qint64> roomId);

  // ---- text-like entry points (PersistentIMManagerText.cpp) ----
  // Told on the immediate queue whether the text's row was stored, as soon as it is (or is not).
  using StoredHandler = std::function<void(bool stored)>;
  void sendMessage(const QString& text, const QString& accountName);
  // quoteChat: any message record (Chat, GroupChat or album item) or null.
  void sendMessage(const QString& text, const QString& accountName, const RowPtr& quoteChat,
                   const std::optional<QJsonObject>& customStyleInfo, StoredHandler onStored = {});
  void sendMessageQuoteInfo(const QString& text, const QString& accountName,
                            const std::optional<QJsonObject>& quoteInfo,
                            const std::optional<QJsonObject>& customStyleInfo);
  void sendMessageQuoteInfo(const QString& text, const QString& accountName,
                            const std::optional<QJsonObject>& quoteInfo,
                            const std::optional<QJsonObject>& customStyleInfo, const QString& forwardFrom);
  void sendMessagePostbackInfo(const QString& text, const QString& accountName,
                               const std::optional<QJsonObject>& postbackInfo);
  void sendMessagePinInfo(const QString& text, const QString& accountName, const std::optional<QJsonObject>& pinInfo);
  void sendMessageFeedbackInfo(const QString& text, const QString& accountName,
                               const std::optional<QJsonObject>& feedbackInfo);
  void sendMessage(const QString& text, const QString& accountName, int messageType,
                   const std::optional<QJsonObject>& extraInfo);

  // ---- media entry points (PersistentIMManagerMedia.cpp) ----
  // Each prepares its files in the signed-in account's media folder, stores the pending row, shows
  // it and hands it to the transfer hub (or, without files, to its publisher), all on the
  // immediate queue. A null or empty argument counts as missing.
  static constexpr qint64 kMaxGifDataLength = 10485760;
  void sendPhoto(const QImage& image, const QString& accountName, const QString& msg);
  // GIF data that is missing or longer than kMaxGifDataLength goes out as a photo of the still.
  void sendGIFPhoto(const QImage& image, const QByteArray& gifData, const QString& msg, const QString& accountName);
  void sendVideo(const QUrl& videoURL, const QString& accountName);
  // The content always comes from the file at the URL; the data only has to be present.
  void sendVideoByData(const QByteArray& videoData, const QUrl& pathUrl, const QString& accountName);
  void sendFile(const QUrl& fileURL, const QString& accountName);
  void sendGIF(const QString& gifKey, const QString& accountName);
  // quoteChat: any message record or null.
  void sendSticker(const QJsonObject& sticker, const RowPtr& quoteChat, const QString& accountName);
  void sendContactInfoWithContactAccountName(const QString& contactAccountName, const QString& accountName);

  // ---- picked media batches and albums (PersistentIMManagerAlbum.cpp) ----
  static constexpr int kMaxAlbumItems = 10;
  // Videos go singly; photos and GIFs singly or as albums of at most kMaxAlbumItems items.
  void sendMediaObjects(const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects,
                        const QString& accountName, bool unGroupSend);

  // ---- publishing (PersistentIMManagerPublish.cpp) ----
  void publishChatToServer(const ChatPtr& row, std::optional<qint64> roomId, bool notify);
  void publishChatToServer(const ChatPtr& row, std::optional<qint64> roomId, bool notify, bool isEdited);
  using BatchCompletion = std::function<void(bool success, const QString& text)>;
  // rows: Chat or AlbumMedia records, at most ten.
  void publishChatsToServer(const QList<RowPtr>& rows, std::optional<qint64> roomId, bool notify,
                            BatchCompletion completion);
  static int getSendStatusFinishSending(const RowPtr& row);
  // The envelope of single publishing for a row, its room and a cipher result (exposed for
  // the batch and media publishers and for tests).
  QJsonObject singleEnvelope(const ChatPtr& row, const ChatRoomPtr& room, const QJsonObject& cipher, bool isEdited);

  // ---- media publishing (PersistentIMManagerMediaPublish.cpp) ----
  void sendPhotoMessageInfoByChat(const RowPtr& row);
  void sendPhotoMessageInfoByChatID(qint64 chatId);
  void sendAlbumMediaMessageInfoByAlbumeMediaId(qint64 albumMediaId);
  void sendVoiceMessageInfoByChatID(qint64 chatId);
  void sendVideoMessageInfoByChatID(qint64 chatId);
  void sendFileMessageInfoByChat(const RowPtr& row);
  void sendFileMessageInfoByChatID(qint64 chatId);
  void sendGIFMessageInfoByChat(const RowPtr& row);
  void sendContactInfoMessageInfoByChat(const RowPtr& row);
  void sendStickerMessageInfoByChat(const RowPtr& row);

  // ---- user resend and cancel, reprocessing after a reconnect (PersistentIMManagerResend.cpp) ----
  // Each places one task on the internal queue and returns at once; the row is read again by its
  // chatId there. Only own rows of this device are resent or have their upload cancelled, only
  // other rows have their download cancelled.
  void userResendChat(const RowPtr& chat);
  void userResendAlbumMedia(const std::shared_ptr<AlbumMedia>& media, const ChatRoomPtr& room);
  void userCancelUploadChat(const RowPtr& chat);
  void userCancelDownloadChat(const RowPtr& chat);
  // Drives again every own row of this device younger than 302 s that stopped before its upload
  // or publishing ended (the web socket connected again).
  void reprocessUncompletedMessage();

  // ---- forwarding, safe-box re-sends, the media-row maker (PersistentIMManagerForward.cpp) ----
  // Makes and stores an own media row of the room (runs on the caller's queue); null when the
  // insert fails.
  ChatPtr createChatWithMediaInfo(const QJsonObject& mediaInfo, int sendStatus, int messageType,
                                  const ChatRoomPtr& room, bool disableReadToDelete = false);
  // One file to copy into the signed-in account's media folder under a new bare name.
  struct CopyEntry {
    QString oriPath;  // full path of the source file
    QString newName;  // the new file name
  };
  // Copies one file after another on the caller's thread, then calls the completion with the
  // first error (none when every copy was made).
  void copyData(const QList<CopyEntry>& entries,
                const std::function<void(const std::optional<QString>& error)>& completion);

  // Forwarding a message's media, or sending an item kept in the safe box, to a peer. Each returns
  // at once; on the immediate queue the source's files are copied into the media folder under new
  // names (so the new row never shares a file with its source), the row is stored with the given
  // status, shown, and published reusing the source's storage keys (nothing is uploaded).
  // File names of the media info are bare names in the media folder (kept items: the safe-box
  // folder); any other name is refused, logged and not copied. forwardFrom: the source's account
  // name, "*" to hide the source, or null for no forward mark.
  void sendImageTypeMessageToReceiver(const QString& receiver, int sendStatus, const QJsonObject& mediaInfo,
                                      const QString& forwardFrom);
  void sendVoiceTypeMessageToReceiver(const QString& receiver, int sendStatus, const QJsonObject& mediaInfo,
                                      const QString& forwardFrom);
  void sendVideoTypeMessageToReceiver(const QString& receiver, int sendStatus, const QJsonObject& mediaInfo,
                                      const QString& forwardFrom);
  void sendFileTypeMessageToReceiver(const QString& receiver, int sendStatus, const QJsonObject& mediaInfo,
                                     const QString& forwardFrom);
  void sendKeepImageTypeMessageToReceiver(const QString& receiver, int sendStatus, const QJsonObject& mediaInfo,
                                          const QString& forwardFrom);
  void sendKeepVoiceTypeMessageToReceiver(const QString& receiver, int sendStatus, const QJsonObject& mediaInfo,
                                          const QString& forwardFrom);
  void sendKeepVideoTypeMessageToReceiver(const QString& receiver, int sendStatus, const QJsonObject& mediaInfo,
                                          const QString& forwardFrom);
  // One media info per photo. One photo, or a peer with read-to-delete on: single images.
  void sendAlbumTypeMessageToReceiver(const QString& receiver, int sendStatus, const QList<QJsonObject>& mediaInfos,
                                      const QString& forwardFrom);

  // ---- forward builders (PersistentIMManagerForwardBuild.cpp) ----
  // Both run on the caller's thread (never inside the account's write queue): they store the row
  // with local copies of the source's files, make it the room's last message and show it, but
  // publish nothing (the caller hands the rows to publishChatsToServer). extraInfo's entries
  // ("forward_from", "forward_from_display_name") replace the source's forward marks.
  // A text (kind 0 with text), image, voice, video, file or contact-card row; null when nothing
  // is made (blank text, a card without "user_name", no media info, a failed insert).
  ChatPtr createMessage(const QString& text, const QString& accountName, int messageType,
                        const std::optional<QJsonObject>& mediaInfo, const std::optional<QJsonObject>& extraInfo,
                        int contactIndex);
  // One photo of a forwarded album (mediaInfo with "album_id" and "album_index"): the stored album
  // item, joined to the album row of album id "F_<contactIndex>_<album_id>" (made with the first
  // photo). To a peer with read-to-delete on, a single image row instead, so the photo burns.
  // Null when nothing could be stored.
  RowPtr createAlbumMessage(const QString& text, const QString& accountName, int messageType,
                            const std::optional<QJsonObject>& mediaInfo, const std::optional<QJsonObject>& extraInfo,
                            int contactIndex);

  // ---- encryption (PersistentIMManagerCipher.cpp) ----
  // The cipher result {"chiperText", "hashID", "hashContentKey", "encodeType"}; nullopt when
  // nothing was encrypted.
  std::optional<QJsonObject> getChiperInfo(const QString& payload, const ChatRoomPtr& room);
  std::optional<QJsonObject> getChiperInfo(const QString& payload, const ChatRoomPtr& room, int encodeType);
  std::shared_ptr<HashKey> getOrCreateEncodeKeyByRoom(const ChatRoomPtr& room);
  void genNewAESKeyWithContact(const ContactPtr& contact);
  static QString createHashContentKey(const QString& sender, const QString& receiver);

  // ---- pre-processing (PersistentIMManagerPreProcess.cpp) ----
  // Null text when the row yields no payload.
  QString messageSendPreProcess(const ChatPtr& row);
  double readToDeleteSecondForReceiver(const ChatRoomPtr& room);
  void updateUserProfileRetainTopicMessage(const QString& accountName);

  // ---- post-quantum exchange (PersistentIMManagerPQKey.cpp) ----
  // The usable stored key for the current versions of both sides, or null (an exchange is then
  // started in the background, one per contact at a time).
  std::shared_ptr<PQEncryptKey> getOrCreatePQKeyWithContact(const ContactPtr& contact);
  bool isPQExchangeRunning(const QString& contactAccountName) const;

  // ---- bot and business-account chat keys (PersistentIMManagerBotKey.cpp) ----
  void updateBusinessAccountChatKey(std::optional<qint64> businessAccountId, std::optional<qint64> keyVer,
                                    const QString& botAccountName);
  void decodeAndPublishChatFromBotContact(const ContactPtr& contact);
  // The retry back-off of a contact's chat-key fetch (seconds) after `failures` failed replies.
  static double botKeyRetryDelay(int failures);
  // Whether a chat-key fetch loop runs for the bot; tests: seconds one back-off second lasts.
  bool isBotKeyLoopRunning(const QString& botAccountName) const;
  static void setBotKeyRetryUnitForTesting(double seconds);

  // ---- read time, delete and edit control messages (PersistentIMManagerControl.cpp) ----
  // Each queues its work on the internal queue and returns at once. A delete or edit that could
  // not be handed over reports false (the interface shows it failed and may send it again) and
  // changes no row.
  using ControlCompletion = std::function<void(bool published)>;
  // date: seconds since 1970; the network time when missing.
  void sendReadTimeToSender(const QString& sender, std::optional<double> date);
  void sendReadTimeToSender(const QString& sender);
  void sendBurnTimeToSelf(const ChatPtr& row);
  // rows: messages (Chat) and album photos (AlbumMedia). true once the job is stored for both
  // message boxes (stored jobs go out until the service takes them, also after a restart); false
  // when nothing was queued.
  void sendDeleteMessages(const QList<RowPtr>& rows, const QString& receiver, ControlCompletion completion = {});
  // The "delete_msgs" text of the own rows ("[]" when none); null when it cannot be made. A
  // message received from another of the account's devices is named by the id its author gave it;
  // an album photo always by its own.
  QString deleteMsgsStringFormMessages(const QList<RowPtr>& rows);
  // The row takes the new text only once the service confirmed the edit; true then. false when
  // it could not be published, or was not confirmed while the engine still resends it.
  void sendEditMessage(const ChatPtr& row, const QString& receiver, const QString& newContent,
                       ControlCompletion completion = {});
  // Tests: seconds an edit waits for the service's confirmation (nullopt: the engine's resend
  // lifetime).
  static void setEditConfirmWaitForTesting(std::optional<double> seconds);

  // ---- post notices and expiry updates (PersistentIMManagerNotice.cpp) ----
  void sendPostAddMessage(const std::shared_ptr<PostMessageInfo>& info, const QString& accountName);
  void sendPostShareMessage(const std::shared_ptr<PostMessageInfo>& info, const QString& accountName);
  void sendPostCommentMessage(const std::shared_ptr<PostMessageCommentInfo>& info, const QString& accountName);
  // rows: each with a global_id and a dueDate.
  void batchUpdateTTLWithTopic(const QString& topic, const QList<ChatPtr>& rows);

 private:
  PersistentIMManager();
  PersistentIMManager(const PersistentIMManager&) = delete;
  PersistentIMManager& operator=(const PersistentIMManager&) = delete;

  platform::DispatchQueue::Ptr internalQueue_;
  platform::DispatchQueue::Ptr immediateQueue_;
  platform::DispatchQueue::Ptr syncQueue_;

  // One post-quantum exchange per contact account name at a time.
  mutable std::mutex pqMutex_;
  QSet<QString> pqExchangesRunning_;

  // One chat-key fetch loop per bot contact: its wanted (account id, version) and failures.
  struct BotKeyLoop {
    qint64 businessAccountId = 0;
    qint64 keyVer = 0;
    int failures = 0;
    bool running = false;
  };
  mutable std::mutex botKeyMutex_;
  QHash<QString, BotKeyLoop> botKeyLoops_;
  // Sets the bot's loop to fetch the version; false when a running loop took it as its target.
  bool startBotKeyLoop(const QString& botAccountName, qint64 businessAccountId, qint64 keyVer);
};
