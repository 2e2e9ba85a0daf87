#pragma once
// The state DNMRPostServicer's three sources share: the two memory caches and the download table,
// each guarded by the one lock (none of them is held across a call out), and the servicer state.
#include <QCache>
#include <QHash>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/api/HttpHelper.h"
#include "core/posts/DNMRPostServicer.h"

namespace posts::servicer {

// A picture or thumbnail in a temporary file up to this size is read before the call returns; a
// larger file is read off the caller and answered on the GUI thread.
constexpr qint64 kSynchronousReadLimit = qint64(4) * 1024 * 1024;

inline constexpr char kTraceTag[] = "TRACE_DNMRPostServicer";
inline constexpr char kDeallocLog[] = "TRACE_Servicer_Dealloc %s";

// A creator id and an object id that can name a storage path and a temporary file: a positive
// number, and letters, digits, "_" and "-" only.
bool isStorableObjectID(const QString& objectID);

}  // namespace posts::servicer

struct DNMRPostServicer::Impl {
  mutable std::mutex lock;
  std::atomic<qint32> state{kStateCreated};
  QCache<QString, QByteArray> dataMemoryCache{kMemoryCacheCount};
  QCache<QString, posts::PostPtr> postMemoryCache{kMemoryCacheCount};
  // Posts fetched for a window about to open them, by note id.
  QHash<qint64, posts::PostPtr> fetchedForOpening;
  QHash<QString, std::shared_ptr<api::DataTask>> downloadJobMap;
  // Who waits for each running download: a newer request for the same key takes over the
  // earlier requests' waiters, so none of them waits for an answer that never comes.
  QHash<QString, QList<api::DataCompletion>> downloadWaiters;

  std::optional<QByteArray> cachedData(const QString& key) const {
    std::lock_guard guard(lock);
    if (const QByteArray* data = dataMemoryCache.object(key)) return *data;
    return std::nullopt;
  }
  void cacheData(const QString& key, const QByteArray& data) {
    std::lock_guard guard(lock);
    dataMemoryCache.insert(key, new QByteArray(data));
  }
  // Every running download, out of the table.
  QList<std::shared_ptr<api::DataTask>> takeDownloads() {
    std::lock_guard guard(lock);
    QList<std::shared_ptr<api::DataTask>> tasks = downloadJobMap.values();
    downloadJobMap.clear();
    downloadWaiters.clear();
    return tasks;
  }
};
