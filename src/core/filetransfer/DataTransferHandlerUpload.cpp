// Presigned batch uploads: one presign request for the batch, then one multipart form POST per
// file to the storage, all at once.
#include <QCollator>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <limits>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/LogMask.h"
#include "core/api/UploadTask.h"
#include "core/api/calls/FileServerCalls.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"

namespace filetransfer {

namespace {

const QString kNoteFolder = QStringLiteral("note");
const QString kV2Postfix = QStringLiteral("@v2");
const QString kFilePrefix = QStringLiteral("file/");

// The caller's release signal: local to one call, kept alive by whoever may still release it.
struct Release {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void signal() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return count > 0; });
  }
};

// One batch: its objects and whether its completion ran.
struct Batch {
  std::mutex mutex;
  QList<UploadObjectPtr> objects;
  UploadBatchCompletion completion;
  bool ended = false;

  // Ends the batch once: answers the completion to call (empty when it already ended).
  UploadBatchCompletion takeCompletion() {
    std::lock_guard lock(mutex);
    if (ended) return {};
    ended = true;
    return std::move(completion);
  }
};

// Names sorted as a case-insensitive, locale-aware comparison orders them.
QStringList sortedFieldNames(const QJsonObject& fields) {
  QStringList names = fields.keys();
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
    // Folding first keeps capitals among the lower-case names whatever the collation backend does.
    const int folded = collator.compare(a.toCaseFolded(), b.toCaseFolded());
    if (folded != 0) return folded < 0;
    return a < b;
  });
  return names;
}

// A form field's value as sent: texts as UTF-8, numbers as decimal text; anything else none.
std::optional<QByteArray> fieldValue(const QJsonValue& value) {
  if (value.isString()) return value.toString().toUtf8();
  if (value.isBool()) return QByteArray(value.toBool() ? "1" : "0");
  if (value.isDouble()) {
    const double number = value.toDouble();
    if (number == static_cast<double>(static_cast<qint64>(number)) &&
        number >= static_cast<double>(std::numeric_limits<qint64>::min()) &&
        number < static_cast<double>(std::numeric_limits<qint64>::max())) {
      return QByteArray::number(static_cast<qint64>(number));
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest).toUtf8();
  }
  return std::nullopt;
}

QList<api::UploadPart> formParts(const QJsonObject& fields, const UploadObject& object) {
  QList<api::UploadPart> parts;
  for (const QString& name : sortedFieldNames(fields)) {
    const std::optional<QByteArray> value = fieldValue(fields.value(name));
    if (!value) continue;
    parts.append(api::UploadPart{name, QString(), QString(), *value});
  }
  // The storage reads the fields before the file: the file part is always last.
  parts.append(api::UploadPart{QStringLiteral("file"), object.fileName.isNull() ? QStringLiteral("") : object.fileName,
                               object.mime, object.fileData});
  return parts;
}

using BatchPtr = std::shared_ptr<Batch>;
using ReleasePtr = std::shared_ptr<Release>;

void endBatch(const BatchPtr& batch, qint64 code, const std::optional<QList<UploadObjectPtr>>& result) {
  if (UploadBatchCompletion done = batch->takeCompletion()) done(code, result);
}

// One form of the batch answered: the object takes its stored key, or the status it got. Once
// every object has one, the batch ends, stored only when all were.
void formAnswered(const BatchPtr& batch, const ReleasePtr& release, const UploadObjectPtr& object,
                  const QString& target, const QString& storedKey, const api::HttpResponse& response,
                  const std::optional<platform::Error>& error) {
  bool allHaveStatus = false;
  bool allStored = false;
  bool noAnswer = false;
  {
    std::lock_guard lock(batch->mutex);
    if (response.statusCode == 204) {
      object->s3Key = storedKey;
      object->status = 1;
    } else {
      // A failed upload is worth a warning: the message it belongs to fails with it.
      if (error) DLogWarn("doUploadToS3 URL %@ fail %@", api::logmask::url(target), error->description());
      object->status = response.statusCode;
      DLogWarn("doUploadToS3 URL %@ fail status %ld", api::logmask::url(target),
               static_cast<qint64>(response.statusCode));
    }
    // Read only: the list is shared with the caller's, and a copy made here (a non-const walk
    // detaches it) would leave the forms still being posted reading storage the caller frees.
    const QList<UploadObjectPtr>& objects = batch->objects;
    allHaveStatus =
        std::all_of(objects.cbegin(), objects.cend(), [](const UploadObjectPtr& o) { return o->status.has_value(); });
    allStored =
        std::all_of(objects.cbegin(), objects.cend(), [](const UploadObjectPtr& o) { return !o->s3Key.isEmpty(); });
    noAnswer = std::any_of(objects.cbegin(), objects.cend(), [](const UploadObjectPtr& o) { return o->status == 0; });
  }
  if (allHaveStatus) {
    if (allStored) {
      endBatch(batch, kUploadBatchStored, batch->objects);
    } else if (noAnswer) {
      // The storage may well have the file: a form that got no answer (time-out, connection lost)
      // is worth another try, which the callers tell by this code.
      endBatch(batch, kUploadBatchUnanswered, std::nullopt);
    } else {
      endBatch(batch, kUploadBatchFailed, std::nullopt);
    }
  }
  release->signal();
}

