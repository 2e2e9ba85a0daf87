#pragma once
// One group or anonymous group the account belongs to or has met, table GroupInfo of the
// signed-in account's database, keyed by the service's group id. The class holds its own SQL:
// the row read, inserts and full write (GroupInfo.cpp), single-column writes, removal and photo
// (GroupInfoUpdates.cpp), the member and bot lists (GroupInfoMembers.cpp), lookups and lists
// (GroupInfoLists.cpp), the group's message keys in table GroupKey (GroupKey.cpp) and the
// conversation reads (GroupInfoConversation.cpp).
//
// Forms without a handle run on the signed-in account's write queue (writes) or read-only pool
// (reads) and block their caller, so they must not be called from inside that queue; forms that
// take a Connection run on a handle the caller already holds there.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/RecordSupport.h"
#include "core/rooms/Contact.h"

class GroupChat;
using GroupChatPtr = std::shared_ptr<GroupChat>;
class GroupInfo;
using GroupInfoPtr = std::shared_ptr<GroupInfo>;

class GroupInfo : public DNMRModelProtocol, public std::enable_shared_from_this<GroupInfo> {
 public:
  // Interface-text key of a member of an anonymous group without a display name.
  static constexpr const char* kGhostTextKey = "Ghost";
  // Photo keys that stand for no photo to load (besides absent and empty).
  static constexpr const char* kNeedCheckPhoto = "NEED_CHECK_PHOTO";
  static constexpr const char* kNoPhoto = "0";
  // encrypt_mode of a group whose messages use its own key.
  static constexpr const char* kGroupEncryptMode = "GROUP_ENCRYPT";
  // Cipher code of the group's own message keys in table GroupKey.
  static constexpr int kGroupKeyHashType = 9;

  GroupInfo() = default;

  // --- Columns (null QString / empty optional = absent, stored as NULL). Dates are seconds
  // since 1970. ---
  std::optional<qint64> groupId;               // id
  std::optional<double> lastUpdateTime;        // last_update_time
  QString inputText;                           // input_text: "" or {"type":0,"text":draft}
  std::optional<qint64> lastReceiveMessageId;  // last_msg_id: -1 none, -2 creation not complete
  QString memberList;                          // member_list (JSON text, or the older "name:status;" form)
  QString groupName;                           // group_name
  bool favorite = false;
  bool showInChatroomList = false;              // show
  std::optional<qint64> lastReceiveAnnounceId;  // last_announce_id
  QString inviter;
  bool mute = false;
  std::optional<qint64> joinStaus;  // status: 1 in the server's group list
  QString photoKey;                 // photo_key
  std::optional<qint64> keyVer;     // hash_id: current group key version
  bool noRead = false;              // no_read
  std::optional<double> receiveInviteTime;
  std::optional<double> subTopicTime;
  std::optional<qint64> highlight;  // new_invite: 1 new group not yet seen
  std::optional<double> confirmDate;
  std::optional<qint64> msgDeleteTime;
  QString bgFileName;                      // background_file_name
  std::optional<qint64> readToDeleteTime;  // read_to_delete_second
  bool burnMsgSwitch = false;
  std::optional<qint64> sendToDeleteTime;  // send_due_date
  QString qrCodeToken;                     // qr_code_token
  std::optional<qint64> keep_mute_millisecond;
  QString bot_ids;  // JSON array of business account ids or bot objects
  bool private_message_permission = false;
  std::optional<qint64> illegalAlert;
  qint64 member_admin_level = 0;
  QString backgroundKey;  // background_key
  std::optional<qint64> chatroom_function_control;
  std::optional<qint64> memberCount;  // member_count
  qint32 relation = 0;                // 1 member; 0 and -1 not a member
  std::optional<qint64> type;         // 0 group, 1 anonymous group
  QString anonymous_name;
  QString introduction;
  std::optional<qint64> classification;
  std::optional<qint64> memberModifyTime;  // member_modify_time
  std::optional<double> draftServerTime;   // draft_server_time
  std::optional<qint64> official_group;
  std::optional<qint64> speaking_frequency;
  std::optional<qint64> ban_expired_time;
  std::optional<qint64> last_send_msg_time;
  bool switchChat = false;                 // switch_chat
  std::optional<qint64> disbandTimestamp;  // disband_timestamp, ms since 1970; 0 not temporary
  QString encryptMode;                     // encrypt_mode
  std::optional<qint64> mainGroupId;       // main_chatroom_id
  bool isPrivateGroup = false;             // is_private

