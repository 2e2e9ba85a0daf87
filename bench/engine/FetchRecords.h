#pragma once
// What both sides of the fetch benchmark write and read back: the table the recording receiver
// fills with every envelope, the statements both sides share, and a side's stored state.
#include <QString>
#include <vector>

namespace bench {

namespace sql {
// One row per envelope handed over, in both account files.
inline constexpr char kCreateReceived[] =
    "CREATE TABLE IF NOT EXISTS BenchReceived (topic TEXT NOT NULL, sequence_id INTEGER NOT NULL, global_id "
    "INTEGER, sender TEXT, server_time INTEGER, payload TEXT)";
inline constexpr char kInsertReceived[] =
    "INSERT INTO BenchReceived (topic, sequence_id, global_id, sender, server_time, payload) VALUES (?, ?, ?, ?, ?, ?)";
inline constexpr char kAllReceived[] =
    "SELECT topic, sequence_id, global_id, sender, server_time, payload FROM BenchReceived ORDER BY sequence_id, "
    "rowid";
inline constexpr char kAllPositions[] = "SELECT topic, sequence_id, server_time FROM SequenceId ORDER BY topic";
inline constexpr char kAllTasks[] = "SELECT type, current_sequence_id FROM UpdateMessageTask ORDER BY type";
// Back to a device that checked while the box was empty: nothing stored, no positions, the
// last cycle finished at 0.
inline constexpr char kClearReceived[] = "DELETE FROM BenchReceived";
inline constexpr char kClearPositions[] = "DELETE FROM SequenceId";
inline constexpr char kClearTasks[] = "DELETE FROM UpdateMessageTask";
inline constexpr char kFinishedPosition[] = "SELECT current_sequence_id FROM UpdateMessageTask WHERE type = ?";
}  // namespace sql

struct ReceivedRow {
  QString topic;
  qint64 sequenceId = 0;
  qint64 globalId = 0;
  QString sender;
  qint64 serverTime = 0;
  QString payload;
  bool operator==(const ReceivedRow&) const = default;
};

struct PositionRow {
  QString topic;
  qint64 sequenceId = 0;
  qint64 serverTime = 0;
  bool operator==(const PositionRow&) const = default;
};

struct TaskRow {
  qint64 type = 0;
  qint64 currentSequenceId = 0;
  bool operator==(const TaskRow&) const = default;
};

// What a side left in its account file after a fetch.
struct Snapshot {
  std::vector<ReceivedRow> rows;
  std::vector<PositionRow> positions;
  std::vector<TaskRow> tasks;
};

}  // namespace bench
