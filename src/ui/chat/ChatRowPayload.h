#pragma once
// Payload readings shared by the row builders of the chat views.
#include <QJsonObject>
#include <QJsonValue>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "core/database/records/MessageProtocol.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace imrowmodels {

// Calendar days after which a photo's expiry mark stands (30 days still count as alive).
inline constexpr qint64 kExpiredAfterDays = 31;

// The record's payload; empty when its text is no JSON object.
inline QJsonObject payloadOf(const MessageProtocol& record) {
  return record.txtDict().value_or(QJsonObject());
}

// The time a row is dated by: the service's, else the local one.
inline std::optional<double> shownDate(const MessageProtocol& record) {
  return record.server_time ? record.server_time : record.time;
}

// Width and height when both are numbers.
inline std::optional<QSizeF> announcedSize(const QJsonObject& payload) {
  const QJsonValue w = payload.value(QStringLiteral("image_width"));
  const QJsonValue h = payload.value(QStringLiteral("image_height"));
  if (!w.isDouble() || !h.isDouble()) return std::nullopt;
  return QSizeF(w.toDouble(), h.toDouble());
}

inline bool markedExpired(const QJsonObject& payload) {
  const QJsonValue expired = payload.value(QStringLiteral("expired"));
  return expired.isDouble() && expired.toDouble() == 1;
}

// The key's text when it is a non-empty text, else a null text.
inline QString nonEmptyText(const QJsonObject& payload, const QString& key) {
  const QJsonValue value = payload.value(key);
  return value.isString() && !value.toString().isEmpty() ? value.toString() : QString();
}

// A number of the payload; numeric texts are read too, anything else is 0.
inline double number(const QJsonObject& payload, const QString& key) {
  const QJsonValue value = payload.value(key);
  if (value.isDouble()) return value.toDouble();
  if (value.isString()) return value.toString().toDouble();
  return 0;
}

// The stored file name's location in the account's media folder; empty for a name the media
// manager refuses.
inline QUrl mediaLocation(const QString& fileName) {
  if (fileName.isEmpty()) return {};
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// A path a payload carries ("oriPath", "ori_path": where the sending device took the file from,
// or where some device saved it) names no file here: only its last component is looked up, in
// the account's media folder. Empty when the key holds no text or the name is refused.
inline QUrl originalNameLocation(const QJsonObject& payload, const QString& key) {
  const QString path = nonEmptyText(payload, key);
  if (path.isNull()) return {};
  return mediaLocation(path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1));
}

}  // namespace imrowmodels