  // --- Not columns ---
  qint64 badge = 0;  // unread count
  GroupChatPtr lastMessage;
  QVariantList searchResultContacts;
  QStringList tagNames;
  bool haveExpiredMessages = false;
  bool canUseTimeCheck = false;
  std::optional<qint64> subGroupPosition;
  QVariant noDisturb;
  QVariantList requestUserCache;
  // Caches built from member_list and bot_ids; absent until built.
  std::optional<QList<ContactPtr>> memberContactArray;
  std::optional<QHash<QString, QJsonObject>> memberListDict;
  std::optional<QList<ContactPtr>> botContactArray;
  std::optional<QHash<QString, QJsonObject>> botListDict;

  // The group name, or "" when there is none; setSearchKey() stores a value this does not use.
  QString searchKey() const { return groupName.isNull() ? QStringLiteral("") : groupName; }
  void setSearchKey(const QString& key) { searchKey_ = key; }
  // relation -1 or 0; setIsNotJoinGroup() stores a value this does not use.
  bool isNotJoinGroup() const { return relation == -1 || relation == 0; }
  void setIsNotJoinGroup(bool value) { isNotJoinGroupStored_ = value; }
  // The draft held in input_text: "" when input_text is empty, else its "text", else null.
  QString getInputTextString() const;
  // Image-cache key of the group photo: "chatroom#<id>".
  QString avatarCacheKey() const;

  // --- Row, inserts, full write, refresh, dictionary forms ---
  void setDataWithDBResult(const database::ResultSet& rs);
  bool createNextReloadShowWithDB(database::Connection& db);
  bool createNextReloadShow();
  [[nodiscard]] bool create() override;
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  void updateNextTimeReload();
  void update();
  void updateNewPropertyFromDB();
  bool isEqual(const DNMRModelProtocol& other) const override;
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  using DNMRModelProtocol::toDictionary;
  static QList<GroupInfoPtr> listAll();
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static QList<QVariantMap> allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static void createModels(const QList<GroupInfoPtr>& groups);

