// Broadcast media ladders: each media kind stores its files (each in an archive of its own) and
// climbs its status ladder, so that a resend continues where the last attempt stopped.
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <mutex>

#include "core/engine/BroadcastSupport.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Tag.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

using namespace engine::broadcast;

namespace {

// Set by cancelUploadFileByChat and turned back into an ordinary ladder status at the top of
// sendVideoMessageWithChat, before its switch runs.
constexpr int kStatusStopped = GroupChat::kStatusUploadCancelled;

// Upload keys of video rows stopped by the user: their running uploads end without advancing.
std::mutex& stoppedMutex() {
  static std::mutex mutex;
  return mutex;
}
// Read and changed only with stoppedMutex held, because a stop and the end of an upload can come
// from different threads.
QSet<QString>& stoppedUploads() {
  static QSet<QString> keys;
  return keys;
}
// Tests and clears the mark in one locked step, so a stop is consumed by the first upload that
// ends with this key and a second call returns false.
bool takeStopped(const QString& cacheKey) {
  std::lock_guard lock(stoppedMutex());
  return stoppedUploads().remove(cacheKey);
}

// A row whose text gives no dictionary yields an empty object, so callers see missing values
// instead of having to handle a failure.
QJsonObject mediaInfo(const BroadcastChatPtr& row) {
  return row->txtDict().value_or(QJsonObject());
}

// Merges a value into the media info and writes it with the new status.
void writeStep(const BroadcastChatPtr& row, const QString& key, const QJsonValue& value, int status) {
  // The info is read afresh and only one key is replaced, so values that later steps need, such as
  // zip_password and the other paths, survive.
  QJsonObject info = mediaInfo(row);
  info.insert(key, value);
  row->setText(MiscUtil::dictionaryToString(info));
  row->sendStatus = status;
  // Key and status go out in one update. A status that advanced without its key would make a
  // resend skip an upload whose result was never kept.
  row->updateSendStatusAndText();
}

void postProgress(double progress, const QString& uploadKey) {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kVideoConvertAndUploadProgressNotification,
      QVariant(QVariantMap{{QStringLiteral("progress"), progress}, {QStringLiteral("upload_key"), uploadKey}}), {});
}

}  // namespace

// Ladder: 0 uploads the thumbnail, 1 uploads the image, 2 publishes. Each step writes its key and
// the next status before going on, so the switch alone decides where a call enters.
void DNMRIMWebServicer::sendImageMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                 BroadcastCompletion completion) {
  const auto self = shared_from_this();
  switch (statusOf(row)) {
    case 0:
      uploadFileByChat(
          row, QStringLiteral("thumb_path"), QStringLiteral("image/jpeg"),
          [self, row, tag, completion](qint64 code, const QString& key) {
            // The upload reports 1 for success; with any other code the row's key and status are
            // not advanced here, so the same step can run again.
            if (code != 1) return fail(completion, row, code);
            writeStep(row, QStringLiteral("thumb_key"), key, 1);
            // Re-enters the ladder from the top; writeStep has just set status 1, so this call
            // lands in the image step.
            onBackground([self, row, tag, completion] { self->sendImageMessageWithChat(row, tag, completion); });
          });
      return;
    case 1:
      uploadFileByChat(row, QStringLiteral("image_path"), QStringLiteral("image/jpeg"),
                       [self, row, tag, completion](qint64 code, const QString& key) {
                         if (code != 1) return fail(completion, row, code);
                         writeStep(row, QStringLiteral("image_key"), key, 2);
                         // Status 2 has nothing left but publishing, so the row is published
                         // directly instead of passing through the switch again.
                         publishRow(self, row, tag, completion);
                       });
      return;
    case 2:
      publishRow(self, row, tag, std::move(completion));
      return;
    default:
      fail(completion, row, kBroadcastUnsupportedKind);
  }
}

