#pragma once
// One item of the user's safe box (table SafeBoxMessage): a text, image, video or file kept from
// a chat, added in the safe box or paged in from the server. The item's payload is its media
// info as JSON text; its files lie in the account's safe-box folder under names made here.
//
// Where the code lives: fields, dictionary and row forms, writes, file names and the message-
// shaped answers in SafeBoxMessage.cpp; the class queries in SafeBoxMessageQueries.cpp; the item
// made from a chat message, the file check, the local copy and the picture in
// SafeBoxMessageFiles.cpp.
//
// An item is not safe for use from several threads at once; copy() is what crosses threads.
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class MessageAdapter;
class MessageProtocol;
class SafeBoxMessage;
using SafeBoxMessagePtr = std::shared_ptr<SafeBoxMessage>;

class SafeBoxMessage : public DNMRModelProtocol, public std::enable_shared_from_this<SafeBoxMessage> {
 public:
  // Item kinds (the message kinds of the same number).
  static constexpr int kKindText = 0;
  static constexpr int kKindImage = 2;
  static constexpr int kKindVoice = 3;
  static constexpr int kKindVideo = 6;
  static constexpr int kKindFile = 8;
  // downloadStatus values.
  static constexpr int kDownloadNone = 0;
  static constexpr int kDownloadRunning = 1;
  static constexpr int kDownloadDone = 100;

  static QString DBTableName(bool = false) { return QStringLiteral("SafeBoxMessage"); }
  static QString DBChatroomIDName(bool = false) { return QStringLiteral("chatroom_id"); }

  SafeBoxMessage() = default;
  // initWithMessage: / initWithMessageAdapter: (an album photo, a one-to-one or a group row).
  static SafeBoxMessagePtr initWithMessage(const std::shared_ptr<MessageProtocol>& message);
  static SafeBoxMessagePtr initWithMessageAdapter(const MessageAdapter& adapter);
  static SafeBoxMessagePtr fromDictionary(const QVariantMap& dict);

  // --- Stored fields (an empty optional or a null text is absent) ---
  std::optional<qint64> identifier;      // id
  std::optional<qint64> global_id;       // 0 for items added in the safe box
  std::optional<qint64> server_time_ms;  // server_time, ms since 1970
  std::optional<int> messageType;        // msg_type
  QString text;                          // msg: the media info as JSON text
  std::optional<int> chatroom_id;
  std::optional<qint64> time_ms;  // time: made on this machine, machine clock
  QString sender;
  std::optional<int> downloadStatus;
  bool isGroup = false;
  QString keep_key;
  std::optional<qint64> create_time_ms;  // create_time
  std::optional<qint64> keep_id;
  // Chosen and stored here before the item first goes up, and sent with every try: the service
  // answers a repeated upload with the item it already holds, and the keep list finds this row by
  // it, so an upload whose answer was lost (a kill, a dropped connection) is never stored twice.
  // Written only by storeUploadKeyWithDB (never by update), so a stale copy cannot clear it.
  QString upload_key;

  // --- Display fields copied from the source message (not stored) ---
  std::optional<qint64> chatId;
  std::optional<int> fromDevice;
  std::optional<int> show;
  std::optional<int> readCount;

  // Set when the server's payload could not be decrypted with the account's key (not stored;
  // see isUndecryptable()).
  bool decodeFailed = false;

  // server_time read as whole seconds, and set from seconds.
  std::optional<qint64> server_time() const;
  void setServer_time(std::optional<double> seconds);
  // "<global_id>_<identifier>", made on first use and then kept.
  QString UID();

  // An item whose payload is not readable: the decoder marked it, or a synchronised item holds a
  // text that is no JSON object (the server's ciphertext as it came). Its text is never shown.
  bool isUndecryptable() const;

  // --- Dictionary and row ---
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  void setDataWithDBResult(const database::ResultSet& rs);
  // Identifier, global id, server time, kind, text, room, time, sender, download status, keep
  // key, create time, keep id and upload key; not the group flag, the display fields or the UID.
  SafeBoxMessagePtr copy() const;
  // Same object, or an equal identifier, keep key or non-zero keep id.
  bool isEqual(const DNMRModelProtocol& other) const override;

  // --- Writes ---
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateTextWithDB(database::Connection& db);
  // Writes upload_key into the row; false when the row is gone or the write failed.
  [[nodiscard]] bool storeUploadKeyWithDB(database::Connection& db);
  // Forgets every row's upload key: under another safe-box key an item goes up as a new one.
  static void forgetUploadKeysWithDB(database::Connection& db);
  bool deleteWithDB(database::Connection& db) override;
  // The same on the logged-in account's write queue (never from inside it).
  [[nodiscard]] bool create() override;
  bool update();
  bool updateText();
  bool deleteRecord();  // `delete`
  // Removes the main file when downloadStatus is 100; a thumbnail stays.
  void deleteFile();

  // --- Message-shaped answers ---
  QString getMessageString() const;
  bool checkChatCanKeep() const { return false; }

