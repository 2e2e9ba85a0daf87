#pragma once
// One file of a post, or a file picked in the post editor. Built from one of the three JSON forms
// the server and the chat notices use, or from a local picture or file. Not stored.
// Absent texts are null QStrings, absent numbers empty optionals.
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace posts {

class PostFile;
using PostFilePtr = std::shared_ptr<PostFile>;

class PostFile {
 public:
  std::optional<qint64> noteID;
  std::optional<qint64> creatorID;
  QString objectID;
  QString thumbObjectID;
  QString fileName;
  std::optional<qint64> createTime;
  std::optional<qint64> size;
  std::optional<qint64> imgWidth;
  std::optional<qint64> imgHeight;
  QString zipPassword;  // null: stored without a zip archive
  QUrl localURL;
  QImage localImage;
  QImage localThumbImage;

  // A file of a post's JSON; its zip password is set by the owning post.
  static PostFilePtr initWithJSONDic(const QJsonObject& json);
  // A file of a chat notice (snake-case keys, carries its own zip password).
  static PostFilePtr initWithMessageInfoJSONDic(const QJsonObject& json);
  // A file of an album notice, under the album's zip password.
  static PostFilePtr initWithNoteMessageInfoJSONDic(const QJsonObject& json, const QString& zipPassword);
  static PostFilePtr initWithLocalImage(const QImage& image);
  // Null when the file does not exist; size 0 when it cannot be read.
  static PostFilePtr initWithLocalURL(const QUrl& url);

  bool isLocalFile() const;
  bool isImageFile() const;
  // A video only with a thumbnail; one without counts as an ordinary file.
  bool isVideoFile() const;
  // Everything but the thumbnail object id and the local thumbnail.
  PostFilePtr copy() const;
};

}  // namespace posts
