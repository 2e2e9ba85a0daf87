/*
 * Reads a post payload into optional fields: the post's own keys directly, its file and picture
 * through fileOf(). Nothing is rejected for a missing key, so callers test each field, and the ids
 * before a download.
 */
#include "ui/cells/IMMessagePostShareItemFields.h"

#include "ui/cells/PayloadFields.h"

namespace {

using cells::payloadfields::idOf;
using cells::payloadfields::integerOf;
using cells::payloadfields::textOf;

// The fallback counts only when the first key is missing or JSON null. A first key of another
// wrong type, such as a string, gives no file and the fallback is not tried.
std::optional<PostFileFields> fileOf(const QJsonObject& payload, const char* key, const char* fallback) {
  const QJsonValue value = payload.value(QLatin1String(key));
  if (!value.isUndefined() && !value.isNull()) return PostFileFields::fromJson(value);
  return PostFileFields::fromJson(payload.value(QLatin1String(fallback)));
}

}  // namespace

std::optional<PostFileFields> PostFileFields::fromJson(const QJsonValue& value) {
  // An empty object still makes a file, with its fields absent, so having a file does not mean it
  // can be fetched.
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  PostFileFields file;
  file.fileName = textOf(object, "file_name");
  file.size = integerOf(object, "size");
  file.objectID = idOf(object, "object_id");
  file.creatorID = idOf(object, "creator_id");
  file.zipPassword = textOf(object, "zip_password");
  return file;
}

bool PostFileFields::hasDownloadIds() const {
  return cells::payloadfields::isDecimalId(creatorID) && cells::payloadfields::isObjectId(objectID);
}

std::optional<PostMessageInfoFields> PostMessageInfoFields::fromJson(const QJsonObject& payload) {
  if (payload.isEmpty()) return std::nullopt;
  PostMessageInfoFields post;
  post.noteID = integerOf(payload, "note_id");
  post.creatorName = textOf(payload, "creator_name");
  post.creatorDisplayName = textOf(payload, "creator_display_name");
  post.msg = textOf(payload, "msg");
  post.file = fileOf(payload, "file", "public_file");
  post.img = fileOf(payload, "img", "public_img");
  post.fileCount = integerOf(payload, "file_count");
  post.likeCount = integerOf(payload, "like_count");
  return post;
}
