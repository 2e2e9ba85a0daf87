#pragma once
// One entry of the in-app notification list, table NotificationMessage: mentions, reactions,
// deletions by others, reminders, post and kanban events, contacts added and groups joined.
// Every operation runs on the handle it is given (the caller's queue or read pool); creating an
// entry also raises the account's unread mark and announces the change on the main queue.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"

class NotificationMessage;
using NotificationMessagePtr = std::shared_ptr<NotificationMessage>;

// NOTIFICATION_MSG_TYPE: what an entry is about.
namespace notificationtype {
inline constexpr int kMention = foundation::kNotificationListMention;
inline constexpr int kContactAdded = foundation::kNotificationListContactAdded;
inline constexpr int kGroupJoined = foundation::kNotificationListGroupJoined;
inline constexpr int kAnonymousGroupJoined = foundation::kNotificationListAnonymousGroupJoined;
inline constexpr int kMessagesDeleted = foundation::kNotificationListDeleted;
inline constexpr int kReaction = foundation::kNotificationListReaction;
inline constexpr int kReminder = foundation::kNotificationListReminder;
inline constexpr int kReminderUnread = foundation::kNotificationListReminderUnread;
inline constexpr int kRemindMe = foundation::kNotificationListRemindMe;
inline constexpr int kPostLike = foundation::kActivityPostLiked;
inline constexpr int kPostEvent704 = foundation::kNotificationListPostEvent704;
inline constexpr int kCommentMention = foundation::kActivityCommentMention;
inline constexpr int kPostComment = foundation::kActivityComment;
inline constexpr int kPostPublished = foundation::kActivityNewPost;
inline constexpr int kCommentReply = foundation::kActivityReply;
inline constexpr int kAnnouncementNotice = foundation::kActivityNotice;
inline constexpr int kAnnouncementNotice802 = foundation::kNotificationListAnnouncement802;
inline constexpr int kKanbanExecutor = foundation::kTypeKanbanDelegateSet;
inline constexpr int kKanbanShared = foundation::kTypeKanbanShared;
inline constexpr int kFirstRefused = foundation::kNotificationListFirstRefused;
}  // namespace notificationtype

class NotificationMessage : public records::HandleOnlyRecord {
 public:
  static QString DBTableName() { return QStringLiteral("NotificationMessage"); }

  static constexpr char kInsertFormat[] =
      "INSERT INTO %@ (group_id, global_id, type, sender, time, unread, content)VALUES(?, ?, ?, ?, ?, ?, ?)";
  static constexpr char kDeleteSQL[] = "DELETE FROM NotificationMessage WHERE id = ?";
  static constexpr char kUpdateUnreadSQL[] = "UPDATE NotificationMessage SET unread = ? WHERE id = ?";
  static constexpr char kCheckExistSQL[] = "SELECT id FROM NotificationMessage WHERE global_id = ? AND type = ?";
  static constexpr char kListSinceSQL[] = "SELECT * FROM NotificationMessage WHERE time >= ? ORDER BY time DESC";
  static constexpr char kListSinceLimitSQL[] =
      "SELECT * FROM NotificationMessage WHERE time >= ? ORDER BY time DESC LIMIT ?";
  static constexpr char kListAllSQL[] = "SELECT * FROM NotificationMessage ORDER BY time ASC";
  static constexpr char kSetToReadSQL[] = "UPDATE NotificationMessage SET unread = 0 WHERE id = ?";
  static constexpr char kReadByGlobalIDSQL[] = "SELECT * FROM NotificationMessage WHERE global_id = ?";
  static constexpr char kDeleteByGlobalIdSQL[] = "DELETE FROM NotificationMessage WHERE global_id = ? AND sender = ?";
  // The list shows the last 21 days.
  static constexpr double kListSeconds = 1814400;

  NotificationMessage() = default;
  NotificationMessage(const NotificationMessage&) = default;
  NotificationMessage& operator=(const NotificationMessage&) = default;

  std::optional<qint64> messageId;  // column id, set by the insert
  QString sender;                   // account name; the group's name for groups joined
  std::optional<qint64> global_id;  // 0 where the event concerns no message
  // 0 when none. Kept 64-bit: a group id beyond 32 bits must not lose its high bits.
  qint64 group_id = 0;
  std::optional<double> time;  // seconds since 1970
  int type = 0;                // NOTIFICATION_MSG_TYPE
  QString content;             // null = none
  bool unread = false;

  NotificationMessagePtr copy() const { return std::make_shared<NotificationMessage>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);
  // Keys are the column names.
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;

  // On success messageId becomes the new row's id.
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;
  // Writes `unread` into the row of messageId.
  bool updateUnread(database::Connection& db);

  // Stores one event (unread), and before that raises the unread mark of `dbAccountName` and
  // queues "D_NOTIFICATION_RELOAD_NOTIFICATION_LIST" on the main queue; both stand even when the
  // insert fails. Refused (false, nothing changed) for a type of 909 or above, or without sender,
  // global id or time. A missing group id is stored as 0.
  static bool createNotificaionMessage(int type, const QString& sender, std::optional<qint64> globalID,
                                       std::optional<qint64> groupID, std::optional<double> time,
                                       const QString& content, database::Connection& db, const QString& dbAccountName);
  static bool checkExist(int type, qint64 globalID, database::Connection& db);
  // Rows of the last 21 days before `now` (seconds since 1970; the local clock when absent),
  // newest first; at most `limit` of them in the second form.
  static QList<NotificationMessagePtr> listNotificationsBy21Day(database::Connection& db,
                                                                std::optional<double> now = std::nullopt);
  static QList<NotificationMessagePtr> listNotificationWithLimit(int limit, database::Connection& db,
                                                                 std::optional<double> now = std::nullopt);
  // Every row, oldest first.
  static QList<NotificationMessagePtr> listAll(database::Connection& db);
  static void setToRead(std::optional<qint64> rowId, database::Connection& db);
  // The last row with that global id the query yields; null when none.
  static NotificationMessagePtr readByGlobalID(std::optional<qint64> globalID, database::Connection& db);
  // Every row of that global id and sender; false, touching nothing, for a global id of 0 or none.
  static bool deleteByGlobalId(std::optional<qint64> globalID, const QString& sender, database::Connection& db);
};
