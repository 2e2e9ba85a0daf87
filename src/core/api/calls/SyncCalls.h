#pragma once
// Delete-sync, broadcast, schedule and reminder calls. Operations of AccountSysAPI (which inherits this class).
//
// Every operation takes the account's login token (an empty one sends no "Authorization") and a
// completion (data, response, error) that runs on a background queue, over HTTPS and through the
// web-socket tunnel alike. Optional arguments (std::nullopt, or a null QString) are left out of
// the request. Operations return the started data task, or null when the call went through the
// account's web socket.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

class SyncCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static SyncCalls& instance();

  // --- Delete-sync (may travel through the web socket of `userName`) ---
  // Deletes messages of one room for the account only.
  std::shared_ptr<DataTask> setDeleteForMeWithUserID(const QString& userId, const QString& userName,
                                                     const QString& token, const QString& chatroomName,
                                                     const std::optional<QVariantList>& globalIds,
                                                     DataCompletion completion);
  // Clears rooms for the account up to `periodMs` (milliseconds since 1970).
  std::shared_ptr<DataTask> setDeleteChatroomWithUserID(const QString& userId, const QString& userName,
                                                        const QString& token, qint64 periodMs,
                                                        const std::optional<QStringList>& chatroomNames,
                                                        DataCompletion completion);
  // Pages the delete-for-me list after `queryRemoveId`.
  std::shared_ptr<DataTask> getAllDeleteForMeWithUserID(const QString& userId, const QString& userName,
                                                        const QString& token, const QString& queryRemoveId,
                                                        std::optional<qint64> limit, DataCompletion completion);
  // Pages the cleared-room list after `queryRemoveId`.
  std::shared_ptr<DataTask> getAllDeleteChatroomWithUserID(const QString& userId, const QString& userName,
                                                           const QString& token, const QString& queryRemoveId,
                                                           std::optional<qint64> limit, DataCompletion completion);

  // --- Broadcast: one message to every member of a tag ---
  std::shared_ptr<DataTask> broadcastWithUserID(const QString& userId, const QString& userName, const QString& token,
                                                const QString& payload, const std::optional<QVariantList>& messages,
                                                DataCompletion completion);

  // --- Scheduled messages. `time` is a day or month in milliseconds since 1970, `utcOffset` the
  // local zone's offset from UTC in whole hours. ---
  std::shared_ptr<DataTask> getMonthScheduleOverview(const QString& userName, const QString& token,
                                                     std::optional<qint64> time, std::optional<qint64> utcOffset,
                                                     DataCompletion completion);
  // `limit` is accepted but not sent: the service pages the list itself.
  std::shared_ptr<DataTask> getSchedule(const QString& userName, const QString& token, std::optional<qint64> time,
                                        std::optional<qint64> utcOffset, const QString& topic, const QString& after,
                                        std::optional<qint64> limit, DataCompletion completion);
  void deleteScheduleMessage(const QString& scheduleId, const QString& userName, const QString& token,
                             DataCompletion completion);

  // --- Reminders ---
  // `duration` goes out as "every", `frequency` as "limit"; "self" is 1 or 0, "version" always 2.
  std::shared_ptr<DataTask> createReminder(const QString& userName, const QString& token, const QString& topic,
                                           const QString& messageId, std::optional<qint64> duration,
                                           std::optional<qint64> frequency, bool forSelf, DataCompletion completion);
  std::shared_ptr<DataTask> getMonthReminderOverview(const QString& userName, const QString& token,
                                                     std::optional<qint64> time, std::optional<qint64> utcOffset,
                                                     DataCompletion completion);
  // Lists the reminders of a day.
  std::shared_ptr<DataTask> getReminder(const QString& userName, const QString& token, std::optional<qint64> time,
                                        std::optional<qint64> utcOffset, DataCompletion completion);
  std::shared_ptr<DataTask> deleteReminder(const QString& userName, const QString& token, const QString& uuid,
                                           DataCompletion completion);
};

}  // namespace api
