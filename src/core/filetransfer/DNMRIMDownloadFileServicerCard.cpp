// Card attachments of DNMRIMDownloadFileServicer: kanban card files and covers, board covers,
// chat wallpapers, fetched by object key from the v2 file store and kept as received.
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/HttpHelper.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace filetransfer {

namespace {

const QString kCardTag = QStringLiteral("TRACE_DNMRIMDownloadFileServicer+CardFile");
constexpr int kLogBytes = api::kLogUnlessOk;
constexpr int kLogFileURL = api::kLogAlways;

}  // namespace

// Gives a readable key: user "u", file key "a/b" and creator 7 make "CARD_FILE_CACHE_u_a_b_7". An
// absent creator is written as 0, so it shares its key with creator 0. The caches and the job map
// in this file use cardFile_storageName instead.
QString DNMRIMDownloadFileServicer::cardFile_createCacheKey(const QString& fileKey,
                                                            std::optional<qint64> creatorID) const {
  QString flat = fileKey;
  flat.replace(QLatin1Char('/'), QLatin1Char('_'));
  return platform::stringWithFormat("CARD_FILE_CACHE_%@_%@_%@", userName(), flat,
                                    QString::number(creatorID.value_or(0)));
}

// One name serves as the file name on disk, the memory cache key and the download job key. The
// user name is part of it, so two accounts never share an entry. An absent creator and creator 0
// give the same name.
QString DNMRIMDownloadFileServicer::cardFile_storageName(const QString& fileKey,
                                                         std::optional<qint64> creatorID) const {
  // The parts as a JSON array: unlike the cache key's flattened text, no two different parts
  // ("a/b" and "a_b") give the same input to the hash.
  const QJsonArray parts{userName(), fileKey, QString::number(creatorID.value_or(0))};
  // The order of the parts and the compact form are part of the name: after a change to either,
  // files saved earlier would no longer be found.
  const QByteArray digest =
      QCryptographicHash::hash(QJsonDocument(parts).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
  return QStringLiteral("CARD_FILE_CACHE_") + QString::fromLatin1(digest.toHex());
}

// Only computes the path and does not look whether the file is there. The result may be empty,
// which the two fetching methods test for.
QString DNMRIMDownloadFileServicer::cardFile_localPath(const QString& fileKey, std::optional<qint64> creatorID) const {
  return DNMRMediaFileManager::getTempPathForFileName(cardFile_storageName(fileKey, creatorID));
}

// The creator has no part in the address; it only keeps local copies apart. The key "x/y" becomes
// the path "/x/y".
QString DNMRIMDownloadFileServicer::getDownloadURLString(const QString& fileKey, std::optional<qint64> /*creatorId*/) {
  // Each segment is escaped on its own so that the key's slashes stay path separators.
  QStringList segments;
  for (const QString& segment : fileKey.split(QLatin1Char('/'))) segments << api::url::pathSegment(segment);
  return api::url::httpsUrl(api::DomainConfig::instance().awsS3ServerV2Domain(),
                            QStringLiteral("/") + segments.join(QLatin1Char('/')));
}

// Looks in memory, then on disk, then asks the server. An empty key and both kinds of local hit
// answer before this method returns, while a download answers later on the main queue, so callers
// must cope with both orders.
void DNMRIMDownloadFileServicer::cardFile_getFileData(const QString& fileKey, std::optional<qint64> creatorID,
                                                      CardDataCallback callBack) {
  if (fileKey.isEmpty()) {
    if (callBack) callBack(std::nullopt);
    return;
  }
  const QString storageKey = cardFile_storageName(fileKey, creatorID);
  {
    std::lock_guard lock(mutex_);
    if (const QByteArray* cached = cardDataMemoryCache_.object(storageKey)) {
      // Copied because the cache owns the stored array and may delete it when a later insert needs
      // room.
      const QByteArray data = *cached;
      if (callBack) callBack(data);
      return;
    }
  }
  const QString path = DNMRMediaFileManager::getTempPathForFileName(storageKey);
  if (!path.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(path)) {
    // A file that exists but cannot be read falls through to the download, which writes it anew.
    if (const std::optional<QByteArray> data = DNMRMediaFileManager::instance().getDatabyPath(path)) {
      {
        // The lock covers the insert alone, so other threads are not held up by the disk read. The
        // cache takes ownership of the new array.
        std::lock_guard lock(mutex_);
        cardDataMemoryCache_.insert(storageKey, new QByteArray(*data));
      }
      if (callBack) callBack(data);
      return;
    }
  }
  // The written flag is ignored here: the caller wants the bytes and gets them even when they
  // could not be saved.
  cardFile_download(fileKey, storageKey, kLogBytes, true,
                    [callBack](const std::optional<QByteArray>& data, bool /*written*/) {
                      platform::DispatchQueue::main()->async([callBack, data] {
                        if (callBack) callBack(data);
                      });
                    });
}

// Answers with a local file URL rather than bytes. Because the storage name is shared, a file
// saved by cardFile_getFileData for the same key and creator is found here without a download.
void DNMRIMDownloadFileServicer::cardFile_getFileTempPathURL(const QString& fileKey, std::optional<qint64> creatorID,
                                                             const QString& /*fileName*/, CardFileCallback callBack) {
  // Unlike cardFile_getFileData, this call turns down an absent creator; a creator of 0 passes.
  if (fileKey.isEmpty() || !creatorID) {
    if (callBack) callBack(std::nullopt);
    return;
  }
  const QString storageKey = cardFile_storageName(fileKey, creatorID);
  const QString path = DNMRMediaFileManager::getTempPathForFileName(storageKey);
  // Without a path a download could not be saved, so no request is made.
  if (path.isEmpty()) {
    if (callBack) callBack(std::nullopt);
    return;
  }
  if (DNMRMediaFileManager::checkFileExistByPath(path)) {
    if (callBack) callBack(QUrl::fromLocalFile(path));
    return;
  }
  // The bytes stay out of the memory cache since only the file is asked for; a later
  // cardFile_getFileData loads them from disk.
  cardFile_download(fileKey, storageKey, kLogFileURL, false,
                    [callBack, path](const std::optional<QByteArray>& /*data*/, bool written) {
                      // The URL depends on the save and not on the reply: a good body that could
                      // not be written still answers with nothing.
                      const std::optional<QUrl> url =
                          written ? std::optional<QUrl>(QUrl::fromLocalFile(path)) : std::nullopt;
                      platform::DispatchQueue::main()->async([callBack, url] {
                        if (callBack) callBack(url);
                      });
                    });
}

// Fetches the key, saves the bytes under storageKey and reports both the bytes and whether the
// save worked. The newest request for a key wins, cancelling the one before it. The done function
// runs directly in the reply handler, which is why both callers move on to the main queue.
void DNMRIMDownloadFileServicer::cardFile_download(
    const QString& fileKey, const QString& storageKey, int logCondition, bool cacheInMemory,
    std::function<void(const std::optional<QByteArray>& data, bool written)> done) {
  std::weak_ptr<DNMRIMDownloadFileServicer> weak = weak_from_this();
  // The handler has to recognise its own task, which does not exist until the create call returns,
  // so it gets an empty box that is filled just afterwards. The box holds a weak pointer, as a
  // strong one would let the task and its handler keep each other alive.
  auto task = std::make_shared<std::weak_ptr<api::DataTask>>();
  auto created = api::HttpHelper::createDataTaskWithMethod(
      api::kHttpGet, getDownloadURLString(fileKey, std::nullopt), api::AccountSysAPI::getDefaultHeaders(), QVariant(),
      api::kContentJson, api::kReplyRaw, logCondition,
      [weak, task, storageKey, cacheInMemory, done](const api::ReplyData& reply, const api::HttpResponse& response,
                                                    const std::optional<platform::Error>& error) {
        // If the servicer is gone, the job map and memory cache are skipped, but the file is still
        // saved and done is still called.
        const auto self = weak.lock();
        if (self) {
          std::lock_guard lock(self->mutex_);
          // Only this download's own entry: a newer one for the key may have replaced it.
          const auto it = self->cardDownloadJobMap_.constFind(storageKey);
          if (it != self->cardDownloadJobMap_.constEnd() && it.value() == task->lock())
            self->cardDownloadJobMap_.remove(storageKey);
        }
        // Stays empty unless the status is exactly 200 and the body has bytes. A 200 with an empty
        // body therefore counts as a failure and is logged with its status.
        std::optional<QByteArray> result;
        bool written = false;
        if (error) {
          DLogError("%@ error %@", kCardTag, error->description());
        } else if (response.statusCode == 200 && reply.bytes && !reply.bytes->isEmpty()) {
          result = *reply.bytes;
          const QString path = DNMRMediaFileManager::getTempPathForFileName(storageKey);
          written = !path.isEmpty() && DNMRMediaFileManager::instance().saveData(*result, path, true);
          if (self && cacheInMemory) {
            std::lock_guard lock(self->mutex_);
            self->cardDataMemoryCache_.insert(storageKey, new QByteArray(*result));
          }
        } else {
          DLogError("%@ error status code %ld", kCardTag, long(response.statusCode));
        }
        done(result, written);
      });
  *task = created;
  std::shared_ptr<api::DataTask> previous;
  {
    std::lock_guard lock(mutex_);
    // The old job is swapped for the new one under a single lock, so no other thread sees the key
    // without a job in between.
    previous = cardDownloadJobMap_.take(storageKey);
    cardDownloadJobMap_.insert(storageKey, created);
  }
  // Cancelled after the lock is released, because the reply handler takes the same mutex.
  if (previous) previous->cancel();
  // Started last, when the box and the map entry are both set, so that even a very quick reply
  // finds them.
  created->resume();
}

}  // namespace filetransfer
