/*
 * Converts sticker sets from and to the shop's JSON and compares them by id and by version.
 * Reading splits the single "stickers" list by name into main, tab and the ordinary stickers;
 * writing joins the three again under the same key. The fields are public and have no lock of
 * their own, unlike those of Sticker, so threads sharing a set must arrange their own order of
 * access.
 */
#include "core/stickers/StickerSet.h"

#include <QJsonArray>

#include "core/foundation/DictionaryUtil.h"
#include "core/stickers/StickerKeys.h"

using foundation::arrayExistForKey;
using foundation::boolExistForKey;
using foundation::dictionaryExistForKey;
using foundation::integerExistForKey;
using foundation::objectExistForKey;
using foundation::setObjectIfExist;
using foundation::stringExistForKey;

namespace {
const QString kProductId = QStringLiteral("productId");
const QString kPrice = QStringLiteral("price");
const QString kStatus = QStringLiteral("status");
const QString kVersion = QStringLiteral("version");
const QString kCollectType = QStringLiteral("collectType");
const QString kLocal = QStringLiteral("local");
const QString kIsNew = QStringLiteral("isNew");
const QString kHasBought = QStringLiteral("hasBought");
const QString kBuyingTime = QStringLiteral("buyingTime");
const QString kDlCount = QStringLiteral("dlCount");
const QString kStickers = QStringLiteral("stickers");

// Numbers only: a text or other value the server might send is not a number we keep.
QJsonValue numberOf(const QJsonObject& dict, const QString& key) {
  const QJsonValue value = objectExistForKey(dict, key);
  // Undefined stands for absent, which keeps a missing price or version apart from a real 0.
  return value.isDouble() ? value : QJsonValue(QJsonValue::Undefined);
}
}  // namespace

StickerSetPtr StickerSet::initWithDictionary(const QJsonObject& dictionary) {
  auto set = std::make_shared<StickerSet>();
  set->stickerSetID = integerExistForKey(dictionary, kProductId).value_or(0);
  set->price = numberOf(dictionary, kPrice);
  set->status = static_cast<qint32>(integerExistForKey(dictionary, kStatus).value_or(0));
  set->version = numberOf(dictionary, kVersion);
  set->type = static_cast<qint32>(integerExistForKey(dictionary, kCollectType).value_or(0));
  set->localeDict = dictionaryExistForKey(dictionary, kLocal).value_or(QJsonObject());
  set->isNew = integerExistForKey(dictionary, kIsNew).value_or(0) != 0;
  set->hasBought = boolExistForKey(dictionary, kHasBought);
  set->buyingTime = numberOf(dictionary, kBuyingTime);
  set->downloadCount = numberOf(dictionary, kDlCount);
  for (const QJsonValue& entry : arrayExistForKey(dictionary, kStickers).value_or(QJsonArray())) {
    if (!entry.isObject()) continue;
    const QJsonObject item = entry.toObject();
    // The set's id overrides the one in the entry: in set 40 an entry with productId 7 gets 40.
    // Only when the set has no id does each entry keep its own, so such a set can mix stickers of
    // several sets.
    const qint64 setId = set->stickerSetID != 0 ? set->stickerSetID : integerExistForKey(item, kProductId).value_or(0);
    const QString name = stringExistForKey(item, QStringLiteral("name"));
    auto sticker = Sticker::initWithName(name, setId, stringExistForKey(item, QStringLiteral("stickerId")));
    // The match is exact. If two entries are named "main", the later one replaces the earlier, and
    // neither goes into the ordinary list.
    if (name == QLatin1String(stickers::kMainStickerName)) {
      set->main = sticker;
    } else if (name == QLatin1String(stickers::kTabStickerName)) {
      set->tab = sticker;
    } else {
      set->stickers.append(sticker);
    }
  }
  return set;
}

QJsonObject StickerSet::toDictionary() const {
  QJsonObject out;
  if (stickerSetID != 0) out.insert(kProductId, stickerSetID);
  setObjectIfExist(out, kPrice, price);
  out.insert(kStatus, status);
  setObjectIfExist(out, kVersion, version);
  out.insert(kCollectType, type);
  if (!localeDict.isEmpty()) out.insert(kLocal, localeDict);
  out.insert(kIsNew, isNew);
  out.insert(kHasBought, hasBought);
  setObjectIfExist(out, kBuyingTime, buyingTime);
  setObjectIfExist(out, kDlCount, downloadCount);
  QJsonArray list;
  auto add = [&list](const StickerPtr& sticker) {
    if (!sticker) return;
    const QJsonObject dict = sticker->toDictionary();
    // Null stickers and those with no name or ids are left out of the list.
    if (!dict.isEmpty()) list.append(dict);
  };
  for (const StickerPtr& sticker : stickers) add(sticker);
  // Reading finds these two by name, not position, so they may come last. They must still be named
  // "main" and "tab", or they are read back as ordinary stickers.
  add(main);
  add(tab);
  out.insert(kStickers, list);
  return out;
}

StickerSetPtr StickerSet::copy() const {
  // The sticker pointers are shared, so changing a sticker through one set shows in the other;
  // adding to or removing from one list does not.
  return std::make_shared<StickerSet>(*this);
}

bool StickerSet::isEqual(const StickerSet& other) const {
  if (this == &other) return true;
  // Only the id counts: two sets with the same id are equal even when their versions or stickers
  // differ.
  return stickerSetID != 0 && stickerSetID == other.stickerSetID;
}

bool StickerSet::isEqual(const StickerSetPtr& a, const StickerSetPtr& b) {
  if (!a || !b) return a == b;
  return a->isEqual(*b);
}

bool StickerSet::versionGreater(const QJsonValue& a, const QJsonValue& b) {
  // A missing version never wins, and a present one beats a missing one, so two missing versions
  // give false both ways round.
  if (!a.isDouble()) return false;
  if (!b.isDouble()) return true;
  // Whole versions compare exactly, beyond the 53 bits of a double too.
  const qint64 ia = a.toInteger(-1), ib = b.toInteger(-1);
  if (ia >= 0 && ib >= 0 && a.toDouble() == double(ia) && b.toDouble() == double(ib)) return ia > ib;
  return a.toDouble() > b.toDouble();
}

namespace stickers {
qsizetype indexOfSet(const StickerSetList& list, qint64 stickerSetID) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    // Null entries are skipped. Searching for 0 finds the first set without an id.
    if (list[i] && list[i]->stickerSetID == stickerSetID) return i;
  }
  return -1;
}
}  // namespace stickers
