/*
 * Writes one GIF as a dictionary and compares GIFs by id alone, so entries with the same gifID but
 * different thumbnails are equal.
 */
#include "core/stickers/GiphyInfo.h"

QJsonObject GiphyInfo::toDictionary() const {
  QJsonObject out;
  if (!gifID.isEmpty()) out.insert(QStringLiteral("gifID"), gifID);
  if (!thumbURL.isEmpty()) out.insert(QStringLiteral("thumbURLString"), thumbURL.toString());
  return out;
}

bool GiphyInfo::isEqual(const GiphyInfo& other) const {
  if (this == &other) return true;
  return !gifID.isEmpty() && gifID == other.gifID;
}

bool GiphyInfo::isEqual(const GiphyInfoPtr& a, const GiphyInfoPtr& b) {
  // Two null pointers are equal; null and a GIF aren't.
  if (!a || !b) return a == b;
  return a->isEqual(*b);
}
