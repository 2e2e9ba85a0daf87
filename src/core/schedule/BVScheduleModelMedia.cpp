// The media sends of BVScheduleModel: every file goes up in its own archive, all archives of one
// message under one random password, to the "schedule" folder; the task then carries the keys.
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/schedule/BVScheduleModel.h"
#include "core/schedule/ScheduleFiles.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

using filetransfer::DNMRShareUploadTask;
using filetransfer::DNMRShareUploadTaskReceiver;
using filetransfer::UploadObject;
using filetransfer::UploadObjectPtr;
using filetransfer::ZipPacking;

namespace {

constexpr int kFullPicture = 0;
constexpr int kThumbnail = 1;
const QString kImageMime = QStringLiteral("image/jpeg");
// The service expects this label for every file kind, documents included.
const QString kFileMime = QStringLiteral("video/mp4");

// Packs the bytes as `entryName` into an archive at the media-folder path of `archiveName` and
// answers the archive's bytes; none when there were no bytes or the archive could not be kept.
std::optional<QByteArray> writeArchive(const QByteArray& bytes, const QString& entryName, const QString& archiveName,
                                       const QString& password) {
  // Empty input is refused first, so no archive is ever made around nothing.
  if (bytes.isEmpty()) return std::nullopt;
  const QString path = DNMRMediaFileManager::getFilePathByFileName(archiveName);
  if (path.isEmpty()) return std::nullopt;
  const std::optional<QByteArray> archive = ZipPacking::zipDataToUploadData(bytes, entryName, password);
  // What lands on disk is the archive, not the plain bytes. The save comes before the return, so a
  // caller that gets bytes can rely on a local copy under archiveName.
  if (!archive || !DNMRMediaFileManager::instance().saveData(*archive, path, true)) return std::nullopt;
  return archive;
}

// The object carries the archive in memory. Callers here pass as field the same key under which
// they store the object in the files map.
UploadObjectPtr uploadObject(const QByteArray& archive, const QString& fileName, const QString& field,
                             const QString& mime) {
  auto object = std::make_shared<UploadObject>();
  object->fileData = archive;
  object->fileName = fileName;
  object->fields = field;
  object->mime = mime;
  return object;
}

}  // namespace

// Checks and receiver lookup run on the caller's queue, packing on a global queue, and the result
// returns to the main queue. The loading flag is not raised during packing, which is why
// endsLoading stays false here, unlike in the video send.
void BVScheduleModel::sendSchedulePhoto(const QImage& image, const QByteArray& gifData, const RoomObject& room,
                                        const SettingPtr& setting, SendCompletion completion) {
  if (image.isNull() || !room || !setting) {
    if (completion) completion(kResultMissing);
    return;
  }
  const auto receiver = receiverFor(room);
  if (!receiver) return;
  QPointer<BVScheduleModel> self(this);
  const DNMRShareUploadTaskReceiver to = *receiver;
  // The background block only carries self along and does not dereference it. The pointer is
  // tested on the main queue, where the model is used.
  platform::DispatchQueue::global()->async([self, image, gifData, setting, to, completion] {
    PreparedMedia media;
    media.zipPassword = DNMRShareUploadTask::createRandomAESKeyString();
    // A piece that cannot be compressed or packed is left out without ending the send. The check
    // for "image_key" further down decides whether enough is left, so a missing thumbnail or GIF
    // does not fail the message.
    const auto add = [&media](const std::optional<QByteArray>& bytes, const QString& name, const QString& field) {
      if (!bytes) return;
      if (const auto archive = writeArchive(*bytes, name, name, media.zipPassword))
        media.files.insert(field, uploadObject(*archive, name, field, kImageMime));
    };
    if (media.zipPassword.isEmpty()) {
      media.failure = "no archive password";
    } else {
      // Each piece gets its own generated name, since the name is also the archive's path in the
      // media folder and a shared one would make the pieces overwrite each other.
      add(DNMRMediaFileManager::compressAndResizeImage(image, kFullPicture),
          DNMRMediaFileManager::createRadonImageName(), QStringLiteral("image_key"));
      add(DNMRMediaFileManager::compressAndResizeImage(image, kThumbnail), DNMRMediaFileManager::createRadonImageName(),
          QStringLiteral("thumb_key"));
      if (!gifData.isEmpty()) add(gifData, DNMRMediaFileManager::createRadonGifFileName(), QStringLiteral("gif_key"));
      // Without the picture itself the message would arrive empty.
      if (!media.files.contains(QStringLiteral("image_key"))) media.failure = "the picture could not be packed";
    }
    platform::DispatchQueue::main()->async([self, media, setting, to, completion] {
      if (self) self->preparedMedia(media, DNMRShareUploadTask::kTaskPhoto, setting, to, completion);
    });
  });
}

