// DNMRIMMessageReceiveServicer, preparePage: a fetched page's envelopes decrypted before its unit
// of work, so that the account's write queue is held only for the page's reads and writes. Keys
// come from the read-only pool; what is opened goes into the decrypt memo, which the unit consults
// only with the key it reads itself. Nothing here writes, and nothing here decides a row's fate.
#include <QHash>
#include <QJsonObject>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/engine/GetMessageResult.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

namespace {

using foundation::integerExistForKey;
using foundation::stringExistForKey;

constexpr qint64 kCodePeerKey = 2;
constexpr qint64 kCodeKeyTableGroup = 6;
constexpr qint64 kCodeGroupKey = 9;
constexpr qint64 kCodePostQuantum = 10;
// Slices a page's decryption is cut into, and the fewest envelopes worth a slice of their own.
constexpr size_t kMaxSlices = 4;
constexpr size_t kMinSlice = 64;

// One envelope to open: its cipher text, content key, and the key (derived later for PQ).
struct Job {
  QString cipher;
  QString contentKey;
  QString key;                          // the message key; empty for post-quantum envelopes
  std::shared_ptr<PQEncryptKey> pqKey;  // the contact's secrets, for post-quantum envelopes
};

struct Sealed {
  QString cipher;
  QString contentKey;
  qint64 code = 0;
  qint64 keyId = 0;
};

// The sealed part of an envelope; nullopt when it has none the memo could serve.
std::optional<Sealed> sealedPart(const QJsonObject& payload) {
  Sealed s;
  s.cipher = stringExistForKey(payload, QStringLiteral("hash_content"));
  s.contentKey = stringExistForKey(payload, QStringLiteral("hash_content_key"));
  if (s.cipher.isEmpty() || s.contentKey.isNull()) return std::nullopt;
  s.code = integerExistForKey(payload, QStringLiteral("hash_type")).value_or(0);
  s.keyId = integerExistForKey(payload, QStringLiteral("hash_id")).value_or(0);
  return s;
}

// Jobs [first, last) opened on the calling thread.
void openRange(const std::vector<Job>& jobs, size_t first, size_t last, receiving::DecryptMemo& memo) {
  std::unique_ptr<BVPQManager> manager;
  for (size_t i = first; i < last; ++i) {
    const Job& job = jobs[i];
    if (job.pqKey) {
      if (!manager) manager = BVPQManager::create();
      if (!manager) continue;
      const QString key = manager->hkdfDeriveWithPqEncryptKey(*job.pqKey, job.contentKey, QStringLiteral("1"));
      if (key.isNull()) continue;
      memo.put(job.cipher, job.contentKey, receiving::pqKeyIdentity(*job.pqKey),
               receiving::openText(HashKey::decodeStr(job.cipher, job.contentKey, key)));
    } else {
      memo.put(job.cipher, job.contentKey, job.key,
               receiving::openText(HashKey::decodeStr(job.cipher, job.contentKey, job.key)));
    }
  }
}

// The envelopes are independent of each other: a page's are opened in a few slices at once, by
// the caller and by helpers on the shared concurrent queue. Each takes the next slice left; the
// caller waits only for slices a helper took, so a helper that starts late (or never) finds
// nothing left and touches neither the jobs' memo nor the caller's stack.
struct Slices {
  std::vector<Job> jobs;
  size_t count = 0;
  size_t per = 0;
  std::mutex mutex;
  std::condition_variable finished;
  size_t next = 0;   // the next slice to take
  size_t taken = 0;  // slices a helper took
  size_t done = 0;   // of those, finished
};

// Opens slices until none is left. A slice is taken under the lock together with its count, so
// once the caller finds none left, every helper's slice is counted and waited for.
void openSlices(Slices& s, receiving::DecryptMemo* memo, bool helper) {
  for (;;) {
    size_t index = 0;
    {
      std::lock_guard lock(s.mutex);
      if (s.next >= s.count) return;
      index = s.next++;
      if (helper) ++s.taken;
    }
    openRange(s.jobs, index * s.per, std::min(s.jobs.size(), (index + 1) * s.per), *memo);
    if (helper) {
      std::lock_guard lock(s.mutex);
      ++s.done;
      s.finished.notify_all();
    }
  }
}

void openAll(std::vector<Job> jobs, receiving::DecryptMemo& memo) {
  const size_t count = std::min(kMaxSlices, jobs.size() / kMinSlice);
  if (count <= 1) {
    openRange(jobs, 0, jobs.size(), memo);
    return;
  }
  auto slices = std::make_shared<Slices>();
  slices->jobs = std::move(jobs);
  slices->count = count;
  slices->per = (slices->jobs.size() + count - 1) / count;
  receiving::DecryptMemo* target = &memo;
  for (size_t h = 1; h < count; ++h) {
    platform::DispatchQueue::global()->async([slices, target] { openSlices(*slices, target, true); });
  }
  openSlices(*slices, target, false);
  std::unique_lock lock(slices->mutex);
  slices->finished.wait(lock, [&] { return slices->done == slices->taken; });
}

// Keys looked up once per page: a page mostly holds a few peers' or one group's messages.
struct PageKeys {
  QHash<QString, ContactPtr> contacts;
  QHash<QString, QString> keys;
  QHash<QString, std::shared_ptr<PQEncryptKey>> pqKeys;
};

// The key of a group envelope on a topic "chatroom/<id>/...": the group's own key of its version
// (the servicer's cache first), or the key table's group key; empty when none.
QString groupJobKey(DNMRIMMessageReceiveServicer& servicer, PageKeys& known, const QString& topic, const Sealed& sealed,
                    database::Connection& db) {
  const QStringList parts = DNMRIMMessageReceiveServicer::splitTopic(topic);
  bool numeric = false;
  const qint64 groupId = parts.size() > 1 ? parts.at(1).toLongLong(&numeric) : 0;
  if (!numeric) return QString();
  if (sealed.code == kCodeGroupKey) {
    const QString name = QStringLiteral("g/%1/%2").arg(groupId).arg(sealed.keyId);
    auto it = known.keys.constFind(name);
    if (it == known.keys.constEnd()) {
      QString key = servicer.getGroupEncryptKeyCache(groupId, sealed.keyId);
      if (key.isEmpty()) {
        GroupInfo group;
        group.groupId = groupId;
        key = group.getGroupEncryptWithHashId(sealed.keyId, db);
      }
      it = known.keys.insert(name, key);
    }
    return *it;
  }
  if (sealed.code == kCodeKeyTableGroup) return HashKey::getGroupAESByGroupId(groupId);
  return QString();
}

// Fills in the key of a one-to-one envelope from the peer's contact row: its message key by role,
// or its complete post-quantum secrets. False when the job has no key to open it with.
bool addPeerJobKey(PageKeys& known, const QJsonObject& payload, const QString& sender, const QString& account,
                   const Sealed& sealed, Job& job, database::Connection& db) {
  if (payload.contains(QStringLiteral("group_id"))) return false;
  const bool selfSent = sender == account;
  QString receiver = stringExistForKey(payload, QStringLiteral("receiver"));
  if (receiver.isNull()) receiver = sender;
  const QString peer = selfSent ? receiver : sender;
  if (peer.isEmpty()) return false;
  auto contact = known.contacts.constFind(peer);
  if (contact == known.contacts.constEnd()) contact = known.contacts.insert(peer, Contact::readByAccountName(peer, db));
  if (!*contact) return false;
  if (sealed.code == kCodePeerKey) {
    const int role = selfSent ? HashKey::kRoleEncode : HashKey::kRoleDecode;
    const QString name =
        QStringLiteral("p/%1/%2/%3").arg(role).arg(sealed.keyId).arg((*contact)->contactId().value_or(0));
    auto it = known.keys.constFind(name);
    if (it == known.keys.constEnd()) {
      const HashKeyPtr key = HashKey::getHashKeyFromKeyTableByType(role, sealed.keyId, (*contact)->contactId(), &db);
      it = known.keys.insert(name, key ? key->key : QString());
    }
    job.key = *it;
    return !job.key.isEmpty();
  }
  if (sealed.code == kCodePostQuantum) {
    const QString name = QStringLiteral("%1/%2").arg(sealed.keyId).arg((*contact)->accountName);
    auto it = known.pqKeys.constFind(name);
    if (it == known.pqKeys.constEnd()) {
      auto pqKey = std::make_shared<PQEncryptKey>();
      pqKey->getContactPQKeyWithContactName((*contact)->accountName, sealed.keyId, db);
      const bool complete = !pqKey->ecdhSecret.isEmpty() && !pqKey->kemSecret.isEmpty() && pqKey->contactVersion != 0 &&
                            pqKey->selfVersion != 0;
      it = known.pqKeys.insert(name, complete ? pqKey : nullptr);
    }
    job.pqKey = *it;
    return static_cast<bool>(job.pqKey);
  }
  return false;
}

}  // namespace

