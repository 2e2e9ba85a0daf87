/*
 * Turns the GIF history into a dictionary and back, keeping the order of its entries. Items that
 * aren't objects are skipped on reading, and null entries are skipped on writing.
 */
#include "core/stickers/GiphyHistorySet.h"

#include <QJsonArray>

#include "core/foundation/DictionaryUtil.h"

using foundation::arrayExistForKey;
using foundation::stringExistForKey;

GiphyHistorySetPtr GiphyHistorySet::initWithDictionary(const QJsonObject& dictionary) {
  auto history = std::make_shared<GiphyHistorySet>();
  for (const QJsonValue& entry : arrayExistForKey(dictionary, QStringLiteral("giphyInfos")).value_or(QJsonArray())) {
    if (!entry.isObject()) continue;
    const QJsonObject item = entry.toObject();
    auto info = std::make_shared<GiphyInfo>();
    info->gifID = stringExistForKey(item, QStringLiteral("gifID"));
    const QString thumb = stringExistForKey(item, QStringLiteral("thumbURLString"));
    if (!thumb.isEmpty()) info->thumbURL = QUrl(thumb);
    history->giphyInfos.append(info);
  }
  return history;
}

QJsonObject GiphyHistorySet::toDictionary() const {
  QJsonArray list;
  for (const GiphyInfoPtr& info : giphyInfos) {
    if (!info) continue;
    const QJsonObject dict = info->toDictionary();
    // A GIF with neither id nor thumbnail gives an empty dictionary and isn't stored.
    if (!dict.isEmpty()) list.append(dict);
  }
  return QJsonObject{{QStringLiteral("giphyInfos"), list}};
}