  // --- Single-column writes (the caller sets the property first) ---
  void updateShowInChatroomListAndLastUpdateTime(database::Connection& db);
  void updateJoinStatus();
  void updateInpuText();
  void updateInpuTextAndDraftTimeWithDB(database::Connection& db);
  void updateMemberAdminLevelWithDB(database::Connection& db);
  void updateChatroomFunctionControlWithDB(database::Connection& db);
  void updateIntroductionWithDB(database::Connection& db);
  void updateAnonymousNameWithDB(database::Connection& db);
  void updateClassificationWithDB(database::Connection& db);
  void updateMemberMTimeWithDB(database::Connection& db);
  void updateSpeakFrequencyWithDB(database::Connection& db);
  void updateLastSendMSGTimeWithDB(database::Connection& db);
  void updateBanExpiredTimeWithDB(database::Connection& db);
  void updateConfirmTimeWithDB(database::Connection& db);
  void updateGroupTypeWithDB(database::Connection& db);
  void updateLastMessageIDAndShowInChatRoom();
  void updateLastAnnounceID();
  void updateLastAnnounceIDWithDB(database::Connection& db);
  void updateTitle();
  void updateTitleWithDB(database::Connection& db);
  void updateInviterWithDB(database::Connection& db);
  void updateRelationWithDB(database::Connection& db);
  void updateQRCodeTokenWithDB(database::Connection& db);
  void updateBotIDSWithDB(database::Connection& db);
  void updateSwitchChatWithDB(database::Connection& db);
  void updateDisbandTimestampWithDB(database::Connection& db);
  void updatePrivateMessagePermissionWithDB(database::Connection& db);
  void updateEncryptMode();
  void updateEncryptModeWithDB(database::Connection& db);
  void updateKeyVer();
  void updateKeyVerWithDB(database::Connection& db);
  void updateHashID();
  void updateIllegalAlertWithDB(database::Connection& db);
  void updateMute();
  void updateNoRead();
  void updateFavorite();
  void updateFavoriteWithDB(database::Connection& db);
  void updateMemberList();
  void updateMemberListWithDB(database::Connection& db);
  void updateMemberCountWithDB(database::Connection& db);
  void updatePhotoKey();
  void updatePhotoKeyWithDB(database::Connection& db);
  void updateBackgroundKeyWithDB(database::Connection& db);
  void updateSubTopicTime();
  void updateHighlight();
  void updateMsgDeleteTime();
  void updateChatBGFileName();
  void updateReadDeleteTime();
  void updateBurnMsgSwitch();
  void updateBurnMsgSwitchAndReadDeleteTime();
  void updateSendToDeleteTime();
  void updateSendToDeleteTimeWithDB(database::Connection& db);
  void updateMainGroupIdAndIsPrivate();
  void updateMainGroupIdAndIsPrivateWithDB(database::Connection& db);

  // --- Last message ---
  void updateLastMessageWithDB(database::Connection& db);
  void updateLastMessage();
  // A received message that may become the last one, decided and written on the handle.
  void updateLastMessageID(const GroupChatPtr& chat, database::Connection& db);
  // A message the account sends; written whole through updateLastMessage().
  void updateLastMessageID(const GroupChatPtr& chat);

  // --- Removal ---
  void deleteRecord();  // `delete`
  bool deleteWithDB(database::Connection& db) override;
  void deleteByAnnounceID(const QVariant& unused);
  static void removeGroupByGroupID(std::optional<qint64> groupId);
  static void hideAllGroup();
  static void deleteAllHideGroup();

  // --- Photo: the avatar file of the photo key, where the readers of group photos look ---
  void deleteProfilePhoto();
  void saveProfilePhotoData(const QByteArray& data, const QString& photoFileKey);
  // The file of a photo key: "<key>.jpg" in the avatar folder; null for a key that is not a
  // bare name.
  static QString profilePhotoPath(const QString& photoKey);

  // --- Members and bots ---
  bool checkUserIsInThisGroup(const QString& name) const;
  int getMemberCount() const;
  QList<ContactPtr> getMemberUsers();
  QList<ContactPtr> getMemberUsersOutAliveContacts(const QVariant& unused) { return getMemberUsers(); }
  void createMemberContactCache();
  QHash<QString, ContactPtr> memberContactDict();
  // True once the member contacts are in, built here or adopted.
  bool hasMemberContacts() const { return memberContactArray.has_value(); }
  // Takes member contacts read elsewhere (Contact::listContactswithJSON on a read connection)
  // from `readFrom`, the member list they were read for; false, changing nothing, when the
  // member list is no longer that one or the contacts are already in.
  bool adoptMemberContacts(const QString& readFrom, const QList<ContactPtr>& members);
  // The member's object, or for a name starting with "@" the bot's; nullopt when absent.
  std::optional<QJsonObject> memberObjWithUserName(const QString& name);
  QJsonValue memberPositionWithUserName(const QString& name);  // undefined when absent
  bool isAdmin(const QString& name);
  QJsonValue memberBanExpiredTimeWithUserName(const QString& name);  // undefined when absent
  QList<ContactPtr> getBannedMemberUsers();
  QString getMemberAccountName(std::optional<qint64> userId);  // null when no member has it
  QString getMemberDisplayName(const QString& name) { return getMemberDisplayName(name, true); }
  QString getMemberDisplayName(const QString& name, bool showGhost);
  QString getMemberPhoto(const QString& name);
  // The two halves of getMemberPhoto: the member list's photo key (memory only; "" for none), and
  // bringing the member's stored contact up to that key (reads the contact, may write it).
  QString memberPhotoKey(const QString& name);
  static void updateMemberContactPhoto(const QString& name, const QString& key);
  QList<ContactPtr> getBotUsers();
  int getBotCount() { return static_cast<int>(getBotUsers().size()); }
  QString getServerChatroomFormat() const;

