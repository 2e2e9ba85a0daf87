#pragma once
// The GIF history: GIF entries, newest first.
#include <QJsonObject>
#include <QList>
#include <memory>

#include "core/stickers/GiphyInfo.h"

class GiphyHistorySet;
using GiphyHistorySetPtr = std::shared_ptr<GiphyHistorySet>;

class GiphyHistorySet {
 public:
  static GiphyHistorySetPtr initWithDictionary(const QJsonObject& dictionary);
  // "giphyInfos" always.
  QJsonObject toDictionary() const;

  QList<GiphyInfoPtr> giphyInfos;
};
