// DNMRSafeBoxServicer: the download queue. One job runs at a time: the item is stored, its file
// fetched, unpacked (capped) straight into its uploaded name and its thumbnail made. A file that
// cannot be fetched waits a growing delay; one that cannot be unpacked or written keeps its row
// for the next start of the download schedule.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include "core/api/ApiTypes.h"
#include "core/api/HttpHelper.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/ArchiveCaps.h"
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
namespace caps = filetransfer::archivecaps;

namespace {

// A missing type arrives as -1 and answers false, so such an item is stored as done without a
// fetch.
bool hasFile(int kind) {
  return kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo || kind == SafeBoxMessage::kKindFile;
}

// Upper bound on the unpacked size, passed to the unpacker by `onKeepFile`. An image with a
// non-empty gif entry in its media info gets the gif cap; an item without a type falls to the
// plain file cap.
qint64 capOf(const SafeBoxMessage& item) {
  switch (item.messageType.value_or(-1)) {
    case SafeBoxMessage::kKindImage:
      return item.mediaInfo().value(st::kGifKey).toString().isEmpty() ? caps::kImage : caps::kGif;
    case SafeBoxMessage::kKindVideo:
      return caps::kVideo;
    default:
      return caps::kFile;
  }
}

// Keep ids whose row was really written. A failed write leaves its id out, so it stays on the
// unfinished list and the next schedule start pages from it again.
struct Saved {
  QList<qint64> doneIds;
};

// Stores the item with the download status: into the row of the same keep key (else keep id),
// or as a new row. Inside the account's write queue.
void saveMessage(SafeBoxMessage& item, int state, database::Connection& db, Saved& saved, const QString& account,
                 bool notify) {
  // `item` is changed as well as the database: it takes the status here and, further down, the
  // identifier of the row it was matched with.
  item.downloadStatus = state;
  SafeBoxMessagePtr row = SafeBoxMessage::getMessagesWithKeepKey(item.keep_key, db);
  if (!row && item.keep_id) row = SafeBoxMessage::getMessagesWithKeepID(*item.keep_id, db);
  // Observers get a copy, because the download goes on changing the item on the work queue
  // afterwards.
  const auto post = [&](const SafeBoxMessagePtr& which) {
    if (!notify) return;
    platform::NotificationCenter::defaultCenter().post(
        foundation::kKeepDownloadFinishNotification, {},
        {{st::kUserInfoMsg, QVariant::fromValue(which)}, {foundation::kNotifyAccountNameKey, account}});
  };
  // An existing row keeps everything except its keep id, text, creation time and status. Handing
  // its identifier to `item` matters: the later `updateWithDB` in `onKeepFile` must hit this same
  // row.
  if (row) {
    row->keep_id = item.keep_id;
    row->text = item.text;
    row->create_time_ms = item.create_time_ms;
    row->downloadStatus = state;
    item.identifier = row->identifier;
    if (row->updateWithDB(db)) {
      if (item.keep_id) saved.doneIds << *item.keep_id;
      post(row->copy());
    }
  } else if (item.createWithDB(db)) {
    if (item.keep_id) saved.doneIds << *item.keep_id;
  }
  DLogDebug(ss::kSaveMessageLog, QString::number(item.messageType.value_or(0)),
            QString::number(item.identifier.value_or(0)));
  if (state == SafeBoxMessage::kDownloadDone) post(item.copy());
}

// The thumbnail of a stored image or video under "keep_<keep key>_thumb.jpg"; true when made.
bool createThumbImage(SafeBoxMessage& item, const QString& account) {
  // Reads the file back from disk under its uploaded name, so it can only run once the download
  // has been written there.
  const QString path = DNMRMediaFileManager::getKeepFilePathByFileName(item.fetchFileNameIsUploaded(true), account);
  QImage image;
  if (item.messageType == SafeBoxMessage::kKindImage) {
    image = QImage(path);
  } else if (item.messageType == SafeBoxMessage::kKindVideo) {
    image = DNMRMediaFileManager::thumbnailImageFromURL(QUrl::fromLocalFile(path));
  }
  // An unreadable picture or an unsupported kind leaves `image` null, which ends in `made` being
  // false. The item's text is then untouched, and the caller still counts the download as done,
  // just without a thumbnail.
  const std::optional<QByteArray> jpeg =
      image.isNull() ? std::nullopt : DNMRMediaFileManager::compressAndResizeImage(image, 1);
  const QString name = item.fetchThumbFileNameIsUploaded(true);
  const QString thumbPath = DNMRMediaFileManager::getKeepFilePathByFileName(name, account);
  const bool made = jpeg && !thumbPath.isEmpty() && DNMRMediaFileManager::instance().saveData(*jpeg, thumbPath);
  DLogDebug(ss::kCreateThumbLog, item.keep_key, made ? QString() : QStringLiteral("not made"));
  if (!made) return false;
  // Changes the item in memory only. The caller has to store it afterwards, or the thumbnail name
  // is lost.
  QJsonObject info = item.mediaInfo();
  info.insert(st::kThumbPath, name);
  item.text = MiscUtil::dictionaryToString(info);
  return true;
}

}  // namespace

