#pragma once
// An announcement: one row of table "Announce", shown in the user's announcement room (a
// one-to-one room of type 2); also the in-memory form of one item of the server's list of
// announcements and remote controls (initWithJSONDic, never stored), and the builder of the
// display texts of system notices. Forms without a handle run synchronously on the signed-in
// account's write queue (writes) or read-only pool (reads) and must not be called from inside
// that queue; the handle forms run inside the caller's block.
//
// Where the code lives: the record, its reads and writes in Announce.cpp; the display texts of
// system notices in AnnounceNotice.cpp.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"

class Announce;
using AnnouncePtr = std::shared_ptr<Announce>;
class GroupInfo;

class Announce : public DNMRModelProtocol {
 public:
  static constexpr char kTableName[] = "Announce";
  static constexpr char kInsertSQL[] =
      "INSERT INTO Announce (status, read_count, owner, subject, content, chat_room_id, start_date, end_date, "
      "announce_id, announce_type, msg_type) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  static constexpr char kInsertWithIdSQL[] =
      "INSERT INTO Announce (id, status, read_count, owner, subject, content, chat_room_id, start_date, end_date, "
      "announce_id, announce_type, msg_type) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  static constexpr char kUpdateSQL[] =
      "UPDATE Announce SET status = ?, read_count = ?, owner = ?, subject = ?, content = ?, chat_room_id = ?, "
      "start_date = ?, end_date = ?, announce_id = ?, announce_type = ?, msg_type = ? WHERE id = ?";
  static constexpr char kUpdateReadCountSQL[] = "UPDATE Announce SET read_count = ? WHERE id = ?";
  static constexpr char kEraseSQL[] = "UPDATE Announce SET owner =?, subject = ?, content = ? WHERE id=?";
  static constexpr char kDeleteSQL[] = "DELETE FROM Announce WHERE id=?";
  static constexpr char kDeleteByRoomSQL[] = "DELETE FROM Announce WHERE chat_room_id=?";
  static constexpr char kReadByRoomSQL[] = "UPDATE Announce SET read_count = 1 WHERE chat_room_id=? AND status <> ?";
  static constexpr char kReadSQL[] = "SELECT * FROM Announce WHERE id=?";
  static constexpr char kUnreadSQL[] =
      "SELECT count(*) FROM Announce WHERE read_count=0 AND chat_room_id IS NOT NULL AND status=0";
  static constexpr char kUnreadByRoomSQL[] =
      "SELECT count(*) FROM Announce WHERE read_count=0 AND chat_room_id=? AND status=0";
  static constexpr char kUnreadAvoidRoomSQL[] =
      "SELECT count(*) FROM Announce WHERE read_count=0 AND chat_room_id<>? AND chat_room_id IS NOT NULL AND status=0";
  static constexpr char kExistSQL[] = "SELECT id FROM Announce WHERE announce_id=? AND owner=?";
  static constexpr char kOlderThanSQL[] = "SELECT * FROM Announce WHERE start_date < ?";
  static constexpr char kUndownloadedSQL[] = "SELECT * FROM Announce WHERE msg_type = ? AND status = ?";
  static constexpr char kListAllSQL[] = "SELECT * FROM Announce WHERE id IS NOT NULL ORDER BY id";
  static constexpr char kCreateModelsFailLog[] = "createModels -- create announce fail -- %@";

  // Row states the record tells apart.
  static constexpr int kStatusNormal = 0;
  static constexpr int kStatusFileMissing = -1;  // attached file not yet downloaded
  static constexpr double kOneMonthSeconds = 2592000;

  Announce() = default;
  Announce(const Announce&) = default;
  Announce& operator=(const Announce&) = default;

  // Stored properties; std::nullopt / a null QString = nil. Dates are seconds since 1970.
  std::optional<qint64> announceId;  // the server's id (read back as a 32-bit integer)
  QString subject;
  QString content;
  std::optional<double> time;      // start date, also the sort time
  std::optional<double> endDate;   // nil when the announcement has no end
  std::optional<int> type;         // announcement or remote-control kind
  QString sender;                  // column owner
  std::optional<int> readCount;    // 0 unread, 1 read
  std::optional<int> status;       // kStatusNormal or kStatusFileMissing
  std::optional<int> chatroomId;   // the announcement room's id
  std::optional<int> messageType;  // foundation::kTypeAnnouncementFile for an announcement with a file

  // Only on objects built from a server item.
  int endDateType = 0;  // -1 no end, 0 none given, 1 an end date is given
  std::optional<int> groupID;
  std::optional<qint64> hashID;
  std::optional<QJsonArray> attaches;
  std::optional<qint64> hashKeyID;
  QString hashContentKey;
  std::optional<int> client;

