#pragma once
// One one-to-one conversation: one row of table ChatRoom per peer contact and room type, with the
// room's last message, unsent draft, the peer's read time and the chat wallpaper. The record and
// its writes live in ChatRoom.cpp, the dictionary form and the full list in ChatRoomDictionary.cpp;
// the queries the room runs over its messages, its announcements and the room lists live in
// ChatRoomMessages.cpp; the hold that writes each room's last message once per received page in
// ChatRoomLastMessages.cpp.
//
// Forms without a handle run synchronously on the signed-in account's write queue (writes) or
// read-only pool (reads), so they must not be called from inside that queue; forms that take a
// Connection run on a handle the caller already holds.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/Chat.h"
#include "core/database/records/RecordSupport.h"
#include "core/rooms/ChatRoomLastMessages.h"
#include "core/rooms/Contact.h"

class Announce;
class ChatRoom;
using ChatRoomPtr = std::shared_ptr<ChatRoom>;

// What the chat list sorts rooms by.
class DNMRModelSortProtocol {
 public:
  virtual ~DNMRModelSortProtocol() = default;
  virtual bool favorite() const = 0;
  virtual void setFavorite(bool value) = 0;
};

class ChatRoom : public DNMRModelProtocol, public DNMRModelSortProtocol, public std::enable_shared_from_this<ChatRoom> {
 public:
  // Room types (column type).
  static constexpr qint64 kTypePerson = 0;
  static constexpr qint64 kTypeHiddenPerson = 1;  // listed only once it has a last message
  static constexpr qint64 kTypeAnnounce = 2;      // its messages are Announce rows
  static constexpr qint64 kTypeBusiness = 3;
  static constexpr qint64 kNoLastMessage = -1;

  ChatRoom() = default;

  // --- Stored properties (an empty optional or a null QString is NULL) ---
  const std::optional<qint64>& chatRoomId() const { return chatRoomId_; }  // column id
  void setID(std::optional<qint64> id) { chatRoomId_ = id; }
  std::optional<qint64> contactId;               // contact_id
  qint64 type = kTypePerson;                     // type
  qint64 lastReceiveMessageId = kNoLastMessage;  // last_msg_id: a Message row, or an Announce row in type 2
  std::optional<double> lastUpdateTime;          // last_update_time, seconds since 1970
  QString inputText;                             // input_text: the draft as JSON {"type":0,"text":...}
  std::optional<double> draftServerTime;         // draft_server_time
  std::optional<double> lastReadTime;            // last_read_time
  QString bgFileName;                            // background_file_name
  bool showInChatroomList = false;               // show

  // --- Not stored ---
  ContactPtr ownContact;
  // The last message: lastMessage in rooms of any type but 2, lastAnnounce in the announcement
  // room (at most one of the two is set).
  ChatPtr lastMessage;
  std::shared_ptr<Announce> lastAnnounce;
  qint64 badge = 0;
  qint64 unSendmessagesCount = 0;  // filled by listAll() only
  QString searchKey;
  bool haveExpiredMessages = false;  // set by the chat list
  bool canUseTimeCheck = false;      // true once updateLastMessageID() has stored a message

  // The search results the search screens keep; empty until they keep some.
  QList<std::shared_ptr<MessageProtocol>>& searchMessageList() { return searchMessageList_; }

  // The contact's favourite flag (false without contact); the room keeps none of its own, so the
  // setter's value is never read back.
  bool favorite() const override;
  void setFavorite(bool value) override { favoriteUnused_ = value; }

  // The draft's "text", or "" when there is no draft.
  QString getInputTextString() const;

  // Reads the current row; withContact: the row is a join of Contact and ChatRoom (the room id
  // under "RoomID"), and ownContact and searchKey are filled from it too.
  void setDataWithDBResult(const database::ResultSet& rs, bool haveContact);
  void setDataWithDBResult(const database::ResultSet& rs) { setDataWithDBResult(rs, true); }

  // Another ChatRoom whose contact has the same row id as this room's contact (or the same object).
  bool isEqual(const DNMRModelProtocol& other) const override;

