/*
 * Works out what the store's rows and detail panel show: the merged order of shop and own sets,
 * the language key, the count line and the fetch progress. The functions hold no state, so they
 * can run on each repaint. Missing input falls back to a default text or place.
 */
#include "ui/stickers/StickerStoreLists.h"

#include <QJsonObject>

#include "core/foundation/BundleEx.h"
#include "platform/Numbers.h"

namespace stickerstore {

namespace {
// Versions and buying times compare as 32-bit signed integers, as the shop sends them.
qint32 asInt32(const QJsonValue& value) {
  return static_cast<qint32>(platform::checkedInt64(value).value_or(0));
}
}  // namespace

StickerSetList allList(const StickerSetList& shop, const StickerSetList& own) {
  StickerSetList list = shop;
  for (const StickerSetPtr& ownSet : own) {
    if (!ownSet || stickers::indexOfSet(shop, ownSet->stickerSetID) >= 0) continue;
    qsizetype insertAt = -1;
    if (!ownSet->buyingTime.isNull() && !ownSet->buyingTime.isUndefined()) {
      const qint32 buyingTime = asInt32(ownSet->buyingTime);
      for (const StickerSetPtr& shopSet : shop) {
        // Scans in shop order and stops at the first match: with versions 30, 20, 10 and a buying
        // time of 25, the set goes before version 20.
        if (shopSet && asInt32(shopSet->version) < buyingTime) {
          // Looked up in list, since earlier insertions shift places; own sets put before the same
          // shop set keep their order.
          insertAt = stickers::indexOfSet(list, shopSet->stickerSetID);
          break;
        }
      }
    }
    if (insertAt >= 0) {
      list.insert(insertAt, ownSet);
    } else {
      list.append(ownSet);
    }
  }
  return list;
}

QString rowLanguageKey(int localeLanguage) {
  switch (localeLanguage) {
    case 1:
      return QStringLiteral("cht");
    case 2:
      return QStringLiteral("chs");
    default:
      return QStringLiteral("eng");
  }
}

QString detailLanguageKey(int localeLanguage) {
  return localeLanguage == 3 ? QStringLiteral("vi") : rowLanguageKey(localeLanguage);
}

QString localeText(const StickerSet& set, const QString& languageKey, const QString& field) {
  return set.localeDict.value(languageKey).toObject().value(field).toString();
}

QString countText(const QJsonValue& count) {
  QString shown;
  if (count.isDouble()) {
    // Fifteen digits keep 1200000 whole, where the default six would give 1.2e+06.
    shown = QString::number(count.toDouble(), 'g', 15);
  } else if (count.isString() && !count.toString().isEmpty()) {
    shown = count.toString();
  } else {
    shown = QStringLiteral("10");
  }
  return QStringLiteral("%1 %2").arg(shown, foundation::localized(QStringLiteral("Times")));
}

SetFetchShown fetchShown(const std::optional<DNMRStickerServicer::SetDownloadState>& state) {
  if (!state) return {};
  // A failure wins over the progress; below, 8 of 8 or 0 of 0 shows nothing.
  if (state->failed) return {SetFetch::Failed, {}};
  if (state->done >= state->total) return {};
  return {SetFetch::Fetching, QStringLiteral("%1/%2").arg(state->done).arg(state->total)};
}

}  // namespace stickerstore