// The work passes through a global queue, then the conversion's thread, then the main queue. Every
// ending, good or bad, goes through finish, which hands a PreparedMedia to preparedMedia.
void BVScheduleModel::sendScheduleVideo(const QUrl& videoURL, const RoomObject& room, const SettingPtr& setting,
                                        SendCompletion completion) {
  if (!videoURL.isValid() || !DNMRMediaFileManager::checkFileExistByPath(videoURL.toLocalFile()) || !room || !setting) {
    if (completion) completion(kResultMissing);
    return;
  }
  const auto receiver = receiverFor(room);
  if (!receiver) return;
  QPointer<BVScheduleModel> self(this);
  const DNMRShareUploadTaskReceiver to = *receiver;
  // Has to run exactly once per send: a second call would lower the loading flag again and report
  // or upload twice.
  const auto finish = [self, setting, to, completion](const PreparedMedia& media) {
    platform::DispatchQueue::main()->async([self, media, setting, to, completion] {
      if (self) self->preparedMedia(media, DNMRShareUploadTask::kTaskVideo, setting, to, completion);
    });
  };
  // Raised before the conversion and lowered in preparedMedia through endsLoading. Any new way out
  // of the block below must set that flag, or the loading state stays on.
  notifyDataLoading(true);
  platform::DispatchQueue::global()->async([videoURL, finish] {
    // Taken from the source video, so it does not depend on the conversion. It may be absent, and
    // the video is then sent without one.
    const auto thumb =
        DNMRMediaFileManager::compressAndResizeImage(DNMRMediaFileManager::thumbnailImageFromURL(videoURL), kThumbnail);
    const QString password = DNMRShareUploadTask::createRandomAESKeyString();
    // This name serves first for the converted MP4 and then for the archive that takes its place.
    // The entry inside the archive has a separate name.
    const QString videoName = DNMRMediaFileManager::createRadonVideoFileName();
    const QString entryName = DNMRMediaFileManager::createRadonVideoFileName();
    const QString thumbName = DNMRMediaFileManager::createRadonImageName();
    const QString target = DNMRMediaFileManager::getFilePathByFileName(videoName);
    // Captures finish by value because this lambda is copied into the conversion callback, which
    // may run after the current block has returned.
    const auto failed = [finish](const char* why) {
      PreparedMedia media;
      media.endsLoading = true;
      media.failure = why;
      finish(media);
    };
    // Checked before the conversion, so the long work does not start when its result could not be
    // stored or encrypted.
    if (password.isEmpty() || target.isEmpty()) return failed("no archive password or media folder");

    // Runs on the conversion's thread: the packing of the MP4 stays off the main queue too.
    auto converted = [finish, failed, target, videoName, entryName, thumbName, thumb, password](bool ok) {
      if (!ok) return failed("the video could not be converted");
      DLogInfo("convert success");
      PreparedMedia media;
      media.endsLoading = true;
      media.zipPassword = password;
      // Size, duration and bytes must all be read before writeArchive runs. It saves the archive
      // under the same path, and from then on the file there is no longer a playable MP4.
      const quint64 size = DNMRMediaFileManager::fileSizrFromPath(target);
      const qint64 duration = DNMRMediaFileManager::durationFromURL(QUrl::fromLocalFile(target));
      // The whole video is held in memory, and its archive is then held beside it, so memory use
      // grows with about twice the video's size.
      const std::optional<QByteArray> mp4 = DNMRMediaFileManager::instance().getDatabyPath(target);
      // The converted file is replaced by its archive.
      const auto videoArchive = mp4 ? writeArchive(*mp4, entryName, videoName, password) : std::nullopt;
      if (!videoArchive) {
        media.failure = "the converted video is empty or could not be packed";
        return finish(media);
      }
      media.files.insert(QStringLiteral("video_key"),
                         uploadObject(*videoArchive, videoName, QStringLiteral("video_key"), kFileMime));
      // A thumbnail that fails to pack is skipped, as the video alone is enough to go on.
      if (thumb) {
        if (const auto thumbArchive = writeArchive(*thumb, thumbName, thumbName, password))
          media.files.insert(QStringLiteral("thumb_key"),
                             uploadObject(*thumbArchive, thumbName, QStringLiteral("thumb_key"), kImageMime));
      }
      // Both values travel as decimal text and describe the converted MP4, not the source or the
      // archive: 1048576 bytes become "1048576".
      media.initInfo = QJsonObject{{QStringLiteral("video_size"), QString::number(size)},
                                   {QStringLiteral("video_duration"), QString::number(duration)}};
      finish(media);
    };
    // Maps the conversion onto the range from 0.25 to 0.5: a fraction of 0 posts 0.25, 0.5 posts
    // 0.375 and 1 posts 0.5.
    auto progress = [](double fraction) {
      platform::NotificationCenter::defaultCenter().post(
          foundation::kVideoConvertAndUploadProgressNotification,
          QVariantMap{{QStringLiteral("progress"), float(0.25 + 0.25 * fraction)}});
    };
    // A false return has to mean that converted will not be called, because finish would otherwise
    // run twice.
    if (!DNMRMediaFileManager::convertVideoToMP4(videoURL, target, progress, converted))
      failed("the video conversion did not start");
  });
}

