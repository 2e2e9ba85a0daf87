#pragma once
// One message the user sent to a broadcast list (a contact tag): one row of table
// BroadcastMessage. A kind of group message: it answers every group-message operation, but reads
// and writes its own table, and its group id is the list's tag id. Rows are outgoing only.
//
// Where the code lives: the record and its table in BroadcastChat.cpp; payload reads, checks,
// upload key and reaction write in BroadcastChatPayload.cpp; lookups, read marks, counts, lists,
// bulk insert and search in BroadcastChatQueries.cpp.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/groups/GroupChat.h"

class BroadcastChat;
using BroadcastChatPtr = std::shared_ptr<BroadcastChat>;

class BroadcastChat : public GroupChat {
 public:
  BroadcastChat() = default;
  BroadcastChat(const BroadcastChat& other) = delete;

  QString tableName() const override { return QStringLiteral("BroadcastMessage"); }
  QString className() const override { return QStringLiteral("BroadcastChat"); }

  // The stored reaction text, unchanged.
  QString feedback_record() const override { return feedbackRecord_; }

  // Every column of the current row; NULL numbers as 0, the global id included.
  void setDataWithDBResult(const database::ResultSet& rs) override;
  // A new record with the stored properties only (no contact, photos, unique id or upload key).
  BroadcastChatPtr copy() const;

  // --- Insert and whole-row update (read count and note type as held) ---
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  // Rewrites every column but feedback_record and note_type.
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;

  // Group writes that have no broadcast form: they change no row.
  void updateReadToDeleteTime() override {}
  void updateSendStatusWithDB(database::Connection&) override {}
  void updateSendStatusAndShowWithDB(database::Connection&) override {}
  void updateUniqueId(database::Connection&) override {}
  void updateServerTimeWithDB(database::Connection&) override {}
  void updateDuedateWithDB(database::Connection&) override {}

  // The text is overwritten in memory with filler of the same length (at most the whole filler),
  // so that the stored payload is gone once the record is written.
  void clearText() override;

  std::shared_ptr<MessageProtocol> readEvenHideByProtocol() const override;

  // Purges of removed rows of this table, inside the caller's block: kinds 400 and 401 older
  // than 30 days are deleted; read ones whose due date passed a day ago are hidden (true when
  // any was).
  static void deleteOverOneMounthExpriedAndDeletedMessagesWithDB(database::Connection& db);
  static bool hideReadedAndDeletedMessagesWithDB(database::Connection& db);

  // --- Upload key ---
  // "<row id>-BroadcastChat#<list id>", made on first read and kept.
  QString upload_key() const;
  void setUpload_key(const QString& key) { uploadKey_ = key; }
  QString uploadFileReuseKey() const override { return upload_key(); }
  // Whether the message engine's broadcast send cache holds a key (a message still on its way).
  // The engine registers it when it starts; without one nothing counts as in flight.
  using SendCacheCheck = std::function<bool(const QString& uploadKey)>;
  static void setBroadcastCacheCheck(SendCacheCheck check);

  // --- Payload and checks ---
  QString getMessageString() const override;
  std::optional<qint64> getQuoteGlobalID() const override;
  bool checkIsSending() const override;
  bool checkChatIsExpired() const override;
  bool checkChatTypeCanForward() const override;
  bool checkChatCanForward() const override;
  bool checkChatCanKeep() const override;
  bool updateFeedbackRecordWithDB(database::Connection& db);
  // A list keeps no last-received message id: nothing to rewrite when its newest message goes.
  void updateGroupLastMessageid() override;
  void updateGroupLastMessageidWithDB(database::Connection& db) override;

  // --- Class operations on many rows ---
  // Every shown row of the list: files deleted, text scrubbed, kind 400, hidden. No notice.
  static void hideByGroupid(int groupId, database::Connection& db);
  static void hideByGroupid(int groupId);
  // Marks the list's rows read (one transaction), then the badge notice and the reload flag.
  static void readBroadcastChatByGroupID(int groupId);
  // True when one element of the comma-separated list is the user; "*" is no wildcard here.
  static bool checkReceiverListStr(const QString& list, const QString& user);
  static bool checkMsgExist(double trTime, qint64 trId, const QString& owner, database::Connection& db);
  static bool checkMsgExist(double trTime, qint64 trId, const QString& owner);

  // --- Lookups: the last matching row, or nullptr ---
  static BroadcastChatPtr read(qint64 chatId);  // shown rows only
  static BroadcastChatPtr read(qint64 chatId, database::Connection& db);
  static BroadcastChatPtr readEvenHide(std::optional<qint64> chatId, database::Connection& db);
  static BroadcastChatPtr readEvenHide(std::optional<qint64> chatId);
  static BroadcastChatPtr readTrid(qint64 trId, int fromDevice, const QString& sender);
  static BroadcastChatPtr readTrid(qint64 trId, int fromDevice);
  static BroadcastChatPtr readTrid(qint64 trId, int fromDevice, double time);
  static BroadcastChatPtr readTrid(qint64 trId, double trTime, const QString& sender, database::Connection& db);
  static BroadcastChatPtr readTrid(qint64 trId, double trTime, const QString& sender);
  // show nullopt: shown and hidden rows; else shown rows when non-zero, hidden ones when 0.
  static BroadcastChatPtr readByGlobalID(qint64 globalId, std::optional<int> show, database::Connection& db);
  static BroadcastChatPtr readByGlobalID(qint64 globalId, std::optional<int> show);

  // Starts read-to-delete countdowns of other senders' rows up to the time and marks them read.
  static void updateMsgReadCountByTime(double readTime, int groupId, const QString& dbOwner, bool avoidBurnTimeMessage,
                                       database::Connection& db);
  // Shown unread rows of every sender; -1 when the count yields no row.
  static int unreadMessagesWithDB(database::Connection& db);
  static int unreadMessagesByGroup(int groupId, database::Connection& db);
  static int unreadMessagesByGroup(int groupId);

  static QList<BroadcastChatPtr> unPublishToServerStickerMessages();
  static QList<BroadcastChatPtr> listUnplayVoiceMessage(int groupId);
  static QList<BroadcastChatPtr> listAll();
  static QList<QVariantMap> allConvertToDictionary();
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  // Inserts each record (with its id) in a transaction of its own; a failure keeps the others.
  static void createModels(const QList<BroadcastChatPtr>& records);
  // Answers no list, always.
  static std::optional<QList<BroadcastChatPtr>> listPinMessag() { return std::nullopt; }
  static QList<BroadcastChatPtr> listPinMessageWithGroupID(int groupId);
  // Shown text rows whose display text contains the text, without regard to case.
  static QList<BroadcastChatPtr> searchTextMessage(const QString& text);

 protected:
  GroupChatPtr makeEmpty() const override { return std::make_shared<BroadcastChat>(); }

 private:
  mutable QString uploadKey_;
};
