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
  // Fills the business-account chat-key seam of the contact sync. Idempotent.
  static void install();

  platform::DispatchQueue::Ptr internalQueue() const { return internalQueue_; }
  platform::DispatchQueue::Ptr immediateQueue() const { return immediateQueue_; }
  platform::DispatchQueue::Ptr syncQueue() const { return syncQueue_; }

  // Both run a task on the signed-in account's write queue and wait for it: never from inside it.
  ChatRoomPtr getChatroomFromCacheOrDBByName(const QString& accountName);
  ChatRoomPtr getChatroomFromCacheOrDB(std::optional<qint64> roomId);

  // ---- text-like entry points (PersistentIMManagerText.cpp) ----
  void sendMessage(const QString& text, const QString& accountName);
  // quoteChat: any message record (Chat, GroupChat or album item) or null.
  void sendMessage(const QString& text, const QString& accountName, const RowPtr& quoteChat,
                   const std::optional<QJsonObject>& customStyleInfo);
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
};
