#pragma once
// The sequence id of a received message that has been processed, table ProcessedSequenceId,
// so that a repeated delivery is skipped. Rows older than 30 days are removed.
#include <QList>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class ProcessedSequenceId;
using ProcessedSequenceIdPtr = std::shared_ptr<ProcessedSequenceId>;

class ProcessedSequenceId : public DNMRModelProtocol {
 public:
  static constexpr char kTableName[] = "ProcessedSequenceId";
  static constexpr char kInsertSQL[] = "INSERT INTO ProcessedSequenceId (sequence_id, create_time) VALUES(?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE ProcessedSequenceId SET create_time = ? WHERE sequence_id = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM ProcessedSequenceId WHERE sequence_id=?";
  static constexpr char kReadSQL[] = "SELECT * FROM ProcessedSequenceId WHERE sequence_id = ?";
  static constexpr char kMaxSQL[] =
      "SELECT * FROM ProcessedSequenceId WHERE sequence_id = (SELECT MAX(sequence_id) FROM ProcessedSequenceId)";
  static constexpr char kDeleteExpiredSQL[] = "DELETE FROM ProcessedSequenceId WHERE create_time < ?";
  static constexpr char kListAllSQL[] =
      "SELECT * FROM ProcessedSequenceId WHERE sequence_id IS NOT NULL ORDER BY sequence_id";
  static constexpr char kCreateModelsSQL[] = "INSERT INTO ProcessedSequenceId (create_time, sequence_id) VALUES(?, ?)";
  // How long a processed id is kept: 30 days in milliseconds.
  static constexpr qint64 kKeepMilliseconds = 2592000000LL;

  ProcessedSequenceId() = default;
  ProcessedSequenceId(const ProcessedSequenceId&) = default;
  ProcessedSequenceId& operator=(const ProcessedSequenceId&) = default;

  std::optional<qint64> sequence_id;  // nullopt = nil
  std::optional<qint64> create_time;  // milliseconds since 1970, device clock; nullopt = nil

  ProcessedSequenceIdPtr copy() const { return std::make_shared<ProcessedSequenceId>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  // Same class and both sequence ids present and equal (or the same object).
  bool isEqual(const DNMRModelProtocol& other) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;
  [[nodiscard]] bool create() override;
  void update();
  bool deleteRecord();

  // Inserts the rows in statements of many rows each; false when any of them failed (a caller in
  // a transaction then rolls back: the rows written before stay only with it).
  [[nodiscard]] static bool createManyWithDB(const QList<ProcessedSequenceId>& rows, database::Connection& db);
  // The row of the sequence id (a processed message), or nullptr.
  static ProcessedSequenceIdPtr readBySequenceId(qint64 sequenceId, database::Connection& db);
  static ProcessedSequenceIdPtr maxWithDB(database::Connection& db);
  // Removes the rows recorded more than 30 days before now (device clock, whole seconds).
  static bool deleteExpiredWithDB(database::Connection& db);
  // Every row by sequence id, read in the read-only pool; std::nullopt (nil) when there is none.
  static std::optional<QList<ProcessedSequenceIdPtr>> listAll();
  static void createModels(const QList<ProcessedSequenceIdPtr>& models);
  static QVariantList allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static QVariantList allConvertToDictionaryWithTemplate(const QVariantMap& tmpl);
};
