// DNMRSafeBoxServicer: the upload queue. One job runs at a time; a file the file store still holds
// moves into the safe box on the server (file2keep), any other goes up packed in its own archive.
// A failure waits a growing delay before the item's next try, and a permanent refusal stops it
// until the upload schedule starts again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include "core/api/ApiTypes.h"
#include "core/api/HttpHelper.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/DNMRSafeBoxServicer.h"
#include "core/safebox/DNMRSafeBoxServicerTexts.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/safebox/SafeBoxWire.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Error.h"
#include "platform/Format.h"

namespace ss = safeboxservicer;
namespace st = safeboxtexts;
using Clock = std::chrono::steady_clock;

namespace {

// Callers pass -1 for a message without a type, which counts as having no file.
bool hasFile(int kind) {
  return kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo || kind == SafeBoxMessage::kKindFile;
}

// A cancelled request is this program's own doing, so callers do not count it as a failure of the
// item.
bool isCancelled(const std::optional<platform::Error>& error) {
  return error && error->code == platform::urlerror::kCancelled;
}

// A refusal that another try will not change: the service answered with a client error, or with
// a status that is neither stored nor a refused key.
bool isPermanent(const api::HttpResponse& response, const std::optional<platform::Error>& error, qint64 status) {
  const int http = response.statusCode;
  // For example, 403 or 404 is final, while 408 (request timeout) and 429 (too many requests) pass
  // with time and are tried again. Answers of 500 and above fall through to the next line, where
  // they are not permanent either.
  if (http >= 400 && http < 500) return http != 408 && http != 429;
  // Reached with HTTP 200 and no error only when the service itself said no. A refused key is left
  // out because the key is at fault there, not the item.
  return !error && http == 200 && status != ss::kStatusStored && status != ss::kStatusKeyRefused;
}

// Moves a file inside the safe-box folder, replacing what is there; false when it is missing.
bool moveKeepFile(const QString& from, const QString& to, const QString& account) {
  // Equal names must stop here: the code below removes the target first and would delete the only
  // copy.
  if (from.isEmpty() || to.isEmpty() || from == to) return false;
  const QString source = DNMRMediaFileManager::getKeepFilePathByFileName(from, account);
  const QString target = DNMRMediaFileManager::getKeepFilePathByFileName(to, account);
  // The source is checked before the target is touched, so a missing source leaves an existing
  // target in place.
  if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile()) return false;
  // QFile::rename does not overwrite an existing file, so the old one has to go first.
  QFile::remove(target);
  return QFile::rename(source, target);
}

}  // namespace

