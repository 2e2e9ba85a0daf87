#pragma once
// One message of a group or anonymous group: one row of table GroupMessage. Writes exist on an
// open handle (…WithDB, for code already inside the account's write queue) and as forms that run
// synchronously in the signed-in account's write queue; those must not be called from inside
// that queue. Reads without a handle use the read-only pool.
// BroadcastChat derives from this class and runs the same statements on its own table: the
// table name and the class name in log lines are virtual.
//
// Where the code lives: the record, its inserts and dictionary forms in GroupChat.cpp; payload
// readers and state checks in GroupChatPayload.cpp; row lookups, duplicate checks, counts and
// pending lists in GroupChatQueries.cpp; hiding, read marks and the last message in
// GroupChatReadState.cpp; one-column updates, due dates, deletion and purges in
// GroupChatUpdates.cpp; pins, search, reaction summary, history export and the removal of a
// group's messages before a server time in GroupChatHistory.cpp.
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/MessageProtocol.h"
#include "core/database/records/RecordSupport.h"

class GroupChat;
using GroupChatPtr = std::shared_ptr<GroupChat>;
class AlbumMedia;
class Contact;

class GroupChat : public MessageProtocol, public DNMRModelProtocol {
 public:
  GroupChat() = default;
  GroupChat(const GroupChat& other);  // see copy()
  GroupChat& operator=(const GroupChat&) = delete;
  ~GroupChat() override = default;

  // Table and class name of the statements and log lines (BroadcastChat answers its own).
  virtual QString tableName() const { return QStringLiteral("GroupMessage"); }
  virtual QString className() const { return QStringLiteral("GroupChat"); }

  // Stored properties beyond the shared ones (an empty optional or null QString is NULL).
  // The group's id is MessageProtocol::chatroomId (column group_id); groupID() names it.
  std::optional<qint64> tr_id;    // the envelope "id": the row id in the author's database
  std::optional<double> tr_time;  // the envelope "time"
  QString receiver;               // "*" or member account names joined by ","
  QString receivedMemeber;
  QString readMemeber;
  QString hashContentKey;
  std::optional<qint64> hash_id;  // key version for cipher code 9
  std::optional<int> hash_type;   // HashType of the payload
  std::optional<double> send_time;
  std::optional<int> edited;
  std::optional<qint64> readToDeleteTime;  // read-to-delete lifetime in seconds; 0 none
  std::optional<double> burnTime;          // when the read-to-delete countdown started
  QString fromUUID;                        // device UUID of the writing device
  std::optional<int> playStatus;           // voice: 0 not yet played
  std::optional<int> note_type;
  QString unique_id;  // sender's id; for an album, its photos' album id

  // Not stored.
  std::shared_ptr<Contact> ownContact;        // the sender's contact, when loaded
  QList<std::shared_ptr<AlbumMedia>> medias;  // photos of an album message, when loaded
  QString scheduleFileKey1;                   // the envelope's "fileKey1" to "fileKey3"
  QString scheduleFileKey2;
  QString scheduleFileKey3;

  std::optional<int> groupID() const { return chatroomId; }
  void setGroupID(std::optional<int> id) { chatroomId = id; }
  std::optional<qint64> chatId() const override { return chatId_; }
  void setID(std::optional<qint64> id) { chatId_ = id; }
  bool isGroup() const override { return true; }
  void setIsGroup(bool flag) { isGroupFlag_ = flag; }  // kept; isGroup() stays true
  void setUploadFileReuseKey(const QString& key) { storedUploadFileReuseKey_ = key; }

  // The stored reaction summary, except: nil for kind 400, and an older comma-separated
  // "feedback_value" turned into the object keyed "1", "2", "3".
  QString feedback_record() const override;

  // Every column of the current row (NULL numbers as 0, NULL texts and dates as nil; a global
  // id or topic sequence id of 0 or NULL stays nil).
  virtual void setDataWithDBResult(const database::ResultSet& rs);

  // A new record of the same class with the stored properties, ownContact and medias; not
  // topicSequenceId, the schedule file keys or the caches.
  GroupChatPtr copy() const;
  // Both group messages of the same table; then the same non-zero global id, else the same set
  // row id. Symmetric, and hash() agrees with it.
  bool isEqual(const MessageProtocol& other) const override;
  bool isEqual(const DNMRModelProtocol& other) const override;
  bool isEqual(const GroupChat& other) const;
  // Equal records (which may match by global id or by row id) share this value.
  size_t hash() const;

  // --- Record interface ---
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  static QList<GroupChatPtr> listAll();
  static QList<QVariantMap> allConvertToDictionary();
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static void createModels(const QList<GroupChatPtr>& records);
  // The message-box envelope of the row.
  QVariantMap toMSGDictionary() const;
  std::optional<int> getControlType() const;
  // The payload without its local file names, as JSON text; null when it is not an object.
  QString getHashContent() const;
  bool checkCanBackup() const;

