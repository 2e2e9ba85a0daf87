#pragma once
// Payloads decrypted ahead of a page's unit of work, so that the account's write queue is not held
// while ciphers run. An entry is keyed by everything that decides the outcome: the cipher text,
// its content key and the key (or key material) it was opened with. The unit of work still reads
// every key itself and takes a payload only when it was opened with the very key it read; for
// anything else it decrypts in place, so a missing or stale entry never changes what is stored.
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

#include "core/receiving/ReceiveTextAhead.h"

class PQEncryptKey;

namespace receiving {

// What identifies a contact's post-quantum secrets in the memo, in place of the derived key.
QString pqKeyIdentity(const PQEncryptKey& key);

class DecryptMemo {
 public:
  // Entries of one page beyond this are not kept: a page that is never stored must not pile up
  // payloads.
  static constexpr qsizetype kMaxEntries = 4000;

  void put(const QString& cipher, const QString& contentKey, const QString& key, const QString& plain);
  // The payload with what was read of it ahead (openText); a null one is not kept.
  void put(const QString& cipher, const QString& contentKey, const QString& key,
           std::shared_ptr<const OpenedText> opened);
  // The payload opened ahead with exactly this content key and key; nullopt when there is none.
  // An entry is handed out once.
  std::optional<QString> take(const QString& cipher, const QString& contentKey, const QString& key);
  // The same payload left in place.
  std::optional<QString> peek(const QString& cipher, const QString& contentKey, const QString& key) const;
  // The same with what was read of it ahead; nullptr when there is none.
  std::shared_ptr<const OpenedText> peekOpened(const QString& cipher, const QString& contentKey,
                                               const QString& key) const;
  // Whether anything was opened ahead for this cipher text and content key, whatever the key.
  bool holds(const QString& cipher, const QString& contentKey) const;
  // Entries of the page prepared last that are still there (not handed out).
  qsizetype size() const;
  // A new page's preparation begins: what the page before the previous one left (rows that turned
  // out duplicates, say) goes. The previous page's entries stay, as its unit of work may still be
  // taking them while the new page is opened beside it.
  void startPage();
  void clear();

 private:
  struct Entry {
    QString contentKey;
    QString key;
    std::shared_ptr<const OpenedText> opened;  // never null
    // Handed out: kept until its page's entries go, so that the unit of work that took it does
    // not also free what was read ahead.
    bool taken = false;
  };
  using Entries = QHash<QString, Entry>;
  // The entry of the cipher text and content key (and key, when given) in either page's entries;
  // nullptr when there is none.
  const Entry* find(const QString& cipher, const QString& contentKey, const QString* key) const;
  mutable std::mutex mutex_;
  Entries entries_;            // the page being prepared
  Entries previous_;           // the page before it
  qsizetype takenInPage_ = 0;  // entries_ handed out
};

}  // namespace receiving