  // --- Media info ---
  // The text parsed as a JSON object; empty when it is none.
  QJsonObject mediaInfo() const;
  // The key of each role for the item's kind; a null text where the kind has none.
  QString mediaInfo_key_path() const;
  QString mediaInfo_key_key() const;
  QString mediaInfo_key_image() const;
  QString mediaInfo_key_size() const;
  QString mediaInfo_key_thumb_path() const;
  QString mediaInfo_key_thumb_key() const;
  QString mediaInfo_key_zipPassowrd() const;
  QString mediaInfo_key_duration() const;

  // --- Files in the account's safe-box folder ---
  // "keep_<keep key>" (uploaded) or "keep_local_<identifier>" with the kind's ending; the empty
  // text without a keep key or a positive identifier. Every part that came from the server or a
  // peer is made one safe path component (safeNamePart).
  QString fetchFileNameIsUploaded(bool uploaded) const;
  QString fetchThumbFileNameIsUploaded(bool uploaded) const;
  // The name under mediaInfo_key_path, its path in the safe-box folder (null when the name is no
  // bare name), and the name under mediaInfo_key_image.
  QString fileName() const;
  QString filePath() const;
  QString imageName() const;
  // A text that is safe as one part of a file name: path separators, NUL and other control
  // characters become "_", every ".." becomes "._", and it is cut so that a whole name stays far
  // below the file system's limit (its ending kept).
  static QString safeNamePart(const QString& part);

  // --- Files: checks and copies (SafeBoxMessageFiles.cpp), on the calling thread ---
  // Makes sure the item's files are present: from the media folder, else through the servicer.
  void checkAndDownload();
  // Copies the files the chat already holds into the safe-box folder; true when the main copy
  // succeeded (the item then names its local files and is saved with downloadStatus 100).
  bool checkIfFileInMediaFolder(const QJsonObject& mediaInfo);
  // Asks the account's safe-box servicer to fetch the item's files (see setDownloadHook).
  void download(const QJsonObject& mediaInfo = {});
  // The thumbnail of an image or video item, from the image cache or the folders; null when none.
  QImage getImageForShowing();

  // The servicer's download queue (addDownloadJobWithMessage of the account's safe-box servicer),
  // filled by the servicer once it exists. Until then download() logs and fetches nothing.
  using DownloadHook = std::function<void(const QString& accountName, const SafeBoxMessagePtr& item)>;
  static void setDownloadHook(DownloadHook hook);

  // --- Class queries (SafeBoxMessageQueries.cpp); every value is a bound parameter ---
  static QList<SafeBoxMessagePtr> loadAllSafeBoxItemWithType(const QList<int>& types, const QString& searchKey);
  static QList<SafeBoxMessagePtr> loadAllSafeBoxItemWithType(const QList<int>& types, const QString& searchKey,
                                                             database::Connection& db);
  static QList<SafeBoxMessagePtr> loadUnUploadMessagesWithDB(database::Connection& db);
  static QList<SafeBoxMessagePtr> loadUnDownloadMessagesWithDB(database::Connection& db);
  static QList<SafeBoxMessagePtr> loadSyncedMessageWithDB(database::Connection& db);
  static QList<SafeBoxMessagePtr> loadMessagesWithIdentifier(qint64 identifier, qint64 globalId);
  static SafeBoxMessagePtr getLastCreateTimeWithDB(database::Connection& db);
  static SafeBoxMessagePtr getLastKeepIDWithDB(database::Connection& db);
  static SafeBoxMessagePtr getMessagesWithKeepKey(const QString& keepKey, database::Connection& db);
  static SafeBoxMessagePtr getMessagesWithKeepID(qint64 keepId, database::Connection& db);
  // The row made here and not yet known to hold a server copy that went up under this upload key.
  static SafeBoxMessagePtr getUnUploadedMessageWithUploadKey(const QString& uploadKey, database::Connection& db);
  // The row with this identifier as stored now; null when it is gone.
  static SafeBoxMessagePtr getMessageWithIdentifier(qint64 identifier, database::Connection& db);
  static bool isKeepKeyAlreadyExist(const QString& keepKey, database::Connection& db);
  static void deleteAllKeep(database::Connection& db, qint64 serverTimeMs);
  static void deleteCreateTimeLessThanOrEqualTo(qint64 createTimeMs, database::Connection& db);
  static bool resetSyncedStatusDB(database::Connection& db);
  static void deleteAll();
  static void deleteAllWithDB(database::Connection& db);
  static QList<SafeBoxMessagePtr> listAll();
  static QVariantList allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static QVariantList allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static void createModels(const QList<SafeBoxMessagePtr>& models);

 private:
  SafeBoxMessage(const SafeBoxMessage&) = default;
  // Each row of the statement deleted as by deleteWithDB.
  static void deleteEach(database::Connection& db, const QString& sql, const QVariantList& arguments);

  QString uid_;
};
