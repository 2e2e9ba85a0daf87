#pragma once
// One GIF of the GIF history, and the history itself (newest first).
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

class GiphyInfo;
using GiphyInfoPtr = std::shared_ptr<GiphyInfo>;

class GiphyInfo {
 public:
  // "gifID" and "thumbURLString", each only when set.
  QJsonObject toDictionary() const;
  // Same gifID; an entry without an id equals only itself.
  bool isEqual(const GiphyInfo& other) const;
  static bool isEqual(const GiphyInfoPtr& a, const GiphyInfoPtr& b);

  QString gifID;
  QUrl thumbURL;
};
