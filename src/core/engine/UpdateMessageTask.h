#pragma once
// Where the new-message check's fetch cycle stood, table UpdateMessageTask, kept across restarts:
// at most one row per type, type 2 the unfinished cycle and type 1 the last finished one. Each
// row holds the current sequence id the server reported and the list of per-topic work items
// (the dictionary form of DNMRWebApi_GetMessage_Input) as compact JSON text.
//
// Forms without a handle run on the signed-in account's write queue (writes) or read-only pool
// (readType, listAll) and wait for it.
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"

class UpdateMessageTask;
using UpdateMessageTaskPtr = std::shared_ptr<UpdateMessageTask>;

class UpdateMessageTask {
 public:
  static constexpr char kTableName[] = "UpdateMessageTask";
  static constexpr char kInsertSQL[] =
      "INSERT INTO UpdateMessageTask (type, time, current_sequence_id, new_messages) VALUES(?, ?, ?, ?)";
  static constexpr char kUpdateSQL[] =
      "UPDATE UpdateMessageTask SET time = ?, current_sequence_id = ?, new_messages = ? WHERE type = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM UpdateMessageTask WHERE type = ?";
  static constexpr char kReadTypeSQL[] = "SELECT * FROM UpdateMessageTask WHERE type = ?";
  static constexpr char kReadByCurrentSequenceIdSQL[] = "SELECT * FROM UpdateMessageTask WHERE current_sequence_id = ?";
  static constexpr char kListAllSQL[] = "SELECT * FROM UpdateMessageTask WHERE type IS NOT NULL ORDER BY type";
  static constexpr char kDeleteTableSQL[] = "DELETE FROM UpdateMessageTask";
  // The system log line of updateWithDB, with "sccess" or "fail".
  static constexpr char kUpdateLog[] = "update %@";

  // The two kinds of row.
  static constexpr int kTypeFinished = 1;
  static constexpr int kTypeUnfinished = 2;

  UpdateMessageTask() = default;

  static UpdateMessageTaskPtr initWithType(int type, qint64 time, qint64 current_sequence_id,
                                           const std::optional<QVariantList>& messages);
  void setDataWithDBResult(const database::ResultSet& rs);
  // A new record with the same type, time, current sequence id and list text; its list is parsed
  // from the text when first read.
  UpdateMessageTaskPtr copy() const;
  // The same object, or the same type.
  bool isEqual(const UpdateMessageTask& other) const;

  // The work items. Reading parses messagesString when no list is held and keeps the result;
  // nullopt when the text is missing or not a JSON array.
  std::optional<QVariantList> messages();
  // Stores the list (an empty one for nullopt) and sets messagesString to its compact JSON text
  // (null when the list cannot be written as JSON).
  void setMessages(const std::optional<QVariantList>& messages);
  const QString& messagesString() const { return messagesString_; }
  // Sets the text; the list is parsed from it on the next read.
  void setMessagesString(const QString& text);

  // In memory only: the given items in their order, then the old items whose "topic" matches
  // none of them.
  void messagesAddObjectsFromArray(const QVariantList& items);
  // In memory only: drops every item whose "topic" matches the "topic" of a given item.
  void messagesRemoveObjectsFromArray(const QVariantList& items);

  [[nodiscard]] bool createWithDB(database::Connection& db);
  [[nodiscard]] bool create();
  // Logs "update sccess" or "update fail"; false when the row was not written.
  [[nodiscard]] bool updateWithDB(database::Connection& db);
  void update();
  bool deleteWithDB(database::Connection& db);
  bool deleteRecord();

  // The row of the type, or nullptr.
  static UpdateMessageTaskPtr readType(int type, database::Connection& db);
  static UpdateMessageTaskPtr readType(int type);
  // The row holding the sequence id, of either type (the last one read when both do), or nullptr.
  static UpdateMessageTaskPtr readByCurrentSequenceId(qint64 current_sequence_id, database::Connection& db);
  static bool deleteType(int type);
  // Every row in type order; nullopt (not an empty list) when there is none.
  static std::optional<QList<UpdateMessageTaskPtr>> listAll();
  static bool deleteTableWithDB(database::Connection& db);

  int type = 0;
  qint64 time = 0;  // whole seconds since 1970 when the row was made
  qint64 current_sequence_id = 0;

 private:
  std::optional<QVariantList> messages_;  // nullopt: not held, parsed from the text on read
  QString messagesString_;                // column new_messages; null = nil
};
