#pragma once
// One message of a one-to-one conversation (a person, bot or announcement room): one row of
// table Message. Writes exist on an open handle (…WithDB, for code already inside the account's
// write queue) and as forms that run synchronously in the signed-in account's write queue; those
// must not be called from inside that queue. Reads without a handle use the read-only pool.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/MessageProtocol.h"

class Chat;
using ChatPtr = std::shared_ptr<Chat>;
class AlbumMedia;

class Chat : public MessageProtocol {
 public:
  // Kinds and states the record itself tells apart (CHAT_MSG_TYPE, CHAT_SEND_STATUS).
  static constexpr int kTypeText = 0;
  static constexpr int kTypeCall = 1;
  static constexpr int kTypeImage = 2;
  static constexpr int kTypeVoice = 3;
  static constexpr int kTypeVideo = 6;
  static constexpr int kTypeGif = 7;
  static constexpr int kTypeFile = 8;
  static constexpr int kTypeAlbum = 9;
  static constexpr int kTypePin = 30;
  static constexpr int kTypeSticker = 33;
  static constexpr int kTypeContactCard = 34;
  static constexpr int kTypeHidden = 400;
  static constexpr int kTypeHistoryCleared = 401;
  static constexpr int kTypeDecodeFailed = 402;
  static constexpr int kStatusUploadCancelled = 404;
  // Own unfinished messages count as in progress this long after their time.
  static constexpr double kSendingGraceSeconds = 302;

  Chat() = default;
  Chat(const Chat& other);  // see copy()
  Chat& operator=(const Chat&) = delete;

  // Stored properties beyond the shared ones (an empty optional or null QString is NULL).
  std::optional<qint64> tr_id;            // the envelope "id": the row id in the author's database
  std::optional<double> tr_time;          // the envelope "time"
  std::optional<qint64> hash_type;        // HashType of the payload
  std::optional<qint64> hashID;           // id of the message key used
  QString hashContentKey;                 // content key; the call key for a call record
  std::optional<double> send_time;
  std::optional<int> edited;
  std::optional<qint64> readToDeleteTime; // read-to-delete period in seconds; 0 ordinary
  std::optional<double> burnTime;         // when a read read-to-delete message disappears
  QString fromUUID;                       // device UUID of the writing device
  std::optional<int> playStatus;          // voice: 0 not yet played
  std::optional<int> note_type;
  QString unique_id;                      // client-made id; for an album, its photos' album id

  // Not stored.
  bool transportedSecurely = false;
  QList<std::shared_ptr<AlbumMedia>> medias;  // photos of an album message, when loaded
  QString scheduleFileKey1;                    // the envelope's "fileKey1" to "fileKey3"
  QString scheduleFileKey2;
  QString scheduleFileKey3;

  std::optional<qint64> chatId() const override { return chatId_; }
  void setID(std::optional<qint64> id) { chatId_ = id; }
  bool isGroup() const override { return false; }
  // "%d-%d" of row id and room id when both are set, else "".
  QString uploadFileReuseKey() const override;

  // The stored reaction summary, except: nil for a hidden message (kind 400), and an older
  // comma-separated "feedback_value" turned into the object keyed "1", "2", "3".
  QString feedback_record() const override;

  // Every stored property from the current row (ids and numbers as stored, NULL numbers as 0;
  // NULL dates and texts as nil; a global id or topic sequence id of 0 or NULL stays nil).
  void setDataWithDBResult(const database::ResultSet& rs);

  // Every stored property, transportedSecurely and medias; not topicSequenceId, the schedule
  // file keys or the caches.
  ChatPtr copy() const;
  // Same object; or another Chat with the same global id (set on both, this one not 0); else the
  // same row id.
  bool isEqual(const MessageProtocol& other) const override;

  // --- Insert and whole-row update ---
  // Inserts the row and sets chatId; false (chatId unchanged) when the insert fails.
  bool createWithDB(database::Connection& db);
  bool create();
  // Rewrites every column but feedback_record, note_type, unique_id and topic_sequence_id.
  bool updateWithDB(database::Connection& db);
  void update() override;

  // --- One-statement updates, keyed by chatId; outcomes are not reported ---
  void updateReadCount();
  void updateReadCountWithDB(database::Connection& db);
  void updateReadCountAndDudeDate();  // also raises the room-list change flag
  void updateTime();
  void updateReadToDeleteTime();
  void updateSendStatus();
  void updateSendStatusWithDB(database::Connection& db);
  void updateSendStatusAndText();
  void updateSendStatusAndTextWithDB(database::Connection& db);
  void updateSendStatusAndTextAndShow();
  void updateSendStatusAndTextAndShowWithDB(database::Connection& db);
  void updateSendStatusAndShowWithDB(database::Connection& db);
  void updateSendStatusAndTime();
  void updateText() override;
  void updateTextWithDB(database::Connection& db);
  void updateMsgType();
  void updateMsgTypeAndTextAndShow();
  void updateMsgTypeAndTextAndShowWithDB(database::Connection& db) override;
  void updateMsgTypeAndTextAndShowAndSendStatusAndHashContentKeyWithDB(database::Connection& db);
  void updateGlobalId();
  void updateUniqueId(database::Connection& db);
  void updateServerTime();
  void updateServerTimeWithDB(database::Connection& db);
  void updateGlobalIdAndServerTime();
  void updateGlobalIdAndServerTimeWithDB(database::Connection& db);
  void updateDuedateWithDB(database::Connection& db);
  void updateDuedateAndBurnTime();
  void updateDuedateAndBurnTimeWithDB(database::Connection& db);
  void updatePlayStatus();
  void updateNoteType() override;
  // dueDate = network now + seconds, stored, then handed to the auto-delete list.
  void updateDuedateByAddingTimeInterval(double seconds);

