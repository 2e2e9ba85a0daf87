#pragma once
// A deletion marker of one cleared conversation, table DeletedChatroom: messages of the
// conversation from before delete_time are dropped. Only the handle forms write; they run inside
// a block the caller already holds on the account's write queue.
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class DeletedChatroom;
using DeletedChatroomPtr = std::shared_ptr<DeletedChatroom>;

class DeletedChatroom : public records::HandleOnlyListRecord<DeletedChatroom> {
 public:
  static constexpr char kClassName[] = "DeletedChatroom";
  // Conversation names: every conversation of the account, and the prefixes of a person's room,
  // a group and a secret base.
  static constexpr char kClearHistoryName[] = "a-clear-history";
  static constexpr char kPersonPrefix[] = "p-";
  static constexpr char kGroupPrefix[] = "g-";
  static constexpr char kSecretBasePrefix[] = "sb-";

  static constexpr char kInsertSQL[] =
      "INSERT INTO DeletedChatroom (chatroom_name, delete_time, is_deleted ) VALUES(?, ?, ?)";
  static constexpr char kUpdateSQL[] =
      "UPDATE DeletedChatroom SET delete_time = ?, is_deleted = ? WHERE chatroom_name = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM DeletedChatroom WHERE chatroom_name = ?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM DeletedChatroom ";
  static constexpr char kListAllSQL[] = "SELECT * FROM DeletedChatroom ORDER BY chatroom_name ASC";
  static constexpr char kLoadByIsDeletedSQL[] =
      "SELECT * FROM DeletedChatroom WHERE is_deleted = ? ORDER BY chatroom_name ASC";
  static constexpr char kLoadByNameSQL[] = "SELECT * FROM DeletedChatroom WHERE chatroom_name = ?";

  DeletedChatroom() = default;
  DeletedChatroom(const DeletedChatroom&) = default;
  DeletedChatroom& operator=(const DeletedChatroom&) = default;

  QString chatroom_name;              // null = nil
  std::optional<qint64> delete_time;  // milliseconds since 1970; nullopt = nil
  bool is_deleted = false;

  DeletedChatroomPtr copy() const { return std::make_shared<DeletedChatroom>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  // Takes "chatroom_name", "delete_time" (or "time_after" when it is absent) and the truth of
  // "is_deleted" (absent: false).
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;
  bool isEqual(const DNMRModelProtocol& other) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;

  // No forms without a handle (records::HandleOnlyListRecord).

  static void deleteAllWithDB(database::Connection& db);
  static QList<DeletedChatroomPtr> listAllWithDB(database::Connection& db);
  static QList<DeletedChatroomPtr> loadByIsDeleted(bool isDeleted, database::Connection& db);
  // The marker of the conversation, or nullptr.
  static DeletedChatroomPtr loadByChatroomName(const QString& name, database::Connection& db);
  // The account-wide marker ("a-clear-history"), or nullptr.
  static DeletedChatroomPtr loadClearHistoryWithDB(database::Connection& db);
};
