#pragma once
// One message of a one-to-one conversation (a person, bot or announcement room): one row of
// table Message. Writes exist on an open handle (…WithDB, for code already inside the account's
// write queue) and as forms that run synchronously in the signed-in account's write queue; those
// must not be called from inside that queue. Reads without a handle use the read-only pool.
//
// Where the code lives: the record, its writes and single-row reads in Chat.cpp; payload
// readers and state checks in ChatPayload.cpp; the dictionary forms, reaction summary and
// call-record texts in ChatDictionary.cpp; many-row selects, counts and hiding in ChatQueries.cpp;
// read marks, receipts and due-date removal in ChatReadState.cpp; pins and history export in
// ChatHistory.cpp; text search in ChatSearch.cpp (shared with the group table).
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/MessageProtocol.h"
#include "core/database/records/ReadReceiptMark.h"
#include "core/database/records/RecordSupport.h"

class Chat;
using ChatPtr = std::shared_ptr<Chat>;
class AlbumMedia;

class Chat : public MessageProtocol, public DNMRModelProtocol {
 public:
  Chat() = default;
  Chat(const Chat& other);  // see copy()
  Chat& operator=(const Chat&) = delete;

  // Stored properties beyond the shared ones (an empty optional or null QString is NULL).
  std::optional<qint64> tr_id;      // the envelope "id": the row id in the author's database
  std::optional<double> tr_time;    // the envelope "time"
  std::optional<qint64> hash_type;  // HashType of the payload
  std::optional<qint64> hashID;     // id of the message key used
  QString hashContentKey;           // content key; the call key for a call record
  std::optional<double> send_time;
  std::optional<int> edited;
  std::optional<qint64> readToDeleteTime;  // read-to-delete period in seconds; 0 ordinary
  std::optional<double> burnTime;          // when a read read-to-delete message disappears
  QString fromUUID;                        // device UUID of the writing device
  std::optional<int> playStatus;           // voice: 0 not yet played
  std::optional<int> note_type;
  QString unique_id;  // client-made id; for an album, its photos' album id

