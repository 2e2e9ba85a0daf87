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

// The keys that name the person a post notification tells of: who liked, who published, or
// who commented or replied.
struct PersonKeys {
  const char* creatorName;
  const char* displayName;
  const char* photoKey;
};

PersonKeys personKeys(int type) {
  switch (type) {
    case nt::kPostLike:
      return {"likeCreatorName", "likeDisplayName", "likePhotoKey"};
    case nt::kPostPublished:
      return {"creatorName", "creatorDisplayName", "creatorPhotoKey"};
    default:
      return {"replyCreatorName", "replyDisplayName", "replyPhotoKey"};
  }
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
  const PersonKeys keys = personKeys(row.type);
  post.creatorName = text(content, QLatin1String(keys.creatorName));
  post.displayName = text(content, QLatin1String(keys.displayName));
  post.photoKey = text(content, QLatin1String(keys.photoKey));
  post.complete = allTexts(content, {keys.displayName, keys.creatorName, keys.photoKey});
  if (row.type != nt::kPostLike && row.type != nt::kPostPublished) {
    // Comments and replies need their text too; all but a reply to a comment also their room.
    post.complete = post.complete && allTexts(content, {"payload"}) &&
                    (row.type == nt::kCommentReply || allTexts(content, {"roomId"}));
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
