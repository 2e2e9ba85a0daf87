#pragma once
// A key-value setting of the account, table Setting. It has no forms without a handle: every
// read and write runs on a connection the caller already holds inside the account's queue.
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class Setting;
using SettingPtr = std::shared_ptr<Setting>;

class Setting : public records::HandleOnlyListRecord<Setting> {
 public:
  static constexpr char kTableName[] = "Setting";
  // Keys the delete synchronisation keeps, and the value written on their first read.
  static constexpr char kLastDeletedMessageId[] = "lastDeletedMessageId";
  static constexpr char kLastDeletedChatroomId[] = "lastDeletedChatroomId";
  static constexpr char kDefaultValue[] = "0";

  static constexpr char kInsertSQL[] = "INSERT INTO Setting (setting_key, setting_value ) VALUES(?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE Setting SET setting_value = ? WHERE setting_key = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM Setting WHERE setting_key = ?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM Setting ";
  static constexpr char kListAllSQL[] = "SELECT * FROM Setting ORDER BY setting_key ASC ";
  static constexpr char kLoadByKeySQL[] = "SELECT * FROM Setting WHERE setting_key = ? ";

  Setting() = default;
  Setting(QString key, QString value) : setting_key(std::move(key)), setting_value(std::move(value)) {}
  Setting(const Setting&) = default;
  Setting& operator=(const Setting&) = default;

  // A null QString is a missing value (nil), apart from the empty text.
  QString setting_key;
  QString setting_value;

  SettingPtr copy() const { return std::make_shared<Setting>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  bool isEqual(const DNMRModelProtocol& other) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;

  static void deleteAllWithDB(database::Connection& db);
  // Every row ordered by key; empty for an empty table.
  static QList<SettingPtr> listAllWithDB(database::Connection& db);
  // The row of the key (the last one read), or nullptr.
  static SettingPtr loadBySettingKey(const QString& key, database::Connection& db);
};
