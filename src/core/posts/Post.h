#pragma once
// One post or album as the server gives it; not stored. Owns its files, cover, replies and likes.
// The text and zip password are decoded from the payload on first use and cached.
//
// Absent texts are null QStrings, absent numbers empty optionals. A record belongs to the thread
// that made it (the GUI thread for every window and model).
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/posts/PostFile.h"
#include "core/posts/PostLike.h"
#include "core/posts/PostReply.h"
#include "core/rooms/Contact.h"

namespace posts {

class Post;
using PostPtr = std::shared_ptr<Post>;

class Post {
 public:
  static constexpr const char* kAlbumType = "album";

  std::optional<qint64> noteID;
  QString roomID;
  QString payload;
  std::optional<qint64> creatorID;
  QString creatorName;
  QString type;
  std::optional<qint64> createTime;
  std::optional<qint64> modifyTime;
  std::optional<qint64> expireTime;
  PostFilePtr coverObject;
  QList<PostFilePtr> files;
  QList<PostReplyPtr> replies;  // oldest first
  std::optional<qint64> likeCount;
  std::optional<qint64> replyCount;
  QList<qint64> receivers;
  bool isNewPost = false;
  QString msg;          // cache of getMsg; null until decoded
  QString zipPassword;  // cache of getZipPassword
  QList<ContactPtr> mentionUsers;
  QImage image;
  std::optional<qint64> olderCount;
  std::optional<qint64> newerCount;
  bool haveMoreReply = false;
  bool loadingReplyData = false;
  bool loadingSubReplyData = false;
  QList<PostLikePtr> postLikes;
  bool haveMoreLike = false;
  bool loadingLikeData = false;
  QList<ContactPtr> uploadUsers;
  QJsonObject sourceJSON;  // the server object the record was read from, for those that pass posts on in it

  static PostPtr initWithJSONDic(const QJsonObject& json);

  // "" when absent.
  QString photoKey() const { return photoKey_.isNull() ? QStringLiteral("") : photoKey_; }
  void setPhotoKey(const QString& key) { photoKey_ = key; }
  // The account name when absent (and kept as the display name from then on).
  QString displayName();
  void setDisplayName(const QString& name) { displayName_ = name; }
  // False when absent.
  bool isLiked() const { return isLiked_.value_or(false); }
  const std::optional<bool>& isLikedValue() const { return isLiked_; }
  void setIsLiked(std::optional<bool> liked) { isLiked_ = liked; }

  // The post text: "" for an absent or unreadable payload; null when an encrypted payload fails
  // to decrypt (the next call tries again).
  QString getMsg();
  // The zip password of the post's files; null for feed posts and when unknown.
  QString getZipPassword();
  QString getPostKeyWithRoomID(const QString& roomID) const;
  // Rooms "0", "1" and "2"; false for an absent room id.
  bool isPublicPost() const;
  bool isAlbum() const { return type == QLatin1String(kAlbumType); }
  // The contact-book name of the author when it differs from the account name, else the
  // server's display name, else "". On the GUI thread only a cached name is used.
  QString getPostCreatorDisplayName();

 private:
  // Decrypts an encrypted payload into msg and zipPassword; false when that fails.
  bool decodeEncryptedPayload();

  QString photoKey_;
  QString displayName_;
  std::optional<bool> isLiked_;
};

}  // namespace posts
