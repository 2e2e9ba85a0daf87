#pragma once
// A thread-safe in-memory cache of decoded pictures by name. It sets no count or size limit;
// entries stay until removed.
#include <QHash>
#include <QString>
#include <mutex>

#include "ui/foundation/AnimatedImage.h"

namespace foundation {

class AnimatedImageCache {
 public:
  // The entry under the key; a null pointer on a miss.
  AnimatedImagePtr objectForKey(const QString& key) const;
  // Stores (or replaces) the entry; a null image is not stored.
  void setObject(const AnimatedImagePtr& image, const QString& key);
  void removeObjectForKey(const QString& key);
  void removeAllObjects();
  qsizetype count() const;

 private:
  mutable std::mutex mutex_;
  QHash<QString, AnimatedImagePtr> entries_;
};

}  // namespace foundation