  // --- Insert and whole-row update ---
  // Inserts the row and sets chatId; false (chatId unchanged) when the insert fails.
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool create() override;
  // Rewrites every column but feedback_record, note_type, unique_id and topic_sequence_id.
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  void update() override;

  // --- One-statement updates, keyed by chatId; outcomes are not reported ---
  void updateTime();
  virtual void updateReadToDeleteTime();
  void updateSendStatusAndTime();
  // Also raise the room-list change flag.
  void updateReadCount();
  void updateReadCountWithDB(database::Connection& db);
  void updateSendStatus();
  virtual void updateSendStatusWithDB(database::Connection& db);
  void updateSendStatusAndText();
  void updateSendStatusAndTextWithDB(database::Connection& db);
  void updateSendStatusAndTextAndShow();
  void updateSendStatusAndTextAndShowWithDB(database::Connection& db);
  virtual void updateSendStatusAndShowWithDB(database::Connection& db);
  void updateText() override;
  void updateTextWithDB(database::Connection& db);
  void updateMsgTypeAndTextAndShow();
  void updateMsgTypeAndTextAndShowWithDB(database::Connection& db) override;
  void updateReceivedMemeber();
  void updateGlobalId();
  virtual void updateUniqueId(database::Connection& db);
  void updateServerTime();
  virtual void updateServerTimeWithDB(database::Connection& db);
  void updateGlobalIdAndServerTime();
  void updateGlobalIdAndServerTimeWithDB(database::Connection& db);
  virtual void updateDuedateWithDB(database::Connection& db);
  void updateDuedateAndBurnTime();
  void updateDuedateAndBurnTimeWithDB(database::Connection& db);
  void updatePlayStatus();
  void updateNoteType() override;
  // dueDate = network now + seconds, stored, then handed to the auto-delete list.
  void updateDuedateByAddingTimeInterval(double seconds);

  // --- Removal; every form also deletes the message's files ---
  // Hide: show 0, files deleted, text emptied, kind 400, written. hide() also notifies (type 2).
  void hide();
  void hideNoNotify();
  void hideNoNotifyWithDB(database::Connection& db);
  // Blank the row's texts, then delete it. deleteRecord() also notifies (type 2).
  void deleteRecord();
  void deleteNoNotify();
  // True when the row's DELETE ran.
  bool deleteNoNotifyWithDB(database::Connection& db);
  bool deleteWithDB(database::Connection& db) override;
  // Delete the payload's files, then clearText().
  void clear();
  void clearWithDB(database::Connection& db) override;
  // The text becomes "" in memory.
  virtual void clearText();
  // Delete the media files the stored (shown) row's payload names; the deletions run later on
  // the media file manager's queue.
  void deleteFile();
  void deleteFileWithDB(database::Connection& db);

  // Purges of removed rows, inside the caller's block.
  static void deleteOverOneMounthExpriedAndDeletedMessagesWithDB(database::Connection& db);
  // True when at least one row was hidden.
  static bool hideReadedAndDeletedMessagesWithDB(database::Connection& db);

  // --- Payload accessors (nil, 0 or false when the kind or the payload does not fit) ---
  QString getMessageString() const override;
  QString getHTMLMessageWithoutTag() const;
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
  QString getForwardFromAccountName() const;
  QString getForwardFromDisplayName() const;
  bool isAdminDelete() const;

  // --- Checks ---
  bool checkIsSending() const override;
  bool checkChatIsExpired() const override;
  bool checkChatTypeCanForward() const override;
  bool checkChatCanForward() const override;
  bool checkChatCanKeep() const override;
  bool checkFileAliveByDays(int days) const override;
  bool isReadToDeleteMsg() const override;
  QString getReadToDeleteCountString() const;
  bool isReadedMsg() const;

  // --- Lookups: the last matching row, or nullptr ---
  static GroupChatPtr readEvenHide(std::optional<qint64> chatId);
  static GroupChatPtr readEvenHide(std::optional<qint64> chatId, database::Connection& db);
  // The stored kind of the row (hidden rows included); none without such a row.
  static std::optional<int> storedMessageType(std::optional<qint64> chatId, database::Connection& db);
  std::shared_ptr<MessageProtocol> readEvenHideByProtocol() const override;
  // show nullopt: hidden and shown rows; else shown rows when it is non-zero, hidden ones when 0.
  // An album message also gets its shown photos.
  static GroupChatPtr readByUniqueID(const QString& uniqueId, std::optional<int> show, database::Connection& db);

