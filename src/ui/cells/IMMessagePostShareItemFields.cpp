#include "ui/cells/IMMessagePostShareItemFields.h"

#include <QRegularExpression>
#include <cmath>

namespace {

QString textOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

// A whole number, given as a JSON number or as a text of digits.
std::optional<qint64> integerOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isDouble()) {
    const double d = value.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<qint64>(d);
    return std::nullopt;
  }
  if (value.isString()) {
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

// An id as text: a text as given, a whole non-negative number in decimal.
QString idOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isString()) return value.toString();
  if (value.isDouble()) {
    const double d = value.toDouble();
    if (std::isfinite(d) && d >= 0 && d == std::floor(d) && d < 9e15) return QString::number(static_cast<qint64>(d));
  }
  return QString();
}

std::optional<PostFileFields> fileOf(const QJsonObject& payload, const char* key, const char* fallback) {
  const QJsonValue value = payload.value(QLatin1String(key));
  if (!value.isUndefined() && !value.isNull()) return PostFileFields::fromJson(value);
  return PostFileFields::fromJson(payload.value(QLatin1String(fallback)));
}

}  // namespace

std::optional<PostFileFields> PostFileFields::fromJson(const QJsonValue& value) {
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
  // Anchored on the whole text: "$" alone would also pass a trailing line break.
  static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
  static const QRegularExpression objectId(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
  return digits.match(creatorID).hasMatch() && objectId.match(objectID).hasMatch();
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
