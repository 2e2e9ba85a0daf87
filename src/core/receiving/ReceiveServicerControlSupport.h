#pragma once
// Pieces that the one-to-one and the group processing of the receive servicer share: envelope
// reads, the drop of messages deleted elsewhere, the steps a Chat and a GroupChat row take alike
// (a later global id, scheduled file keys, the edit checks, the read-to-delete countdown), the
// status an echoed own row reaches, the notification-list entries of deletes and reminders and
// the read-state transaction. Internal to the receiving library.
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "core/engine/EnvelopeFields.h"
#include "core/receiving/ReceiveNotifications.h"
#include "platform/Format.h"

namespace database {
class Connection;
}
class Chat;
class GroupChat;
class DNMRIMMessageReceiveServicer;

namespace receiving {

class PageChecks;

// A global id for a log line: its number, or "(null)".
platform::FormatArg idArg(std::optional<qint64> id);

// A read time of 0 (or none a number can hold) is no read time.
bool isGivenTime(double time);

// A key read as a date: milliseconds to seconds with their fraction.
std::optional<double> secondsForKey(const QJsonObject& envelope, const QString& key);
// The same of a value already taken out of its envelope.
std::optional<double> secondsOfValue(const QJsonValue& value);

// Deleted for everyone, or older than a clearing of all history or of the room named (its
// DeletedChatroom name, prefix included). Server time in milliseconds. With the checks of the
// page under way (may be null), the marks are read once for the page.
bool deletedElsewhere(std::optional<qint64> globalId, std::optional<qint64> serverTime, const QString& chatroomName,
                      PageChecks* page, database::Connection& db);

// A repeated envelope names a later global id for a stored row: the row takes it (server time in
// seconds) on the account's write queue, later, outside the page's unit of work.
void refreshGlobalIdLater(DNMRIMMessageReceiveServicer& servicer, const std::shared_ptr<Chat>& row, qint64 globalId,
                          double serverTime);
void refreshGlobalIdLater(DNMRIMMessageReceiveServicer& servicer, const std::shared_ptr<GroupChat>& row,
                          qint64 globalId, double serverTime);

// The envelope's "fileKey1" to "fileKey3" of a scheduled message (the later ones only with the
// first).
void takeScheduleFileKeys(Chat& row, const QJsonObject& envelope);
void takeScheduleFileKeys(GroupChat& row, const QJsonObject& envelope);
void takeScheduleFileKeys(Chat& row, const engine::EnvelopeFields& envelope);
void takeScheduleFileKeys(GroupChat& row, const engine::EnvelopeFields& envelope);

// Whether an edit replaces the stored message: it is no deletion or clearing mark, the editor
// wrote it, and it is newer than an edit already applied. Refusals are logged under operation
// with the envelope's id. Edit time in seconds.
bool editReplaces(const Chat& row, const char* operation, platform::FormatArg envelopeId, const QString& senderName,
                  qint64 editGlobalId, std::optional<double> editTime);
bool editReplaces(const GroupChat& row, const char* operation, platform::FormatArg envelopeId,
                  const QString& senderName, qint64 editGlobalId, std::optional<double> editTime);

// A read at readTime starts the read-to-delete countdown of the row: its burn time and due date
// are stored, and it is hidden at once when that date passed, else queued for auto-delete.
void startBurnCountdown(const std::shared_ptr<Chat>& row, double readTime, database::Connection& db);
void startBurnCountdown(const std::shared_ptr<GroupChat>& row, double readTime, database::Connection& db);

// The in-app notification list's entry of deleted messages of another account; when it is made,
// the count of new entries grows and the list reloads.
void listDeletedMessages(NotificationListEntry entry, qsizetype count, database::Connection& db);

// A reminder envelope is taken only when its "self" flag agrees with who sent it: the account
// for itself, anyone else for the account.
bool reminderFromExpectedSender(const QJsonObject& envelope, const QString& senderName, const QString& account);
// Lists a reminder (kind 400) in the in-app notification list, which keeps its earliest time,
// and asks the list to reload. Time in seconds. True when the list had no entry of the global id:
// a reminder delivered again (a page fetched twice, a push and a fetch) is not notified again.
bool listReminder(const QString& senderName, qint64 globalId, double time, const QString& content,
                  const QString& account, database::Connection& db);
// The notification list's entry of a reminder or an unread reminder; group id 0.
NotificationListEntry reminderListEntry(int type, const QString& sender, qint64 globalId, double time,
                                        const QString& content, const QString& account);
// The desktop notification of a reminder.
ReceivedMessageNotification reminderNotification(const QString& roomKey, int msgType, const QString& message,
                                                 const QString& sender, qint64 globalId, double time,
                                                 const QString& account);

// The status an own row of the kind reaches once the service took it.
int finishedStatusForKind(int kind);

// "deleted %ld message" of the language table with the count, in the count's plural form.
QString deletedMessagesText(qsizetype count);

// An entry's answer for a page one of whose rows was not stored (false): logged with the topic and
// the record's sequence id, and the servicer's caches are emptied, since what was read into them
// while the page ran may name rows the engine rolls back.
bool pageNotStored(DNMRIMMessageReceiveServicer& servicer, const QString& topic, qint64 sequenceId);

// Runs one transaction on the servicer's account write queue, holding the servicer weakly (the
// work is skipped when it is gone). Never on the GUI thread: from there the work moves to the
// servicer's internal queue.
void inAccountTransaction(DNMRIMMessageReceiveServicer& servicer,
                          std::function<void(DNMRIMMessageReceiveServicer&, database::Connection&)> work);

}  // namespace receiving
