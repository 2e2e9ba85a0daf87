#include "ui/notifications/NotificationContent.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace nt = notificationtype;

namespace notificationcontent {

namespace {

QJsonObject objectOfText(const QString& text) {
  if (text.isEmpty()) return {};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  return document.isObject() ? document.object() : QJsonObject();
}

bool allTexts(const QJsonObject& content, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (!content.value(QLatin1String(key)).isString()) return false;
  }
  return true;
}

}  // namespace

QJsonObject object(const NotificationMessage& row) {
  return objectOfText(row.content);
}

QString text(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toInteger());
  return QString();
}

std::optional<qint64> number(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isDouble()) return value.toInteger();
  if (value.isString()) {
    bool ok = false;
    const qint64 parsed = value.toString().toLongLong(&ok);
    if (ok) return parsed;
  }
  return std::nullopt;
}

bool isMoment(const QJsonObject& content) {
  const QJsonValue room = content.value(QLatin1String("roomId"));
  return !room.isString() || room.toString() == QLatin1String("0");
}

PostFields postFields(const NotificationMessage& row) {
  const QJsonObject content = object(row);
  PostFields post;
  post.roomId = text(content, QStringLiteral("roomId"));
  post.noteId = text(content, QStringLiteral("noteId"));
  post.replyId = text(content, QStringLiteral("replyId"));
  post.referReplyId = text(content, QStringLiteral("referReplyId"));
  post.payload = text(content, QStringLiteral("payload"));
  switch (row.type) {
    case nt::kPostLike:
      post.creatorName = text(content, QStringLiteral("likeCreatorName"));
      post.displayName = text(content, QStringLiteral("likeDisplayName"));
      post.photoKey = text(content, QStringLiteral("likePhotoKey"));
      post.complete = allTexts(content, {"likeDisplayName", "likeCreatorName", "likePhotoKey"});
      break;
    case nt::kPostPublished:
      post.creatorName = text(content, QStringLiteral("creatorName"));
      post.displayName = text(content, QStringLiteral("creatorDisplayName"));
      post.photoKey = text(content, QStringLiteral("creatorPhotoKey"));
      post.complete = allTexts(content, {"creatorDisplayName", "creatorName", "creatorPhotoKey"});
      break;
    default:
      post.creatorName = text(content, QStringLiteral("replyCreatorName"));
      post.displayName = text(content, QStringLiteral("replyDisplayName"));
      post.photoKey = text(content, QStringLiteral("replyPhotoKey"));
      post.complete =
          row.type == nt::kCommentReply
              ? allTexts(content, {"replyDisplayName", "replyCreatorName", "replyPhotoKey", "payload"})
              : allTexts(content, {"replyDisplayName", "replyCreatorName", "replyPhotoKey", "payload", "roomId"});
      break;
  }
  return post;
}

ReminderTarget reminderTarget(const NotificationMessage& row) {
  const QJsonObject content = object(row);
  return {text(content, QStringLiteral("topic")), number(content, QStringLiteral("messageId"))};
}

std::optional<ReminderTarget> unreadReminderTarget(const NotificationMessage& row) {
  if (row.content.isEmpty()) return std::nullopt;
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(row.content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QJsonDocument outer = QJsonDocument::fromJson(*decoded);
  if (!outer.isObject()) return std::nullopt;
  const QJsonValue msg = outer.object().value(QLatin1String("msg"));
  if (!msg.isString()) return std::nullopt;
  const QJsonDocument inner = QJsonDocument::fromJson(msg.toString().toUtf8());
  if (!inner.isObject()) return std::nullopt;
  return ReminderTarget{text(inner.object(), QStringLiteral("topic")),
                        number(inner.object(), QStringLiteral("messageId"))};
}

ReminderTarget remindMeTarget(const NotificationMessage& row) {
  const QJsonObject content = object(row);
  return {text(content, QStringLiteral("targetTopic")), number(content, QStringLiteral("messageId"))};
}

KanbanFields kanbanFields(const NotificationMessage& row) {
  const QJsonObject content = object(row);
  return {text(content, QStringLiteral("roomId")), text(content, QStringLiteral("kanbanId")),
          text(content, QStringLiteral("kanbanTitle")), number(content, QStringLiteral("cardId")),
          text(content, QStringLiteral("cardTitle"))};
}

}  // namespace notificationcontent
