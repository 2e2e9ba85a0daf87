#pragma once
// The message notification hub: the one place through which the engine, the senders and the
// receive servicer tell the interface that message rows changed. Changed and newly arrived rows
// are collected per conversation and announced once per 0.5 s tick (one notification per room
// and kind); single-row updates go out at once on the main queue; group read marks and the
// read-state signal join the same tick. The hub also announces reactions, re-checks media rows
// that may have stalled while sending, fetches contacts' default public keys, shows desktop
// notifications and holds the program's file-transfer handler.
//
// The hub serves whichever account is signed in. Every row is tagged with the account signed in
// when it was pushed, and a tick drops rows, read marks and re-checks of any other account;
// "userLogout" drops everything pending.
//
// Payloads of its notifications: rows as QVariant holding std::shared_ptr<MessageProtocol> (an
// announcement: std::shared_ptr<Announce>), rooms as ChatRoomPtr, GroupInfoPtr or TagPtr,
// "chats" a QVariantList of rows, reaction summaries as QJsonObject.
//
// Where the code lives: the hub's state, row collection, the flush, immediate updates, reactions,
// expiry re-checks, desktop notifications and reset in IMManager.cpp; default public keys and
// their cache in IMManagerPublicKey.cpp; the wire media info builders (msgInfo_) in
// IMManagerMessageInfo.cpp. Names are in IMManagerKeys.h.
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/database/MessageHooks.h"
#include "platform/DispatchQueue.h"

class Announce;
class FeedbackMessage;
namespace database {
class Connection;
class DatabaseQueue;
}  // namespace database
class MessageProtocol;
class QTimer;

namespace engine {
class VideoConversionStopper;
}
namespace platform {
class DesktopNotifications;
}

class IMManager final : public MessageUpdateHub {
  struct OpenBatch;

 public:
  // The last default public key fetched for an account.
  struct ContactPublicKey {
    QString key;
    double lastupdate_time = 0;  // seconds since 1970 (network time of the fetch)
  };
  using DataTransferHandlerFactory = std::function<std::shared_ptr<engine::VideoConversionStopper>()>;

  static constexpr int kNotifyIntervalMs = 500;
  // Added to a row's expiry moment before it is checked again.
  static constexpr double kExpireCheckSlackSeconds = 3;

  // The hub, made on first use (thread-safely) and never destroyed. The application makes it on
  // the main thread right after the session; its timer runs on the main thread's event loop
  // whichever thread made it. Making it registers it as the records' message update hub and as
  // observer of "userLogout".
  static IMManager& instance();
  // The hub when it was made, else null: for callers that must not make it (making it takes the
  // records' update hook).
  static IMManager* existing();

