#pragma once
// The fetch position of one message topic, table SequenceId: the sequence id up to which the
// topic has been fetched and the server time that goes with it. Every form without a handle runs
// in the account's read-write queue.
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class SequenceId;
using SequenceIdPtr = std::shared_ptr<SequenceId>;

class SequenceId : public DNMRModelProtocol {
 public:
  static constexpr char kTableName[] = "SequenceId";
  static constexpr char kInsertSQL[] = "INSERT INTO SequenceId (topic, sequence_id, server_time) VALUES(?, ?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE SequenceId SET sequence_id = ?, server_time = ? WHERE topic = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM SequenceId WHERE topic=?";
  static constexpr char kReadTopicSQL[] = "SELECT * FROM SequenceId WHERE topic = ?";
  static constexpr char kMaxSQL[] =
      "SELECT * FROM SequenceId WHERE sequence_id = (SELECT MAX(sequence_id) FROM SequenceId)";
  static constexpr char kServerTimeSQL[] = "SELECT server_time FROM SequenceId WHERE topic = ?";
  static constexpr char kListAllSQL[] = "SELECT * FROM SequenceId WHERE topic IS NOT NULL ORDER BY sequence_id";
  static constexpr char kCreateModelsSQL[] = "INSERT INTO SequenceId (topic, sequence_id) VALUES(?, ?)";

  SequenceId() = default;
  SequenceId(const SequenceId&) = default;
  SequenceId& operator=(const SequenceId&) = default;

  QString topic;                       // null = nil
  std::optional<qint64> sequence_id;   // nullopt = nil
  std::optional<quint64> server_time;  // nullopt = nil; in the unit the fetch sends back

  SequenceIdPtr copy() const { return std::make_shared<SequenceId>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  // Takes "topic" and "sequence_id" (server_time has no dictionary form).
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  bool isEqual(const DNMRModelProtocol& other) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  [[nodiscard]] bool create() override;
  void update();
  // The row of this topic, removed in the write queue (there is no handle form).
  bool deleteRecord();

  // The topic's row, or nullptr.
  static SequenceIdPtr readTopic(const QString& topic, database::Connection& db);
  static SequenceIdPtr readTopic(const QString& topic);
  // The row with the largest sequence id (the last one read when several tie), or nullptr.
  static SequenceIdPtr maxWithDB(database::Connection& db);
  static SequenceIdPtr max();
  // The topic's server time; 0 when the topic has no row.
  static quint64 getServerTimeByTopic(const QString& topic, database::Connection& db);
  // Every row by sequence id; std::nullopt (nil) when there is none.
  static std::optional<QList<SequenceIdPtr>> listAll();
  // Each record inserted (topic and sequence id) in a transaction of its own; failures are logged.
  static void createModels(const QList<SequenceIdPtr>& models);
  static QVariantList allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static QVariantList allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
};
