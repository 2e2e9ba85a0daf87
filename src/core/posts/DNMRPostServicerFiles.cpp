// Post files of DNMRPostServicer: fetched from the post storage, unpacked from their password zip,
// cached in memory and in temporary files named by the cache key, and copied for opening.
//
// The post storage is a public object store: downloads carry none of the account's headers
// (no authorization, device or client values). Archives are read in memory with the safe unzip,
// never extracted by their own names.
#include <zip.h>

#include <QFileInfo>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/DNMRPostServicerImpl.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

namespace {

using filetransfer::ZipPacking;
namespace caps = filetransfer::archivecaps;
namespace ps = posts::servicer;

// What downloaded bytes are, read from the archive's directory alone.
enum class Shape { NotArchive, OneFile, Unsafe };

// Judges an archive before anything is unpacked, by its entry count and the entry's name. Bytes
// that don't open as an archive are a case of their own, since callers may hand those out as they
// came.
Shape archiveShape(const QByteArray& data) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads it in place, so `data` must outlive the
  // archive handle.
  zip_source_t* source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    // A failed open leaves the source with us. After a successful one the archive owns it, and
    // zip_discard() below releases both.
    if (source) zip_source_free(source);
    return Shape::NotArchive;
  }
  // Starts from the refusing answer: an archive with no entry, with two or more, or with an
  // unreadable name keeps it.
  Shape shape = Shape::Unsafe;
  if (zip_get_num_entries(archive, 0) == 1) {
    const char* raw = zip_get_name(archive, 0, ZIP_FL_ENC_GUESS);
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    // "photo.jpg" passes; "a/photo.jpg", "..\photo.jpg" and a folder entry such as "pics/" don't.
    const bool bare = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
                      !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    if (bare) shape = Shape::OneFile;
  }
  // Closes without writing anything back.
  zip_discard(archive);
  return shape;
}

// What the file inside gives: its bytes; nothing with `refused` set when the archive must not be
// handed out at all (not one bare file, or beyond the cap); nothing otherwise when it does not
// unpack (wrong password, damaged).
std::optional<QByteArray> unpack(const QByteArray& zipData, const QString& zipPassword, qint64 cap, bool* refused) {
  // Cleared first, so the caller never reads a value left from before. It may be null when the
  // caller doesn't need to tell the two kinds of failure apart.
  if (refused) *refused = false;
  if (zipData.isEmpty()) {
    DLogError("%s fail: zipData nil", "unzipData");
    return std::nullopt;
  }
  const Shape shape = archiveShape(zipData);
  if (shape == Shape::Unsafe) {
    DLogError("%s unzip fail", "unzipData");
    if (refused) *refused = true;
    return std::nullopt;
  }
  // Keeps this value when the bytes are no archive, which makes that case an ordinary failure and
  // not a refusal.
  ZipPacking::Unzip outcome = ZipPacking::Unzip::Failed;
  std::optional<QByteArray> data =
      shape == Shape::OneFile ? ZipPacking::unzipData(zipData, zipPassword, cap, &outcome) : std::nullopt;
  if (!data) {
    DLogError("%s unzip fail", "unzipData");
    // Of the failures in unpacking, only going beyond the cap refuses the bytes; a wrong password
    // leaves `refused` false.
    if (refused) *refused = outcome == ZipPacking::Unzip::TooLarge;
  }
  return data;
}

// The bytes a picture request hands out: unpacked with the password, else as downloaded.
std::optional<QByteArray> imageBytes(const QByteArray& downloaded, const QString& zipPassword) {
  // Without a password the bytes are not examined as an archive at all.
  if (zipPassword.isEmpty()) return downloaded;
  bool refused = false;
  if (std::optional<QByteArray> data = unpack(downloaded, zipPassword, caps::kImage, &refused)) return data;
  // Refused archives must stop here, or the line below would hand out the very bytes that unpack()
  // turned down.
  if (refused) return std::nullopt;
  return downloaded;
}

// Writes the local copy to `path`, streamed from the archive when it unpacks; false when nothing
// was written.
bool writeCopy(const QByteArray& downloaded, const QString& zipPassword, const QString& path) {
  // Same rules as imageBytes(), but with the file cap in place of the picture cap, and written
  // straight to disk so that a large file isn't held unpacked in memory.
  if (!zipPassword.isEmpty()) {
    const Shape shape = archiveShape(downloaded);
    if (shape == Shape::Unsafe) {
      DLogError("%s unzip fail", "unzipData");
      return false;
    }
    if (shape == Shape::OneFile) {
      const ZipPacking::Unzip outcome = ZipPacking::unzipDataToFile(downloaded, zipPassword, caps::kFile, path);
      if (outcome == ZipPacking::Unzip::Done) return true;
      DLogError("%s unzip fail", "unzipData");
      // Beyond the cap nothing is saved in its place. Other failures go on to save the download as
      // it came.
      if (outcome == ZipPacking::Unzip::TooLarge) return false;
    }
  }
  return DNMRMediaFileManager::instance().saveData(downloaded, path, true);
}

