/*
 * Runs an upload as a chain of asynchronous steps that share one Batch: uploadToStorage asks for
 * the links, startUploads posts each file with the form at the same index, answered records the
 * result and finish hands over the outcome. The shared pointer captured by the callbacks keeps the
 * batch alive between the steps. Network callbacks do not touch the batch themselves: they go
 * through onContext, which drops the work once the context object is gone, and done is then not
 * called.
 */
#include "core/kanban/PresignedUpload.h"

#include <QJsonArray>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace kanban {

namespace {

// An S3 form POST answers 204 unless the form asks for another status, so even a 200 or 201 counts
// as not stored here.
constexpr int kStoredStatus = 204;
const QString kUploadFailKey = QStringLiteral("Upload fail");

// One batch while its answers come in; touched only on the GUI thread.
struct Batch {
  // Keeps its length and order once the links are requested, since an answer finds its file by
  // index.
  QList<UploadFile> files;
  std::function<void(UploadOutcome)> done;
  bool ended = false;
};

// Sets `ended` before calling done, so a callback that leads back here finds the batch closed.
void finish(const std::shared_ptr<Batch>& batch, UploadOutcome outcome) {
  if (batch->ended) return;
  batch->ended = true;
  if (batch->done) batch->done(std::move(outcome));
}

UploadOutcome failure(const QString& text) {
  UploadOutcome outcome;
  outcome.errorText = text;
  return outcome;
}

// Marks one file and ends the batch when it was the last to answer.
void answered(const std::shared_ptr<Batch>& batch, qsizetype index, int httpStatus, const QString& key) {
  if (batch->ended || index < 0 || index >= batch->files.size()) return;
  UploadFile& file = batch->files[index];
  // Tests whether the optional holds a value, not the number in it: a recorded 0 is an answer too.
  if (file.status) return;  // a second answer for one file changes nothing
  // The key is written only together with a 204, which lets the final check take a non-empty key
  // as proof of storage. A 403 leaves status 403 and no key.
  if (httpStatus == kStoredStatus && !key.isEmpty()) {
    file.status = 1;
    file.key = key;
  } else {
    file.status = httpStatus;
  }
  const auto& files = batch->files;
  // With three files the first two answers return here and the third goes on, in whatever order
  // they come. A refused file does not cut the others short.
  if (!std::all_of(files.begin(), files.end(), [](const UploadFile& f) { return f.status.has_value(); })) return;
  if (std::all_of(files.begin(), files.end(), [](const UploadFile& f) { return !f.key.isEmpty(); })) {
    UploadOutcome outcome;
    outcome.stored = true;
    outcome.files = files;
    finish(batch, std::move(outcome));
  } else {
    DLogWarn("kanban upload: a file was not stored");
    finish(batch, failure(foundation::localized(kUploadFailKey)));
  }
}

// Runs `work` on the GUI thread while `context` exists.
template <typename F>
void onContext(const QPointer<QObject>& context, F work) {
  // The context is tested inside the queued block, because it may be destroyed while the block
  // waits.
  platform::DispatchQueue::main()->async([context, work = std::move(work)] {
    if (context) work();
  });
}

void startUploads(const std::shared_ptr<Batch>& batch, const QJsonArray& links, const QPointer<QObject>& context) {
  // Surplus links are accepted and left unused.
  if (links.size() < batch->files.size()) {
    DLogWarn("kanban upload: %lld links for %lld files", static_cast<long long>(links.size()),
             static_cast<long long>(batch->files.size()));
    finish(batch, failure(foundation::localized(kUploadFailKey)));
    return;
  }
  // All files go to the same address; the key field of each form decides where the object is
  // stored.
  const QString target = api::url::httpsUrl(api::DomainConfig::instance().awsS3ServerV2Domain(), QString());
  for (qsizetype i = 0; i < batch->files.size(); ++i) {
    const QJsonObject fields = links.at(i).toObject().value(QStringLiteral("fields")).toObject();
    const QString key = fields.value(QStringLiteral("key")).toString();
    // The file is recorded with status 0, directly, as this already runs on the GUI thread. When
    // no link has a key, the last such call ends the batch from inside this loop.
    if (key.isEmpty()) {
      // A link without a key names no stored object: this file cannot be stored.
      answered(batch, i, 0, QString());
      continue;
    }
    auto task =
        api::UploadTask::create(target, {}, presignedFormParts(fields, batch->files.at(i).data), {},
                                [batch, context, i, key](const api::ReplyData&, const api::HttpResponse& response,
                                                         const std::optional<platform::Error>&) {
                                  // The error is not looked at, since any status but 204 already
                                  // means the file was not stored.
                                  const int status = response.statusCode;
                                  onContext(context, [batch, i, status, key] { answered(batch, i, status, key); });
                                });
    task->resume();
  }
}

}  // namespace

