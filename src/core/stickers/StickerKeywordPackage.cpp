/*
 * Reads the keyword list of one language from JSON and writes it back, leaving the content of each
 * entry to StickerKeyword.
 */
#include "core/stickers/StickerKeywordPackage.h"

#include <QJsonArray>

#include "core/foundation/DictionaryUtil.h"

using foundation::arrayExistForKey;
using foundation::objectExistForKey;
using foundation::setObjectIfExist;
using foundation::stringExistForKey;

StickerKeywordPackagePtr StickerKeywordPackage::initWithDictionary(const QJsonObject& dictionary) {
  auto package = std::make_shared<StickerKeywordPackage>();
  package->language = stringExistForKey(dictionary, QStringLiteral("language"));
  const QJsonValue version = objectExistForKey(dictionary, QStringLiteral("version"));
  if (version.isDouble()) package->version = version;
  for (const QJsonValue& entry :
       arrayExistForKey(dictionary, QStringLiteral("stickerKeywords")).value_or(QJsonArray())) {
    // Entries that are not objects are skipped; the rest keep their order. An object with none of
    // the known keys still becomes a keyword here.
    if (entry.isObject()) package->stickerKeywords.append(StickerKeyword::initWithDict(entry.toObject()));
  }
  return package;
}

QJsonObject StickerKeywordPackage::toDictionary() const {
  QJsonObject out;
  if (!language.isEmpty()) out.insert(QStringLiteral("language"), language);
  setObjectIfExist(out, QStringLiteral("version"), version);
  QJsonArray list;
  for (const StickerKeywordPtr& keyword : stickerKeywords) {
    // The list is public and may hold null pointers. Keywords that come out empty are left out
    // too, so the written list can be shorter than stickerKeywords.
    if (!keyword) continue;
    const QJsonObject dict = keyword->toDictionary();
    if (!dict.isEmpty()) list.append(dict);
  }
  out.insert(QStringLiteral("stickerKeywords"), list);
  return out;
}