// The storage address of the file; none (logged) for ids that cannot name it or without a host.
std::optional<QString> storageURL(const QString& objectID, std::optional<qint64> creatorID, const char* operation) {
  // Missing ids are an ordinary case and end without a log line; ids that are present but
  // malformed are logged below.
  if (objectID.isEmpty() || !creatorID) return std::nullopt;
  if (*creatorID <= 0 || !ps::isStorableObjectID(objectID)) {
    DLogError("%s refused: not a post file id", operation);
    return std::nullopt;
  }
  const QString domain = api::DomainConfig::instance().awsS3PostDomain();
  if (domain.isEmpty()) {
    DLogError("%s refused: no post storage", operation);
    return std::nullopt;
  }
  // Creator 42 and object "ab_1" give the path "/42/ab_1" on the storage host.
  return api::url::httpsUrl(domain, QLatin1Char('/') + api::url::pathSegment(QString::number(*creatorID)) +
                                        QLatin1Char('/') + api::url::pathSegment(objectID));
}

QString errorText(const std::optional<platform::Error>& error) {
  return error ? error->description() : QStringLiteral("(null)");
}

// The transport's code when there is an error, else the HTTP status, so a reply such as 404 shows
// up in the log.
long errorCode(const std::optional<platform::Error>& error, const api::HttpResponse& response) {
  return error ? long(error->code) : long(response.statusCode);
}

// An empty body counts as a failure even with status 200, so no empty file is cached or copied.
bool isGoodReply(const api::ReplyData& reply, const api::HttpResponse& response,
                 const std::optional<platform::Error>& error) {
  return !error && response.statusCode == 200 && reply.bytes && !reply.bytes->isEmpty();
}

}  // namespace

// Uses the picture cap. A refused archive and one that doesn't unpack both come back as nothing.
std::optional<QByteArray> DNMRPostServicer::unzipData(const QByteArray& zipData, const QString& zipPassword) const {
  return unpack(zipData, zipPassword, caps::kImage, nullptr);
}

// Callbacks are queued per key, apart from the task. If a picture request is followed by a copy
// request for the same file, the first task is cancelled, both callbacks wait on the second, and
// both receive its reply, each handling it in its own way.
void DNMRPostServicer::startDownload(const QString& key, const QString& url, api::DataCompletion done) {
  std::weak_ptr<DNMRPostServicer> weak = weak_from_this();
  // Lets the completion recognise its own task. It is weak because the task holds the completion,
  // and a strong pointer would keep the two alive forever. It is filled before resume(), so the
  // completion finds it set.
  auto self = std::make_shared<std::weak_ptr<api::DataTask>>();
  auto task = api::HttpHelper::createDataTaskWithMethod(
      api::kHttpGet, url, api::HeaderMap(), QVariant(), api::kContentJson, api::kReplyRaw, api::kLogAlways,
      [weak, self, key](const api::ReplyData& reply, const api::HttpResponse& response,
                        const std::optional<platform::Error>& error) {
        const auto servicer = weak.lock();
        if (!servicer) return;
        QList<api::DataCompletion> waiters;
        {
          std::lock_guard guard(servicer->d_->lock);
          const auto it = servicer->d_->downloadJobMap.constFind(key);
          // Only the task still listed under the key may take the waiters. A cancelled one finds a
          // newer task there, or no entry after a stop, and leaves with an empty list.
          if (it != servicer->d_->downloadJobMap.constEnd() && it.value() == self->lock()) {
            servicer->d_->downloadJobMap.remove(key);
            waiters = servicer->d_->downloadWaiters.take(key);
          }
        }
        // A superseded task answers no one: its waiters went to the newer one. The stop drops them.
        for (const api::DataCompletion& waiter : waiters)
          if (waiter) waiter(reply, response, error);
      });
  *self = task;
  std::shared_ptr<api::DataTask> previous;
  {
    // The swap of the task and the new waiter go in under one lock; otherwise the old task could
    // finish in between and answer with the table half changed.
    std::lock_guard guard(d_->lock);
    previous = d_->downloadJobMap.take(key);
    d_->downloadJobMap.insert(key, task);
    d_->downloadWaiters[key].append(std::move(done));
  }
  // Outside the lock, because the cancelled task's completion takes the same lock.
  if (previous) previous->cancel();
  task->resume();
}

