#pragma once
// Posts described for the notice messages sent to a contact: a post added or shared, a post
// commented on. The post screens fill them; the dictionaries are the notices' payloads.
#include <QJsonObject>
#include <QString>
#include <optional>

class PostMessageInfo {
 public:
  std::optional<qint64> noteID;  // the post id
  QString msg;                   // null: missing
  QString creatorName;
  QString creatorDisplayName;
  std::optional<qint64> fileCount;
  std::optional<qint64> likeCount;
  // The post's files as dictionaries; nullopt when the post has none.
  std::optional<QJsonObject> file;
  std::optional<QJsonObject> img;
  std::optional<QJsonObject> public_file;
  std::optional<QJsonObject> public_img;

  // nullopt unless the id, text, creator name, file count and like count are all present.
  std::optional<QJsonObject> toAddPostDict() const;
  // The same, with "public_file" / "public_img" standing in for a missing "file" / "img".
  std::optional<QJsonObject> toSharePostDict() const;

 private:
  std::optional<QJsonObject> commonDict() const;
};

class PostMessageCommentInfo {
 public:
  std::optional<qint64> noteID;
  QString commentMsg;
  QString creatorName;
  QString creatorDisplayName;

  // nullopt unless the id, comment text and creator name are present.
  std::optional<QJsonObject> toDict() const;
};
