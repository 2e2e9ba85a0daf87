/*
 * Guards a hash of shared pictures with one mutex, held only for the single hash operation in each
 * method; a picture handed out survives removal of its entry.
 */
#include "ui/foundation/AnimatedImageCache.h"

namespace foundation {

AnimatedImagePtr AnimatedImageCache::objectForKey(const QString& key) const {
  std::lock_guard lock(mutex_);
  return entries_.value(key);
}

void AnimatedImageCache::setObject(const AnimatedImagePtr& image, const QString& key) {
  // A null image leaves any existing entry untouched.
  if (!image) return;
  std::lock_guard lock(mutex_);
  entries_.insert(key, image);
}

void AnimatedImageCache::removeObjectForKey(const QString& key) {
  std::lock_guard lock(mutex_);
  entries_.remove(key);
}

void AnimatedImageCache::removeAllObjects() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

qsizetype AnimatedImageCache::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace foundation