// Only the URL's form is checked up front. Whether the file can be read shows in the background
// block, so an absent file completes with kResultFailed and not kResultMissing.
void BVScheduleModel::sendScheduleFile(const QUrl& fileURL, const QString& oriFileName, const RoomObject& room,
                                       const SettingPtr& setting, SendCompletion completion) {
  if (!fileURL.isValid() || fileURL.isEmpty() || !room || !setting) {
    if (completion) completion(kResultMissing);
    return;
  }
  const auto receiver = receiverFor(room);
  if (!receiver) return;
  QPointer<BVScheduleModel> self(this);
  const DNMRShareUploadTaskReceiver to = *receiver;
  platform::DispatchQueue::global()->async([self, fileURL, oriFileName, setting, to, completion] {
    PreparedMedia media;
    const QString source = fileURL.toLocalFile();
    QFile file(source);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    media.zipPassword = DNMRShareUploadTask::createRandomAESKeyString();
    // The bytes are empty both when opening failed and when the file has no content. The file is
    // still open here after a successful read, which tells the two cases apart.
    if (!file.isOpen()) {
      media.failure = "the file cannot be read";
    } else if (bytes.isEmpty()) {
      media.failure = "the file is empty";
    } else if (media.zipPassword.isEmpty()) {
      media.failure = "no archive password";
    } else {
      // The extension comes from the given file name, not from the source path. Only the last
      // suffix counts: "notes.tar.gz" yields "gz" before the filter.
      const QString extension = schedulefiles::safeExtension(QFileInfo(oriFileName).suffix());
      const QString name =
          DNMRMediaFileManager::createRadonFileNameWithExtension(extension.isEmpty() ? QString() : extension);
      const QString tempCopy = DNMRMediaFileManager::getTempPathForFileName(name);
      // A failed temporary copy is logged and the send goes on, because the archive is packed from
      // the bytes in memory and not from this copy.
      if (tempCopy.isEmpty() || !DNMRMediaFileManager::instance().saveData(bytes, tempCopy, true))
        DLogError("copy file error : %@", name);
      // The archive and its entry use the generated name, while the upload object and "file_name"
      // keep the given one for the receiving side.
      if (const auto archive = writeArchive(bytes, name, name, media.zipPassword)) {
        media.files.insert(QStringLiteral("file_key"),
                           uploadObject(*archive, oriFileName, QStringLiteral("file_key"), kFileMime));
        media.initInfo = QJsonObject{{QStringLiteral("file_size"), QString::number(quint64(QFileInfo(source).size()))},
                                     {QStringLiteral("file_name"), oriFileName}};
      } else {
        media.failure = "the file could not be packed";
      }
    }
    platform::DispatchQueue::main()->async([self, media, setting, to, completion] {
      if (self) self->preparedMedia(media, DNMRShareUploadTask::kTaskFile, setting, to, completion);
    });
  });
}