// Turns a local item into the uploaded one: it takes over the server's fields, merges the media
// info and moves the files to their uploaded names. It changes only the object and the files, so
// the caller has to store the row afterwards. Both the upload reply and the keep list, when it
// meets an upload whose answer was lost, come through here.
void DNMRSafeBoxServicer::refreshUploadedMessage(SafeBoxMessage& item, const QVariantMap& keepObject,
                                                 const QString& safeboxKey, const QString& account) {
  const SafeBoxMessagePtr decoded = safeboxwire::createSafeBoxMessageWithApiKeepObj(keepObject, safeboxKey);
  item.global_id = decoded->global_id;
  item.server_time_ms = decoded->server_time_ms;
  // An object without a type leaves the local one, on which the file handling below depends.
  if (decoded->messageType) item.messageType = decoded->messageType;
  item.chatroom_id = decoded->chatroom_id;
  item.time_ms = decoded->time_ms;
  item.sender = decoded->sender;
  if (decoded->downloadStatus) item.downloadStatus = decoded->downloadStatus;
  item.isGroup = decoded->isGroup;
  item.keep_key = decoded->keep_key;
  item.create_time_ms = decoded->create_time_ms;
  // The keep id stays for the keep list to set: a position past other devices' unpaged items
  // would skip them.
  QJsonObject info = item.mediaInfo();
  // The server's values win for keys both sides have, and keys known only here survive. A payload
  // that could not be decoded leaves the local info as it is.
  if (!decoded->decodeFailed) {
    const QJsonObject server = decoded->mediaInfo();
    for (auto it = server.begin(); it != server.end(); ++it) info.insert(it.key(), it.value());
  }
  const int kind = item.messageType.value_or(-1);
  if (hasFile(kind)) {
    const QString pathKey = item.mediaInfo_key_path();
    const QString uploadedName = item.fetchFileNameIsUploaded(true);
    // The local name is read from the item and not from info, where the server's values may
    // already have replaced it.
    const QString localName = item.mediaInfo().value(pathKey).toString();
    // The file may already bear its uploaded name, from an earlier pass or because both names are
    // equal; moveKeepFile then returns false, but the check of the target still counts it as
    // present. If neither holds, the path and the download status are left alone.
    if (moveKeepFile(localName, uploadedName, account) ||
        QFileInfo(DNMRMediaFileManager::getKeepFilePathByFileName(uploadedName, account)).isFile()) {
      info.insert(pathKey, uploadedName);
      item.downloadStatus = SafeBoxMessage::kDownloadDone;
    }
    if (kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo) {
      const QString thumbName = item.fetchThumbFileNameIsUploaded(true);
      if (moveKeepFile(item.mediaInfo().value(st::kThumbPath).toString(), thumbName, account))
        info.insert(st::kThumbPath, thumbName);
    }
  }
  // Written last, because the steps above still read the old media info through the item.
  item.text = MiscUtil::dictionaryToString(info);
}

// Returns the path of a temporary archive, or an empty string on any failure. The caller owns the
// archive and has to delete it once the upload is over or dropped.
QString DNMRSafeBoxServicer::zipFileToUploadWithFilePath(const QString& path, const QString& zipPassword,
                                                         const QString& accountName) {
  DLogDebug(zipPassword.isEmpty() ? ss::kZipWithoutPasswordLog : ss::kZipWithPasswordLog);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    DLogWarn(ss::kFileNotExistLog, "zipFileToUploadWithFilePath");
    return QString();
  }
  // The whole archive is built in memory before it is written, so a large file needs memory to
  // match.
  const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(path, zipPassword);
  // Every call its own name: a second packing never overwrites an archive still being sent.
  const QString name = ss::kUploadArchive.arg(SafeBoxMessage::safeNamePart(accountName),
                                              QUuid::createUuid().toString(QUuid::WithoutBraces));
  const QString target = DNMRMediaFileManager::getTempPathForFileName(name);
  // The order matters: the archive is dereferenced only after it is known to exist and to have a
  // target path.
  if (!archive || target.isEmpty() || !DNMRMediaFileManager::instance().saveData(*archive, target)) {
    DLogWarn(ss::kZipFileFailLog);
    return QString();
  }
  return target;
}

// --- Schedule ---

void DNMRSafeBoxServicer::launchUploadSchedule() {
  printLog(QString::fromLatin1(ss::kLaunchUploadLog));
  // A job under way goes on: dropped, its reply would be lost and the item sent twice.
  const UploadJobPtr running = isUploading_ && !uploadJobs_.isEmpty() ? uploadJobs_.first() : nullptr;
  // Clearing the failure counts gives items that had reached the limit a new chance.
  uploadJobs_.clear();
  uploadJobMap_.clear();
  uploadFailJobMap_.clear();
  // The running job goes back to the front, because its replies are accepted only while it is the
  // first job. Its map entry keeps the same item, which the database still lists as not uploaded,
  // from being queued a second time.
  if (running) {
    uploadJobs_ << running;
    uploadJobMap_.insert(running->message->UID(), running);
  }
  const QString account = userName();
  auto items = std::make_shared<QList<SafeBoxMessagePtr>>();
  offMain(
      [account, items] {
        if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
          queue->inDatabase(
              [items](database::Connection& db) { *items = SafeBoxMessage::loadUnUploadMessagesWithDB(db); });
      },
      [items](DNMRSafeBoxServicer& self) {
        self.printLog(platform::stringWithFormat(ss::kUnUploadCountLog, QString::number(items->size())));
        // Added without starting, so that the queue is checked once after all items are in.
        for (const SafeBoxMessagePtr& item : *items) self.addUploadJobWithMessage(item, false);
        self.checkAndUpload();
      });
}