// Voice and file rows: one upload, then publishing.
static void sendSingleFile(const std::shared_ptr<DNMRIMWebServicer>& self, const BroadcastChatPtr& row,
                           const DNMRIMWebServicer::TagPtr& tag, const QString& pathKey, const QString& storedKey,
                           DNMRIMWebServicer::BroadcastCompletion completion) {
  // Ladder: 0 uploads and stores the key under storedKey, 1 publishes. Callers choose the two
  // keys, for example voice_path to read the file name and voice_key to keep the result.
  switch (statusOf(row)) {
    case 0:
      self->uploadFileByChat(row, pathKey, QStringLiteral("audio/m4a"),
                             [self, row, tag, storedKey, completion](qint64 code, const QString& key) {
                               if (code != 1) return fail(completion, row, code);
                               writeStep(row, storedKey, key, 1);
                               publishRow(self, row, tag, completion);
                             });
      return;
    case 1:
      publishRow(self, row, tag, std::move(completion));
      return;
    default:
      fail(completion, row, DNMRIMWebServicer::kBroadcastUnsupportedKind);
  }
}

void DNMRIMWebServicer::sendVoiceMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                 BroadcastCompletion completion) {
  sendSingleFile(shared_from_this(), row, tag, QStringLiteral("voice_path"), QStringLiteral("voice_key"),
                 std::move(completion));
}

void DNMRIMWebServicer::sendFileMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                BroadcastCompletion completion) {
  sendSingleFile(shared_from_this(), row, tag, QStringLiteral("file_path"), QStringLiteral("file_key"),
                 std::move(completion));
}

// Ladder: 0 converts, 1 uploads the thumbnail, 2 uploads the video, 3 publishes. A stopped row is
// first given one of these statuses again, and then takes the same switch as any other row.
void DNMRIMWebServicer::sendVideoMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                 BroadcastCompletion completion) {
  const auto self = shared_from_this();
  if (statusOf(row) == kStatusStopped) {
    const QJsonObject info = mediaInfo(row);
    // True only for a value that is present as an empty string; an absent key or a value of
    // another type does not count as empty.
    const auto isEmptyText = [&info](const char* key) {
      const QJsonValue value = info.value(QString::fromLatin1(key));
      return value.isString() && value.toString().isEmpty();
    };
    // The tests follow ladder order, so the earliest empty value wins. With a video_path and a
    // thumb_key filled in but an empty video_key the status becomes 2, and the video is uploaded
    // without converting it or sending its thumbnail again.
    int status = 3;
    if (isEmptyText("video_path")) {
      status = 0;
    } else if (isEmptyText("thumb_key")) {
      status = 1;
    } else if (isEmptyText("video_key")) {
      status = 2;
    }
    row->sendStatus = status;
    row->updateSendStatus();
    // Marks left by the earlier stop are dropped before a new upload starts; otherwise that upload
    // would end as cancelled although nobody stopped it. The lock ends with this block, which
    // matters because takeStopped locks the same non-recursive mutex.
    std::lock_guard lock(stoppedMutex());
    stoppedUploads().remove(row->upload_key() + QStringLiteral("-thumb"));
    stoppedUploads().remove(row->upload_key() + QStringLiteral("-video"));
  }
  // These suffixes must match the ones cancelUploadFileByChat inserts, or a stop would not be
  // noticed when the upload ends.
  const QString thumbCacheKey = row->upload_key() + QStringLiteral("-thumb");
  const QString videoCacheKey = row->upload_key() + QStringLiteral("-video");
  switch (statusOf(row)) {
    case 0:
      // On success the conversion has already written status 1, so the call below goes on with the
      // thumbnail. Its plain failure code 0 becomes kBroadcastConversionFailed, while other codes,
      // such as the one for a conversion still running, pass through unchanged.
      convertVideoToMp4WithChat(row, [self, row, tag, completion](qint64 code) {
        if (code != 1) return fail(completion, row, code == 0 ? kBroadcastConversionFailed : code);
        self->sendVideoMessageWithChat(row, tag, completion);
      });
      return;
    case 1:
      uploadFileByChat(
          row, QStringLiteral("thumb_path"), QStringLiteral("image/jpeg"),
          [self, row, tag, completion, thumbCacheKey](qint64 code, const QString& key) {
            // The stop is tested before the result: an upload that succeeded after the user
            // stopped it must not write its key or move the row off the stopped status. Testing
            // first also uses up the mark when the upload failed.
            if (takeStopped(thumbCacheKey)) return fail(completion, row, kBroadcastUploadCancelled);
            if (code != 1) return fail(completion, row, code);
            writeStep(row, QStringLiteral("thumb_key"), key, 2);
            onBackground([self, row, tag, completion] { self->sendVideoMessageWithChat(row, tag, completion); });
          });
      return;
    case 2:
      uploadFileByChat(row, QStringLiteral("video_path"), QStringLiteral("image/jpeg"),
                       [self, row, tag, completion, videoCacheKey](qint64 code, const QString& key) {
                         if (takeStopped(videoCacheKey)) return fail(completion, row, kBroadcastUploadCancelled);
                         if (code != 1) return fail(completion, row, code);
                         writeStep(row, QStringLiteral("video_key"), key, 3);
                         publishRow(self, row, tag, completion);
                       });
      return;
    case 3:
      publishRow(self, row, tag, std::move(completion));
      return;
    default:
      fail(completion, row, kBroadcastUnsupportedKind);
  }
}