// Lowers the loading flag before choosing a path, so failure and upload both start from a balanced
// state. The upload raises it again for itself.
void BVScheduleModel::preparedMedia(const PreparedMedia& media, qint32 taskType, const SettingPtr& setting,
                                    const DNMRShareUploadTaskReceiver& receiver, const SendCompletion& completion) {
  if (media.endsLoading) notifyDataLoading(false);
  // The failure text crosses queues as a bare pointer, so it must be a string literal or otherwise
  // outlive the send.
  if (media.failure) return failSend(completion, media.failure);
  uploadAndSchedule(media.files, taskType, media.zipPassword, media.initInfo, setting, receiver, completion);
}

// Runs in two stages: the archives go up first, and only their stored result leads to a task. Each
// stage has its own pair of loading calls, one here and one in startTask.
void BVScheduleModel::uploadAndSchedule(const QMap<QString, UploadObjectPtr>& files, qint32 taskType,
                                        const QString& zipPassword, const QJsonObject& initInfo,
                                        const SettingPtr& setting, const DNMRShareUploadTaskReceiver& receiver,
                                        SendCompletion completion) {
  QPointer<BVScheduleModel> self(this);
  auto uploaded = [self, taskType, zipPassword, initInfo, setting, receiver, completion](
                      qint64 code, const std::optional<QList<UploadObjectPtr>>& objects) {
    if (!self) return;
    self->notifyDataLoading(false);
    if (code != filetransfer::kUploadBatchStored || !objects) {
      // The view keeps its schedule mode; the user may try again.
      self->showErrorWithErrorObject(QVariant(code));
      return;
    }
    TaskPtr task = DNMRShareUploadTask::create();
    task->taskType = taskType;
    // The task gets the objects the upload handed back, not the map that was passed in.
    task->scheduleFileDict = *objects;
    task->scheduleInitInfo = initInfo;
    // Must be the password the archives were packed with, as it is the one the task carries for
    // them.
    task->setZipPassword(zipPassword);
    self->startTask(task, *setting, receiver, completion);
  };
  const auto handler = filetransfer::DataTransferHandler::hubHandler();
  notifyDataLoading(true);
  if (!handler) {
    // The failure is queued rather than called directly, so it arrives after this method has
    // returned, just like the answer of a real upload.
    platform::DispatchQueue::main()->async([uploaded] { uploaded(filetransfer::kUploadBatchFailed, std::nullopt); });
    return;
  }
  handler->uploadByFileDict(
      files, QString::fromLatin1(kUploadFolder), QString(),
      [uploaded](qint64 code, const std::optional<QList<UploadObjectPtr>>& objects) {
        // Moves the answer to the main queue whatever thread it came on, since uploaded changes
        // the loading flag and the in-flight list.
        platform::DispatchQueue::main()->async([uploaded, code, objects] { uploaded(code, objects); });
      });
}