// Replies that still arrive for the cancelled job find it gone from the queue and are dropped,
// though an archive they carry is still deleted.
void DNMRSafeBoxServicer::terminateUploadSchedule() {
  printLog(QString::fromLatin1(ss::kTerminateUploadLog));
  if (!uploadJobs_.isEmpty()) {
    uploadJobs_.first()->cancelRequests();
    printLog(QString::fromLatin1(ss::kTerminateUploadCancelLog));
  }
  uploadJobs_.clear();
  uploadJobMap_.clear();
  uploadFailJobMap_.clear();
  printLog(QString::fromLatin1(ss::kTerminateUploadRemoveLog));
  isUploading_ = false;
}

// --- Queue ---

DNMRSafeBoxServicer::UploadJobPtr DNMRSafeBoxServicer::createUploadJobWithMessage(const SafeBoxMessagePtr& message) {
  auto job = std::make_shared<DNMRSafeBoxServicerUploadJob>();
  job->message = message;
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  // The task holds its own job weakly; a shared pointer would make job and task keep each other
  // alive.
  const std::weak_ptr<DNMRSafeBoxServicerUploadJob> weakJob = job;
  job->task = [weak, weakJob] {
    const Ptr self = weak.lock();
    const UploadJobPtr j = weakJob.lock();
    if (self && j) self->runUpload(j);
  };
  return job;
}

// Queues an item unless it has reached the failure limit, is queued already or has a keep key,
// which means that the server holds it. With run false the caller has to call checkAndUpload
// itself.
void DNMRSafeBoxServicer::addUploadJobWithMessage(const SafeBoxMessagePtr& message, bool run) {
  if (!message) return;
  onMain([message, run](DNMRSafeBoxServicer& self) {
    const QString uid = message->UID();
    const int failures = self.uploadFailJobMap_.value(uid);
    if (failures >= kMaxUploadFailures) {
      self.printLog(platform::stringWithFormat(ss::kFailedOverLog, uid, QString::number(failures)));
      return;
    }
    if (self.uploadJobMap_.contains(uid) || !message->keep_key.isEmpty()) return;
    const UploadJobPtr job = self.createUploadJobWithMessage(message);
    // A failed item waits in the queue until this time: with the default delays, 1 second after
    // its first failure and 2 seconds after its second.
    if (failures > 0) job->notBefore = Clock::now() + retryDelay(failures);
    self.uploadJobs_ << job;
    self.uploadJobMap_.insert(uid, job);
    self.printLog(
        platform::stringWithFormat(ss::kAddUploadLog, uid, QString::number(message->messageType.value_or(0))));
    if (run) self.checkAndUpload();
  });
}

void DNMRSafeBoxServicer::removeUploadJobWithMessage(const SafeBoxMessagePtr& message) {
  if (!message) return;
  onMain([message](DNMRSafeBoxServicer& self) {
    const QString uid = message->UID();
    const UploadJobPtr job = self.uploadJobMap_.value(uid);
    if (!job) {
      self.printLog(QString::fromLatin1(ss::kRemoveUploadSkipLog));
      return;
    }
    // Being first is not enough, as the first job may still be waiting for its time.
    const bool running = self.isUploading_ && self.isFirstUploadJob(job);
    if (running) {
      job->cancelRequests();
      self.printLog(QString::fromLatin1(ss::kRemoveUploadCancelLog));
    }
    // The job must be out of the queue before checkAndUpload below, which could otherwise start it
    // again.
    self.uploadJobs_.removeAll(job);
    self.uploadJobMap_.remove(uid);
    self.printLog(
        platform::stringWithFormat(ss::kRemoveUploadLog, uid, QString::number(message->messageType.value_or(0))));
    if (running) {
      // Its replies are dropped from now on; the queue goes on with the next item.
      self.isUploading_ = false;
      self.checkAndUpload();
    }
  });
}

