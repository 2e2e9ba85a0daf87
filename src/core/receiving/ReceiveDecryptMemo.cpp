#include "core/receiving/ReceiveDecryptMemo.h"

namespace receiving {

void DecryptMemo::put(const QString& cipher, const QString& contentKey, const QString& key, const QString& plain) {
  if (cipher.isEmpty() || plain.isNull()) return;
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxEntries && !entries_.contains(cipher)) return;
  entries_.insert(cipher, Entry{contentKey, key, plain});
}

std::optional<QString> DecryptMemo::take(const QString& cipher, const QString& contentKey, const QString& key) {
  std::lock_guard lock(mutex_);
  if (entries_.isEmpty()) return std::nullopt;
  const auto it = entries_.constFind(cipher);
  if (it == entries_.constEnd()) return std::nullopt;
  if (it->contentKey != contentKey || it->key != key) return std::nullopt;
  QString plain = it->plain;
  entries_.erase(it);
  return plain;
}

std::optional<QString> DecryptMemo::peek(const QString& cipher, const QString& contentKey, const QString& key) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.constFind(cipher);
  if (it == entries_.constEnd() || it->contentKey != contentKey || it->key != key) return std::nullopt;
  return it->plain;
}

bool DecryptMemo::holds(const QString& cipher, const QString& contentKey) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.constFind(cipher);
  return it != entries_.constEnd() && it->contentKey == contentKey;
}

qsizetype DecryptMemo::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void DecryptMemo::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace receiving
