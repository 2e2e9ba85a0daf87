#pragma once
// Per-topic state of the topic-state fetch, table MessageState: up to which topic sequence id a
// topic has been fetched, the newest one the server reported, and whether it is still behind.
// The same class records fetched (topic, sequence id) pairs in table Processed.
//
// Each operation has a form on an open handle, for code already inside the account's queue, and
// a form that runs the same work on the signed-in account's write queue and waits for it.
#include <QString>
#include <memory>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"

class MessageState;
using MessageStatePtr = std::shared_ptr<MessageState>;

class MessageState {
 public:
  static constexpr char kTableName[] = "MessageState";
  static constexpr char kProcessedTableName[] = "Processed";
  static constexpr char kSelectByTopicSQL[] = "SELECT * FROM MessageState WHERE topic=?";
  static constexpr char kSelectUnProcessSQL[] =
      "SELECT * FROM MessageState WHERE priority=0 AND target_sequence_id>sequence_id ORDER BY sequence_id DESC LIMIT "
      "1;";
  static constexpr char kInsertSQL[] =
      "INSERT INTO MessageState(topic, sequence_id, target_sequence_id, priority) VALUES (?,?,?,?);";
  static constexpr char kUpdateSQL[] =
      "UPDATE MessageState SET  sequence_id=?, target_sequence_id=?, priority=? WHERE topic=?;";
  static constexpr char kDeleteSQL[] = "DELETE FROM MessageState WHERE topic=?;";
  static constexpr char kInsertProcessedSQL[] =
      "INSERT INTO Processed (topic ,sequence_id , create_time) VALUES (? , ?, ?);";

  // priority: behind its target and to be fetched, or caught up.
  static constexpr qint64 kPriorityToFetch = 0;
  static constexpr qint64 kPriorityCaughtUp = 1;

  MessageState() = default;

  QString topic = QStringLiteral("");  // empty after a lookup: no row was found
  qint64 sequenceId = 0;               // fetched up to this topic sequence id
  qint64 targetSequenceId = 0;         // the newest topic sequence id the server reported
  qint64 priority = kPriorityToFetch;

  // Copies the topic's row into this record; no row (or a failed query) leaves it unchanged.
  void getMessageStateWithTopic(const QString& topic, database::Connection& db);
  void getMessageStateWithTopic(const QString& topic);
  // Copies the row that is behind its target with the greatest sequence id (priority 0 only);
  // none leaves the record unchanged.
  void getUnProcessMessageStateWithDb(database::Connection& db);
  void getUnProcessMessageState();
  // Adds this record's row; nothing at all when the topic is empty. A topic that has a row
  // already fails on the primary key and changes nothing. False when no row was added.
  [[nodiscard]] bool insertMessageStateWithDb(database::Connection& db);
  [[nodiscard]] bool insertMessageState();
  // Rewrites the three numbers of the topic's row; false when the statement failed.
  [[nodiscard]] bool updateMessageStateWithDb(database::Connection& db);
  [[nodiscard]] bool updateMessageState();
  // Removes the topic's row; nothing at all when the topic is empty.
  void deleteMessageStateWithDb(database::Connection& db);
  void deleteMessageState();

  // Records (topic, sequenceId) with the create time in table Processed: true when the row was
  // added, false when the insert failed (as for a pair already recorded).
  bool checkIsProcessedWithCreateTime(qint64 createTime, database::Connection& db);

 private:
  void setDataWithDBResult(const database::ResultSet& rs);
  void loadFirstRow(database::ResultSet& rs);
};
