#pragma once
// One account the user knows, table Contact of the signed-in account's database: friends,
// strangers met in chats and added automatically, bots and business accounts (names beginning
// with "@") and the user's personal hideout (names beginning with "#"). The class holds its own
// SQL: the row read and writes (Contact.cpp), lookups, auto-add and lists (ContactQueries.cpp).
//
// Forms without a handle run on the signed-in account's write queue (writes) or read-only pool
// (reads) and block their caller, so they must not be called from inside that queue; forms that
// take a Connection run on a handle the caller already holds there.
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/RecordSupport.h"

class Contact;
using ContactPtr = std::shared_ptr<Contact>;

class Contact : public DNMRModelProtocol, public std::enable_shared_from_this<Contact> {
 public:
  // userInfo key of kContactDataUpdateNotification: the changed contact's row id.
  static constexpr const char* kUpdateIDKey = "updateID";
  // Interface-text keys.
  static constexpr const char* kPersonalHideoutTextKey = "Personal hideout";
  static constexpr const char* kAllTextKey = "@all";
  // Photo keys that stand for no photo to load.
  static constexpr const char* kNeedCheckPhoto = "NEED_CHECK_PHOTO";
  // The application picture every deleted account shows.
  static constexpr const char* kDeletedAvatarImageName = "ic_avatar_delete";
  // Keys of the business split of listContactsAndBusinessAccounts().
  static constexpr const char* kContactsKey = "contacts";
  static constexpr const char* kBusinessAccountsKey = "businessAccounts";

  Contact() = default;

  // --- Columns (null QString / empty optional = absent, stored as NULL) ---
  const std::optional<qint64>& contactId() const { return contactId_; }  // row id, set by setID()
  void setID(std::optional<qint64> id) { contactId_ = id; }

  QString accountName;  // lower case when written by auto-add
  QString displayName;
  QString email;
  QString lastUUID;  // column uuid
  QString editDisplayName;
  QString customID;
  QString photoKey;
  std::optional<qint64> encodeHashID;  // current chat key id (ms since 1970); NULL/0: none
  std::optional<double> confirmDate;   // seconds since 1970
  std::optional<qint64> msgDeleteTime;
  std::optional<qint64> serverBusinessAccountID;
  std::optional<qint64> default_key_create_date;  // ms since 1970
  std::optional<qint64> readToDeleteTime;         // column read_to_delete_second
  qint64 status = 0;                              // -1: none given by the service
  QString status_message;
  std::optional<qint64> userId;
  QString website;                             // written by the inserts only
  std::optional<double> websiteDefaultHeight;  // written by the inserts only
  std::optional<qint64> textBubbleColor;
  std::optional<qint64> keep_mute_millisecond;
  std::optional<qint64> illegalAlert;  // 1: suspicious account
  QString darkBGKey;
  QString bgKey;
  QString remark;
  std::optional<qint64> official;  // 1: official account of the service
  std::optional<qint64> pqVersion;
  std::optional<qint64> pqKeyVersion;  // written only, never read back
  // The flag columns together: apart, each would take a word of its own in every record.
  bool favorite = false;
  bool isFriend = false;
  bool mute = false;
  bool noRead = false;
  bool isNewFriend = false;
  bool havePubKey = false;
  bool burnMsgSwitch = false;
  bool isBlock = false;
  bool showWebsite = false;  // written by the inserts only
  bool isDelete = false;

  // --- Transient fields ---
  // The deleted-account picture for a deleted account, whatever photo is stored; otherwise the
  // photo as loaded (null when none is at hand). The reads take it from the image cache.
  QImage avatarImage() const;
  void setAvatarImage(const QImage& image) { avatarImage_ = image; }
  bool selected = false;
  bool isAll = false;                   // the "@all" pseudo-contact of a mention list
  std::optional<int> brisvaneOfficial;  // remembered answer of isBrisvaneOfficial()
  QStringList tagNames;

  // --- Derived answers ---
  bool isBotAccount() const;
  bool isSBAccount() const;
  // One of the deployment's temporary customer-service accounts (see setTempCsdAccountCheck).
  bool isTempCsdAccount() const;
  static bool checkAccountNameIsBusinessAccount(const QString& name);
  QString getMessageBoxTopic() const;
  // The hideout's localized name; else the remembered key, else (and then remembered) the edit
  // name when not empty, else the display name; "" when that is absent too.
  QString searchKey();
  void setSearchKey(const QString& key) { searchKey_ = key; }
  bool isBrisvaneOfficial();
  bool shouldShowOfficialIcon();
  QString getBotAvatarImageCacheKey() const;