void DNMRIMWebServicer::cancelUploadFileByChat(const BroadcastChatPtr& row) {
  if (!row || kindOf(row) != GroupChat::kTypeVideo) return;
  const QString key = row->upload_key();
  // The hook is optional, and takes the same upload key that convertVideoToMp4WithChat passes to
  // the converter.
  if (const auto cancel = transfer().cancelConversion) cancel(key);
  {
    // The storage cannot stop a form already sent; the step that ends after this does not advance.
    std::lock_guard lock(stoppedMutex());
    // Both uploads are marked because this method does not know which one is running. A mark that
    // no upload picks up stays until the next send of the stopped row clears it.
    stoppedUploads().insert(key + QStringLiteral("-thumb"));
    stoppedUploads().insert(key + QStringLiteral("-video"));
  }
  // Written after the marks, so a step that ends in between finds its mark and does not write its
  // next status.
  row->sendStatus = kStatusStopped;
  row->updateSendStatus();
}

// ---------------------------------------------------------------------------------------------
// Archives, uploads, conversion, saving
// ---------------------------------------------------------------------------------------------

QString DNMRIMWebServicer::zipFileToUploadWithFilePath(const QString& filePath, const QString& password,
                                                       const QString& zipWritePath) {
  // Without a path the archive still gets a name of its own: two packs never share a file.
  const QString archivePath = zipWritePath.isEmpty()
                                  ? DNMRMediaFileManager::getTempPathForFileName(
                                        QString::fromLatin1(kBroadcastArchivePrefix) +
                                        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".zip"))
                                  : zipWritePath;
  // An empty result is this method's only failure signal; uploadFileByChat turns it into
  // kBroadcastNoArchive.
  if (archivePath.isEmpty()) return QString();
  // Anything already at the target is deleted before packing, including a file at a path the
  // caller supplied, and even if the source then turns out to be missing.
  QFile::remove(archivePath);
  if (!password.isEmpty()) DLogInfo("upload file with zip password");
  if (filePath.isEmpty() || !QFileInfo::exists(filePath)) {
    DLogInfo("%s file not exist", __func__);
    return QString();
  }
  const auto pack = transfer().packArchive;
  // A missing pack hook counts as a failed pack. Whatever a failed pack left behind is removed, so
  // no partial archive stays on disk.
  if (!pack || !pack(filePath, password, archivePath)) {
    DLogInfo("Zip file fail");
    QFile::remove(archivePath);
    return QString();
  }
  // The caller now owns the file and has to delete it; uploadFileByChat does so on both its
  // failure and completion paths.
  return archivePath;
}