  // --- Lookups and lists ---
  static GroupInfoPtr readByGroupID(std::optional<qint64> groupId);
  static GroupInfoPtr readByGroupID(std::optional<qint64> groupId, database::Connection& db);
  // Group id -> the group of each id that has one, each as readByGroupID reads it: the rows and
  // unread counts in one statement per hundred groups.
  static QHash<qint64, GroupInfoPtr> readByGroupIDs(const QList<qint64>& groupIds, database::Connection& db);
  static int hilightGroupCounts();
  static void clearNewGroupHightlight();
  static QList<GroupInfoPtr> listHighlightGroups();
  static QList<GroupInfoPtr> listHighlightGroupsWithDB(database::Connection& db);
  static QList<GroupInfoPtr> listGroups();
  static QList<GroupInfoPtr> listGroupsWithDB(database::Connection& db);
  static QList<GroupInfoPtr> listUnjoinGroups();
  static QList<GroupInfoPtr> listUnjoinGroups(database::Connection& db);
  static QList<GroupInfoPtr> listFavoriteGroups();
  static QList<GroupInfoPtr> listFavoriteGroupsWithDB(database::Connection& db);
  static QList<GroupInfoPtr> listHaveDraftGroupMessageWithDB(database::Connection& db);
  static QList<GroupInfoPtr> listHaveMessageGroupsAvoidFavorite();
  static QList<GroupInfoPtr> listHaveMessageGroupsAvoidFavorite(database::Connection& db);
  // The same groups, but only the `limit` whose stored last update time is newest (before the
  // favourites and groups the list leaves out are dropped): what the top of the chat list shows,
  // without reading every group's last message.
  static QList<GroupInfoPtr> listRecentGroupsAvoidFavorite(database::Connection& db, qint64 limit);
  static QList<GroupInfoPtr> listHaveMessageGroups();
  static QList<GroupInfoPtr> listHaveMessageGroupsWithoutBadgeAndLastMessage();
  static QList<GroupInfoPtr> listHaveMessageGroupsWithLimit(int limit);
  static QList<GroupInfoPtr> listUnCreateCompleteGroups();
  static bool checkGroupMemberList(const QString& memberList, const QString& name);
  bool checkMemberUserNoKey() const;
  static bool removeAllGroupMessageandDataBase(database::Connection& db);

  // --- Group key rows (table GroupKey, cipher code 9, one row per group and version) ---
  void addGroupEncrypt(const QString& key);
  void addGroupEncrypt(const QString& key, database::Connection& db);
  QString getGroupEncrypt() const;  // null when no key is stored
  QString getGroupEncryptWithDB(database::Connection& db) const;
  QString getGroupEncryptWithHashId(std::optional<qint64> version) const;
  QString getGroupEncryptWithHashId(std::optional<qint64> version, database::Connection& db) const;

 private:
  void writeColumns(database::Connection& db, const char* sql, QVariantList values, const QString& failLog = {});
  void writeInQueue(const char* sql, QVariantList values, const QString& failLog = {});
  QVariantList insertValues() const;
  QVariantList updateValues() const;
  void dropMemberCaches();
  void removeRowStatements(database::Connection& db, bool withKeys);
  void afterRemoval(bool notify);

