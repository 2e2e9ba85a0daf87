#pragma once
// One search keyword of one sticker.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <memory>

class StickerKeyword;
using StickerKeywordPtr = std::shared_ptr<StickerKeyword>;

class StickerKeyword {
 public:
  // Null-safe: missing or null keys leave fields empty.
  static StickerKeywordPtr initWithDict(const QJsonObject& dictionary);
  QJsonObject toDictionary() const;
  StickerKeywordPtr copy() const;

  qint64 productId = 0;
  QString stickerId;
  QString name;
  QString keyword;
  // As the server gives it; undefined when absent.
  QJsonValue version;
};