// Late callbacks use this, together with isUploading_, to tell whether their job still counts. It
// compares job objects and not UIDs, so the reply of a removed job is not taken for that of a new
// job for the same item.
bool DNMRSafeBoxServicer::isFirstUploadJob(const UploadJobPtr& job) const {
  return !uploadJobs_.isEmpty() && uploadJobs_.first() == job;
}

// The single place where a job is started. isUploading_ keeps it to one at a time, so code that
// ends a job has to clear the flag and call this again, or the queue would stand still.
void DNMRSafeBoxServicer::checkAndUpload() {
  onMain([](DNMRSafeBoxServicer& self) {
    if (!self.isAvailable() || self.isUploading_) {
      self.printLog(
          platform::stringWithFormat(ss::kCheckUploadSkipLog, self.isAvailable() ? 1 : 0, self.isUploading_ ? 1 : 0));
      return;
    }
    self.printLog(QString::fromLatin1(ss::kCheckUploadLog));
    if (self.uploadJobs_.isEmpty()) {
      self.printLog(QString::fromLatin1(ss::kNothingToUploadLog));
      return;
    }
    // Without the key nothing can be encrypted; the start reads it and runs the queue again.
    if (!self.safeboxKey_) return;
    // The first job whose wait is over runs; the others keep their order.
    Clock::time_point soonest;
    // When no job is ready, soonest holds the time at which the queue has to be looked at again.
    if (!bringReadyJobToFront(self.uploadJobs_, soonest)) {
      self.scheduleUploadRetry(soonest);
      return;
    }
    const UploadJobPtr job = self.uploadJobs_.first();
    // Set before the task runs, because the later steps of the job give up when they find the flag
    // cleared.
    self.isUploading_ = true;
    self.printLog(platform::stringWithFormat(
        ss::kStartUploadLog, QString::number(job->message->messageType.value_or(0)), job->message->UID()));
    job->task();
  });
}

// --- One item ---

namespace {

// Done means that nothing is left to send and ends the job without counting a failure; Failed
// counts as a failed try.
enum class Prepared { Send, Done, Failed };

// The row as stored now, with its upload key chosen and stored before anything goes out: a
// retried upload then carries the key of the first try, and the service knows it again.
Prepared prepareRow(const SafeBoxMessage& item, database::Connection& db, QString& uploadKey) {
  // Without an identifier there is no row to look up.
  if (!item.identifier) return Prepared::Done;
  const SafeBoxMessagePtr row = SafeBoxMessage::getMessageWithIdentifier(*item.identifier, db);
  // Gone, or found on the server meanwhile (the keep list met an earlier try): nothing to send.
  if (!row || !row->keep_key.isEmpty()) return Prepared::Done;
  if (row->upload_key.isEmpty()) {
    row->upload_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // If the key cannot be stored, nothing is sent: the next try would make another key, and the
    // service could not match the two.
    if (!row->storeUploadKeyWithDB(db)) return Prepared::Failed;
  }
  uploadKey = row->upload_key;
  return Prepared::Send;
}

}  // namespace

