#pragma once
// A contact tag, table "Tag": a named group of contacts, bots and groups that the server keeps.
// The same tag is a broadcast list, so in memory it also answers the room questions of the chat
// list (its broadcast messages are rows of BroadcastMessage whose group_id is the tag id).
// Writes go only through the forms on an open handle, inside the account's write queue; the
// forms without a handle do nothing.
//
// Where the code lives: the record, its reads and writes in Tag.cpp; the tag as a room of the
// chat list in TagRoom.cpp. The tag's members are the separate record TagContact.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class Tag;
using TagPtr = std::shared_ptr<Tag>;
class BroadcastChat;  // the broadcast message record, kept by the broadcast message store
using BroadcastChatPtr = std::shared_ptr<BroadcastChat>;

class Tag : public records::HandleOnlyRecord {
 public:
  static constexpr char kTableName[] = "Tag";
  static constexpr char kInsertSQL[] = "INSERT INTO Tag (tag_id, tag_name, member_count, status )VALUES(?, ?, ?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE Tag SET tag_name = ?, member_count = ?, status = ? WHERE tag_id = ?";
  static constexpr char kUpdateTagNameSQL[] = "UPDATE Tag SET tag_name = ? WHERE tag_id = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM Tag WHERE tag_id = ?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM Tag ";
  static constexpr char kSetAllUnsyncSQL[] = "UPDATE Tag SET status = ? ";
  static constexpr char kDeleteUnsyncSQL[] = "DELETE FROM Tag WHERE status = ?";
  static constexpr char kLoadByTagIdSQL[] = "SELECT * FROM Tag WHERE tag_id = ?";
  static constexpr char kListAllSQL[] = "SELECT * FROM Tag WHERE tag_id IS NOT NULL ORDER BY Lower(tag_name)";
  // Own messages of the sender on this list that did not finish sending, per kind and state.
  static constexpr char kCountExpiredSQL[] =
      "SELECT COUNT(*) AS expired_count FROM BroadcastMessage WHERE group_id = ? AND show = 1 AND owner = ? AND ("
      "(msg_type = 0 AND status < 2) OR (msg_type = 2 AND status < 3) OR (msg_type = 3 AND status < 2) OR "
      "(msg_type = 6 AND (status < 4 OR status = 404)) OR (msg_type = 8 AND (status < 2 OR status = 404)) OR "
      "(msg_type = 7 AND status = -1) OR (msg_type = 33 AND status = 0) OR (msg_type = 34 AND status = 0))";

  // Synchronisation marks: 1 current, 0 marked for removal while a synchronisation runs.
  static constexpr int kStatusSynced = 1;
  static constexpr int kStatusUnsynced = 0;

  // Log subjects of the synchronisation statements.
  static constexpr char kSetAllUnsyncSubject[] = "Tag set all unsync";
  static constexpr char kDeleteUnsyncSubject[] = "Tag delete unsync";

  Tag() = default;
  Tag(const Tag&) = default;
  Tag& operator=(const Tag&) = default;

  // Stored columns; std::nullopt / a null QString = nil.
  std::optional<int> tag_id;  // the server's tag id, also the broadcast list's group_id
  QString tag_name;
  std::optional<int> member_count;
  std::optional<int> status;

  // In-memory room values, never stored.
  std::optional<double> lastUpdateTime;  // seconds since 1970; time of the list's last message
  std::optional<double> draftServerTime;
  BroadcastChatPtr lastMessage;
  bool haveExpiredMessages = false;

  // A tag is never a favourite: the setter keeps the value, the getter answers false.
  void setFavorite(bool value) { favoriteSet_ = value; }
  bool favorite() const { return false; }

  // Room answers of a broadcast list.
  int badge() const { return 0; }
  std::optional<int> groupId() const { return tag_id; }
  QString groupName() const { return tag_name; }
  QString searchKey() const { return tag_name; }
  QString inputText() const { return {}; }
  QString bgFileName() const { return {}; }
  bool burnMsgSwitch() const { return false; }
  bool mute() const { return false; }
  bool noRead() const { return false; }
  bool showInChatroomList() const { return false; }
  bool notDecoded() const { return false; }
  int getLastUnreadMessageRowNum() const { return 0; }
  void updateHighlight() {}
  int getMemberCount() const { return member_count.value_or(0); }