void DNMRIMWebServicer::uploadFileByChat(const BroadcastChatPtr& row, const QString& mediaInfoKey,
                                         const QString& mimeType, BroadcastUploadCompletion completion) {
  // An empty archive path makes the packer choose a unique temporary name, so uploads running side
  // by side do not overwrite each other's archive.
  uploadFileByChat(row, mediaInfoKey, mimeType, QString(), std::move(completion));
}

void DNMRIMWebServicer::uploadFileByChat(const BroadcastChatPtr& row, const QString& mediaInfoKey,
                                         const QString& /*mimeType*/, const QString& zipWritePath,
                                         BroadcastUploadCompletion completion) {
  // Read before queuing, so the block can resolve file paths without asking the servicer.
  const QString account = userName();
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  auto queue = platform::DispatchQueue::create(QString::fromLatin1(kBroadcastUploadQueueLabel));
  // The block captures its own queue, which keeps the queue referenced for as long as the block
  // exists.
  queue->async([queue, row, mediaInfoKey, zipWritePath, account, completion, weak] {
    // Paired with the removal in end. Every exit below goes through end, and a new early return
    // must do so too or the row stays in the cache.
    broadcastCacheAdd(row);
    const QJsonObject info = mediaInfo(row);
    const QString fileName = info.value(mediaInfoKey).toString();
    const QString password = info.value(QStringLiteral("zip_password")).toString();
    // The account's own file is preferred, and the temporary folder is tried when that is absent.
    // An empty name leaves the source empty, which the packer refuses.
    QString source = fileName.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(fileName, account);
    if (source.isEmpty() || !QFileInfo::exists(source)) {
      source = fileName.isEmpty() ? QString() : DNMRMediaFileManager::getTempPathForFileName(fileName);
    }
    const QString archive = zipFileToUploadWithFilePath(source, password, zipWritePath);
    const auto end = [row, completion, weak](qint64 code, const QString& key) {
      broadcastCacheRemove(row);
      // The ladder writes the row after each step: not once the servicer has stopped.
      if (!runningServicer(weak)) code = kBroadcastNoServicer;
      // The changed code also replaces a success, so the ladder takes its failure branch and
      // neither writes the key nor advances the status.
      if (completion) completion(code, key);
    };
    if (archive.isEmpty()) {
      DLogInfo("%s -- fail: zipDataPath is nil", "uploadFileByChat");
      return end(kBroadcastNoArchive, QString());
    }
    QFile file(archive);
    const bool opened = file.open(QIODevice::ReadOnly);
    // The whole archive is held in memory for the upload, so memory use grows with the file's
    // size.
    const QByteArray data = opened ? file.readAll() : QByteArray();
    file.close();
    const auto upload = transfer().upload;
    if (!opened || !upload) {
      DLogInfo("%s -- fail: archive not uploaded", "uploadFileByChat");
      // The upload callback that normally deletes the archive will not run on this path, so it is
      // deleted here.
      QFile::remove(archive);
      return end(0, QString());
    }
    const QString uploadKey = row->upload_key();
    // The name sent is that of the media file, not of the archive, and the mime type is the fixed
    // archive one: the caller's mimeType is not read.
    upload(
        data, fileName, QString::fromLatin1(kBroadcastUploadMime), QString::fromLatin1(kBroadcastUploadFolder),
        QString::fromLatin1(kBroadcastUploadPostfix),
        [uploadKey](double fraction) {
          // Moved to the main queue, so observers of upload progress are called there.
          platform::DispatchQueue::main()->async([fraction, uploadKey] { postProgress(fraction, uploadKey); });
        },
        [archive, end](qint64 code, const QString& key) {
          // Deleted whatever the result, since a resend packs the source again.
          QFile::remove(archive);
          end(code, key);
        });
  });
}