  // --- Lookups, read state, resend, maintenance, pins, search and history ---
  // The last matching row, or nullptr. The handle form of read() also loads ownContact.
  static GroupChatPtr read(qint64 chatId);
  static GroupChatPtr read(qint64 chatId, database::Connection& db);
  static GroupChatPtr readTrid(qint64 trId, int fromDevice, const QString& sender);  // shown or hidden
  static GroupChatPtr readTrid(qint64 trId, int fromDevice);
  static GroupChatPtr readTrid(qint64 trId, int fromDevice, double time);
  // Receiving's test for a message it already holds (shown or hidden).
  static GroupChatPtr readTrid(qint64 trId, double trTime, const QString& sender);
  static GroupChatPtr readTrid(qint64 trId, double trTime, const QString& sender, database::Connection& db);
  // show nullopt: hidden and shown rows; else shown rows when it is non-zero, hidden ones when 0.
  static GroupChatPtr readByGlobalID(qint64 globalId, std::optional<int> show);
  static GroupChatPtr readByGlobalID(qint64 globalId, std::optional<int> show, database::Connection& db);

  static bool checkMsgExist(double trTime, qint64 trId, const QString& owner);
  static bool checkMsgExist(double trTime, qint64 trId, const QString& owner, database::Connection& db);
  // A stored group announcement (kind 4) with the transfer id.
  static bool checkAnnounceExistTrid(qint64 trId, database::Connection& db);
  // "*" is everyone; else one of the ","-separated names, exactly (no trimming). A null list: false.
  static bool checkReceiverListStr(const QString& receiverList, const QString& accountName);

  // Hiding (show 0, files deleted, text emptied, kind 400). The forms with a delete time pick
  // shown rows strictly older than it on the read-only pool (committed rows only), write on the
  // handle, set the due date to now and may queue each row for the interface.
  static void hideByGroupid(int groupId, double deleteTime, bool needNotify, database::Connection& db);
  static void hideByDeleteTime(double deleteTime, bool needNotify, database::Connection& db);
  // Every shown row of the group and its shown album items; the due date stays.
  static void hideByGroupid(int groupId, database::Connection& db);
  static void hideByGroupid(int groupId);

  // Marks the group read kind by kind in one transaction, then asks for a badge refresh.
  static void readGroupChatByGroupID(int groupId);
  // The account (dbOwner) read the others' messages up to readTime on another device; starts
  // the read-to-delete timers. With avoidBurnTimeMessage nothing is written when a timer would start.
  static void updateMsgReadCountByTime(double readTime, int groupId, const QString& dbOwner, bool avoidBurnTimeMessage,
                                       database::Connection& db);
  // The owner's shown read-to-delete messages up to the time whose timer has not started.
  static QList<GroupChatPtr> userUnreadBurnMsgByTime(double time, int groupId, const QString& owner,
                                                     database::Connection& db);

  // Counts: -1 when the statement yields no row.
  static int unreadMessagesWithDB(database::Connection& db);
  static int unreadAnonymousMessagesWithDB(database::Connection& db);
  static int unreadMessagesByGroup(int groupId);  // pool
  static int unreadMessagesByGroup(int groupId, database::Connection& db);
  // Group id -> its unreadMessagesByGroup, for each of the ids, in one statement per hundred groups.
  static QHash<qint64, int> unreadMessagesByGroups(const QList<qint64>& groupIds, database::Connection& db);
  // Group id as decimal text -> unread rows plus unread album items.
  static QMap<QString, int> unreadMessagesGroupByGroupIDWithDataBase(database::Connection& db);
  // Group id as decimal text -> own messages of this client never acknowledged, older than 302 s.
  static QMap<QString, int> expiredMessagesCountGroupByGroupId(const QString& accountName, database::Connection& db);
  // The sender of an unread text that mentions "@<displayName> "; null when none.
  static QString getMentionUserName(int groupId, const QString& accountName, const QString& displayName,
                                    database::Connection& db);

