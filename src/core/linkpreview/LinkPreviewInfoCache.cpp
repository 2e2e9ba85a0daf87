/*
 * Keeps link previews per account in two layers, a memory cache bounded by cost and a database row
 * that outlasts it. Reads try memory first and refill it from the row; writes change memory at
 * once and then the database. The mutex guards the memory only and is not held during database
 * work, so a slow query does not hold up a lookup in memory. Records are shared as pointers to
 * const, so one already handed out stays valid after it is evicted.
 */
#include "core/linkpreview/LinkPreviewInfoCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMutexLocker>

#include "core/database/DataBaseManager.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"

namespace {

constexpr qint64 kMemoryBudget = 32 * 1024 * 1024;

// The line break keeps pairs apart that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc".
QString memoryKey(const QString& accountName, const QString& key) {
  return accountName + QLatin1Char('\n') + key;
}

// A flat 1024 stands for the texts: a 144x144 picture at 4 bytes a pixel costs 1024 + 82944 =
// 83968. The clamp matters because QCache discards at once an object that costs more than its
// maximum.
int costOf(const LinkPreviewInfo& info) {
  return int(std::min<qint64>(1024 + info.image.sizeInBytes(), kMemoryBudget));
}

}  // namespace

LinkPreviewInfoCache::LinkPreviewInfoCache() {
  memory_.setMaxCost(kMemoryBudget);
}

LinkPreviewInfoCache& LinkPreviewInfoCache::instance() {
  static LinkPreviewInfoCache cache;
  return cache;
}

QString LinkPreviewInfoCache::keyForUrl(const QUrl& url) {
  // Hashes the encoded link as it stands, so links that differ only in a fragment or a final slash
  // have separate records.
  return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
}

LinkPreviewInfoPtr LinkPreviewInfoCache::getLinkPreviewInfoFromCache(const QString& accountName, const QString& key) {
  if (key.isEmpty() || accountName.isEmpty()) return nullptr;
  // Needed for a lookup too, as QCache reorders its entries on access. The shared pointer is
  // copied under the lock, because `found` points into the cache and could be evicted afterwards.
  QMutexLocker lock(&mutex_);
  const LinkPreviewInfoPtr* found = memory_.object(memoryKey(accountName, key));
  return found ? *found : nullptr;
}

LinkPreviewInfoPtr LinkPreviewInfoCache::readLinkPreviewInfo(const QString& accountName, const QString& key) {
  if (auto kept = getLinkPreviewInfoFromCache(accountName, key)) return kept;
  if (key.isEmpty() || accountName.isEmpty()) return nullptr;
  auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName);
  if (!pool) return nullptr;
  LinkPreviewInfoPtr info;
  pool->inDatabase([&](database::Connection& db) { info = readRow(db, key); });
  if (info) {
    QMutexLocker lock(&mutex_);
    // The cache owns this heap copy of the pointer and deletes it on eviction or replacement.
    memory_.insert(memoryKey(accountName, key), new LinkPreviewInfoPtr(info), costOf(*info));
  }
  return info;
}

bool LinkPreviewInfoCache::setLinkPreviewInfoToCache(const QString& accountName, const LinkPreviewInfoPtr& info,
                                                     const QString& key) {
  if (key.isEmpty() || accountName.isEmpty()) return false;
  {
    QMutexLocker lock(&mutex_);
    // A null info means removal, here from memory and below from the database.
    if (info)
      memory_.insert(memoryKey(accountName, key), new LinkPreviewInfoPtr(info), costOf(*info));
    else
      memory_.remove(memoryKey(accountName, key));
  }
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  bool written = false;
  if (queue) {
    queue->inDatabase([&](database::Connection& db) {
      written = info ? writeRow(db, *info, key) : db.executeUpdate(QString::fromLatin1(kDeleteSQL), {key});
    });
  }
  // A failed write leaves the change in memory, so a new record is still served until it is
  // evicted or cleared.
  if (!written) DLogWarn("write Link Preview Cache to disk fail");
  return written;
}

bool LinkPreviewInfoCache::writeRow(database::Connection& db, const LinkPreviewInfo& info, const QString& key) {
  // The picture is not stored: a preview read back shows none and reserves no room for one.
  return db.executeUpdate(
      QString::fromLatin1(kReplaceSQL),
      {key, info.webDescription, info.title, info.imageURL.toString(QUrl::FullyEncoded), info.canonicalUrl,
       info.finalUrl.toString(QUrl::FullyEncoded), double(QDateTime::currentSecsSinceEpoch())});
}

LinkPreviewInfoPtr LinkPreviewInfoCache::readRow(database::Connection& db, const QString& key) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kSelectSQL), {key});
  std::shared_ptr<LinkPreviewInfo> info;
  if (rs.next()) {
    info = std::make_shared<LinkPreviewInfo>();
    info->webDescription = rs.stringForColumn(QStringLiteral("webDescription"));
    info->title = rs.stringForColumn(QStringLiteral("title"));
    // Links are stored fully encoded and so in plain ASCII, which makes the Latin-1 conversion
    // lossless.
    info->imageURL = QUrl::fromEncoded(rs.stringForColumn(QStringLiteral("imageURL")).toLatin1());
    info->canonicalUrl = rs.stringForColumn(QStringLiteral("canonicalUrl"));
    info->finalUrl = QUrl::fromEncoded(rs.stringForColumn(QStringLiteral("finalUrl")).toLatin1());
  }
  rs.close();
  return info;
}

void LinkPreviewInfoCache::clearMemory() {
  // The rows stay, so a later read finds the record again but without its picture.
  QMutexLocker lock(&mutex_);
  memory_.clear();
}
