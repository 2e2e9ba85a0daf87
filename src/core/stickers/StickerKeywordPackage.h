#pragma once
// The keyword package of one language ("en", "zhs" or "zht").
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

#include "core/stickers/StickerKeyword.h"

class StickerKeywordPackage;
using StickerKeywordPackagePtr = std::shared_ptr<StickerKeywordPackage>;

class StickerKeywordPackage {
 public:
  // Null-safe; each entry of "stickerKeywords" becomes a keyword.
  static StickerKeywordPackagePtr initWithDictionary(const QJsonObject& dictionary);
  // "stickerKeywords" always (empty list when there are none).
  QJsonObject toDictionary() const;

  QString language;
  // The highest keyword version; undefined when none was set.
  QJsonValue version;
  QList<StickerKeywordPtr> stickerKeywords;
};
