/*
 * Keeps recently used text layouts in a list ordered from newest to oldest use, keyed by owner,
 * width and font. A lookup through layout moves the entry to the front or makes a new one, and
 * trimming drops entries from the back.
 */
#include "ui/cells/TextLayoutCache.h"

#include <cmath>

TextLayoutCache& TextLayoutCache::instance() {
  static TextLayoutCache cache;
  return cache;
}

TextLayoutCache::TextLayoutCache(int capacity) : capacity_(capacity > 0 ? capacity : 1) {}

TextLayoutCache::Key TextLayoutCache::keyFor(const void* owner, double width, const QFont& font) {
  // Every painted text asks for its key, and QFont::key() writes the font out as text; the rows
  // share a font or two, so the last one's key is kept.
  thread_local QFont lastFont;
  // Set from lastFont at once, so the pair matches from the first call; each thread has its own
  // pair.
  thread_local QString lastKey = lastFont.key();
  if (!(font == lastFont)) {
    lastFont = font;
    lastKey = font.key();
  }
  // Widths are compared in quarter units: 100.0 and 100.1 both give 400, 100.2 gives 401.
  return {owner, int(std::lround(width * 4)), lastKey};
}

std::shared_ptr<LaidOutText> TextLayoutCache::layout(const Key& key,
                                                     const std::function<std::shared_ptr<LaidOutText>()>& make) {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key == key) {
      if (i != 0) entries_.move(i, 0);
      return entries_.first().layout;
    }
  }
  auto made = make ? make() : nullptr;
  // A failed make is not stored, so the next call tries again.
  if (!made) return nullptr;
  entries_.prepend({key, made});
  trim();
  return made;
}

std::shared_ptr<LaidOutText> TextLayoutCache::peek(const Key& key) const {
  // Leaves the order alone, so peeking does not protect an entry from trimming.
  for (const auto& e : entries_)
    if (e.key == key) return e.layout;
  return nullptr;
}

void TextLayoutCache::removeOwner(const void* owner) {
  // The key holds only the owner's address; entries left behind could match a new object at the
  // same address.
  entries_.removeIf([owner](const Entry& e) { return e.key.owner == owner; });
}

void TextLayoutCache::setCapacity(int capacity) {
  capacity_ = capacity > 0 ? capacity : 1;
  trim();
}

void TextLayoutCache::trim() {
  while (entries_.size() > capacity_) entries_.removeLast();
}