// Unpacks in memory. The download queue doesn't come through here: it unpacks straight to disk
// with `unzipDataToFile`.
std::optional<QByteArray> DNMRSafeBoxServicer::unzipData(const QByteArray& data, const QString& zipPassword,
                                                         qint64 maxSize) {
  if (data.isEmpty()) {
    DLogWarn(ss::kZipDataNilLog, "unzipData");
    return std::nullopt;
  }
  std::optional<QByteArray> bytes = filetransfer::ZipPacking::unzipData(data, zipPassword, maxSize);
  if (!bytes) DLogWarn(ss::kUnzipFailedLog);
  return bytes;
}

// --- Schedule ---

void DNMRSafeBoxServicer::launchDownloadSchedule() {
  // A job under way goes on; its item is not queued twice.
  const DownloadJobPtr running = isExecutingDownloadJob_ && !downloadJobs_.isEmpty() ? downloadJobs_.first() : nullptr;
  // Forgetting the failure counts and the stopped keys is what gives every item a fresh try:
  // without it `addDownloadJobWithMessage` would refuse the stopped ones and delay the others.
  downloadJobs_.clear();
  downloadJobMap_.clear();
  downloadFailMap_.clear();
  downloadStopped_.clear();
  // The running job goes back in as the first entry, because its replies are accepted only while
  // it is at the front. Its map entry makes the reload below skip the same keep key.
  if (running) {
    downloadJobs_ << running;
    downloadJobMap_.insert(running->message->keep_key, running);
  }
  // Read here and captured by value, since the database work runs on the work queue. The list is
  // shared between both steps and stays empty when the account has no database queue.
  const QString account = userName();
  auto items = std::make_shared<QList<SafeBoxMessagePtr>>();
  offMain(
      [account, items] {
        if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
          queue->inDatabase(
              [items](database::Connection& db) { *items = SafeBoxMessage::loadUnDownloadMessagesWithDB(db); });
      },
      [items](DNMRSafeBoxServicer& self) {
        self.printLog(platform::stringWithFormat(ss::kUncompleteCountLog, QString::number(items->size())));
        for (const SafeBoxMessagePtr& item : *items) self.addDownloadJobWithMessage(item);
        // Ids that were announced but never stored take precedence over the stored position. With
        // 120 and 135 unfinished, paging starts from 120 even if larger ids have been seen since.
        if (const auto smallest = self.getSmallestUnfinishKeepID()) {
          self.getKeepListAfterKeepID(*smallest, true, false);
        } else {
          self.getKeepList(true, false);
        }
      });
}

void DNMRSafeBoxServicer::terminateDownloadSchedule() {
  printLog(QString::fromLatin1(ss::kTerminateDownloadLog));
  // Only the front job can have a request in flight, as one job runs at a time. The cancelled
  // reply reaches `onKeepFile` through a later hop, finds the queue empty and is ignored.
  if (!downloadJobs_.isEmpty() && downloadJobs_.first()->subTask_GetKeep) {
    downloadJobs_.first()->subTask_GetKeep->cancel();
    printLog(QString::fromLatin1(ss::kTerminateDownloadCancelLog));
  }
  downloadJobs_.clear();
  downloadJobMap_.clear();
  printLog(QString::fromLatin1(ss::kTerminateDownloadRemoveLog));
  // Leaving either flag set would block the next start, because no job or keep-list run is left to
  // clear it. The failure counts and stopped keys stay until `launchDownloadSchedule` resets them.
  isGettingKeepList_ = false;
  isExecutingDownloadJob_ = false;
  pendingAfterKeepID_.reset();
  pendingShowNeedPassword_ = false;
  afterKeepID_.reset();
}