// Posts one file's form to the storage target the grant named (the note folder's own URL, else
// the storage domain); the answer goes to formAnswered.
void postForm(const BatchPtr& batch, const ReleasePtr& release, const QString& folder, const QString& postfix,
              const UploadProgressCallback& progress, const UploadObjectPtr& object, const QJsonObject& entry) {
  const QString target = folder == kNoteFolder
                             ? entry.value(QStringLiteral("url")).toString()
                             : api::url::httpsUrl(api::DomainConfig::instance().awsS3ServerV2Domain(), QString());
  DLogDebug("doUploadToS3 URL %@", target);
  const QJsonObject fields = entry.value(QStringLiteral("fields")).toObject();
  const QString formKey = fields.value(QStringLiteral("key")).toString();

  api::UploadProgress onProgress;
  if (object->isProgessCallbackTarget && progress) onProgress = progress;

  auto finished = [batch, release, object, target, storedKey = DataTransferHandler::storedKeyFor(formKey, postfix)](
                      const api::ReplyData&, const api::HttpResponse& response,
                      const std::optional<platform::Error>& error) {
    formAnswered(batch, release, object, target, storedKey, response, error);
  };

  // Only HTTPS targets: a form must never send a file in clear.
  const QUrl url(target);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    finished({}, {}, platform::Error(QStringLiteral("DataTransferHandler"), 0, QStringLiteral("bad upload target")));
    return;
  }
  auto task =
      api::UploadTask::create(target, {}, formParts(fields, *object), std::move(onProgress), std::move(finished));
  task->resume();
}

// Every file needs its own form with a key; a short or malformed grant cannot store the batch.
bool usableGrant(const QJsonArray& entries, qint64 count) {
  bool usable = entries.size() >= count;
  for (qint64 i = 0; usable && i < count; ++i) {
    const QJsonObject entry = entries.at(i).toObject();
    usable = entries.at(i).isObject() && entry.value(QStringLiteral("fields")).isObject() &&
             !entry.value(QStringLiteral("fields")).toObject().value(QStringLiteral("key")).toString().isEmpty();
  }
  return usable;
}

}  // namespace

QString DataTransferHandler::storedKeyFor(const QString& formKey, const QString& postfix) {
  if (postfix.isEmpty()) return formKey;
  // Only a leading "file/" goes: the v2 download puts "/file/" back in front.
  QString key = formKey;
  if (key.startsWith(kFilePrefix)) key.remove(0, kFilePrefix.size());
  return key + kV2Postfix;
}

void DataTransferHandler::uploadFileV5(const QList<UploadObjectPtr>& objects, const QString& folder,
                                       const QString& postfix, UploadProgressCallback progress,
                                       UploadBatchCompletion completion) {
  auto release = std::make_shared<Release>();
  auto batch = std::make_shared<Batch>();
  batch->objects = objects;
  batch->completion = std::move(completion);

  if (objects.isEmpty() || std::any_of(objects.begin(), objects.end(), [](const auto& o) { return !o; })) {
    DLogDebug("%s fail: no files to upload", __func__);
    endBatch(batch, kUploadBatchFailed, std::nullopt);
    return;
  }

  LoginManager& login = LoginManager::instance();
  const QString userId = QString::number(login.user_id());
  const QString token = login.token();
  const qint64 count = objects.size();

  // The object by value: the answers of the forms already posted run meanwhile on other threads.
  const auto postOne = [batch, release, folder, postfix, progress](UploadObjectPtr object, const QJsonObject& entry) {
    postForm(batch, release, folder, postfix, progress, object, entry);
  };

  api::FileServerCalls::instance().file_getPresignLinkWithFolder(
      folder, userId, token, count,
      [batch, release, postOne, count](const api::ReplyData& data, const api::HttpResponse&,
                                       const std::optional<platform::Error>& error) {
        if (error) {
          DLogWarn("uploadFileV5 fail: the upload grant was not answered: %@", error->description());
          endBatch(batch, error->code, std::nullopt);
          release->signal();
          return;
        }
        const qint64 status = api::replyStatus(data.json);
        if (status != 1) {
          DLogWarn("uploadFileV5 fail: the upload grant was refused with status %ld", status);
          endBatch(batch, status, std::nullopt);
          release->signal();
          return;
        }
        const QJsonArray entries = data.object().value(QStringLiteral("data")).toArray();
        // A grant that cannot store the batch ends it now rather than leaving files that never get
        // a status.
        if (!usableGrant(entries, count)) {
          DLogWarn("%s fail: %ld forms granted for %ld files", "uploadFileV5", static_cast<qint64>(entries.size()),
                   count);
          endBatch(batch, kUploadBatchFailed, std::nullopt);
          release->signal();
          return;
        }
        const QList<UploadObjectPtr> objects = std::as_const(batch->objects);
        for (qint64 i = 0; i < count; ++i) postOne(objects.at(i), entries.at(i).toObject());
      });

  // The main queue never waits for the network; every other caller is held until released.
  if (platform::DispatchQueue::main()->isCurrent()) return;
  release->wait();
}

void DataTransferHandler::uploadByFileDict(const QMap<QString, UploadObjectPtr>& files, const QString& folder,
                                           const QString& postfix, UploadBatchCompletion completion) {
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  const QList<UploadObjectPtr> objects = files.values();
  internalQueue_->async([weakSelf, objects, folder, postfix, completion] {
    const auto self = weakSelf.lock();
    if (!self) {
      if (completion) completion(kUploadBatchFailed, std::nullopt);
      return;
    }
    self->uploadFileV5(objects, folder, postfix, nullptr,
                       [completion](qint64 code, const std::optional<QList<UploadObjectPtr>>& result) {
                         if (!completion) return;
                         if (code == kUploadBatchStored) {
                           completion(code, result);
                         } else {
                           completion(kUploadBatchFailed, std::nullopt);
                         }
                       });
  });
}

}  // namespace filetransfer