  // Resend after a reconnect: own shown messages of this client created within the last 302 s,
  // still short of their finished status. Text and images test the device UUID, the others
  // from_device 1. The "unPublish...Photo/File/Video" lists hold id records.
  static QList<GroupChatPtr> unPublishToServerMessagesWithDB(database::Connection& db, const QString& owner,
                                                             const QString& uuID);
  static QList<GroupChatPtr> unUploadPhotoToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                                      const QString& uuID);
  static QList<GroupChatPtr> unPublishToServerPhotoMessagesWithDB(database::Connection& db, const QString& owner,
                                                                  const QString& uuID);
  static QList<GroupChatPtr> unUploadFileToServerFileMessagesWithDB(database::Connection& db, const QString& owner);
  static QList<GroupChatPtr> unPublishToServerFileMessagesWithDB(database::Connection& db, const QString& owner);
  static QList<GroupChatPtr> unUploadToServerVideoMessagesWithDB(database::Connection& db, const QString& owner);
  static QList<GroupChatPtr> unPublishToServerVideoMessagesWithDB(database::Connection& db, const QString& owner);
  static QList<GroupChatPtr> unPublishToServerGIFMessagesWithDB(database::Connection& db, const QString& owner);
  static QList<GroupChatPtr> unPublishToServerStickerMessagesWithDB(database::Connection& db, const QString& owner);
  static QList<GroupChatPtr> unPublishToServerContactInfoMessagesWithDB(database::Connection& db, const QString& owner);
  static QList<GroupChatPtr> unPublishToServerFeedbackMessagesWithDB(database::Connection& db, const QString& owner);
  // Own videos of this client still to be converted, whatever their age (pool).
  static QList<GroupChatPtr> unConvertedToMp4VideoMessages();
  // Others' text rows at status 0 with cipher code 4, shown or hidden (pool); records carry only
  // from_device, id, tr_id, tr_time, owner and group_id.
  static QList<GroupChatPtr> unPublishDecodeFailToServerMessages();
  // Rows still encrypted (status -2), shown or hidden, kinds 400-402 left out.
  static QList<GroupChatPtr> unDecodeMessagesWithDB(database::Connection& db);
  static QList<GroupChatPtr> unDecodeMessagesWithGroup(int groupId, database::Connection& db);
  // Received voice messages whose file is still to be downloaded.
  static QList<GroupChatPtr> unDownloadVoiceMessagesWithDB(database::Connection& db);
  static QList<GroupChatPtr> unDownloadVoiceMessagesByGroupID(int groupId, database::Connection& db);
  // Shown rows due before the date, removed kinds left out; albums come with their shown items.
  static QList<GroupChatPtr> listDuedateOverTimeMessages(double date, database::Connection& db);
  // Others' unplayed voice messages of the last day, newest first (pool).
  static QList<GroupChatPtr> listUnplayVoiceMessage(int groupId);
  // Gives the group a new last message when this (hidden or deleted) row was it. Virtual: a
  // broadcast list keeps its own (no) last-message id.
  virtual void updateGroupLastMessageid();
  virtual void updateGroupLastMessageidWithDB(database::Connection& db);

  // The group's shown pins, newest server time first (pool).
  static QList<GroupChatPtr> listPinMessageWithGroupID(int groupId);
  // Answers no list, always.
  static std::optional<QList<GroupChatPtr>> listPinMessag();
  // Shown text, image, file, post-comment and kanban rows whose seen text contains the text (in
  // any letter case), newest first (pool). An empty text finds nothing, except in the owner form,
  // which then answers searchTextMessageInChatRoomID.
  static QList<GroupChatPtr> searchTextMessage(const QString& text);
  static QList<GroupChatPtr> searchTextMessageInChat(const QString& text, int groupId);
  static QList<GroupChatPtr> searchTextMessageInChat(const QString& text, int groupId, const QString& owner);
  static QList<GroupChatPtr> searchTextMessageInChatRoomID(int groupId, const QString& owner);
  // True when the reaction summary (of type 1) holds a count above 0.
  bool feedbackHaveValue() const;
  // Writes the reaction summary by global id; logs and answers false on failure.
  bool updateFeedbackRecordWithDB(database::Connection& db);
  // The group's shown rows for export, oldest first: between both dates inclusive, from the
  // first date on when only it is given, else the whole history (pool).
  static QList<GroupChatPtr> fetchAllChatHistoryWithRoomID(int groupId, std::optional<double> firstDate,
                                                           std::optional<double> secondDate);
  // "<id>-chatroom#<group id>" when both are set, else "".
  QString uploadFileReuseKey() const override;
  // Deletes the group's rows with a server time before the date, and their files.
  static void deleteGroupMessageBeforeServerTime(double date, int groupId);
  static void deleteGroupMessageBeforeServerTime(double date, int groupId, database::Connection& db);

 protected:
  // A statement text of this class with its table name.
  QString statement(const char* text) const;
  // A new, empty record of the receiver's class (copies and lookups of derived classes).
  virtual GroupChatPtr makeEmpty() const { return std::make_shared<GroupChat>(); }
  // The shown row with this record's id (where the files to delete are named).
  GroupChatPtr readShownRow() const;
  GroupChatPtr readShownRow(database::Connection& db) const;

 private:
  std::optional<qint64> chatId_;
  bool isGroupFlag_ = true;
  QString storedUploadFileReuseKey_;
  mutable QString cacheWithoutTagHTMLString;
};