QList<api::UploadPart> presignedFormParts(const QJsonObject& fields, const QByteArray& data) {
  QStringList names = fields.keys();
  // Ignoring case puts "acl" and "key" before "X-Amz-Date", where a plain comparison would put the
  // capital first. Names that differ only in case fall back to the exact order, "Policy" before
  // "policy".
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
  });
  QList<api::UploadPart> parts;
  for (const QString& name : names) {
    const QJsonValue value = fields.value(name);
    if (value.isString()) {
      parts.append({name, QString(), QString(), value.toString().toUtf8()});
    } else if (value.isDouble()) {
      const double number = value.toDouble();
      // Whole numbers go through qint64 so that they get no exponent: 1e17 is written
      // 100000000000000000, where the 'g' form gives 1e+17. A fraction gets up to 17 significant
      // digits, enough to read back the same double.
      const bool whole = number == static_cast<double>(static_cast<qint64>(number));
      parts.append({name, QString(), QString(),
                    whole ? QByteArray::number(static_cast<qint64>(number)) : QByteArray::number(number, 'g', 17)});
    }
  }
  // S3 ignores form fields that follow the file, so this part has to stay last.
  parts.append({QStringLiteral("file"), QString(), QString(), data});
  return parts;
}

// Files must come in with no status and no key: answered takes a set status as an answer already
// counted.
void uploadToStorage(QList<UploadFile> files, QObject* context, std::function<void(UploadOutcome)> done) {
  auto batch = std::make_shared<Batch>();
  batch->files = std::move(files);
  batch->done = std::move(done);
  // Here done runs before this function returns, on the caller's thread.
  if (batch->files.isEmpty()) {
    UploadOutcome outcome;
    outcome.stored = true;
    finish(batch, std::move(outcome));
    return;
  }
  // A null context gives a null guard, so the reply is dropped and done does not run.
  QPointer<QObject> guard(context);
  LoginManager& login = LoginManager::instance();
  api::BoardCalls::instance().board_getPresignLinkeWithUserID(
      QVariant(login.user_id()), login.loginAccountName(), login.token(), static_cast<int>(batch->files.size()),
      [batch, guard](const api::ReplyData& data, const api::HttpResponse&,
                     const std::optional<platform::Error>& error) {
        onContext(guard, [batch, guard, data, error] {
          if (error) {
            finish(batch, failure(DNMRBaseModel::getErrorMsgWithObj(*error)));
            return;
          }
          const qint64 status = api::replyStatus(data.json);
          if (status != 1) {
            finish(batch, failure(platform::stringWithFormat("%@ (%d)",
                                                             foundation::localized(foundation::textkey::kUnknownError),
                                                             static_cast<int>(status))));
            return;
          }
          // A reply without an array under "data" reads as an empty list, which startUploads
          // refuses as too few links.
          startUploads(batch, data.object().value(QStringLiteral("data")).toArray(), guard);
        });
      });
}

}  // namespace kanban