  TagPtr copy() const;
  void setDataWithDBResult(const database::ResultSet& rs);

  // Tags have no dictionary form: initWithDictionary answers false, the dictionary is empty.
  bool initWithDictionary(const QVariantMap&) override { return false; }
  QVariantMap toDictionaryWithTemplate(const QVariantMap&) const override { return {}; }
  // Same object, or a Tag whose tag_id is set and equal.
  bool isEqual(const DNMRModelProtocol& other) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool updateTagNameWithDB(database::Connection& db);
  bool deleteWithDB(database::Connection& db) override;

  // No forms without a handle (records::HandleOnlyRecord).

  static void deleteAllWithDB(database::Connection& db);
  // Synchronisation steps: every row to status 0; then delete the rows still at 0.
  static bool setAllUnsyncWithDB(database::Connection& db);
  static bool deleteUnsyncWithDB(database::Connection& db);

  // The row of the tag id, or nullptr.
  static TagPtr loadWithTagID(int tagID, database::Connection& db);
  static TagPtr readByGroupID(int tagID, database::Connection& db);
  // The same in the signed-in account's read-only pool.
  static TagPtr readByGroupID(int tagID);
  // Every tag ordered by name without regard to case.
  static QList<TagPtr> listAllWithDB(database::Connection& db);

  // A tag keeps no last-received message id.
  std::optional<qint64> lastReceiveMessageId() const { return std::nullopt; }

  // --- Room answers over the list's broadcast messages (forms without a handle: read pool) ---
  // The newest shown message of the kinds a chat-list row shows, or nullptr.
  BroadcastChatPtr getLastMessageFromDBAndDataBase(database::Connection& db) const;
  // Writes nothing; marks the chat list for reloading.
  void updateLastMessageWithDB(database::Connection& db);
  // Hides every shown message of the list (files deleted, text scrubbed), then marks the chat
  // list for reloading.
  void clearChat();
  // One page, newest rows first skipping `offset`, at least 15 rows; answered oldest first.
  // Unfinished messages the sender wrote on device 0 are left out.
  QList<BroadcastChatPtr> loadMessageswithOffsetAvoidInprogressAndExpired(int offset, int count,
                                                                          const QString& sender) const;
  // The broadcast view finds its sending messages in the pages: always empty.
  QList<BroadcastChatPtr> loadInprogressMessages(const QString& sender) const;
  // True when the list holds a shown message of the sender (any device) that failed to send.
  bool haveExpiredMessage(const QString& sender, database::Connection& db) const;
  // The sender's device-0 messages that failed to send, newest first.
  QList<BroadcastChatPtr> loadExpiredMessages(const QString& sender) const;
  // Shown images and kind-102 rows, oldest first; the first `limit` of them when it is not negative.
  QList<BroadcastChatPtr> loadPhotoMessages(qint64 limit = -1) const;
  // The page rows at or before the pivot (upperCount of them, when not 0) or else at or after it
  // (lowerCount), oldest first. nullopt when both counts are 0 or, by global id, there is no
  // shown pivot. A pivot without a server time gets its local time as one.
  std::optional<QList<BroadcastChatPtr>> loadChatsWithSender(const QString& sender, const BroadcastChatPtr& fromChat,
                                                             int upperCount, int lowerCount) const;
  std::optional<QList<BroadcastChatPtr>> loadChatsWithSender(const QString& sender, qint64 fromGlobalID, int upperCount,
                                                             int lowerCount) const;

  // Tags with at least one shown broadcast message, each with its last message, that
  // message's time and whether the signed-in account has failed messages on it.
  static QList<TagPtr> listHaveMessageBroadcast(database::Connection& db);
  static QList<TagPtr> listHaveMessageBroadcast();

 private:
  bool favoriteSet_ = false;
};
