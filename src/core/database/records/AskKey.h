#pragma once
// When this account last asked a sender for a missing message key, and how many days it waits
// before asking again (table AskKey). Every operation runs on the handle it is given.
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"

class AskKey;
using AskKeyPtr = std::shared_ptr<AskKey>;

class AskKey {
 public:
  static constexpr char kSelectSQL[] = "SELECT * FROM AskKey WHERE account = ? AND hash_id = ? AND hash_type=?";
  static constexpr char kInsertSQL[] = "INSERT INTO AskKey (account, hash_id, hash_type, send_time) VALUES(?,?,?,?)";
  static constexpr char kUpdateSendTimeSQL[] =
      "UPDATE AskKey SET send_time = ? WHERE account = ? AND hash_id = ? AND hash_type =?";
  static constexpr char kUpdateColdDownSQL[] =
      "UPDATE AskKey SET cold_down = ? WHERE account = ? AND hash_id = ? AND hash_type =?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM AskKey";
  static constexpr char kDeleteBetweenSQL[] = "DELETE FROM AskKey WHERE send_time > ? AND send_time < ?";

  QString account;                 // null = nil
  std::optional<qint64> hashID;    // nullopt = nil
  std::optional<int> hashType;     // nullopt = nil
  std::optional<double> sendTime;  // seconds since 1970; nullopt = nil

  // The waiting period in days; 0 while empty.
  int coldDown() const { return coldDown_.value_or(0); }
  void setColdDown(std::optional<int> days) { coldDown_ = days; }

  // The request row of (account, hash id, hash type), or nullptr.
  static AskKeyPtr getAskKeyFromAccount(const QString& account, qint64 hashID, int hashType, database::Connection& db);
  // Inserts a row (cold down 0); false when the account and hash id already have one.
  static bool saveAskKeyRecord(const QString& account, qint64 hashID, int hashType, double sendTime,
                               database::Connection& db);
  void udpateSendTimeWithDB(database::Connection& db);
  void udpateColdDownWithDB(database::Connection& db);
  static void deleteAllAskKeyRecord(database::Connection& db);
  // Removes the rows sent strictly between the two times (seconds since 1970).
  static void deleteAskKeyRecordFrom(double from, double to, database::Connection& db);

 private:
  std::optional<int> coldDown_;
};