// First step of a job. The row is checked on the work queue and the result is read on the main
// thread, where all queue state lives; from there the job ends, fails or goes on to sendUpload.
void DNMRSafeBoxServicer::runUpload(const UploadJobPtr& job) {
  const SafeBoxMessagePtr item = job->message->copy();
  const QString account = userName();
  // Starts as Failed, so an account database that cannot be opened counts as a failed try and not
  // as a finished item.
  auto prepared = std::make_shared<Prepared>(Prepared::Failed);
  auto uploadKey = std::make_shared<QString>();
  offMain(
      [item, account, prepared, uploadKey] {
        if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
          queue->inDatabase([&](database::Connection& db) { *prepared = prepareRow(*item, db, *uploadKey); });
      },
      [job, prepared, uploadKey](DNMRSafeBoxServicer& self) {
        // The job may have been removed or the schedule stopped while the database was read.
        if (!self.isFirstUploadJob(job) || !self.isUploading_) return;
        if (*prepared == Prepared::Failed) {
          self.uploadFailed(job, false, ss::kUploadKeyDomain);
        } else if (*prepared == Prepared::Done) {
          self.endUploadJob(job);
        } else {
          // The keep object is built later from a copy of this message, so the key has to be on it
          // by then.
          job->message->upload_key = *uploadKey;
          self.sendUpload(job);
        }
      });
}

// Leaves the failure count alone; it serves items that need no upload.
void DNMRSafeBoxServicer::endUploadJob(const UploadJobPtr& job) {
  uploadJobs_.removeAll(job);
  uploadJobMap_.remove(job->message->UID());
  isUploading_ = false;
  checkAndUpload();
}

// Chooses the route: a message without a file sends only its keep object, a file with both zip
// password and file key is first looked up in the file store, and any other file is packed and
// sent.
void DNMRSafeBoxServicer::sendUpload(const UploadJobPtr& job) {
  const SafeBoxMessagePtr& item = job->message;
  if (!hasFile(item->messageType.value_or(-1))) {
    uploadKeepWithMessage(job, false);
    return;
  }
  const QJsonObject info = item->mediaInfo();
  // Takes the "@v2" mark out, so "abc@v2" becomes "abc". onFileExpire does the same, which makes
  // the file that is moved the one that was asked about.
  const QString fileKey = info.value(item->mediaInfo_key_key()).toString().remove(QStringLiteral("@v2"));
  if (info.value(st::kZipPassword).toString().isEmpty() || fileKey.isEmpty()) {
    uploadKeepWithMessage(job, true);
    return;
  }
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  job->subTask_GetFileExpire = api::SafeBoxCalls::instance().getFileExpireWithUserID(
      userIdText(), token(), fileKey,
      [weak, job](const api::ReplyData& data, const api::HttpResponse& response,
                  const std::optional<platform::Error>& error) {
        // Queue state is touched only on the main thread, so the reply is carried there first. The
        // weak pointer lets the servicer go away while the request is open.
        platform::DispatchQueue::main()->async([weak, job, data, response, error] {
          if (const Ptr self = weak.lock()) self->onFileExpire(job, data, response, error);
        });
      });
}

void DNMRSafeBoxServicer::onFileExpire(const UploadJobPtr& job, const api::ReplyData& data, const api::HttpResponse&,
                                       const std::optional<platform::Error>& error) {
  if (!isFirstUploadJob(job) || !isUploading_) return;
  const qint64 status = api::replyStatus(data.json);
  printLog(platform::stringWithFormat(ss::kFileExpireLog, QString::number(job->message->messageType.value_or(0)),
                                      job->message->UID(), QString::number(status),
                                      error ? error->description() : QString()));
  // The job is still in the queue, so checkAndUpload may start it again from the beginning, with
  // no failure counted.
  if (isCancelled(error)) {
    isUploading_ = false;
    checkAndUpload();
    return;
  }
  // A failed lookup is not a failed upload: on an error or another status the local file is packed
  // and sent instead.
  if (!error && status == ss::kStatusStored) {
    const QJsonObject info = job->message->mediaInfo();
    fileToKeepWithMessage(job, info.value(job->message->mediaInfo_key_key()).toString().remove(QStringLiteral("@v2")));
  } else {
    uploadKeepWithMessage(job, true);
  }
}