// --- Queue ---

DNMRSafeBoxServicer::DownloadJobPtr DNMRSafeBoxServicer::createDownloadJobWithMessage(
    const SafeBoxMessagePtr& message) {
  auto job = std::make_shared<DNMRSafeBoxServicerDownloadJob>();
  job->message = message;
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  const std::weak_ptr<DNMRSafeBoxServicerDownloadJob> weakJob = job;
  // The job owns this function, so a strong capture of the job would keep it alive forever. If the
  // job or the servicer is gone by the time it is called, nothing happens.
  job->task = [weak, weakJob] {
    const Ptr self = weak.lock();
    const DownloadJobPtr j = weakJob.lock();
    if (self && j) self->runDownload(j);
  };
  return job;
}

void DNMRSafeBoxServicer::addDownloadJobWithMessage(const SafeBoxMessagePtr& message) {
  if (!message) return;
  onMain([message](DNMRSafeBoxServicer& self) {
    // The keep key identifies an item in the queue. Items lacking a keep id or key, already
    // queued, or stopped by a permanent error are passed over silently.
    const QString key = message->keep_key;
    if (!message->keep_id || key.isEmpty() || self.downloadJobMap_.contains(key) || self.downloadStopped_.contains(key))
      return;
    const DownloadJobPtr job = self.createDownloadJobWithMessage(message);
    // Without recorded failures `notBefore` keeps its default, which lies in the past, so the job
    // is ready at once.
    if (const int failures = self.downloadFailMap_.value(key)) job->notBefore = Clock::now() + retryDelay(failures);
    self.downloadJobs_ << job;
    self.downloadJobMap_.insert(key, job);
    self.printLog(
        platform::stringWithFormat(ss::kAddDownloadLog, key, QString::number(message->messageType.value_or(0))));
    self.checkAndExecuteNextDownloadJob();
  });
}

// The job is found by keep key, so a different record object of the same item works too. Work
// already on the work queue still finishes, but its result no longer moves the queue.
void DNMRSafeBoxServicer::removeDownloadWithMessage(const SafeBoxMessagePtr& message) {
  if (!message) return;
  onMain([message](DNMRSafeBoxServicer& self) {
    const DownloadJobPtr job = self.downloadJobMap_.value(message->keep_key);
    if (!job) return;
    // Must be worked out before the job leaves the list, since afterwards another job may be
    // first.
    const bool running = self.isExecutingDownloadJob_ && self.isFirstDownloadJob(job);
    if (running && job->subTask_GetKeep) job->subTask_GetKeep->cancel();
    self.downloadJobs_.removeAll(job);
    self.downloadJobMap_.remove(message->keep_key);
    if (running) self.isExecutingDownloadJob_ = false;
    self.checkAndExecuteNextDownloadJob();
  });
}

// The front of the list marks the running job: new jobs are appended, and reordering happens only
// while nothing runs. Comparing pointers rather than keys means a late reply to a removed job
// doesn't match a new job for the same item.
bool DNMRSafeBoxServicer::isFirstDownloadJob(const DownloadJobPtr& job) const {
  return !downloadJobs_.isEmpty() && downloadJobs_.first() == job;
}

// The usual way into the queue, and the one that tests availability; `executeNextDownloadJob`
// looks only at whether a job is running.
void DNMRSafeBoxServicer::checkAndExecuteNextDownloadJob() {
  onMain([](DNMRSafeBoxServicer& self) {
    if (self.isAvailable() && !self.isExecutingDownloadJob_) {
      self.printLog(QString::fromLatin1(ss::kCheckDownloadLog));
      self.executeNextDownloadJob();
    } else {
      self.printLog(platform::stringWithFormat(ss::kCheckDownloadSkipLog, self.isAvailable() ? 1 : 0,
                                               self.isExecutingDownloadJob_ ? 1 : 0));
    }
  });
}

