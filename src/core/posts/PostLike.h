#pragma once
// One like of a post, built from server JSON; not stored. Two likes are the same like when they
// are of the same post by the same account, whatever their times.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

namespace posts {

class PostLike;
using PostLikePtr = std::shared_ptr<PostLike>;

class PostLike {
 public:
  std::optional<qint64> noteID;
  std::optional<qint64> userID;
  QString userName;
  std::optional<qint64> likeType;
  QString photoKey;
  QString displayName;
  std::optional<qint64> serverTime;  // ms; the paging cursor of the like list

  static PostLikePtr initWithJSONDic(const QJsonObject& json);
  bool isEqual(const PostLike* other) const;
  bool operator==(const PostLike& other) const { return isEqual(&other); }
};

}  // namespace posts
