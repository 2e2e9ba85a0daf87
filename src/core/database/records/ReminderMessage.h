#pragma once
// A reminder the user set on a message, table ReminderMessage.
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class ReminderMessage;
using ReminderMessagePtr = std::shared_ptr<ReminderMessage>;

class ReminderMessage : public DNMRModelProtocol {
 public:
  static QString DBTableName() { return QStringLiteral("ReminderMessage"); }
  static QString DBChatroomIDName() { return QStringLiteral("chatroom_id"); }

  static constexpr char kInsertFormat[] =
      "INSERT INTO %@ (%@, global_id, message_type, msg, owner, trigger_time, create_time, is_group)VALUES(?, ?, ?, ?, "
      "?, "
      "?, ?, ?)";
  static constexpr char kUpdateSQL[] =
      "UPDATE ReminderMessage SET chatroom_id = ?, global_id = ?, message_type = ?, msg = ?, owner = ?, trigger_time = "
      "?, "
      "create_time = ?, is_group = ? WHERE id = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM ReminderMessage WHERE id = ?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM ReminderMessage";
  static constexpr char kReadLimitSQL[] = "SELECT * FROM ReminderMessage ORDER BY create_time ASC LIMIT ?";
  static constexpr char kPageBeforeSQL[] =
      "SELECT * FROM ReminderMessage WHERE create_time <= ? ORDER BY create_time DESC LIMIT ?";
  static constexpr char kPageAfterSQL[] =
      "SELECT * FROM ReminderMessage WHERE create_time >= ? ORDER BY create_time ASC LIMIT ?";
  static constexpr char kListAllSQL[] = "SELECT * FROM ReminderMessage ORDER BY id ASC";
  static constexpr char kNotificationUUIDFormat[] = "reminder_%@_%d";
  static constexpr char kNotificationUUIDPrefixFormat[] = "reminder_%@_";

  ReminderMessage() = default;
  ReminderMessage(const ReminderMessage&) = default;
  ReminderMessage& operator=(const ReminderMessage&) = default;

  std::optional<qint64> messageId;  // column id, set by the insert; nullopt = nil
  std::optional<int> chatroom_id;
  std::optional<qint64> global_id;  // the message the reminder concerns
  std::optional<int> message_type;
  QString msg;                        // null = nil
  QString owner;                      // account name; null = nil
  std::optional<qint64> create_time;  // seconds since 1970; the paging key
  std::optional<qint64> trigger_time;
  bool isGroup = false;  // column is_group

  ReminderMessagePtr copy() const { return std::make_shared<ReminderMessage>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  // Keys "id", "global_id", "message_type", "msg", "owner", "create_time", "trigger_time",
  // "chatroom_id" and "is_group" (always given, as a boolean).
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  // Same object, or a ReminderMessage (or subclass) with an equal messageId.
  bool isEqual(const DNMRModelProtocol& other) const override;

  // On success messageId becomes the new row's id; a failed insert leaves it unchanged.
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;
  [[nodiscard]] bool create() override;
  void update();
  bool deleteRecord();

  // Every row removed, in the write queue.
  static bool deleteAllReminderMsg();
  // The first rows by creation time.
  static QList<ReminderMessagePtr> readWithDB(database::Connection& db, int limit);
  // A page around the creation time (seconds since 1970): with upperCount, the rows nearest at or
  // before it, oldest first; else with lowerCount, the rows at or after it, oldest first.
  // std::nullopt (nil) when both counts are 0.
  static std::optional<QList<ReminderMessagePtr>> loadReminderMessageWithDB(database::Connection& db,
                                                                            double fromCreateTime, uint upperCount,
                                                                            uint lowerCount);
  // Every row by id, in the write queue; std::nullopt (nil) when there is none.
  static std::optional<QList<ReminderMessagePtr>> listAll();
  static QVariantList allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static QVariantList allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
  // Each record inserted in a transaction of its own on the write queue.
  static void createModels(const QList<ReminderMessagePtr>& models);

  // The identifier of the reminder's notification, and the prefix shared by all of the signed-in
  // account's reminders.
  QString getReminderMessageNotificationUUID() const;
  static QString getReminderMessageUUIDPrefix();
};