  // --- Creation ---
  static ChatRoomPtr getOrCreateChatRoomByAccountName(const QString& accountName, qint64 type,
                                                      database::Connection& db);
  static ChatRoomPtr getOrCreateChatRoomByAccountName(const QString& accountName, qint64 type);
  // A new room inserted for the account's contact (the id stays empty when the insert fails).
  static ChatRoomPtr initWithAccount(const QString& accountName, qint64 type, database::Connection& db);
  static ChatRoomPtr initWithAccount(const QString& accountName, qint64 type);
  [[nodiscard]] bool create() override;

  // --- Lookups (nullptr when nothing matches) ---
  static ChatRoomPtr readByAccountName(const QString& accountName);
  static ChatRoomPtr readByAccountName(const QString& accountName, qint64 type);
  static ChatRoomPtr readByAccountName(const QString& accountName, qint64 type, database::Connection& db);
  static ChatRoomPtr readByContactID(std::optional<qint64> contactId, qint64 type, database::Connection& db);
  static ChatRoomPtr readByContactID(std::optional<qint64> contactId, qint64 type);
  static ChatRoomPtr readByID(std::optional<qint64> roomId);
  static ChatRoomPtr readByID(std::optional<qint64> roomId, database::Connection& db);
  // Room id -> the room of each id that has one, each as readByID reads it, in a few statements
  // for all of them (a global search's answer names hundreds of rooms).
  static QHash<qint64, ChatRoomPtr> readByIDs(const QList<qint64>& roomIds, database::Connection& db);
  // Row, last message and contact (pool); the handle form reads the row only.
  static ChatRoomPtr simpleReadByID(std::optional<qint64> roomId);
  static ChatRoomPtr simpleReadByID(std::optional<qint64> roomId, database::Connection& db);
  // Refreshes this object from its row (write queue).
  void updateNewPropertyFromDB();
  // The peer's account name, or a null text.
  static QString getChatroomContactNameByChatRoomID(std::optional<qint64> roomId, database::Connection& db);

  // --- One-statement updates (outcomes are not reported) ---
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  void update();
  void updateShowInChatroomListAndLastUpdateTime(database::Connection& db);
  void updateLastMsgIDAndShowInChatroom(database::Connection& db);
  void updateLastMsgIDAndTimeWithDB(database::Connection& db);
  void updateLastMsgIDAndTime();
  void updateInpuTextAndDraftTimeWithDB(database::Connection& db);
  void updateInpuText();
  void updateLastReadTimeWithDB(database::Connection& db);
  void updateLastReadTime();
  void updateChatBGFileName();

  // Makes the message the room's last one unless it is older than the current last one. Under a
  // rooms::LastMessageHold on the handle, the write waits for the hold.
  void updateLastMessageID(const ChatPtr& message, database::Connection& db);
  void updateLastMessageID(const ChatPtr& message);
  // The row's last message and its time, as updateLastMsgIDAndTimeWithDB() writes them.
  static void storeLastMessage(qint64 roomId, qint64 lastMessageId, std::optional<double> lastUpdateTime,
                               database::Connection& db);

  // --- Deletion and clearing ---
  // The row, its scheduled messages and then clearChat(); true when every statement succeeded.
  bool deleteRecord();
  // The row, its scheduled messages, and its announcements (type 2) or messages (hidden); true
  // when every statement succeeded.
  bool deleteWithDB(database::Connection& db) override;
  static bool removeChatRoom(std::optional<qint64> roomId);
  // Removes the messages and album photos, keeps the row, and tells the interface.
  void clearChat();
  // Messages up to deleteTime become removed (kind 401, files deleted); later ones get a due
  // date no later than their time plus newDeleteTime seconds. Answers the rows it cleared, for
  // the caller to tell open chats once its transaction is in.
  QList<ChatPtr> updateDeleteTime(double deleteTime, qint64 newDeleteTime, database::Connection& db,
                                  const QString& loginAccountName);

  // --- Dictionary form and bulk operations ---
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  using DNMRModelProtocol::toDictionary;
  bool initWithDictionary(const QVariantMap& dict) override;
  static ChatRoomPtr fromDictionary(const QVariantMap& dict);
  static QList<ChatRoomPtr> listAll();
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static QList<QVariantMap> allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static void createModels(const QList<ChatRoomPtr>& rooms);