void DNMRSafeBoxServicer::executeNextDownloadJob() {
  onMain([](DNMRSafeBoxServicer& self) {
    if (self.isExecutingDownloadJob_) {
      self.printLog(platform::stringWithFormat(ss::kExecuteDownloadSkipLog, 1));
      return;
    }
    if (self.downloadJobs_.isEmpty()) {
      self.printLog(QString::fromLatin1(ss::kNothingToDownloadLog));
      return;
    }
    Clock::time_point soonest;
    // When every job is still waiting, nothing starts. A timer for the earliest one brings control
    // back through `checkAndExecuteNextDownloadJob`.
    if (!bringReadyJobToFront(self.downloadJobs_, soonest)) {
      self.scheduleDownloadRetry(soonest);
      return;
    }
    const DownloadJobPtr job = self.downloadJobs_.first();
    self.printLog(
        platform::stringWithFormat(ss::kStartDownloadLog, QString::number(job->message->keep_id.value_or(0))));
    // Set before the task starts, so that jobs added meanwhile only queue up. It stays set across
    // the store, the request and the unpacking, until the job is finished, removed or terminated.
    self.isExecutingDownloadJob_ = true;
    job->task();
  });
}

// `retryPermanent` has three meanings: empty ends the job with no retry (done or cancelled), false
// queues it again after a delay, true parks its key until the next download schedule.
void DNMRSafeBoxServicer::finishDownloadJob(const DownloadJobPtr& job, std::optional<bool> retryPermanent) {
  const QString key = job->message->keep_key;
  // A job that was removed meanwhile must not clear the flag, which may by now belong to another
  // running job.
  if (isFirstDownloadJob(job)) isExecutingDownloadJob_ = false;
  downloadJobs_.removeAll(job);
  downloadJobMap_.remove(key);
  if (retryPermanent) {
    if (*retryPermanent) {
      downloadStopped_.insert(key);
    } else {
      // The count has to rise before the item is added again, because the new job takes its delay
      // from it: a second failure turns 1 into 2 and waits `retryDelay(2)`. The old map entry must
      // also be gone by then, or the add is refused as a duplicate.
      downloadFailMap_.insert(key, downloadFailMap_.value(key) + 1);
      addDownloadJobWithMessage(job->message);
    }
  } else {
    downloadFailMap_.remove(key);
  }
  // Keeps the queue moving after every outcome. If the add above has already started another job,
  // this call just logs and returns.
  checkAndExecuteNextDownloadJob();
}

// --- One item ---

void DNMRSafeBoxServicer::runDownload(const DownloadJobPtr& job) {
  // Account, key and the notify choice are read here because they are GUI-thread state and the
  // work below runs elsewhere.
  const SafeBoxMessagePtr item = job->message;
  const QString account = userName();
  const QString key = safeboxKey_ ? safeboxKey_->key : QString();
  const bool notify = needUIUpdate();
  auto saved = std::make_shared<Saved>();
  auto fetch = std::make_shared<bool>(false);
  offMain(
      [item, account, key, notify, saved, fetch] {
        const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
        // Without a database queue nothing is saved or fetched: the job ends, and its keep id
        // stays unfinished.
        if (!queue) return;
        // Still unreadable: kept as it is, never fetched by a guess at its media info.
        if (item->isUndecryptable() && !safeboxwire::retryDecode(*item, key)) {
          queue->inDatabase([&](database::Connection& db) {
            saveMessage(*item, SafeBoxMessage::kDownloadNone, db, *saved, account, false);
          });
          return;
        }
        *fetch = hasFile(item->messageType.value_or(-1));
        // The row is written before the request goes out. An item with a file starts as not
        // downloaded, so an interrupted fetch still has its row; an item without one is complete
        // at this point.
        queue->inDatabase([&](database::Connection& db) {
          saveMessage(*item, *fetch ? SafeBoxMessage::kDownloadNone : SafeBoxMessage::kDownloadDone, db, *saved,
                      account, notify);
        });
      },
      [job, saved, fetch](DNMRSafeBoxServicer& self) {
        // Comes before the front check on purpose: the rows are stored even if the job was removed
        // meanwhile, so their ids are finished either way.
        self.removeFromUserDefault(saved->doneIds);
        if (!self.isFirstDownloadJob(job)) return;
        if (*fetch) {
          self.getKeepWithMessage(job);
        } else {
          self.finishDownloadJob(job, std::nullopt);
        }
      });
}

void DNMRSafeBoxServicer::getKeepWithMessage(const DownloadJobPtr& job) {
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  // The task is kept in the job so that removing it or terminating the schedule can cancel the
  // request. The reply always hops to the GUI thread, where the queue state may be read.
  job->subTask_GetKeep = api::SafeBoxCalls::instance().getKeepWithUserID(
      userIdText(), token(), job->message->keep_key,
      [weak, job](const api::ReplyData& data, const api::HttpResponse& response,
                  const std::optional<platform::Error>& error) {
        platform::DispatchQueue::main()->async([weak, job, data, response, error] {
          if (const Ptr self = weak.lock()) self->onKeepFile(job, data, response, error);
        });
      });
}

