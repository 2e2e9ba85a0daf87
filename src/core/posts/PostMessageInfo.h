#pragma once
// Posts described inside chat messages: a post added to a room (700) or shared into a chat (701),
// and a comment on a room's post (702). Read from a message's JSON text and written as the
// notices' payloads, with snake-case keys. Absent texts are null QStrings, absent numbers and
// files empty.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/posts/Post.h"
#include "core/posts/PostFile.h"

class PostMessageInfo;
using PostMessageInfoPtr = std::shared_ptr<PostMessageInfo>;

class PostMessageInfo {
 public:
  // How many UTF-16 code units of the post's text a notice carries.
  static constexpr int kMsgMaxLength = 150;

  std::optional<qint64> noteID;  // the post id
  QString msg;
  QString creatorName;
  QString creatorDisplayName;
  std::optional<qint64> fileCount;
  std::optional<qint64> likeCount;
  // One plain file and one picture of the post; the public pair stands for a post to friends
  // and is never filled on reading.
  posts::PostFilePtr file;
  posts::PostFilePtr img;
  posts::PostFilePtr public_file;
  posts::PostFilePtr public_img;

  // "file" (else "public_file") into file, "img" (else "public_img") into img.
  static PostMessageInfoPtr initWithJSONDic(const QJsonObject& json);
  // The share form of a post (written in PostMessageInfoFromPost.cpp): its text cut to its first
  // kMsgMaxLength code units at a character boundary, its first picture (or a video before any
  // picture, standing in with its thumbnail) and first plain file under the post's zip password,
  // under the public keys for a post to friends. Null for a null post.
  static PostMessageInfoPtr fromPost(const posts::PostPtr& post);
  // nullopt unless the id, text, creator name, file count and like count are all present.
  std::optional<QJsonObject> toAddPostDict() const;
  // The same, with "public_file" / "public_img" standing in for a missing "file" / "img".
  std::optional<QJsonObject> toSharePostDict() const;
  // The compact JSON texts of the two forms; null when the form is nothing.
  QString toAddPostJsonString() const;
  QString toSharePostJsonString() const;

  // The chat-notice entry of a file: "creator_id", "file_name", "object_id", "size",
  // "zip_password", all required; otherwise logged and nothing.
  static std::optional<QJsonObject> postFileToDict(const posts::PostFilePtr& file);
  // The entry of a post to friends, whose files travel without a zip archive: the same with
  // "zip_password" only when the file has one.
  static std::optional<QJsonObject> publicPostFileToDict(const posts::PostFilePtr& file);

  // The id, names, text, file, img and both counts (the file records are shared, as records are);
  // not the public pair.
  PostMessageInfoPtr copy() const;

 private:
  std::optional<QJsonObject> commonDict() const;
};

class PostMessageCommentInfo;
using PostMessageCommentInfoPtr = std::shared_ptr<PostMessageCommentInfo>;

class PostMessageCommentInfo {
 public:
  std::optional<qint64> noteID;
  QString commentMsg;
  QString creatorName;  // the post's author; the commenter is the message's sender
  QString creatorDisplayName;

  static PostMessageCommentInfoPtr initWithJSONDic(const QJsonObject& json);
  // nullopt unless the id, comment text and creator name are present.
  std::optional<QJsonObject> toDict() const;
  // Compact JSON of toDict; null when it is nothing.
  QString toJsonString() const;
  // The id, the creator name and the comment.
  PostMessageCommentInfoPtr copy() const;
};
