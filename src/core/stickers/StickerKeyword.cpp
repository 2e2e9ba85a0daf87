/*
 * Reads one keyword record from JSON, writes it back and copies it, leaving ids and texts that are
 * unset out of the written object.
 */
#include "core/stickers/StickerKeyword.h"

#include "core/foundation/DictionaryUtil.h"

using foundation::integerExistForKey;
using foundation::objectExistForKey;
using foundation::setObjectIfExist;
using foundation::stringExistForKey;

StickerKeywordPtr StickerKeyword::initWithDict(const QJsonObject& dictionary) {
  auto keyword = std::make_shared<StickerKeyword>();
  keyword->productId = integerExistForKey(dictionary, QStringLiteral("productId")).value_or(0);
  keyword->stickerId = stringExistForKey(dictionary, QStringLiteral("stickerId"));
  keyword->name = stringExistForKey(dictionary, QStringLiteral("name"));
  keyword->keyword = stringExistForKey(dictionary, QStringLiteral("keyword"));
  const QJsonValue version = objectExistForKey(dictionary, QStringLiteral("version"));
  // A version that is not a number, such as the text "3", is dropped and the field keeps its
  // default value.
  if (version.isDouble()) keyword->version = version;
  return keyword;
}

QJsonObject StickerKeyword::toDictionary() const {
  QJsonObject out;
  if (productId != 0) out.insert(QStringLiteral("productId"), productId);
  if (!stickerId.isEmpty()) out.insert(QStringLiteral("stickerId"), stickerId);
  if (!name.isEmpty()) out.insert(QStringLiteral("name"), name);
  if (!keyword.isEmpty()) out.insert(QStringLiteral("keyword"), keyword);
  setObjectIfExist(out, QStringLiteral("version"), version);
  return out;
}

StickerKeywordPtr StickerKeyword::copy() const {
  // The copy constructor takes every field, so a new field is copied without a change here but
  // needs its own line in initWithDict() and toDictionary().
  return std::make_shared<StickerKeyword>(*this);
}