// Tries the memory cache, then the temporary file, then the storage. The first two hold bytes that
// imageBytes() has already dealt with, so the password matters only for a download.
void DNMRPostServicer::getPostFileImageData(const QString& objectID, std::optional<qint64> creatorID,
                                            const QString& zipPassword, DataCallback callBack) {
  const std::optional<QString> url = storageURL(objectID, creatorID, "getPostFileImageData");
  if (!url) {
    if (callBack) callBack(std::nullopt);
    return;
  }
  const QString key = createCacheKey(objectID, *creatorID);
  if (const std::optional<QByteArray> data = d_->cachedData(key)) {
    if (callBack) callBack(data);
    return;
  }
  const QString path = DNMRMediaFileManager::getTempPathForFileName(key);
  const QFileInfo file(path);
  if (!path.isEmpty() && file.isFile()) {
    // A small file that can't be read falls through to the download at the end.
    if (file.size() <= ps::kSynchronousReadLimit) {
      if (const std::optional<QByteArray> data = DNMRMediaFileManager::instance().getDatabyPath(path)) {
        d_->cacheData(key, *data);
        if (callBack) callBack(data);
        return;
      }
    } else {
      // Held weakly, so a queued read doesn't keep the servicer alive.
      std::weak_ptr<DNMRPostServicer> weak = weak_from_this();
      platform::DispatchQueue::global()->async([weak, key, path, url = *url, zipPassword, callBack] {
        const auto self = weak.lock();
        const std::optional<QByteArray> data =
            self ? DNMRMediaFileManager::instance().getDatabyPath(path) : std::nullopt;
        // An unreadable file is downloaded again. With the servicer gone there is no download, and
        // the callback gets nothing, on the main queue.
        if (self && !data) {
          self->downloadImageData(key, url, zipPassword, callBack);
          return;
        }
        if (self) self->d_->cacheData(key, *data);
        platform::DispatchQueue::main()->async([callBack, data] {
          if (callBack) callBack(data);
        });
      });
      return;
    }
  }
  downloadImageData(key, *url, zipPassword, callBack);
}

// Also entered from the global queue after a failed file read, so it must not count on the GUI
// thread.
void DNMRPostServicer::downloadImageData(const QString& key, const QString& url, const QString& zipPassword,
                                         DataCallback callBack) {
  std::weak_ptr<DNMRPostServicer> weak = weak_from_this();
  startDownload(key, url,
                [weak, key, zipPassword, callBack](const api::ReplyData& reply, const api::HttpResponse& response,
                                                   const std::optional<platform::Error>& error) {
                  std::optional<QByteArray> kept;
                  if (isGoodReply(reply, response, error)) {
                    // What is kept is the unpacked form, so later hits in memory or on disk need
                    // no second unpacking. A refused archive is neither cached nor saved.
                    kept = imageBytes(*reply.bytes, zipPassword);
                    if (kept) {
                      const QString path = DNMRMediaFileManager::getTempPathForFileName(key);
                      if (!path.isEmpty()) DNMRMediaFileManager::instance().saveData(*kept, path, true);
                      // The save's result isn't looked at: the callback gets the bytes even when
                      // no file was written.
                      if (const auto self = weak.lock()) self->d_->cacheData(key, *kept);
                    }
                  } else {
                    DLogError("%s error:%@ errorState:%ld", "getPostFileImageData", errorText(error),
                              errorCode(error, response));
                  }
                  platform::DispatchQueue::main()->async([callBack, kept] {
                    if (callBack) callBack(kept);
                  });
                });
}

// Looks only for an existing copy on disk; bytes in the memory cache are not used, so a first copy
// is downloaded even after the picture was shown.
void DNMRPostServicer::getPostFileTempPathURL(const QString& objectID, std::optional<qint64> creatorID,
                                              const QString& zipPassword, const QString& fileName,
                                              URLCallback callBack) {
  const std::optional<QString> url = storageURL(objectID, creatorID, "getPostFileTempPathURL");
  if (!url) {
    if (callBack) callBack(std::nullopt);
    return;
  }
  // The same key as for picture requests, so both kinds share one running download per file.
  const QString key = createCacheKey(objectID, *creatorID);
  QString path = DNMRMediaFileManager::getPostTempPathForFileName(fileName, key);
  if (path.isEmpty()) {
    if (callBack) callBack(std::nullopt);
    return;
  }
  // The picture bytes of the same file are kept under the folder's name: they give way to it
  // (they can be fetched again), or no copy could ever be made.
  const QString bytesPath = DNMRMediaFileManager::getTempPathForFileName(key);
  // The path is asked for a second time once the file that stood in the folder's place is gone.
  if (QFileInfo(bytesPath).isFile() && QFile::remove(bytesPath))
    path = DNMRMediaFileManager::getPostTempPathForFileName(fileName, key);
  // A copy made earlier is returned as it is, before this call returns.
  if (QFileInfo(path).isFile()) {
    if (callBack) callBack(QUrl::fromLocalFile(path));
    return;
  }
  startDownload(key, *url,
                [zipPassword, path, callBack](const api::ReplyData& reply, const api::HttpResponse& response,
                                              const std::optional<platform::Error>& error) {
                  std::optional<QUrl> result;
                  if (isGoodReply(reply, response, error)) {
                    // The URL is set only after the copy is written, so a callback that gets one
                    // can open the file.
                    if (writeCopy(*reply.bytes, zipPassword, path)) result = QUrl::fromLocalFile(path);
                  } else {
                    if (error) DLogError("%@ error %@", QString::fromLatin1(ps::kTraceTag), error->description());
                    DLogError("%s error:%@ status code %ld", "getPostFileTempPathURL", errorText(error),
                              errorCode(error, response));
                  }
                  platform::DispatchQueue::main()->async([callBack, result] {
                    if (callBack) callBack(result);
                  });
                });
}