  // --- Rows for the interface ---
  // File the row under its room key (asynchronously on the notify queue) among the changed or
  // the arrived rows; the next tick announces it. Rows of other classes are ignored.
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>& record) override;
  void pushMessageIncommingInQueue(const std::shared_ptr<MessageProtocol>& record);
  void pushMessageIncommingInQueue(const std::shared_ptr<Announce>& record);
  // Rows a batch kept back: filed by announce(), dropped when it goes unannounced. A unit of work
  // hands them over once it committed, so that a flush never reads the rooms they name before
  // they are there (nor rows of a unit rolled back).
  class HeldRows {
   public:
    HeldRows();
    ~HeldRows();
    HeldRows(HeldRows&&) noexcept;
    HeldRows& operator=(HeldRows&&) noexcept;
    void announce();

   private:
    friend class IMManager;
    OpenBatch* rows_ = nullptr;
  };
  // While one is open on a thread, the rows that thread pushes (arrived or changed) are filed by
  // one task on the notify queue when it closes, in the order they were pushed, instead of one
  // task per row: a page's unit of work hands its rows over at once. Given a holder, it leaves
  // them there instead. A batch opened inside another joins it. Opening one does not make the hub.
  class PushBatch {
   public:
    explicit PushBatch(HeldRows* holdInto = nullptr);
    ~PushBatch();
    PushBatch(const PushBatch&) = delete;
    PushBatch& operator=(const PushBatch&) = delete;

   private:
    bool outer_ = false;
    HeldRows* holdInto_ = nullptr;
  };
  // Runs `work` in one unit of work on the queue; the rows it pushes reach the hub once the unit
  // committed (dropped when it did not), so a flush never announces what readers cannot see yet.
  // Answers whether it committed.
  static bool inAnnouncedTransaction(database::DatabaseQueue& queue,
                                     const std::function<void(database::Connection&, bool& rollback)>& work);
  // Posts "NOTIFICATION_MESSAGE_UPDATED_IMMEDIATE" asynchronously on the main queue when the type
  // is 0 to 4 (record may be nullptr); any other type posts nothing.
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) override;
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>& record, int type) override;
  // Marks that read states changed; the next tick refreshes the badge and posts type 3.
  void postMessageReadUpdate() override;
  // Marks that read marks of the group's members changed.
  void postGroupReadUpdate(qint64 groupId);
  // Re-reads a Chat, GroupChat or AlbumMedia row once its expiry moment (time + seconds + 3 s)
  // has passed and, when it is still sending by then, pushes it as changed. One re-check per chat
  // id is pending at a time.
  void checkMessageExpired(const std::shared_ptr<MessageProtocol>& record, double seconds);
  // The timer's action: runs the flush asynchronously on the notify queue. Tests call it to
  // flush without waiting for a tick.
  void processNotify();
  // Drops every pending row, read mark and expiry re-check (observer of "userLogout").
  void reset();

  // --- Reactions ---
  // With a summary, posts "NOTIFICATION_FEEDBACK_INCOMMING" synchronously on the calling thread;
  // without one (or without a record), nothing.
  void pushFeedbackMessageIncomming(const std::shared_ptr<FeedbackMessage>& record,
                                    const std::optional<QJsonObject>& newRecord);
  // The reaction payload; absent values are left out, and "feedback_msg_owner" also when the value
  // is 4 or the owner is the signed-in account.
  static QJsonObject feedbackInfoWithGlobalID(std::optional<qint64> globalId, const QString& owner,
                                              std::optional<int> type, std::optional<int> value,
                                              const QString& comment);
  // The reaction summary: the type and a copy of the value without its key "4".
  static QJsonObject feedbackRecordWithType(std::optional<int> type, const std::optional<QJsonObject>& value);

  // --- Default public keys (IMManagerPublicKey.cpp) ---
  // The account's default public key from the server, or a null text when the request failed.
  // These block their caller until the server answered (one request at a time): NEVER call them
  // on the main thread; there they log an error and answer a null text at once. Without an
  // asking account, the signed-in account's name and token are used. Every call asks the
  // server; the ask time does not change that.
  QString getDefaultPublicKeyFromAccountName(const QString& accountName);
  QString getDefaultPublicKeyFromAccountName(const QString& accountName, std::optional<double> askTime);
  QString getDefaultPublicKeyFromAccountName(const QString& accountName, std::optional<double> askTime,
                                             const QString& checkAccountName, const QString& checkAccountToken);
  // Asynchronously on the key queue: stores the key unless the stored entry is newer than time.
  void setDefaultPublicKeyCacheFromAccountName(const QString& accountName, const QString& key, double time);
  // Asynchronously on the key queue: forgets the account's entry.
  void clearDefaultPublicKeyCacheFromAccountName(const QString& accountName);
  // The entry as it stands once earlier cache changes ran; nullopt when there is none.
  std::optional<ContactPublicKey> contactPublicKeyCache(const QString& accountName);

  // --- Desktop notifications and the rest ---
  // Unless messageSynchronizing, shows a desktop notification, with the default sound or silent; a
  // click on it reports the user info through desktopNotifications()'s activated signal.
  void showNSUserNotification(const QString& title, const QString& infoText, const QVariantMap& userInfo,
                              bool sound = true);
  // Unless messageSynchronizing, the notification of a received message in the chat's own
  // notification: one per account and room, replaced as messages arrive, `countedText` giving
  // its body for two messages and more.
  void showChatNotification(const QString& account, const QString& roomKey, const QString& title,
                            const QString& infoText, const std::function<QString(int count)>& countedText,
                            const QVariantMap& userInfo, bool sound, const QString& message = {});
  // The room was read: its notification goes and its count starts again.
  void withdrawChatNotification(const QString& account, const QString& roomKey);
  platform::DesktopNotifications* desktopNotifications() const;
  // Replaces the notifier (a bus of the caller's choice); it must live on the main thread.
  void setDesktopNotifications(std::shared_ptr<platform::DesktopNotifications> notifications);
  bool messageSynchronizing() const { return messageSynchronizing_.load(); }
  void setMessageSynchronizing(bool value) { messageSynchronizing_.store(value); }
  // On the shared background queue: clears the new-contact and new-group marks.
  void clearContactAndGroupHightlight();

  // The file-transfer handler shared by all senders: made by the registered factory the first
  // time it is asked for; nullptr while the file-transfer subsystem has registered none.
  std::shared_ptr<engine::VideoConversionStopper> dataHandler();
  static void setDataTransferHandlerFactory(DataTransferHandlerFactory factory);

  // The hub's serial queues: the notify queue carries the collection of rows and the flush (so
  // the observers of the arrived rows' notifications run on it; the changed rows' go out from
  // the main queue, behind the immediate updates posted before), the delete queue the expiry
  // re-checks, the key queue the default public key requests; no work of the hub runs on the
  // internal queue.
  platform::DispatchQueue::Ptr messageNotifyQueue() const { return messageNotifyQueue_; }
  platform::DispatchQueue::Ptr messageDeleteDispatchQueue() const { return messageDeleteDispatchQueue_; }
  platform::DispatchQueue::Ptr keyProcessQueue() const { return keyProcessQueue_; }
  platform::DispatchQueue::Ptr internalQueue() const { return internalQueue_; }

  // --- Wire media info (IMManagerMessageInfo.cpp): stateless, any thread ---
  // Each takes the dictionary parsed from a media row's text and answers the payload that goes
  // on the wire: download URLs for the stored keys, durations in milliseconds, listed keys only.
  static QJsonObject msgInfo_photoMessageInfo(const QJsonObject& info);
  static QJsonObject msgInfo_videoMessageInfo(const QJsonObject& info);
  static QJsonObject msgInfo_voiceMessageInfo(const QJsonObject& info);
  static QJsonObject msgInfo_fileMessageInfo(const QJsonObject& info);
  static QJsonObject msgInfo_stickerMessageInfo(const QJsonObject& info);
  // nullopt unless "user_name" is a text.
  static std::optional<QJsonObject> msgInfo_contactMessageInfo(const QJsonObject& info);
  static QJsonObject msgInfo_gifMessageInfo(const QJsonObject& info);

 private:
  IMManager();
  IMManager(const IMManager&) = delete;
  IMManager& operator=(const IMManager&) = delete;

  // One pending row (a message row or an announcement) and the account signed in when it was
  // pushed.
  struct PendingRow {
    std::shared_ptr<MessageProtocol> message;
    std::shared_ptr<Announce> announce;
    QString account;
  };
  // room key -> (chat id text -> row)
  using RoomRows = QMap<QString, QMap<QString, PendingRow>>;

  static void fileRow(RoomRows& rooms, const QString& roomKey, const QString& chatIdText, PendingRow row);
  // One row to file, among the changed or the arrived rows.
  struct Filing {
    bool changed = false;
    QString roomKey;
    QString chatIdText;
    PendingRow row;
  };
  // Files it on the notify queue now, or with the thread's open batch.
  void file(Filing filing);
  void fileOnQueue(Filing& filing);
  // The rows pushed on this thread while a batch is open, and the hub (made before any push).
  struct OpenBatch {
    IMManager* hub = nullptr;
    std::vector<Filing> filings;
  };
  static thread_local OpenBatch* openBatch_;
  // Files a closed batch's rows with one task on the notify queue.
  static void fileBatch(std::unique_ptr<OpenBatch> batch);
  // The rows of one room pushed under the account, in filing order or sorted by "time"
  // ascending (rows without a time first), as notification values.
  static QVariantList rowsOf(const QMap<QString, PendingRow>& rows, const QString& account, bool sortByTime);
  void flush();
  void recheckExpired(const std::shared_ptr<MessageProtocol>& record, qint64 chatId, quint64 generation,
                      const QString& account);

  // Touched only on messageNotifyQueue_.
  RoomRows messageNeedUpdateQueue_;
  RoomRows messageIncomingQueue_;
  // Set from any thread, taken by the flush: group id text -> account.
  std::mutex groupReadMutex_;
  QMap<QString, QString> groupReadUpdateQueue_;
  std::atomic<bool> needPostSyncRead_{false};
  // (account, chat id) of the pending re-checks; touched only on messageDeleteDispatchQueue_.
  std::set<std::pair<QString, qint64>> checkExpireQueue_;
  // Raised by reset(); re-checks scheduled before it do nothing.
  std::atomic<quint64> generation_{0};

  std::mutex keyCacheMutex_;
  QMap<QString, ContactPublicKey> contactPublicKeyCache_;

  std::atomic<bool> messageSynchronizing_{false};
  mutable std::mutex notificationsMutex_;
  std::shared_ptr<platform::DesktopNotifications> notifications_;

  std::mutex dataHandlerMutex_;
  std::shared_ptr<engine::VideoConversionStopper> dataHandler_;

  QTimer* notifyTimer_ = nullptr;
  platform::DispatchQueue::Ptr messageNotifyQueue_;
  platform::DispatchQueue::Ptr keyProcessQueue_;
  platform::DispatchQueue::Ptr messageDeleteDispatchQueue_;
  platform::DispatchQueue::Ptr internalQueue_;
};
