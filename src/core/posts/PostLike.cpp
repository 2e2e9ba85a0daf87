/*
 * Fills a like from server JSON and decides when two likes are the same one.
 */
#include "core/posts/PostLike.h"

#include "core/posts/PostJson.h"

namespace posts {

PostLikePtr PostLike::initWithJSONDic(const QJsonObject& json) {
  auto like = std::make_shared<PostLike>();
  like->noteID = json::integer(json, QStringLiteral("noteId"));
  like->userID = json::integer(json, QStringLiteral("userId"));
  like->userName = json::text(json, QStringLiteral("userName"));
  like->likeType = json::integer(json, QStringLiteral("type"));
  like->photoKey = json::text(json, QStringLiteral("photoKey"));
  like->displayName = json::text(json, QStringLiteral("displayname"));
  like->serverTime = json::integer(json, QStringLiteral("serverTime"));
  return like;
}

bool PostLike::isEqual(const PostLike* other) const {
  if (!other) return false;
  if (other == this) return true;
  // userID is not compared. Two absent note ids count as equal, so likes without one match by
  // userName alone. Comparing two PostLikePtr with == compares addresses and does not come here.
  return noteID == other->noteID && userName == other->userName;
}

}  // namespace posts
