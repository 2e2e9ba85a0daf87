/*
 * Turns a post or a comment on one into a JSON payload, and gives nullopt rather than a partial
 * payload when a required field is missing. Added and shared posts start from one common part and
 * then add their file and image entries, so a change to that part reaches both.
 */
#include "core/sending/PostMessageInfo.h"

std::optional<QJsonObject> PostMessageInfo::commonDict() const {
  // The texts are tested with isNull, so an empty but non-null text passes, as does a count of 0.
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
  if (file) dict->insert(QStringLiteral("file"), *file);
  if (img) dict->insert(QStringLiteral("img"), *img);
  return dict;
}

std::optional<QJsonObject> PostMessageInfo::toSharePostDict() const {
  std::optional<QJsonObject> dict = commonDict();
  if (!dict) return std::nullopt;
  // File and image fall back separately: with file unset and public_file and img set, the payload
  // holds "public_file" and "img". When both forms exist, only the first is sent.
  if (file)
    dict->insert(QStringLiteral("file"), *file);
  else if (public_file)
    dict->insert(QStringLiteral("public_file"), *public_file);
  if (img)
    dict->insert(QStringLiteral("img"), *img);
  else if (public_img)
    dict->insert(QStringLiteral("public_img"), *public_img);
  return dict;
}

std::optional<QJsonObject> PostMessageCommentInfo::toDict() const {
  if (!noteID || commentMsg.isNull() || creatorName.isNull()) return std::nullopt;
  QJsonObject dict{{QStringLiteral("note_id"), *noteID},
                   {QStringLiteral("comment_msg"), commentMsg},
                   {QStringLiteral("creator_name"), creatorName}};
  if (!creatorDisplayName.isNull()) dict.insert(QStringLiteral("creator_display_name"), creatorDisplayName);
  return dict;
}
