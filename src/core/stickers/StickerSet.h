#pragma once
// One set of the sticker shop (also the shape of the sticker history, type 50). Numbers the
// server sends (price, version, buying time, download count) are kept as it sends them.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <memory>

#include "core/stickers/Sticker.h"

class StickerSet;
using StickerSetPtr = std::shared_ptr<StickerSet>;
using StickerSetList = QList<StickerSetPtr>;

class StickerSet {
 public:
  StickerSet() = default;
  // The product dictionary; entries of "stickers" named "main" and "tab" become main and tab.
  static StickerSetPtr initWithDictionary(const QJsonObject& dictionary);
  // "status", "collectType", "isNew", "hasBought" and "stickers" always; other keys when set.
  QJsonObject toDictionary() const;
  // A new set with the same fields and the same sticker objects.
  StickerSetPtr copy() const;
  // Same set id; a set without an id equals only itself.
  bool isEqual(const StickerSet& other) const;
  static bool isEqual(const StickerSetPtr& a, const StickerSetPtr& b);
  // Non-empty localized texts.
  bool hasLocalizedTexts() const { return !localeDict.isEmpty(); }
  // True when `a` is greater than `b`, both present numbers (absent versions never compare greater).
  static bool versionGreater(const QJsonValue& a, const QJsonValue& b);

  qint64 stickerSetID = 0;
  QList<StickerPtr> stickers;
  StickerPtr main;
  StickerPtr tab;
  QJsonValue price;
  qint32 status = 0;
  QJsonValue version;
  QJsonValue buyingTime;
  qint32 type = 0;
  QJsonObject localeDict;
  bool isNew = false;
  bool hasBought = false;
  QJsonValue downloadCount;
};

namespace stickers {
// Index of the first set with that id, -1 when absent.
qsizetype indexOfSet(const StickerSetList& list, qint64 stickerSetID);
}  // namespace stickers