void DNMRSafeBoxServicer::onKeepFile(const DownloadJobPtr& job, const api::ReplyData& data,
                                     const api::HttpResponse& response, const std::optional<platform::Error>& error) {
  // Drops replies of jobs that were removed, terminated or replaced while the request was out.
  if (!isFirstDownloadJob(job) || !isExecutingDownloadJob_) return;
  // An empty body counts as a failure even when no error came with it.
  if (error || !data.bytes || data.bytes->isEmpty()) {
    // A cancelled request is neither counted as a failure nor queued again.
    if (error && error->code == platform::urlerror::kCancelled) {
      finishDownloadJob(job, std::nullopt);
      return;
    }
    const int http = response.statusCode;
    // Client errors won't change by asking again, except timeout (408) and too many requests
    // (429). So 404 parks the key, while 429, 503 or an empty 200 go back in the queue with a
    // delay.
    const bool permanent = http >= 400 && http < 500 && http != 408 && http != 429;
    finishDownloadJob(job, permanent);
    return;
  }
  const SafeBoxMessagePtr item = job->message;
  const QByteArray bytes = *data.bytes;
  const QString account = userName();
  const bool notify = needUIUpdate();
  // Stays false on every early exit below, and false ends the job as permanent: it is parked
  // instead of fetching the same bytes again.
  auto written = std::make_shared<bool>(false);
  offMain(
      [item, bytes, account, notify, written] {
        const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
        if (!queue) return;
        Saved saved;
        // Marks the row as running and makes sure the item carries its identifier for the final
        // update. The collected ids aren't needed here, since `runDownload` has already reported
        // its own.
        queue->inDatabase([&](database::Connection& db) {
          saveMessage(*item, SafeBoxMessage::kDownloadRunning, db, saved, account, false);
        });
        const QString name = item->fetchFileNameIsUploaded(true);
        const QString path = DNMRMediaFileManager::getKeepFilePathByFileName(name, account);
        const QString password = item->mediaInfo().value(st::kZipPassword).toString();
        // Three cases: no path means nothing is written; with a zip password the archive is
        // unpacked straight to the path under the cap for its kind; without one the bytes are
        // saved as they came.
        if (path.isEmpty()) {
          *written = false;
        } else if (!password.isEmpty()) {
          *written = filetransfer::ZipPacking::unzipDataToFile(bytes, password, capOf(*item), path) ==
                     filetransfer::ZipPacking::Unzip::Done;
          if (!*written) DLogWarn(ss::kUnzipFailedLog);
        } else {
          *written = DNMRMediaFileManager::instance().saveData(bytes, path);
        }
        // The file's name goes into the media info first, and the thumbnail step then adds its own
        // entry to that same text.
        if (*written) {
          QJsonObject info = item->mediaInfo();
          info.insert(item->mediaInfo_key_path(), name);
          item->text = MiscUtil::dictionaryToString(info);
          item->downloadStatus = SafeBoxMessage::kDownloadDone;
          const int kind = item->messageType.value_or(-1);
          if (kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo)
            createThumbImage(*item, account);
        } else {
          // The row stays for the next start of the download schedule.
          item->downloadStatus = SafeBoxMessage::kDownloadNone;
        }
        // One update stores the outcome, good or bad: status, file name and thumbnail name
        // together.
        queue->inDatabase([&](database::Connection& db) { (void)item->updateWithDB(db); });
        DLogDebug(ss::kSaveFileLog, *written ? QStringLiteral("1") : QStringLiteral("0"),
                  *written ? QString() : QString::fromLatin1(ss::kSaveErrorText));
        // Posted after the row is updated, so an observer that reads the database finds the
        // finished item.
        if (*written && notify)
          platform::NotificationCenter::defaultCenter().post(
              foundation::kKeepDownloadFinishNotification, {},
              {{st::kUserInfoMsg, QVariant::fromValue(item->copy())}, {foundation::kNotifyAccountNameKey, account}});
      },
      [job, written](DNMRSafeBoxServicer& self) {
        // An archive that cannot be read stays unreadable: it waits for the next schedule start.
        self.finishDownloadJob(job, *written ? std::nullopt : std::optional<bool>(true));
      });
}