// Packs the file and builds the keep object on the work queue, then sends both from the main
// thread. The message is copied and the key pointer taken beforehand, so later changes to the
// servicer do not reach the work under way.
void DNMRSafeBoxServicer::uploadKeepWithMessage(const UploadJobPtr& job, bool withFile) {
  const SafeBoxMessagePtr item = job->message->copy();
  const HashKeyPtr key = safeboxKey_;
  const QString account = userName();
  auto zip = std::make_shared<QString>();
  auto keepObject = std::make_shared<std::optional<QVariantMap>>();
  offMain(
      [item, key, account, withFile, zip, keepObject] {
        if (withFile) {
          const QJsonObject info = item->mediaInfo();
          const QString source = DNMRMediaFileManager::getKeepFilePathByFileName(
              info.value(item->mediaInfo_key_path()).toString(), account);
          // A missing source leaves the archive path empty, which the step on the main thread
          // reads as a failure when a file was expected.
          if (!source.isEmpty() && QFileInfo(source).isFile())
            *zip = zipFileToUploadWithFilePath(source, info.value(st::kZipPassword).toString(), account);
        }
        // Without a key the object stays empty and the try fails below.
        if (key) *keepObject = safeboxwire::createApiKeepObj(*item, *key);
      },
      [job, withFile, zip, keepObject](DNMRSafeBoxServicer& self) {
        // The job was dropped during packing, so its archive is deleted here; no reply will come
        // to do it.
        if (!self.isFirstUploadJob(job) || !self.isUploading_) {
          if (!zip->isEmpty()) QFile::remove(*zip);
          return;
        }
        if (withFile && zip->isEmpty()) {
          // The item stays: its file may come back (a copy still under way), so it is tried later.
          self.printLog(
              platform::stringWithFormat(ss::kZipFailedLog, QString::number(job->message->identifier.value_or(0))));
          self.uploadFailed(job, false, ss::kMissingFileDomain);
          return;
        }
        if (!*keepObject) {
          self.uploadFailed(job, false, ss::kKeepInfoErrorDomain);
          return;
        }
        const QString archive = *zip;
        const std::weak_ptr<DNMRSafeBoxServicer> weak = self.weak_from_this();
        // An empty URL stands for a message without a file.
        job->subTask_UploadKeep = api::SafeBoxCalls::instance().uploadKeepWithUserID(
            self.userIdText(), self.token(), **keepObject, archive.isEmpty() ? QUrl() : QUrl::fromLocalFile(archive),
            [weak, job, archive](const api::ReplyData& data, const api::HttpResponse& response,
                                 const std::optional<platform::Error>& error) {
              platform::DispatchQueue::main()->async([weak, job, archive, data, response, error] {
                // Whoever gets the reply deletes the archive: onUploadReply while the servicer
                // lives, otherwise the branch below.
                if (const Ptr s = weak.lock()) {
                  s->onUploadReply(job, archive, data, response, error);
                } else if (!archive.isEmpty()) {
                  QFile::remove(archive);
                }
              });
            });
      },
      [zip] {
        // An archive that no request has taken over is deleted here, as nothing else knows its
        // random name.
        if (!zip->isEmpty()) QFile::remove(*zip);
      });
}

// Sends only the keep object and the file key, as the content is already on the server. With no
// archive to delete, it passes an empty path to the reply handler it shares with the packed
// upload.
void DNMRSafeBoxServicer::fileToKeepWithMessage(const UploadJobPtr& job, const QString& fileKey) {
  const SafeBoxMessagePtr item = job->message->copy();
  const HashKeyPtr key = safeboxKey_;
  const std::optional<QVariantMap> keepObject = key ? safeboxwire::createApiKeepObj(*item, *key) : std::nullopt;
  if (!keepObject) {
    uploadFailed(job, false, ss::kKeepInfoErrorDomain);
    return;
  }
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  job->subTask_FileToKeep = api::SafeBoxCalls::instance().fileToKeepWithUserID(
      userIdText(), token(), *keepObject, fileKey,
      [weak, job](const api::ReplyData& data, const api::HttpResponse& response,
                  const std::optional<platform::Error>& error) {
        platform::DispatchQueue::main()->async([weak, job, data, response, error] {
          if (const Ptr self = weak.lock()) self->onUploadReply(job, QString(), data, response, error);
        });
      });
}

