#pragma once
// The baseline: the same statements straight on the sqlite3 C API of a keyed SQLCipher file,
// opened and keyed as the access layer does it, prepared once and reused, rows read by column
// index into plain structs.
#include <QString>
#include <QVector>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Workload.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// One value to bind: NULL, an integer, a double or a text.
using BareValue = std::variant<std::monostate, qint64, double, QString>;

// One message row as read back (one-to-one or group columns).
struct PlainMessage {
  qint64 id = 0;
  std::optional<qint64> status, readCount, room, msgType, show, trId, hashType, hashId, fromDevice, edited, globalId,
      readToDeleteSecond, playStatus, noteType, topicSequenceId;
  std::optional<double> time, duedate, trTime, sendTime, serverTime, burnTime;
  QString msg, owner, hashContentKey, fromUuid, feedbackRecord, uniqueId, receiver, receivedMember, readMember;
  bool operator==(const PlainMessage&) const = default;
};

class BareDatabase {
 public:
  BareDatabase() = default;
  ~BareDatabase();
  BareDatabase(const BareDatabase&) = delete;
  BareDatabase& operator=(const BareDatabase&) = delete;

  // sqlite3_open_v2 with the flags, sqlite3_key with the pass phrase's UTF-8 bytes right after,
  // and the access layer's busy time-out.
  bool open(const QString& path, const QByteArray& passPhrase, int flags);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // The open connection, for callers that prepare statements of their own.
  sqlite3* handle() const { return db_; }
  const std::string& error() const { return error_; }

  // A statement that returns no rows; false on any error.
  bool execute(const char* sql, const std::vector<BareValue>& values = {});
  // The first column of the first row as an integer; nullopt on an error or without a row.
  std::optional<qint64> scalar(const char* sql, const std::vector<BareValue>& values = {});

  // Inserts the rows with the statement (values bound in the order the record binds them),
  // each room's rows in transactions of at most `page` rows. The row ids given, in order.
  bool insertRooms(const char* insertSql, const MessageSet& set, bool group, int page, std::vector<qint64>& ids);
  // Inserts every row of the set inside the caller's transaction (for preparing a file in bulk).
  bool insertAll(const char* insertSql, const MessageSet& set, bool group);

  // Every row of the query, every column read into a PlainMessage.
  bool readMessages(const char* sql, const std::vector<BareValue>& values, std::vector<PlainMessage>& rows);
  // A grouped count: first column (room id) to second (count), added into `counts`.
  bool readCounts(const char* sql, const std::vector<BareValue>& values, std::map<qint64, qint64>& counts);

 private:
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    std::vector<int> fields;  // per result column, which PlainMessage field it fills (-1: none)
  };
  Prepared* prepare(const char* sql);
  bool bind(sqlite3_stmt* statement, const std::vector<BareValue>& values);
  bool insertRange(const char* insertSql, const MessageSet& set, bool group, int start, int stop,
                   std::vector<qint64>* ids);
  bool fail(const char* what);

  sqlite3* db_ = nullptr;
  std::string error_;
  std::unordered_map<const char*, Prepared> cache_;  // keyed by the statement constant itself
};

}  // namespace bench
