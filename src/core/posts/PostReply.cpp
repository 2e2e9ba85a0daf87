/*
 * Turns comment JSON into records and reads their text on demand. Building a record copies fields
 * and leaves the payload encoded. getMsg later passes payload and roomID to PostPayload, so a room
 * id has to be set on the record, and on each sub-reply, before any text comes out.
 */
#include "core/posts/PostReply.h"

#include <QJsonArray>

#include "core/posts/PostJson.h"
#include "core/posts/PostPayload.h"

namespace posts {

PostReplyPtr PostReply::initWithJSONDic(const QJsonObject& json) {
  auto reply = std::make_shared<PostReply>();
  reply->replyID = json::integer(json, QStringLiteral("replyId"));
  reply->payload = json::text(json, QStringLiteral("payload"));
  reply->creatorID = json::integer(json, QStringLiteral("creatorId"));
  reply->creatorName = json::text(json, QStringLiteral("creatorName"));
  reply->objectID = json::text(json, QStringLiteral("objectId"));
  reply->createTime = json::integer(json, QStringLiteral("createTime"));
  reply->modifyTime = json::integer(json, QStringLiteral("modifyTime"));
  reply->photoKey = json::text(json, QStringLiteral("photoKey"));
  reply->displayName = json::text(json, QStringLiteral("displayname"));
  const QJsonValue subs = json.value(QStringLiteral("referReplies"));
  if (subs.isArray()) {
    // Nested entries are followed to any depth; one that is not an object is skipped.
    for (const QJsonValue entry : subs.toArray())
      if (entry.isObject()) reply->referReplies.append(initWithJSONDic(entry.toObject()));
  }
  return reply;
}

QString PostReply::getMsg() {
  // Null decides, not emptiness: a decoded empty text is kept, while a failed decode is tried
  // again on the next call. Once filled, the cache ignores later changes of payload or roomID.
  if (!msg.isNull()) return msg;
  if (roomID.isNull()) return QString();
  msg = getMsgByContent(payload, roomID);
  return msg;
}

QString PostReply::getPostKeyWithRoomID(const QString& roomID) const {
  return PostPayload::getPostKeyWithRoomID(roomID);
}

QString PostReply::postKeyWithRoomID(const QString& roomID) {
  return PostPayload::getPostKeyWithRoomID(roomID);
}

QString PostReply::getMsgByContent(const QString& payload, const QString& roomID) {
  if (roomID.isNull()) return QString();
  return PostPayload::decode(payload, roomID).msg;
}

}  // namespace posts