void DNMRSafeBoxServicer::onUploadReply(const UploadJobPtr& job, const QString& zipFileToDelete,
                                        const api::ReplyData& data, const api::HttpResponse& response,
                                        const std::optional<platform::Error>& error) {
  // Comes before the check of the job, so the archive is deleted even when the reply is no longer
  // wanted.
  if (!zipFileToDelete.isEmpty()) {
    DNMRMediaFileManager::instance().deleteFileByPath(
        zipFileToDelete,
        [](const std::optional<platform::Error>& e) {
          if (e) DLogWarn(ss::kDeleteZipFailLog, e->description());
        },
        platform::DispatchQueue::global());
  }
  if (!isFirstUploadJob(job) || !isUploading_) return;
  const SafeBoxMessagePtr item = job->message;
  // The job leaves the queue whatever the answer; only uploadFailed may put its item back.
  uploadJobs_.removeAll(job);
  uploadJobMap_.remove(item->UID());
  // 0 matches neither status tested below, so a failed request goes to the last branch.
  const qint64 status = error ? 0 : api::replyStatus(data.json);
  if (status == ss::kStatusStored) {
    // Everything the work queue needs is read here on the main thread, as the key, the account or
    // the UI state may change before the work runs.
    const QVariantMap keepObject = data.object().value(ss::kKeep).toObject().toVariantMap();
    const QString safeKey = safeboxKey_ ? safeboxKey_->key : QString();
    const QString account = userName();
    const bool notify = needUIUpdate();
    // Not tied to the run: the server holds the item now, so its row must learn its keep key.
    work_->async([item, keepObject, safeKey, account, notify] {
      refreshUploadedMessage(*item, keepObject, safeKey, account);
      bool stored = false;
      if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
        queue->inDatabase([&](database::Connection& db) { stored = item->updateWithDB(db); });
      // Listeners are told only after the row is stored, so they can read the new state from the
      // database.
      if (stored && notify)
        platform::NotificationCenter::defaultCenter().post(foundation::kKeepUploadFinishNotification, {},
                                                           {{st::kUserInfoMsg, QVariant::fromValue(item)}});
    });
  } else if (status == ss::kStatusKeyRefused) {
    printLog(QString::fromLatin1(ss::kPermissionDeniedLog));
    // The key is no longer the server's: stop using it, drop what the server holds and ask again.
    makeUnavailable();
    wrongKey();
    checkAndShowEnterSafeBoxPassword(false);
    return;
  } else {
    printLog(platform::stringWithFormat(ss::kUploadFailedLog, int(status), error ? error->description() : QString()));
    if (!isCancelled(error)) {
      uploadFailed(job, isPermanent(response, error, status), error ? error->description() : QString());
      return;
    }
  }
  // Reached after a stored or a cancelled upload. The next item may start while the row of the
  // last one is still being written.
  isUploading_ = false;
  checkAndUpload();
}

// Counts the failure and offers the item to the queue again. A permanent refusal sets the count
// straight to the limit, so addUploadJobWithMessage turns the item away until launchUploadSchedule
// clears the counts.
void DNMRSafeBoxServicer::uploadFailed(const UploadJobPtr& job, bool permanent, const QString& why) {
  const SafeBoxMessagePtr item = job->message;
  const QString uid = item->UID();
  // The old entry must go first, or adding the item again would be skipped as a duplicate.
  uploadJobs_.removeAll(job);
  uploadJobMap_.remove(uid);
  const int failures = permanent ? kMaxUploadFailures : uploadFailJobMap_.value(uid) + 1;
  uploadFailJobMap_.insert(uid, failures);
  DLogInfo("safe box: upload of %@ failed (%@), %@ so far", uid, why, QString::number(failures));
  isUploading_ = false;
  // The new job joins at the end with its waiting time set, so other ready items go ahead of it.
  addUploadJobWithMessage(item, false);
  checkAndUpload();
}
