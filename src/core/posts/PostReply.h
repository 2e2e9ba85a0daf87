#pragma once
// One comment or sub-comment of a post, built from server JSON; not stored. Its text is read
// from the payload under the post's room id, which the caller sets.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace posts {

class PostReply;
using PostReplyPtr = std::shared_ptr<PostReply>;

class PostReply {
 public:
  std::optional<qint64> replyID;
  QString payload;
  std::optional<qint64> creatorID;
  QString creatorName;
  QString objectID;
  std::optional<qint64> createTime;
  std::optional<qint64> modifyTime;
  QString photoKey;
  QString displayName;
  std::optional<qint64> referCount;
  QList<PostReplyPtr> referReplies;
  bool isSubReply = false;
  std::optional<qint64> referReplyId;
  std::optional<qint64> referReplyCreatorId;
  std::optional<qint64> olderCount;
  std::optional<qint64> newerCount;
  QString roomID;
  QString msg;  // cache of getMsg; null until decoded

  // Sub-replies are read the same way; their room id is left to the caller.
  static PostReplyPtr initWithJSONDic(const QJsonObject& json);

  // The comment text; null (and nothing cached) when it cannot be decoded or there is no room id.
  QString getMsg();
  QString getPostKeyWithRoomID(const QString& roomID) const;
  static QString postKeyWithRoomID(const QString& roomID);  // the class operation
  // The text of a payload held in no record; null when it cannot be decoded.
  static QString getMsgByContent(const QString& payload, const QString& roomID);
};

// The row of a comment list that loads more replies next to `targetReply`.
class BVMoreReply {
 public:
  PostReplyPtr targetReply;
  bool isSub = false;
  bool isDown = false;
  qint64 targetCount = 0;
};
using BVMoreReplyPtr = std::shared_ptr<BVMoreReply>;

}  // namespace posts
