#pragma once
// Payload readings shared by the row builders of the chat views.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "core/transfer/DNMRMediaFileManager.h"

namespace imrowmodels {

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

}  // namespace imrowmodels
