/*
 * Turns the JSON of post and comment notices into records, and writes records back as dictionaries
 * or compact text. Writing a post starts in commonDict, which refuses an incomplete record; the
 * add and share forms then attach their file entries through fileEntry, and jsonString makes the
 * text. A missing required field costs the whole notice, whereas an unusable file costs only its
 * own entry. Callers must therefore expect nullopt or a null string from the writers.
 */
#include "core/posts/PostMessageInfo.h"

#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/posts/PostJson.h"

namespace {

// The public key is tried only when the first is missing or null; a first value of another type,
// such as a text, gives no file. The caller stores the result in the same field either way, so the
// record does not keep which key it came from.
posts::PostFilePtr noticeFile(const QJsonObject& json, const char* key, const char* publicKey) {
  QJsonValue value = json.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) value = json.value(QLatin1String(publicKey));
  if (!value.isObject()) return nullptr;
  return posts::PostFile::initWithMessageInfoJSONDic(value.toObject());
}

std::optional<QJsonObject> fileEntry(const posts::PostFilePtr& file, bool passwordRequired) {
  // Null, not empty, marks a missing text here, and a size of 0 passes because only an absent
  // optional fails. With passwordRequired false, a file without a zip password is still written,
  // just without that key.
  if (!file || !file->creatorID || file->fileName.isNull() || file->objectID.isNull() || !file->size ||
      (passwordRequired && file->zipPassword.isNull())) {
    DLogError("%s ERROR ", "postFileToDict");
    return std::nullopt;
  }
  QJsonObject entry{{QStringLiteral("creator_id"), *file->creatorID},
                    {QStringLiteral("file_name"), file->fileName},
                    {QStringLiteral("object_id"), file->objectID},
                    {QStringLiteral("size"), *file->size}};
  if (!file->zipPassword.isNull()) entry.insert(QStringLiteral("zip_password"), file->zipPassword);
  return entry;
}

QString jsonString(const std::optional<QJsonObject>& dict) {
  // A null string tells the caller that there was no notice to write.
  return dict ? MiscUtil::dictionaryToString(*dict) : QString();
}

}  // namespace

PostMessageInfoPtr PostMessageInfo::initWithJSONDic(const QJsonObject& json) {
  auto info = std::make_shared<PostMessageInfo>();
  info->noteID = posts::json::integer(json, QStringLiteral("note_id"));
  info->creatorName = posts::json::text(json, QStringLiteral("creator_name"));
  info->creatorDisplayName = posts::json::text(json, QStringLiteral("creator_display_name"));
  info->msg = posts::json::text(json, QStringLiteral("msg"));
  info->fileCount = posts::json::integer(json, QStringLiteral("file_count"));
  info->likeCount = posts::json::integer(json, QStringLiteral("like_count"));
  info->file = noticeFile(json, "file", "public_file");
  info->img = noticeFile(json, "img", "public_img");
  return info;
}

std::optional<QJsonObject> PostMessageInfo::postFileToDict(const posts::PostFilePtr& file) {
  return fileEntry(file, true);
}

std::optional<QJsonObject> PostMessageInfo::publicPostFileToDict(const posts::PostFilePtr& file) {
  return fileEntry(file, false);
}

std::optional<QJsonObject> PostMessageInfo::commonDict() const {
  // fromPost fills in "" for an absent text and 0 for an absent like count, so a post lacking
  // those still passes; one lacking its id or creator name does not.
  if (!noteID || msg.isNull() || creatorName.isNull() || !fileCount || !likeCount) return std::nullopt;
  QJsonObject dict{{QStringLiteral("note_id"), *noteID},
                   {QStringLiteral("msg"), msg},
                   {QStringLiteral("creator_name"), creatorName},
                   {QStringLiteral("file_count"), *fileCount},
                   {QStringLiteral("like_count"), *likeCount}};
  if (!creatorDisplayName.isNull()) dict.insert(QStringLiteral("creator_display_name"), creatorDisplayName);
  return dict;
}

std::optional<QJsonObject> PostMessageInfo::toAddPostDict() const {
  std::optional<QJsonObject> dict = commonDict();
  if (!dict) return std::nullopt;
  // file_count is written as stored, whether or not an entry is added here.
  if (file)
    if (const auto entry = postFileToDict(file)) dict->insert(QStringLiteral("file"), *entry);
  if (img)
    if (const auto entry = postFileToDict(img)) dict->insert(QStringLiteral("img"), *entry);
  return dict;
}

std::optional<QJsonObject> PostMessageInfo::toSharePostDict() const {
  std::optional<QJsonObject> dict = commonDict();
  if (!dict) return std::nullopt;
  // The public file is considered only when file is null; a file that is set but fails its check
  // leaves both keys out. With file null and a public_file that has id, name, creator and size but
  // no password, the notice gets "public_file" without "zip_password".
  if (file) {
    if (const auto entry = postFileToDict(file)) dict->insert(QStringLiteral("file"), *entry);
  } else if (public_file) {
    if (const auto entry = publicPostFileToDict(public_file)) dict->insert(QStringLiteral("public_file"), *entry);
  }
  if (img) {
    if (const auto entry = postFileToDict(img)) dict->insert(QStringLiteral("img"), *entry);
  } else if (public_img) {
    if (const auto entry = publicPostFileToDict(public_img)) dict->insert(QStringLiteral("public_img"), *entry);
  }
  return dict;
}

QString PostMessageInfo::toAddPostJsonString() const {
  return jsonString(toAddPostDict());
}

QString PostMessageInfo::toSharePostJsonString() const {
  return jsonString(toSharePostDict());
}

PostMessageInfoPtr PostMessageInfo::copy() const {
  auto info = std::make_shared<PostMessageInfo>();
  info->noteID = noteID;
  info->creatorName = creatorName;
  info->creatorDisplayName = creatorDisplayName;
  info->msg = msg;
  // Only the pointers are copied, so changing a file's fields through the copy changes the
  // original's too. Take PostFile::copy first, as fromPost does with a post's files.
  info->file = file;
  info->img = img;
  info->likeCount = likeCount;
  info->fileCount = fileCount;
  return info;
}

PostMessageCommentInfoPtr PostMessageCommentInfo::initWithJSONDic(const QJsonObject& json) {
  auto info = std::make_shared<PostMessageCommentInfo>();
  info->noteID = posts::json::integer(json, QStringLiteral("note_id"));
  info->creatorName = posts::json::text(json, QStringLiteral("creator_name"));
  info->creatorDisplayName = posts::json::text(json, QStringLiteral("creator_display_name"));
  info->commentMsg = posts::json::text(json, QStringLiteral("comment_msg"));
  return info;
}

std::optional<QJsonObject> PostMessageCommentInfo::toDict() const {
  // A comment notice has no counts or files, so these three are all it needs.
  if (!noteID || commentMsg.isNull() || creatorName.isNull()) return std::nullopt;
  QJsonObject dict{{QStringLiteral("note_id"), *noteID},
                   {QStringLiteral("comment_msg"), commentMsg},
                   {QStringLiteral("creator_name"), creatorName}};
  if (!creatorDisplayName.isNull()) dict.insert(QStringLiteral("creator_display_name"), creatorDisplayName);
  return dict;
}

QString PostMessageCommentInfo::toJsonString() const {
  return jsonString(toDict());
}

PostMessageCommentInfoPtr PostMessageCommentInfo::copy() const {
  auto info = std::make_shared<PostMessageCommentInfo>();
  info->noteID = noteID;
  info->creatorName = creatorName;
  info->commentMsg = commentMsg;
  return info;
}
