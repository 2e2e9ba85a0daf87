#pragma once
// The post a post-share message carries, as the post bubble reads it from the message payload:
// "note_id", "creator_name", "creator_display_name", "msg", "file" (else "public_file"), "img"
// (else "public_img"), "file_count", "like_count"; a file or image is a chat-notice file with
// "object_id", "creator_id", "file_name", "size" and "zip_password". A missing or mistyped key
// leaves its field absent.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

struct PostFileFields {
  QString fileName;            // null: absent
  std::optional<qint64> size;  // bytes
  QString objectID;            // null: absent; raw, check with hasDownloadIds() before any request
  QString creatorID;           // null: absent; a number is written in decimal
  QString zipPassword;         // null: the file is stored without a zip archive

  // Null unless the value is an object.
  static std::optional<PostFileFields> fromJson(const QJsonValue& value);
  // Both ids are present and safe in a storage path: the creator id all digits, the object id of
  // letters, digits, "_" and "-" only.
  bool hasDownloadIds() const;
};

struct PostMessageInfoFields {
  std::optional<qint64> noteID;
  QString creatorName;         // null: absent
  QString creatorDisplayName;  // null: absent
  QString msg;                 // null: absent
  std::optional<PostFileFields> file;
  std::optional<PostFileFields> img;
  std::optional<qint64> fileCount;
  std::optional<qint64> likeCount;

  // Null for an empty payload (no post).
  static std::optional<PostMessageInfoFields> fromJson(const QJsonObject& payload);
};
