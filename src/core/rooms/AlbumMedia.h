#pragma once
// One photo of an album: one row of table AlbumMedia. The album message (kind 9) shows in the
// conversation; each of its photos is an item here with the bookkeeping of a message row, so that
// update queues, read receipts, reactions and views can treat it like a message. Handle forms run
// inside the caller's block; update() and updateText() run synchronously in the signed-in
// account's write queue and must not be called from inside it; read(id) uses the read-only pool.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/MessageProtocol.h"
#include "core/foundation/MessageKinds.h"

class AlbumMedia;
using AlbumMediaPtr = std::shared_ptr<AlbumMedia>;

class AlbumMedia : public MessageProtocol {
 public:
  static constexpr int kStatusFinished = 3;
  static constexpr int kStatusRead = 5;
  static constexpr int kStatusNotDecoded = foundation::kSendStatusNotDecoded;

  AlbumMedia() = default;
  AlbumMedia(const AlbumMedia& other);  // see copy()
  AlbumMedia& operator=(const AlbumMedia&) = delete;

  // Stored properties beyond the shared ones (an empty optional or null QString is NULL).
  std::optional<qint64> albumMediaId;  // row id; nullopt before the insert
  QString album_id;                    // the album message's unique_id
  std::optional<qint64> album_index;   // place in the album, ascending
  QString unique_id;                   // written on insert; never filled by a read

  std::optional<qint64> chatId() const override { return albumMediaId; }
  bool isGroup() const override { return isGroup_; }
  void setIsGroup(bool value) { isGroup_ = value; }

  // A new item (not inserted): text is the dictionary's JSON text, time the network time now.
  static AlbumMediaPtr createMedia(const QJsonObject& mediaInfo, int messageType, int roomId, const QString& sender,
                                   int sendStaus, const QString& album_id, qint64 album_index, bool isGroup);

  // Every property but topicSequenceId (and the parsed payload).
  AlbumMediaPtr copy() const;
  // Same object; or another AlbumMedia with the same global id (set on both, this one not 0);
  // else the same row id.
  bool isEqual(const MessageProtocol& other) const override;

  // Every stored column of the current row; a global id or topic sequence id of 0 stays nil, and
  // only an is_group of 1 makes a group item.
  void setDataWithDBResult(const database::ResultSet& rs);

  // --- Insert and updates keyed by the row id; outcomes are not reported ---
  // Inserts the row and sets albumMediaId; false when the insert fails.
  [[nodiscard]] bool createWithDB(database::Connection& db);
  void updateTextWithDB(database::Connection& db);
  void updateTextAndShowWithDB(database::Connection& db);
  void updateMsgTypeAndTextAndShowWithDB(database::Connection& db) override;
  void updateReadCountWithDB(database::Connection& db);
  void updateSendStatus(database::Connection& db);
  void updateGlobalIdAndServerTimeWithDB(database::Connection& db);
  // Keyed by the global id; false when the statement failed.
  bool updateFeedbackRecordWithDB(database::Connection& db);
  void update() override;
  void updateText() override;

  // --- Reads (nullptr, an empty list or an empty map when nothing matches) ---
  static AlbumMediaPtr read(qint64 albumMediaId);
  static AlbumMediaPtr read(qint64 albumMediaId, database::Connection& db);
  // show nullopt: hidden and shown rows; else shown rows when it is non-zero, hidden ones when 0.
  static AlbumMediaPtr readByGlobalId(qint64 globalId, std::optional<int> show, database::Connection& db);
  // The album's items with that show value, by album_index.
  static QList<AlbumMediaPtr> loadMediaByAlbumId(const QString& albumId, int show, database::Connection& db);
  // Shown photos not yet finished.
  static QList<AlbumMediaPtr> listUnSentMediasDb(database::Connection& db);
  // The room's oldest unread shown item.
  static AlbumMediaPtr getFirstUnreadMedia(bool isGroup, int chatroomId, database::Connection& db);

  // --- Unread counts: -1 when the statement yields no row ---
  static int unreadMessagesWithDB(database::Connection& db);
  static int notGroupUnreadMessagesWithDB(database::Connection& db);
  static int groupUnreadMessagesWithDB(database::Connection& db, qint64 groupType);
  static int unreadMessagesCount(bool isGroup, int chatroomId, database::Connection& db);
  static int unreadMessagesAvoidChatroomId(int chatroomId, bool isGroup, database::Connection& db);
  // Room id as decimal text -> unread shown items of that room.
  static QMap<QString, int> unreadMessagesGroupByRoomID(bool isGroup, database::Connection& db);

  // --- Read marking ---
  static void readMessage(bool isGroup, int chatroomId, database::Connection& db);
  // Marks the room's items up to the time (seconds since 1970) read: in a one-to-one room those
  // of the owner, in a group those of everyone else.
  static void updateMsgReadCountByTime(double time, const QString& owner, int chatroomId, bool isGroup,
                                       database::Connection& db);

  // --- Hiding: show 0, kind 400, empty text, written; the row stays ---
  // Also deletes the photo's files from the account's media folder.
  void hideNoNotifyWithDB(database::Connection& db);
  void hideNoNotifyNoDeleteFileWithDB(database::Connection& db);
  void clearWithDB(database::Connection& db) override;
  static void hideByChatRoomid(int chatroomId, bool isGroup, database::Connection& db);
  // Items older than the time (seconds since 1970), of every room or of one room; with needNotify
  // each hidden item goes to the interface update queue.
  static void hideByDeleteTime(double deleteTime, bool needNotify, database::Connection& db);
  static void hideByChatRoomid(int chatroomId, bool isGroup, double deleteTime, bool needNotify,
                               database::Connection& db);
  // After items of this item's album changed: hides the album message once no item is shown, or
  // marks a group album removed by an administrator once every shown item is.
  void checkAllMediaIsAllDelete(database::Connection& db);

  // --- Checks ---
  QString getMessageString() const override;
  int getParseMode() const override { return 0; }
  bool checkIsSending() const override;
  bool checkChatIsExpired() const override;
  bool checkFileAliveByDays(int days) const override;
  bool checkChatTypeCanForward() const override;
  bool checkChatCanForward() const override;
  bool checkChatCanKeep() const override;
  bool isReadToDeleteMsg() const override { return false; }
  bool isReadedMsg(const QString& accountName) const;
  bool isAdminDelete() const;

 private:
  bool isGroup_ = false;
};