  // --- Message queries of the room ---
  ChatPtr getLastMessageFromDBAndDataBase(database::Connection& db) const;
  ChatPtr getLastMessageFromDB() const;
  qint64 getLastUnreadMessageRowNum() const;
  qint64 getLastUnreadPrivateMessageRowNum() const;
  ChatPtr getFirstUnreadMessageWithDB(database::Connection& db) const;
  QList<ChatPtr> loadMessageswithOffset(qint64 offset, qint64 count) const;
  QList<ChatPtr> loadMessageswithOffsetAvoidInprogressAndExpired(qint64 offset, qint64 count,
                                                                 const QString& sender) const;
  // Empty optional (nil) when both counts are 0; the anchor's missing server_time is set to its time.
  std::optional<QList<ChatPtr>> loadChatsWithSender(const QString& sender, const ChatPtr& fromChat, qint64 upperCount,
                                                    qint64 lowerCount) const;
  std::optional<QList<ChatPtr>> loadChatsWithSender(const QString& sender, qint64 fromGlobalID, qint64 upperCount,
                                                    qint64 lowerCount) const;
  // The gallery's images and albums, oldest first; the first `limit` of them when it is not negative.
  QList<ChatPtr> loadPhotoMessages(qint64 limit = -1) const;
  QList<ChatPtr> loadExpiredMessages(const QString& accountName) const;
  QList<ChatPtr> loadInprogressMessages(const QString& accountName) const;
  QList<ChatPtr> unDecodeFileTypeMessages() const;
  qint64 getLastUnreadAnnounceRowNum() const;
  QList<std::shared_ptr<Announce>> loadAnnounceswithOffset(qint64 offset) const;
  QList<std::shared_ptr<Announce>> loadAnnounceswithOffset(qint64 offset, qint64 count) const;
  // count -1: every matching row. Runs on the write queue.
  QList<ChatPtr> loadMessagesWithTypes(const QList<int>& types, double startDate, double endDate, int show,
                                       const QString& sender, qint64 offset, qint64 count, bool toAdapter) const;
  // {kept rows, their day texts}, one row per local calendar day.
  struct FirstChatsByDay {
    QList<ChatPtr> chats;
    QStringList days;
  };
  FirstChatsByDay getAllFirstChatWithSender(const QString& sender) const;

  // --- Room lists ---
  static QList<ChatRoomPtr> listHaveMessageChatRoomsWithChatroomType(qint64 type, qint64 limit);
  static QList<ChatRoomPtr> listHaveDraftChatRoomsWithDB(database::Connection& db);
  static QList<ChatRoomPtr> listHaveMessageChatRoomsAvoidFavorite(database::Connection& db);
  static QList<ChatRoomPtr> listHaveMessageChatRoomsAvoidFavorite();
  // The same rooms, but only the `limit` whose stored last update time is newest (before the
  // favourites and other rooms the list leaves out are dropped): what the top of the chat list
  // shows, without reading every room's last message.
  static QList<ChatRoomPtr> listRecentChatRoomsAvoidFavorite(database::Connection& db, qint64 limit);
  static QList<ChatRoomPtr> listHaveMessageChatRooms();
  // Those of them whose contact is no friend or is blocked, read as they are.
  static QList<ChatRoomPtr> listHaveMessageChatRoomsOfStrangersAndBlocked();
  static QList<ChatRoomPtr> listHaveMessageChatRoomsWithoutBadgeAndLastMessage();

 private:
  // The weighing of updateLastMessageID(): true when the message became this copy's last one.
  // held: what a hold keeps for the room, standing for the stored row; null reads the row.
  bool weighLastMessage(const ChatPtr& message, const rooms::LastMessageHold::Held* held, database::Connection& db);
  QVariantList insertValues() const;
  // Last message and badge as the account-name lookup and the refresh fill them.
  void fillFullLastMessage(database::Connection& db, bool withAlbumBadge);

  std::optional<qint64> chatRoomId_;
  bool favoriteUnused_ = false;
  QList<std::shared_ptr<MessageProtocol>> searchMessageList_;  // an empty list holds no memory
};
