/*
 * Builds file records from server JSON, chat notices, or local pictures and files, and tells
 * images, videos and plain files apart. The JSON factories go through the json:: readers, so a
 * missing key leaves its field absent instead of failing the build. objectID decides whether a
 * record counts as local, while the name, localImage and the thumbnail fields feed the image and
 * video tests. PostMessageInfo::fromPost relies on those tests and on copy() to choose what a
 * shared post shows.
 */
#include "core/posts/PostFile.h"

#include <QFileInfo>

#include "core/posts/PostJson.h"

namespace posts {

namespace {

bool endsWithAny(const QString& name, std::initializer_list<const char*> endings) {
  const QString lower = name.toLower();
  for (const char* ending : endings)
    if (lower.endsWith(QLatin1String(ending))) return true;
  return false;
}

}  // namespace

PostFilePtr PostFile::initWithJSONDic(const QJsonObject& json) {
  auto file = std::make_shared<PostFile>();
  file->noteID = json::integer(json, QStringLiteral("noteId"));
  file->objectID = json::text(json, QStringLiteral("objectId"));
  file->creatorID = json::integer(json, QStringLiteral("creatorId"));
  file->fileName = json::text(json, QStringLiteral("filename"));
  file->size = json::integer(json, QStringLiteral("size"));
  file->createTime = json::integer(json, QStringLiteral("createTime"));
  file->imgHeight = json::integer(json, QStringLiteral("imgHeight"));
  file->imgWidth = json::integer(json, QStringLiteral("imgWidth"));
  file->thumbObjectID = json::text(json, QStringLiteral("thumbObjId"));
  return file;
}

PostFilePtr PostFile::initWithMessageInfoJSONDic(const QJsonObject& json) {
  auto file = std::make_shared<PostFile>();
  file->objectID = json::text(json, QStringLiteral("object_id"));
  file->creatorID = json::integer(json, QStringLiteral("creator_id"));
  file->fileName = json::text(json, QStringLiteral("file_name"));
  file->size = json::integer(json, QStringLiteral("size"));
  file->zipPassword = json::text(json, QStringLiteral("zip_password"));
  return file;
}

PostFilePtr PostFile::initWithNoteMessageInfoJSONDic(const QJsonObject& json, const QString& zipPassword) {
  auto file = std::make_shared<PostFile>();
  file->objectID = json::text(json, QStringLiteral("objectId"));
  file->thumbObjectID = json::text(json, QStringLiteral("thumbObjId"));
  file->creatorID = json::integer(json, QStringLiteral("creatorId"));
  file->fileName = json::text(json, QStringLiteral("filename"));
  file->size = json::integer(json, QStringLiteral("size"));
  file->zipPassword = zipPassword;
  return file;
}

// Neither an object id nor a name is set, so the record counts as local, and as an image through
// the picture itself.
PostFilePtr PostFile::initWithLocalImage(const QImage& image) {
  auto file = std::make_shared<PostFile>();
  file->localImage = image;
  return file;
}

PostFilePtr PostFile::initWithLocalURL(const QUrl& url) {
  const QFileInfo info(url.toLocalFile());
  // A folder passes this test as well, and then gets size 0 below.
  if (!url.isLocalFile() || !info.exists()) return nullptr;
  auto file = std::make_shared<PostFile>();
  file->fileName = url.fileName();
  file->localURL = url;
  // QFileInfo answers 0 when the size cannot be read.
  file->size = info.isFile() ? info.size() : 0;
  return file;
}

bool PostFile::isLocalFile() const {
  return objectID.isEmpty();
}

bool PostFile::isImageFile() const {
  return !localImage.isNull() || endsWithAny(fileName, {"gif", "jpg", "png", "jpeg", "bmp"});
}

bool PostFile::isVideoFile() const {
  const bool hasThumb = !thumbObjectID.isEmpty() || !localThumbImage.isNull();
  return hasThumb && endsWithAny(fileName, {"mp4", "mov", "m4p", "m4v", "3gp"});
}

// With neither thumbnail carried over, the copy of a video is no video to isVideoFile. fromPost
// therefore reads thumbObjectID from the original record and writes it to the copy's objectID.
PostFilePtr PostFile::copy() const {
  auto file = std::make_shared<PostFile>();
  file->noteID = noteID;
  file->creatorID = creatorID;
  file->createTime = createTime;
  file->zipPassword = zipPassword;
  file->objectID = objectID;
  file->fileName = fileName;
  file->size = size;
  file->localImage = localImage;
  file->localURL = localURL;
  file->imgHeight = imgHeight;
  file->imgWidth = imgWidth;
  return file;
}

}  // namespace posts
