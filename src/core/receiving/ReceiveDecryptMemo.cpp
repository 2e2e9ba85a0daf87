/*
 * Holds payloads opened ahead in two hash tables, one for the page being prepared and one for the
 * page before it, both guarded by one mutex. New payloads go only into the current table, while
 * lookups try it first and then the previous one. Taking a payload marks its entry instead of
 * erasing it, and startPage() shifts the tables by one page.
 */
#include "core/receiving/ReceiveDecryptMemo.h"

namespace receiving {

// Takes no lock itself: callers hold mutex_ and copy what they need before releasing it, since a
// later put() or startPage() can invalidate the returned pointer.
const DecryptMemo::Entry* DecryptMemo::find(const QString& cipher, const QString& contentKey,
                                            const QString* key) const {
  for (const Entries* page : {&entries_, &previous_}) {
    const auto it = page->constFind(cipher);
    if (it != page->constEnd() && !it->taken && it->contentKey == contentKey && (!key || it->key == *key)) return &*it;
  }
  return nullptr;
}

void DecryptMemo::put(const QString& cipher, const QString& contentKey, const QString& key, const QString& plain) {
  put(cipher, contentKey, key, openText(plain));
}

void DecryptMemo::put(const QString& cipher, const QString& contentKey, const QString& key,
                      std::shared_ptr<const OpenedText> opened) {
  if (cipher.isEmpty() || !opened || opened->plain.isNull()) return;
  std::lock_guard lock(mutex_);
  // Taken entries count towards the limit too. A full table still accepts a cipher it already
  // holds, as that replaces an entry and adds none.
  if (entries_.size() >= kMaxEntries && !entries_.contains(cipher)) return;
  const auto it = entries_.constFind(cipher);
  // The replacement starts untaken. With 3 entries of which 1 is taken, size() is 2; putting that
  // one again drops the count to 0 and size() becomes 3.
  if (it != entries_.constEnd() && it->taken) --takenInPage_;
  entries_.insert(cipher, Entry{contentKey, key, std::move(opened)});
}

std::optional<QString> DecryptMemo::take(const QString& cipher, const QString& contentKey, const QString& key) {
  std::lock_guard lock(mutex_);
  for (Entries* page : {&entries_, &previous_}) {
    const auto it = page->find(cipher);
    // A mismatch in one table does not end the search, because the other may hold the same cipher
    // under the wanted key.
    if (it == page->end() || it->taken || it->contentKey != contentKey || it->key != key) continue;
    it->taken = true;
    if (page == &entries_) ++takenInPage_;
    return it->opened->plain;
  }
  return std::nullopt;
}

std::optional<QString> DecryptMemo::peek(const QString& cipher, const QString& contentKey, const QString& key) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = find(cipher, contentKey, &key);
  if (!entry) return std::nullopt;
  return entry->opened->plain;
}

std::shared_ptr<const OpenedText> DecryptMemo::peekOpened(const QString& cipher, const QString& contentKey,
                                                          const QString& key) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = find(cipher, contentKey, &key);
  return entry ? entry->opened : nullptr;
}

bool DecryptMemo::holds(const QString& cipher, const QString& contentKey) const {
  std::lock_guard lock(mutex_);
  return find(cipher, contentKey, nullptr) != nullptr;
}

qsizetype DecryptMemo::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size() - takenInPage_;
}

void DecryptMemo::startPage() {
  Entries gone;
  {
    std::lock_guard lock(mutex_);
    gone = std::move(previous_);
    previous_ = std::move(entries_);
    entries_ = Entries();
    // Counts entries_ alone, so entries taken from the page that just moved to previous_ no longer
    // matter.
    takenInPage_ = 0;
  }
  // Freed outside the lock: the unit of the page before may be taking its entries meanwhile.
}

void DecryptMemo::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  previous_.clear();
  takenInPage_ = 0;
}

}  // namespace receiving