  // --- Removal ---
  // Hide: show 0, files deleted, text scrubbed, kind 400, written. hide() also notifies (type 2).
  void hide();
  void hideNoNotify();
  void hideNoNotifyWithDB(database::Connection& db);
  // Delete the row after scrubbing its author and text. deleteRecord() also notifies (type 2).
  // The handle forms delete the payload's files; the queue forms leave them.
  void deleteRecord();
  void deleteNoNotify();
  bool deleteWithDB(database::Connection& db);
  bool deleteNoNotifyWithDB(database::Connection& db);
  // Delete the payload's files, then clearText().
  void clear();
  void clearWithDB(database::Connection& db) override;
  // Overwrites the text in memory with filler of the same length (up to the filler's length);
  // an empty or nil text stays as it is.
  void clearText();
  // Delete the media files the stored (shown) row's payload names; the deletions run later on
  // the media file manager's queue.
  void deleteFile();
  void deleteFileWithDB(database::Connection& db);

  // Clean-ups of removed rows, inside the caller's block.
  static void deleteOverOneMounthExpriedAndDeletedMessagesWithDB(database::Connection& db);
  // True when at least one row was hidden.
  static bool hideReadedAndDeletedMessagesWithDB(database::Connection& db);

  // Stores the call key of a call record (kind 1 with a key); false for any other record or
  // when the key is already stored.
  bool insertRTCCallKeyWithDB(database::Connection& db);

  // --- Payload accessors (nil, 0 or false when the kind or the payload does not fit) ---
  QString getMessageString() const override;
  QString getQouteDisplayName() const;
  QString getQouteAccountName() const;
  QString getQuoteMessageString() const;
  std::optional<qint64> getQuoteGlobalID() const override;
  std::optional<QJsonObject> getActionSheetInfo() const;
  QJsonValue getLocationInfo() const;  // undefined when absent
  QJsonValue getPostbackInfo() const;  // undefined when absent
  std::optional<QJsonObject> getPinInfo() const;
  int getParseMode() const override;
  std::optional<QJsonObject> getCustomStyleInfo() const;
  // The one-line text of an HTML message with its tags removed (cached per record).
  QString getHTMLMessageWithoutTag() const;
  bool isBigDisplayImage() const;
  QString getForwardFromAccountName() const;
  QString getForwardFromDisplayName() const;

  // --- Checks ---
  bool checkIsSending() const override;
  bool isReadedMsg() const;
  bool checkChatIsExpired() const override;
  bool isReadToDeleteMsg() const override;
  QString getReadToDeleteCountString() const;
  bool checkChatTypeCanForward() const override;
  bool checkChatCanForward() const override;
  bool checkChatCanKeep() const override;
  bool checkFileAliveByDays(int days) const override;

  // --- Existence checks and call history ---
  // A row with the transfer id, author and transfer time and a hash type other than 4 (pool).
  static bool checkMsgExist(double trTime, qint64 trId, const QString& owner);
  // A row of the kind with the author and transfer time (pool).
  static bool checkMsgExist(double trTime, int messageType, const QString& owner);
  // The call key is stored; the account name is not used.
  static bool checkCallMsgExist(const QString& callKey, const QString& sender, database::Connection& db);
  // The call record of the key, or nullptr (also for a null key).
  static ChatPtr getCallHistory(const QString& callKey, database::Connection& db);

  // --- Lookups: the last matching row, or nullptr ---
  static ChatPtr readEvenHide(std::optional<qint64> chatId);
  static ChatPtr readEvenHide(std::optional<qint64> chatId, database::Connection& db);
  std::shared_ptr<MessageProtocol> readEvenHideByProtocol() const override;
  static ChatPtr read(qint64 chatId);
  static ChatPtr read(qint64 chatId, database::Connection& db);
  static ChatPtr read(qint64 chatId, double time);
  static ChatPtr readTrid(qint64 trId, int fromDevice, const QString& sender);
  static ChatPtr readTrid(qint64 trId, int fromDevice);
  static ChatPtr readTrid(qint64 trId, int fromDevice, double time);
  static ChatPtr readTrid(qint64 trId, double trTime, const QString& sender, database::Connection& db);
  static ChatPtr readTrid(qint64 trId, double trTime, const QString& sender);
  // show nullopt: hidden and shown rows; else shown rows when it is non-zero, hidden ones when 0.
  static ChatPtr readByGlobalID(qint64 globalId, std::optional<int> show, database::Connection& db);
  static ChatPtr readByGlobalID(qint64 globalId, std::optional<int> show);
  static ChatPtr readByUniqueID(const QString& uniqueId, std::optional<int> show, database::Connection& db);

  // --- Queue and read-state queries ---

  // --- Dictionaries, search, pins and history ---

 private:
  std::optional<qint64> chatId_;
  mutable QString cacheWithoutTagHTMLString;
};
