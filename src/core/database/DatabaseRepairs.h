#pragma once
// The two one-time repairs of an account database, each run once per account and remembered
// by a marker in the standard user defaults: removing duplicate and malformed contacts with
// their empty one-to-one rooms, and clearing the message keys handed out wrongly during one
// window of time.
#include <QString>

#include "core/database/Connection.h"

class DatabaseRepairs {
 public:
  // The window of wrongly handed-out keys, milliseconds since 1970.
  static constexpr qint64 kBadKeyWindowStart = 1688704200000;
  static constexpr qint64 kBadKeyWindowEnd = 1688722200000;

  // Marker keys ("fix_db_%@", "fixServerDefaultKeySetError_%@").
  static QString contactRepairKey(const QString& accountName);
  static QString keyRepairKey(const QString& accountName);

  // The contact repair; runs while its marker is absent, then sets it.
  static void fixContacts(const QString& accountName, database::Connection& db);
  // The key repair; runs while its marker is absent, then sets it.
  static void fixServerDefaultKeySetError(const QString& accountName, database::Connection& db);

  // Clears encode_hash_id of every contact whose key id lies strictly between the two ids,
  // whichever order they come in.
  static void deleteAllContactEncodeKeyFrom(qint64 fromKeyId, qint64 toKeyId, database::Connection& db);
  // Deletes the key requests whose send_time (seconds) lies strictly between the two dates.
  static void deleteAskKeyRecordFrom(qint64 fromDate, qint64 toDate, database::Connection& db);
};