// Reports 1 when the row is converted or already past that step, 0 when it cannot be converted,
// and kBroadcastStillConverting when a conversion is under way; other codes come from the
// converter.
void DNMRIMWebServicer::convertVideoToMp4WithChat(const BroadcastChatPtr& row,
                                                  std::function<void(qint64 code)> completion) {
  const auto report = [completion](qint64 code) {
    if (completion) completion(code);
  };
  broadcastCacheAdd(row);
  if (!row || kindOf(row) != GroupChat::kTypeVideo) {
    broadcastCacheRemove(row);
    return report(0);
  }
  const BroadcastTransfer seam = transfer();
  // Unlike the other early returns, this one leaves the row in the cache: the conversion already
  // running removes it when it ends.
  if (seam.isConverting && seam.isConverting(row)) {
    DLogInfo("video converting key:%@", row->uploadFileReuseKey());
    return report(kBroadcastStillConverting);
  }
  // A status past 0 means there is nothing to convert, and reporting success lets the video ladder
  // go on from the row's current status.
  if (statusOf(row) != 0) {
    broadcastCacheRemove(row);
    return report(1);
  }
  const QString oriPath = mediaInfo(row).value(QStringLiteral("oriPath")).toString();
  if (oriPath.isEmpty() || !QFileInfo::exists(oriPath) || !seam.convertVideo) {
    DLogInfo("ORi path file not exist");
    broadcastCacheRemove(row);
    return report(0);
  }
  // Only this bare name is stored as video_path; the full path is worked out from it again when
  // the video is uploaded.
  const QString name = DNMRMediaFileManager::createRadonVideoFileName();
  const QString dest = DNMRMediaFileManager::getFilePathByFileName(name, row->sender);
  const QString reuseKey = row->uploadFileReuseKey();
  // Conversion fills the second quarter of the progress scale: 0 is posted as 0.25, 0.5 as 0.375
  // and 1 as 0.5.
  seam.convertVideo(
      oriPath, dest, row->upload_key(), [reuseKey](double p) { postProgress(p * 0.25 + 0.25, reuseKey); },
      [row, name, dest, report](qint64 code) {
        if (code == 1) {
          // Read again once the conversion ends rather than captured at the start, so changes made
          // to the info meanwhile are kept.
          QJsonObject info = mediaInfo(row);
          info.insert(QStringLiteral("video_path"), name);
          info.insert(QStringLiteral("video_duration"),
                      DNMRMediaFileManager::durationFromURL(QUrl::fromLocalFile(dest)));
          info.insert(QStringLiteral("video_size"), static_cast<qint64>(DNMRMediaFileManager::fileSizrFromPath(dest)));
          row->setText(MiscUtil::dictionaryToString(info));
          row->sendStatus = 1;
          row->updateSendStatusAndText();
        }
        // Must come before report: reporting success re-enters the ladder, whose next upload adds
        // the row to the cache again, and a later removal would take that entry out.
        broadcastCacheRemove(row);
        report(code);
      });
}

void DNMRIMWebServicer::saveFileWithFileName(
    const QString& fileName, const QByteArray& fileData,
    std::function<void(const std::optional<platform::Error>& error)> completion) {
  // The path is resolved on the calling thread; the write and the completion both run on the
  // global queue.
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName, userName());
  platform::DispatchQueue::global()->async([path, fileData, completion] {
    std::optional<platform::Error> error;
    // No path and a failed write give the same error; an empty optional means the data was saved.
    if (path.isEmpty() || !DNMRMediaFileManager::instance().saveData(fileData, path)) {
      error = platform::Error(QString::fromLatin1(DNMRMediaFileManager::kErrorDomain), 0,
                              QStringLiteral("write file fail"));
    }
    if (completion) completion(error);
  });
}