QString receiving::pqKeyIdentity(const PQEncryptKey& key) {
  return QStringLiteral("pq/%1/%2/%3/%4")
      .arg(key.ecdhSecret, key.kemSecret)
      .arg(key.selfVersion)
      .arg(key.contactVersion);
}

QString DNMRIMMessageReceiveServicer::openCipher(const QString& cipher, const QString& contentKey, const QString& key) {
  if (std::optional<QString> ahead = decryptMemo_.take(cipher, contentKey, key)) return *ahead;
  return HashKey::decodeStr(cipher, contentKey, key);
}

void DNMRIMMessageReceiveServicer::preparePage(const engine::FetchedPage& page, const QString& topic) {
  const auto route = engine::receiveRouteForTopic(topic);
  if (!route || (*route != engine::ReceiveRoute::MessageBox && *route != engine::ReceiveRoute::ChatRoomMessageBox))
    return;
  decryptMemo_.startPage();
  const QString account = userName();
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account);
  if (!pool) return;

  std::vector<Job> jobs;
  jobs.reserve(static_cast<size_t>(page.size()));
  pool->inDatabase([&](database::Connection& db) {
    PageKeys known;
    for (const GetMessageResultPtr& record : page) {
      if (!record) continue;
      const QJsonObject& payload = record->payload;
      const std::optional<Sealed> sealed = sealedPart(payload);
      if (!sealed) continue;
      const QString sender = stringExistForKey(payload, QStringLiteral("user_id"));
      if (sender.isEmpty()) continue;
      Job job{sealed->cipher, sealed->contentKey, QString(), nullptr};

      if (*route == engine::ReceiveRoute::ChatRoomMessageBox) {
        job.key = groupJobKey(*this, known, record->topic, *sealed, db);
        if (!job.key.isEmpty()) jobs.push_back(std::move(job));
        continue;
      }
      if (addPeerJobKey(known, payload, sender, account, *sealed, job, db)) jobs.push_back(std::move(job));
    }
  });
  // The ciphers run after the pool's handle is given back.
  openAll(std::move(jobs), decryptMemo_);
}