  std::optional<qint64> chatId() const { return chatId_; }
  void setID(std::optional<qint64> id) { chatId_ = id; }

  // Fixed answers for room code that treats the row like a last message.
  bool isSelfInprogressMsg() const { return false; }
  bool checkChatIsExpired() const { return false; }

  // --- Building and copying ---
  // A new object from a server item (every key optional; JSON null counts as absent).
  static AnnouncePtr initWithJSONDic(const QJsonObject& item);
  // Reads the twelve dictionary keys; then, when a person room of the sender exists, takes its id
  // as chatroomId.
  bool initWithDictionary(const QVariantMap& dict) override;
  // Keys "id", "status", "read_count", "subject", "content", "owner", "chat_room_id",
  // "announce_type", "announce_id", "msg_type", "start_date", "end_date" (dates as millisecond
  // text); absent values left out; then the template's entries over them.
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  // Every property except attaches.
  AnnouncePtr copy() const;
  void setDataWithDBResult(const database::ResultSet& rs);

  // --- Writes ---
  // Inserts the row and sets chatId; false (chatId unchanged) when the insert fails.
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool create() override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  void update();
  // Stores readCount and raises the room-list change flag.
  void updateReadCount();
  // Erases sender, subject and content, then deletes the row.
  bool deleteWithDB(database::Connection& db) override;
  // Erase and delete on the write queue, then moves the room's last message when it was this row.
  void deleteNoNotify();
  // deleteNoNotify, then the message hub's deletion notice (type 2) with a copy of this row.
  void deleteRecord();

  static void deleteByChatRoomid(int chatRoomId, database::Connection& db);
  static void deleteByChatRoomid(int chatRoomId);
  // Deletes the row without erasing it first.
  static void removecAnnounceByID(qint64 chatId);
  // Marks the room's rows read (not those whose file is missing); then the badge notice and the
  // room-list change flag.
  static void readAnnounceByChatRoomID(int chatRoomId);
  // Inserts each with its own chatId, in a transaction of its own; failures are logged and skipped.
  static void createModels(const QList<AnnouncePtr>& list);

  // --- Reads (nullptr / empty when nothing matches; counts -1 when the query yields no row) ---
  static AnnouncePtr read(qint64 chatId, database::Connection& db);
  static AnnouncePtr read(qint64 chatId);
  static int unreadAnnouncesWithDB(database::Connection& db);
  static int unreadAnnouncesByRoom(int chatRoomId, database::Connection& db);
  static int unreadAnnouncesByRoom(int chatRoomId);
  static int unreadAnnouncesAvoidChatroom(int chatRoomId, database::Connection& db);
  static bool checkAnnounceExist(qint64 announceId, const QString& sender, database::Connection& db);
  static bool checkAnnounceExist(qint64 announceId, const QString& sender);
  // Rows that started more than 30 days ago (network time), carrying only chatId and chatroomId.
  static QList<AnnouncePtr> undDeleteAndMoreOneMonthAnnounce();
  static QList<AnnouncePtr> unDownloadAttacheFileAnnounceWithDB(database::Connection& db);
  static QList<AnnouncePtr> listAll();
  static QList<QVariantMap> allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  static QList<QVariantMap> allConvertToDictionary();

  // --- Texts (caller's thread) ---
  // The one-line display text of a system notice (JSON text, notice kind) in the in-app language.
  static QString getGroupAnnounceString(const QString& text, int type, const QString& accountName,
                                        const std::shared_ptr<GroupInfo>& group);
  // The display name of an account; an empty text when the name is null.
  static QString getDisplayName(const QString& name, const QString& accountName,
                                const std::shared_ptr<GroupInfo>& group);
  // A duration text of seconds ("1 hour", "3 days", ...).
  static QString convertTimerStringByTimeInterval(double seconds);

  // The message engine registers the display names of its retained-message servicer here: the
  // source answers for an account it runs for (the name shown for `name`), nullopt otherwise.
  // Until one is registered, names come from the account's preferences and contacts.
  using RetainedDisplayNameSource =
      std::function<std::optional<QString>(const QString& accountName, const QString& name)>;
  static void setRetainedDisplayNameSource(RetainedDisplayNameSource source);
  // The registered source's answer; nullopt while none is registered or it does not answer.
  static std::optional<QString> retainedDisplayName(const QString& accountName, const QString& name);

 private:
  // Person room of the sender -> chatroomId (after initWithDictionary).
  void adoptSenderRoom();
  // After a delete: when this row was its room's last message, the newest remaining one takes over.
  void repairRoomLastMessage();

  std::optional<qint64> chatId_;
};