  // --- Filling ---
  void setDataWithDBResult(const database::ResultSet& rs);
  // A group member object: "userName", "displayName", "userId", "photoKey".
  void setDataWithJSON(const QJsonObject& member);
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  using DNMRModelProtocol::toDictionary;
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static QList<QVariantMap> allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }

  // --- Insert and full write ---
  [[nodiscard]] bool create() override;
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  static void createModels(const QList<ContactPtr>& contacts);
  void updateNextTimeReload();
  void update();

  // A new record carrying the row's values (not remark, customID, official, the web-address
  // fields, the post-quantum versions or the transient marks).
  ContactPtr copy() const;
  // Identity is the account name, compared ignoring letter case (every lookup lower-cases it);
  // two records without a name fall back to their row ids. hash() agrees with it.
  bool isEqual(const DNMRModelProtocol& other) const override;
  size_t hash() const;

  // --- Single-column writes (the caller sets the property first) ---
  void updateFriend();
  void updateFriendWithDB(database::Connection& db);
  void updateFriendNextTimeReload();
  void updateFirendAndNewFriendAndConfirmDateAndStatusAndBlock();
  void updateDisplayName();
  void updateDisplayNameWithDB(database::Connection& db);
  void updateDisplayNameAndFavorite();
  void updateEditDisplayName();
  void updateRemark();
  void updatePhotoKey();
  void updatePhotoKeyWithDB(database::Connection& db);
  void updateFavorite();
  void updateFavoriteWithDB(database::Connection& db);
  void updateMute();
  void updateNoRead();
  void updateBlock();
  void updateStatus();
  void updateStatusWithDB(database::Connection& db);
  void updateHavePubKey();
  void updateHavePubKeyWithDB(database::Connection& db);
  void updateIllegalAlertWithDB(database::Connection& db);
  void updateOfficialWithDB(database::Connection& db);
  void updateIsDelete(database::Connection& db);
  void updateStatusMessage();
  void updateStatusMessageWithDB(database::Connection& db);
  void updateUserId();
  void updateUserIdWithDB(database::Connection& db);
  void updateTextBubbleColor();
  void updateTextBubbleColorWithDB(database::Connection& db);
  void updateMsgDeleteTime();
  void updateReadDeleteTime();
  void updateBurnMsgSwitch();
  void updateBurnMsgSwitchAndReadDeleteTime();
  void updateEncodeHashID();
  void updateEncdeHashID();
  void updateEncdeHashIDWithDB(database::Connection& db);
  void updateDefaultKeyCreateDate();
  void updateEncodeHashIDAndDefaultKeyCreateDate();
  void updateEncodeHashIDAndDefaultKeyCreateDateWithDB(database::Connection& db);
  void updateBusinessAccountID();
  void updateServerBusinessAccountID();
  void updateServerBusinessAccountIDWithDB(database::Connection& db);
  void updatePQVersion();
  void updatePQVersionWithDB(database::Connection& db);
  void updatePQKeyVersion();
  void updatePQKeyVersionWithDB(database::Connection& db);

  // Stops being a friend; the row stays.
  void hide();
  // Blanks the row's names and key columns, then deletes it.
  void deleteRecord();
  bool deleteWithDB(database::Connection& db) override;

  // Clears every contact's current chat-key id.
  static void deleteAllContactEncodeKeyWithDataBase(database::Connection& db);
  // Clears the key ids lying strictly between the two ids, whichever order they come in.
  static void deleteAllContactEncodeKeyFrom(qint64 fromKeyId, qint64 toKeyId, database::Connection& db);

  // --- Lookups by identifier (nullptr when no row; the last matching row wins) ---
  static ContactPtr readByContactDBId(std::optional<qint64> id);
  static ContactPtr readByContactDBId(std::optional<qint64> id, database::Connection& db);
  // Passes over rows without an account name; the handle form does not.
  static ContactPtr readByUserID(std::optional<qint64> userId);
  static ContactPtr readByUserID(std::optional<qint64> userId, database::Connection& db);
  static ContactPtr readByBusinessAccountID(std::optional<qint64> businessId);
  static ContactPtr readByBusinessAccountID(std::optional<qint64> businessId, database::Connection& db);
  static bool checkContactExistAndIsFriendByAccountName(const QString& name);
  static bool checkContactExistByAccountName(const QString& name, database::Connection& db);

  // --- Auto-add (true when a row was inserted) and account-name lookups ---
  static bool autoAddContact(const QString& name);
  static bool autoAddContact(const QString& name, std::optional<qint64> userId, database::Connection& db);
  static bool autoAddContact(const QString& name, std::optional<qint64> userId, const QString& nickName,
                             const QString& photoKey, const QString& bio, database::Connection& db);
  static bool autoAddContact(const QString& name, std::optional<qint64> userId, const QString& customID,
                             database::Connection& db);
  static bool autoAddContact(const QString& name, std::optional<qint64> userId, const QString& nickName,
                             const QString& photoKey, const QString& bio, const QString& customID,
                             database::Connection& db);
  static bool autoAddBotContact(const QString& name, std::optional<qint64> businessID, database::Connection& db);
  static ContactPtr readByAccountName(const QString& name, database::Connection& db);
  static ContactPtr readByAccountName(const QString& name);
  static QString getDisplayName(const QString& name);
  // Null when there is no row or no database for dbName.
  static QString getPhotoKey(const QString& name, const QString& dbName);

  // --- Lists ---
  static QList<ContactPtr> listContacts();
  static QList<ContactPtr> listContactsWithDB(database::Connection& db);
  static QList<ContactPtr> listUpperContacts();
  static QList<ContactPtr> listIsFriendContactsWithDB(database::Connection& db);
  static QList<ContactPtr> loadBlockedWithoutDeleteContacts();
  static QList<ContactPtr> listContactsWithAliveStauts();
  static QList<ContactPtr> listContactsEvenNewContacts();
  static QList<ContactPtr> listContactsEvenNewContactsWithDB(database::Connection& db);
  static QList<ContactPtr> listNewContactsWithAliveStauts();
  // Friends not blocked, split into {"contacts", "businessAccounts"}: bots and temporary
  // customer-service accounts are business accounts (with their business account id).
  static QHash<QString, QList<ContactPtr>> listContactsAndBusinessAccounts();
  static QList<ContactPtr> listFavoriteContactsWithAliveStauts();
  static QList<ContactPtr> listFavoriteContactsWithAliveStautsWithDB(database::Connection& db);
  static QList<ContactPtr> listFavoriteContactsInculdeBlock();
  static QList<ContactPtr> listFavoriteContactsInculdeBlockWithDB(database::Connection& db);
  // Account name -> friend record, blocked friends included.
  static QHash<QString, ContactPtr> listIsFriendContactsIncludeBlockDb(database::Connection& db);
  // Friends whose account name matches no member's, ignoring case.
  static QList<ContactPtr> listAliveContactsCutByMemberListArray(const QList<ContactPtr>& members);
  static QList<ContactPtr> listIsFriendContactsIncludeBlockCutByMemberListArray(const QList<ContactPtr>& members,
                                                                                database::Connection& db);
  static QStringList listIsFriendContactNamesWithDB(database::Connection& db);
  static QList<ContactPtr> listContacts(const QStringList& names, database::Connection& db);
  // Account name -> friend record (blocked friends included) of the friends the names give, spelt
  // exactly as stored.
  static QHash<QString, ContactPtr> listFriendsNamed(const QStringList& names, database::Connection& db);
  // A group's member list (JSON text) as records, friends' records reused: those of the given
  // friend table, else the members' friend rows read on the read pool (or on `db`).
  static QList<ContactPtr> listContactswithJSON(const QString& memberJson,
                                                const std::optional<QHash<QString, ContactPtr>>& aliveContacts);
  static QList<ContactPtr> listContactswithJSON(const QString& memberJson, database::Connection& db);
  static qint64 newFriendCount();
  static void removeContact(std::optional<qint64> id);
  static void clearNewContactHightlight();

  // --- Seams ---
  // Whether an account is one of the deployment's temporary customer-service accounts. The
  // contact sync, which owns that list, registers it; until then no account is one. An empty
  // function unregisters. Any thread.
  using TempCsdAccountCheck = std::function<bool(const Contact& contact)>;
  static void setTempCsdAccountCheck(TempCsdAccountCheck check);
  // The application's pictures by name, which the interface holds. Registered by the program at
  // start; until then a deleted account has a null avatarImage(). An empty function unregisters.
  // Any thread.
  using ApplicationImageProvider = std::function<QImage(const QString& name)>;
  static void setApplicationImageProvider(ApplicationImageProvider provider);

 private:
  // Runs a single-column statement with the values and then the row id; logs failLog on failure.
  void writeColumns(database::Connection& db, const char* sql, QVariantList values, const QString& failLog = {});
  void writeInQueue(const char* sql, QVariantList values, const QString& failLog = {});
  QVariantList insertValues() const;
  void fillSummary(const database::ResultSet& rs);
  void postContactDataUpdate() const;
  void takeAvatarImageFromCache(const QString& cacheKey);
  static bool autoAddGeneral(const QString& name, std::optional<qint64> userId, const QString& nickName,
                             const QString& photoKey, const QString& bio, const std::optional<QString>& customID,
                             database::Connection& db);
  static QList<ContactPtr> readSummaries(database::Connection& db, const QString& sql, const QVariantList& args);

  std::optional<qint64> contactId_;
  QString searchKey_;  // null until remembered
  QImage avatarImage_;
};

inline size_t qHash(const Contact& contact, size_t seed = 0) {
  return contact.hash() ^ seed;
}