  // Not stored.
  bool transportedSecurely = false;
  QList<std::shared_ptr<AlbumMedia>> medias;  // photos of an album message, when loaded
  QString scheduleFileKey1;                   // the envelope's "fileKey1" to "fileKey3"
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
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool create() override;
  // Rewrites every column but feedback_record, note_type, unique_id and topic_sequence_id.
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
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
  // Hide: show 0, files deleted, text scrubbed, kind 400, written, and the room's last message
  // refreshed. hide() also notifies (type 2).
  void hide();
  void hideNoNotify();
  void hideNoNotifyWithDB(database::Connection& db);
  // Delete the row after deleting the payload's files and scrubbing its author and text, then
  // give the room a new last message when needed. deleteRecord() also notifies (type 2).
  void deleteRecord();
  void deleteNoNotify();
  bool deleteWithDB(database::Connection& db) override;
  bool deleteNoNotifyWithDB(database::Connection& db);
  // Delete the payload's files, then clearText().
  void clear();
  void clearWithDB(database::Connection& db) override;
  // The files a payload of the kind names: a text's button pages, else the media files (a video's
  // original under "oirPath").
  static QStringList payloadFileNames(const QJsonObject& payload, int kind);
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
  // The stored kind of the row (hidden rows included); none without such a row.
  static std::optional<int> storedMessageType(std::optional<qint64> chatId, database::Connection& db);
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
  // Own unfinished messages of this device (owner, device UUID) written within the last 302
  // seconds, in rooms of type 0 or 3 only; the sending subsystem resends them after a reconnect.
  static QList<ChatPtr> unPublishToServerMessagesWithDB(database::Connection& db, const QString& owner,
                                                        const QString& uuID);
  static QList<ChatPtr> unPublishToServerContactInfoMessagesWithDB(database::Connection& db, const QString& owner,
                                                                   const QString& uuID);
  static QList<ChatPtr> unPublishToServerGIFMessagesWithDB(database::Connection& db, const QString& owner,
                                                           const QString& uuID);
  static QList<ChatPtr> unPublishToServerStickerMessagesWithDB(database::Connection& db, const QString& owner,
                                                               const QString& uuID);
  static QList<ChatPtr> unUploadFileToServerFileMessagesWithDB(database::Connection& db, const QString& owner,
                                                               const QString& uuID);
  static QList<ChatPtr> unPublishToServerFileMessagesWithDB(database::Connection& db, const QString& owner,
                                                            const QString& uuID);
  static QList<ChatPtr> unUploadPhotoToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                                 const QString& uuID);
  static QList<ChatPtr> unPublishToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                             const QString& uuID);
  static QList<ChatPtr> unUploadToServerVideoMessagesWithDB(database::Connection& db, const QString& owner,
                                                            const QString& uuID);
  static QList<ChatPtr> unPublishToServerVideoMessagesWithDB(database::Connection& db, const QString& owner,
                                                             const QString& uuID);
  static QList<ChatPtr> unPublishToServerFeedbackMessagesWithDB(database::Connection& db, const QString& owner,
                                                                const QString& uuID);
  // Own videos of this device still to be converted, whatever their age (pool).
  static QList<ChatPtr> unConvertedToMp4VideoMessages();
  // Received voice messages whose file is still to be downloaded (status -1).
  static QList<ChatPtr> unDownloadVoiceMessagesWithDB(database::Connection& db);
  // Rows still encrypted (status -2), removed kinds 400-402 left out: in rooms of type 0 or 3; of
  // one key hash id or one room in person rooms only. A null room id gives an empty list.
  static QList<ChatPtr> unDecodeMessagesWithDB(database::Connection& db);
  static QList<ChatPtr> unDecodeMessagesWithHashID(qint64 hashId, database::Connection& db);
  static QList<ChatPtr> unDecodeMessagesWithRoomID(std::optional<int> roomId, database::Connection& db);
  // Shown rows due before the date, removed kinds left out; albums come with their shown photos.
  static QList<ChatPtr> listDuedateOverTimeMessages(double date, database::Connection& db);
  // The peer's unread shown messages of a person room (pool); empty for other rooms.
  static QList<ChatPtr> listUnReadMessagesByChatRoonID(int roomId);
  // The account's own rows of the room that a peer's read receipt at readTime turns read.
  static QList<ChatPtr> userUnreadMsgByTime(double readTime, int roomId, const QString& owner,
                                            database::Connection& db);
  using ReadReceiptMark = records::ReadReceiptMark;
  // The same rows, looking only past the mark: rows newer than its time or its last row. A row
  // that was looked at and reaches a finished status later is not found this way.
  static QList<ChatPtr> userUnreadMsgByTime(double readTime, int roomId, const QString& owner,
                                            const ReadReceiptMark& after, database::Connection& db);
  // The newest row id of the table (0 when empty).
  static qint64 lastRowIdWithDB(database::Connection& db);
  // The peer's voice messages of the last day not yet played, newest first (pool).
  static QList<ChatPtr> listUnplayVoiceMessage(int roomId);

  // Hiding: show 0, files deleted, text scrubbed, kind 400. By time: rows strictly older than
  // deleteTime (seconds since 1970) also get due date now and may be queued for the interface.
  static void hideByChatRoomid(int roomId, double deleteTime, bool needNotify, database::Connection& db);
  static void hideByDeleteTime(double deleteTime, bool needNotify, database::Connection& db);
  static void hideByChatRoomid(int roomId, database::Connection& db);
  static void hideByChatRoomid(int roomId);  // write queue
  // Hides one row by id, its files deleted and its text NULL (write queue).
  static void hideChat(qint64 chatId);

  // Counts: -1 when the statement yields no row.
  static int unreadMessagesWithDB(database::Connection& db);
  static int unreadMessagesByRoom(int roomId);  // pool
  static int unreadMessagesByRoom(int roomId, database::Connection& db);
  // Room id -> its unreadMessagesByRoom, for each of the ids, in one statement per hundred rooms.
  static QHash<qint64, int> unreadMessagesByRooms(const QList<qint64>& roomIds, database::Connection& db);
  static int unsendMessagesByRoom(int roomId, database::Connection& db);
  // Rows of the room that are neither removed (400) nor cleared (401).
  static int getMessageCountAvoidChatroom(int roomId, database::Connection& db);
  // Room id as decimal text -> unread rows plus unread album photos of that room.
  static QMap<QString, int> unreadMessagesGroupByRoomIDWithDataBase(database::Connection& db);
  // Room id as decimal text -> the owner's messages that failed to send (pending over 302 s).
  static QMap<QString, int> expiredMessagesCountGroupByRoomID(const QString& owner, database::Connection& db);

  // Read state.
  // Marks the room read in one transaction, then asks for a badge refresh (write queue).
  static void readConversationByChatRoomID(int roomId);
  // The account read the peer's (owner's) messages up to readTime on another device; starts the
  // read-to-delete timers. With avoidBurnTimeMessage nothing is written when any such timer would
  // start.
  static void updateMsgReadCountByTime(double readTime, const QString& owner, int roomId, const QString& dbOwner,
                                       bool avoidBurnTimeMessage, database::Connection& db);
  // The peer read the account's (owner's) messages up to readTime.
  static void updateSelfMsgReadStatusByTime(double readTime, int roomId, const QString& owner,
                                            database::Connection& db);

  // Single rows.
  void updateHashType();
  void updateHashTypeWithDB(database::Connection& db);
  // Gives the room a new last message when this (hidden or deleted) row was it.
  void updateChatRoomLastMessageid();
  void updateChatRoomLastMessageidWithDB(database::Connection& db);
  // Returns at once; at the record's due date its content is removed on the shared background
  // queue (files too). With updateImmediately the room's last message and the interface follow.
  static void checkDueDateAndDelete(const ChatPtr& toDeleteChat, bool updateImmediately);

  // --- Dictionaries, search, pins and history ---
  // The record form keyed by column name; dates as milliseconds since 1970 written "%.0f".
  // Leaves out feedback_record, note_type, unique_id and topic_sequence_id.
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  // Fills the record from that form; chatroomId then follows the sender's person room when it
  // exists. Always true.
  bool initWithDictionary(const QVariantMap& dict) override;
  // Equality as a message (see above) for either base; the Chat overload keeps calls with two
  // Chats unambiguous.
  bool isEqual(const DNMRModelProtocol& other) const override;
  bool isEqual(const Chat& other) const { return isEqual(static_cast<const MessageProtocol&>(other)); }

  // The record as the server delivers a fetched message (topic "user/<account>/MessageBox"),
  // payload in plain text.
  QJsonObject toMSGDictionary() const;
  // MSG_CONTROL_TYPE of the kind; nullopt for a kind without one.
  std::optional<int> getControlType() const;
  // The payload as compact JSON without the local file paths; null when there is no payload.
  QString getHashContent() const;
  // True when the reaction summary (of type 1) holds a count above 0.
  bool feedbackHaveValue() const;
  // Writes the reaction summary by global id; logs and answers false on failure.
  bool updateFeedbackRecordWithDB(database::Connection& db);
  // List text of a call record: cancelled or missed, the record's text once connected; null
  // for another kind, "" for an unknown state.
  QString getCallDescription() const;
  // Kinds a backup keeps.
  bool checkCanBackup() const;

  // Every row by ascending id (pool).
  static QList<ChatPtr> listAll();
  static QVariantList allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static QVariantList allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  // Inserts every record with its id in one transaction; a failed insert is logged and the
  // others go on. Each inserted record takes the new row id.
  static void createModels(const QList<ChatPtr>& models);

  // The room's shown pin messages, newest server time first (pool).
  static QList<ChatPtr> listPinMessageWithChatRoomID(int roomId);
  // Shown text, image, file, post-comment and kanban rows whose seen text contains the keyword
  // (in any letter case), newest first (pool). The owner form with an empty keyword answers
  // searchTextMessageInChatRoomID.
  static QList<ChatPtr> searchTextMessage(const QString& keyword);
  static QList<ChatPtr> searchTextMessageInChat(const QString& keyword, int roomId);
  static QList<ChatPtr> searchTextMessageInChat(const QString& keyword, int roomId, const QString& owner);
  // Every shown row of those kinds by the owner in the room, newest first (pool).
  static QList<ChatPtr> searchTextMessageInChatRoomID(int roomId, const QString& owner);
  // The room's shown rows for export by server time: between both dates inclusive, from the
  // first date on when only it is given, else the whole history (pool).
  static QList<ChatPtr> fetchAllChatHistoryWithRoomID(int roomId, std::optional<double> firstDate,
                                                      std::optional<double> secondDate);

 private:
  std::optional<qint64> chatId_;
  mutable QString cacheWithoutTagHTMLString;
};
