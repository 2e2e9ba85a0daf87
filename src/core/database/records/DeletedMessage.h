#pragma once
// A deletion marker of one message, table DeletedMessage, keyed by the message's global id:
// a message that arrives later with that id is dropped. Only the handle forms write; they run
// inside a block the caller already holds on the account's write queue.
#include <QList>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class DeletedMessage;
using DeletedMessagePtr = std::shared_ptr<DeletedMessage>;

class DeletedMessage : public records::HandleOnlyListRecord<DeletedMessage> {
 public:
  static constexpr char kClassName[] = "DeletedMessage";
  static constexpr char kInsertSQL[] =
      "INSERT INTO DeletedMessage (global_id, server_time, is_deleted ) VALUES(?, ?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE DeletedMessage SET server_time = ? ,is_deleted = ? WHERE global_id = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM DeletedMessage WHERE global_id = ?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM DeletedMessage ";
  static constexpr char kListAllSQL[] = "SELECT * FROM DeletedMessage ORDER BY global_id ASC";
  static constexpr char kLoadByIsDeletedSQL[] =
      "SELECT * FROM DeletedMessage WHERE is_deleted = ? ORDER BY global_id ASC";
  static constexpr char kLoadByGlobalIDSQL[] = "SELECT * FROM DeletedMessage WHERE global_id = ?";

  DeletedMessage() = default;
  DeletedMessage(const DeletedMessage&) = default;
  DeletedMessage& operator=(const DeletedMessage&) = default;

  std::optional<qint64> global_id;    // nullopt = nil
  std::optional<qint64> server_time;  // as the service delivered it; nullopt = nil
  bool is_deleted = false;

  DeletedMessagePtr copy() const { return std::make_shared<DeletedMessage>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  // Takes "global_id", "server_time" and the truth of "is_deleted" (absent: false).
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  bool isEqual(const DNMRModelProtocol& other) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;

  // No forms without a handle (records::HandleOnlyListRecord).

  static void deleteAllWithDB(database::Connection& db);
  static QList<DeletedMessagePtr> listAllWithDB(database::Connection& db);
  static QList<DeletedMessagePtr> loadByIsDeleted(bool isDeleted, database::Connection& db);
  // The marker of the global id, or nullptr.
  static DeletedMessagePtr loadByGlobalID(qint64 globalId, database::Connection& db);
};