  QString searchKey_;
  bool isNotJoinGroupStored_ = false;
  std::optional<QHash<QString, ContactPtr>> memberContactDict_;

  // --- Conversation paging and search ---
  // Reads of this group's messages in table GroupMessage. Pages and windows are answered oldest
  // first; album messages carry their shown photos (read on the same handle).
 public:
  // The newest message that may stand as the group's last one; nullptr when there is none.
  GroupChatPtr getLastMessageFromDB() const;
  GroupChatPtr getLastMessageFromDBAndDataBase(database::Connection& db) const;
  // Row number (the newest shown message is 1) of the oldest unread message or unread album
  // photo's message; 0 when there is none.
  qint32 getLastUnreadMessageRowNum() const;
  // The earlier of the first unread message and the first unread album photo's message.
  GroupChatPtr getFirstUnreadMessageWithDB(database::Connection& db) const;
  // Pages newest first by offset, answered oldest first; a count below 16 reads 15 rows.
  QList<GroupChatPtr> loadMessageswithOffset(qint32 offset, qint32 count) const;
  QList<GroupChatPtr> loadMessageswithOffsetAvoidInprogressAndExpired(qint32 offset, qint32 count,
                                                                      const QString& sender) const;
  // One window beside the anchor: the older one when upperCount is not 0, else the newer one.
  // nullopt when both counts are 0 (or, for the global-id form, when no shown row has that id).
  // An anchor without server time gets its local time there (in memory only).
  std::optional<QList<GroupChatPtr>> loadChatsWithSender(const QString& sender, const GroupChatPtr& fromChat,
                                                         quint64 upperCount, quint64 lowerCount) const;
  std::optional<QList<GroupChatPtr>> loadChatsWithSender(const QString& sender, qint64 fromGlobalID, quint64 upperCount,
                                                         quint64 lowerCount) const;
  // Images, kind 102 and albums of the gallery, oldest first; the first `limit` of them when it is
  // not negative.
  QList<GroupChatPtr> loadPhotoMessages(qint64 limit = -1) const;
  // The account's own messages of this client still being sent (within the resend window) or
  // failed (older), newest first.
  QList<GroupChatPtr> loadInprogressMessages(const QString& accountName) const;
  QList<GroupChatPtr> loadExpiredMessages(const QString& accountName) const;
  // Whether the account has failed own messages in this group.
  bool haveExpiredMessage(const QString& accountName, database::Connection& db) const;
  // The owner's messages of the kinds (all kinds when empty) with start <= server time < end,
  // oldest first; count -1 takes every row. Runs in the write queue. The message engine wraps
  // them for the views (toAdapter).
  QList<GroupChatPtr> loadMessagesWithTypes(const QList<int>& types, double startDate, double endDate, int show,
                                            const QString& sender, qint64 offset, qint64 count, bool toAdapter) const;
  // The first shown message of each local calendar day, days ascending, with the day texts.
  struct FirstChatsByDay {
    QList<GroupChatPtr> chats;
    QStringList days;
  };
  FirstChatsByDay getAllFirstChat() const;
  FirstChatsByDay getAllFirstChatWithSender(const QString& sender) const;
  // Messages of this group that matched the current global search; created empty on first use.
  QList<std::shared_ptr<class MessageProtocol>>& searchMessageList();
  // After the delete timer changed to newDeleteTime seconds: messages up to deleteTime are
  // removed (kind 401, hidden, files gone); later ones become due newDeleteTime after their time.
  // Answers the rows removed, for the caller to tell the open chats once the writes are in.
  QList<std::shared_ptr<GroupChat>> updateDeleteTime(double deleteTime, qint64 newDeleteTime, database::Connection& db,
                                                     const QString& loginAccountName);

 private:
  std::optional<QList<std::shared_ptr<class MessageProtocol>>> searchMessageList_;
};
