#pragma once
// Reading the content column of a notification-list row: the post fields of the post events,
// the targets of reminders (a 401 row's content is Base64 of a JSON object whose "msg" is JSON
// text again) and the few kanban fields the list needs. Pure functions, any thread.
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/notifications/NotificationMessage.h"

namespace notificationcontent {

// The content read as a JSON object; empty when it is not one.
QJsonObject object(const NotificationMessage& row);
// A value of the object as text (numbers as decimal text); null when absent or of another kind.
QString text(const QJsonObject& object, const QString& key);
std::optional<qint64> number(const QJsonObject& object, const QString& key);

// A post is public (a moment) when "roomId" is not a text or is "0".
bool isMoment(const QJsonObject& content);

struct PostFields {
  QString roomId;
  QString noteId;
  QString replyId;
  QString referReplyId;
  QString creatorName;  // "likeCreatorName", "replyCreatorName" or "creatorName"
  QString displayName;
  QString photoKey;
  QString payload;        // the encrypted comment (705, 706, 708)
  bool complete = false;  // every text the row needs is there
};
PostFields postFields(const NotificationMessage& row);

struct ReminderTarget {
  QString topic;
  std::optional<qint64> messageId;
};
// 400: "topic" and "messageId".
ReminderTarget reminderTarget(const NotificationMessage& row);
// 401: none when the content is not Base64 of an object whose "msg" is an object's JSON text.
std::optional<ReminderTarget> unreadReminderTarget(const NotificationMessage& row);
// 402: "targetTopic" and "messageId".
ReminderTarget remindMeTarget(const NotificationMessage& row);

// The kanban event of 905 and 908.
struct KanbanFields {
  QString roomId;
  QString kanbanId;
  QString kanbanTitle;
  std::optional<qint64> cardId;
  QString cardTitle;
};
KanbanFields kanbanFields(const NotificationMessage& row);

}  // namespace notificationcontent
