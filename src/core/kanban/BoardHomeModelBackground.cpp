// The kanban window model's background: a built-in background by number, or a picture of the
// user's own, stored first through presigned upload forms.
#include <QJsonArray>
#include <algorithm>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/UploadTask.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/kanban/BoardHomeModel.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

namespace {

// Only the key is kept here; uploadFailText() looks the text up at each use. Encoding, presigning
// and storing share this one message whenever there is no text of the service's to show.
const QString kUploadFailKey = QStringLiteral("Upload fail");
// The only HTTP status storeFiles takes as stored: 204, an answer without a body. A 200 would
// count as a failure here.
constexpr int kStorageStored = 204;
constexpr int kPictureSizeType = 0;

QString uploadFailText() {
  return BundleEx::localizedStringForKey(kUploadFailKey);
}

// A form field's value as the form carries it: texts as they are, numbers in decimal.
std::optional<QString> fieldText(const QJsonValue& value) {
  // A text is passed on untouched, an empty one included, so an empty field still gets its part in
  // the form.
  if (value.isString()) return value.toString();
  if (value.isDouble()) {
    const double number = value.toDouble();
    // toInteger() gives 0 for a number with a fraction, so the comparison below picks the format:
    // 1048576 equals its whole part and becomes "1048576", while 12.5 is compared with 0 and
    // becomes "12.5". Seventeen significant digits are enough to read the same double back.
    const qint64 whole = value.toInteger();
    return static_cast<double>(whole) == number ? QString::number(whole) : QString::number(number, 'g', 17);
  }
  // Booleans, nulls, arrays, objects and missing fields end here. formOf leaves such a field out
  // with a warning; storeFiles turns such a key into an empty one, which fails the batch.
  return std::nullopt;
}

// The form of one presigned link: its fields by name (compared case-insensitively), then the
// file. No part carries a file name or a content type.
QList<api::UploadPart> formOf(const QJsonObject& fields, const QByteArray& data) {
  QStringList names = fields.keys();
  // Names that differ only in case keep the order keys() gave them, so the same fields always make
  // the same form. For example "Policy", "acl" and "key" are sent as "acl", "key", "Policy".
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  QList<api::UploadPart> parts;
  for (const QString& name : names) {
    const std::optional<QString> text = fieldText(fields.value(name));
    if (!text) {
      DLogWarn("uploadFile: the form field %@ is neither a text nor a number; left out", name);
      continue;
    }
    parts.append(api::UploadPart{name, QString(), QString(), text->toUtf8()});
  }
  // The file must stay the last part: an S3 form post ignores the fields that follow it.
  parts.append(api::UploadPart{QStringLiteral("file"), QString(), QString(), data});
  return parts;
}

}  // namespace

// ---------------------------------------------------------------- Built-in background

void BoardHomeModel::doSetBG(qint64 background, Completion completion) {
  // The account is read once, so the checks and the request use the same user id and token.
  // Without them, or without a loaded kanban that has an id, nothing is sent.
  const Account a = account();
  if (!kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  // One service call serves both kinds of background: here the number goes with an empty picture
  // key, while changeCover sends no number and the key.
  api::BoardCalls::instance().board_changeKanbanWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, QString(), static_cast<int>(background), QString(),
      [model = QPointer<BoardHomeModel>(this), background, completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The reply is reduced to an Outcome on the queue it arrives on; only that value travels
        // to the GUI thread, where the model may be touched.
        const Outcome outcome = outcomeOf(data, error);
        later(model, [background, completion, outcome](BoardHomeModel& m) {
          if (!outcome.ok()) {
            // The chooser only closes on the completion: the failure is shown here.
            const QString text = failureText(outcome);
            m.showError(text);
            if (completion) completion(false, text);
            return;
          }
          // A load may have replaced the kanban while the call ran, so the values go to the one
          // held now. The picture key is emptied along with the new number, otherwise the kanban
          // would still name its former picture.
          if (m.kanban_) {
            m.kanban_->background = background;
            m.kanban_->coverObject = QString();
          }
          // The qint64 selects the number alternative of the event's parameter; changeCover sends
          // a QImage in the same event. The receiver tells the two kinds apart by the type held.
          m.send(BoardHomeModelEventType::BackgroundChanged, background);
          if (completion) completion(true, QString());
        });
      });
}

// ---------------------------------------------------------------- Picture background

void BoardHomeModel::doSetBGByImage(const QImage& image, Completion completion) {
  if (image.isNull()) return;
  // Scaling and encoding a large picture takes a while: off the GUI thread.
  platform::DispatchQueue::global()->async(
      [model = QPointer<BoardHomeModel>(this), image, completion = std::move(completion)] {
        // An empty optional and empty bytes are both treated as a failed encoding below, so a file
        // without content is never uploaded.
        const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(image, kPictureSizeType);
        later(model, [image, completion, data](BoardHomeModel& m) {
          if (!data || data->isEmpty()) {
            m.showError(uploadFailText());
            if (completion) completion(false, uploadFailText());
            return;
          }
          // Only data and size are filled in; key and status are set by the upload once the
          // storage has answered.
          BoardUploadFile file;
          file.data = *data;
          file.size = data->size();
          // The upload's callback holds the model weakly, as the transfer may outlast the window;
          // a strong or raw capture would keep it alive or dangle.
          m.uploadFile({file}, [model = QPointer<BoardHomeModel>(&m), image, completion](
                                   bool stored, const QList<BoardUploadFile>& files, const QString& failure) {
            if (!model) return;
            if (!stored) {
              // The failure is shown already; the chooser learns it did not change.
              if (completion) completion(false, failure);
              return;
            }
            // One file was sent, so the first entry is the picture. Its key is what the kanban
            // stores as its cover.
            const QString key = files.isEmpty() ? QString() : files.first().key;
            if (key.isEmpty()) return;
            model->changeCover(key, image, completion);
          });
        });
      });
}

// Last step of a picture background, after encoding and upload: tells the service which stored
// file is the cover. It is entered with the loading state that uploadFile switched on, so every
// way out of it has to switch that state off.
void BoardHomeModel::changeCover(const QString& key, const QImage& image, Completion completion) {
  const Account a = account();
  if (!kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) {
    // The loading the upload began ends here.
    notifyDataLoading(false);
    return;
  }
  api::BoardCalls::instance().board_changeKanbanWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, QString(), std::nullopt, key,
      [model = QPointer<BoardHomeModel>(this), key, image, completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [key, image, completion, outcome](BoardHomeModel& m) {
          // Ends the loading begun in uploadFile, before the outcome is looked at, so success and
          // failure both pass here.
          m.notifyDataLoading(false);
          if (!outcome.ok()) {
            m.report(outcome);
            if (completion) completion(false, failureText(outcome));
            return;
          }
          // The model changes only after the service took the key. The event carries the picture
          // itself, so the window can show it without fetching the stored file.
          if (m.kanban_) m.kanban_->coverObject = key;
          m.send(BoardHomeModelEventType::BackgroundChanged, image);
          if (completion) completion(true, QString());
        });
      });
}

// ---------------------------------------------------------------- Upload

void BoardHomeModel::uploadFile(const QList<BoardUploadFile>& files, UploadCompletion completion) {
  if (files.isEmpty()) return;
  // The loading state is ended here or in storeFiles when something fails. After a successful
  // upload it stays on, and the completion's owner must end it, as changeCover does; a new caller
  // of uploadFile takes on the same duty.
  notifyDataLoading(true);
  const Account a = account();
  api::BoardCalls::instance().board_getPresignLinkeWithUserID(
      a.userId, a.userName, a.token, static_cast<int>(files.size()),
      [model = QPointer<BoardHomeModel>(this), files, completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        // Anything but an array under "data" gives an empty one, which the size check below turns
        // into a failure.
        const QJsonArray links = data.object().value(kData).toArray();
        later(model, [files, completion, outcome, links](BoardHomeModel& m) {
          QString failure;
          if (!outcome.ok())
            failure = failureText(outcome);
          else if (links.size() < files.size())
            // A file without a form could never be stored: the whole batch fails.
            failure = uploadFailText();
          // A null string means that nothing failed, so a failure is recognised even if its text
          // were empty. Nothing has been stored at this point, and the files go back without keys.
          if (!failure.isNull()) {
            m.showError(failure);
            m.notifyDataLoading(false);
            if (completion) completion(false, files, failure);
            return;
          }
          storeFiles(QPointer<BoardHomeModel>(&m), files, links, completion);
        });
      });
}

// Starts one upload per file without waiting between them. File, link and answer belong together
// by index, which needs at least as many links as files; uploadFile has checked that, and surplus
// links are ignored.
void BoardHomeModel::storeFiles(const QPointer<BoardHomeModel>& model, const QList<BoardUploadFile>& files,
                                const QJsonArray& links, UploadCompletion completion) {
  // The answers come in parallel; each is counted on the GUI thread, the last one finishes.
  struct Batch {
    QList<BoardUploadFile> files;
    // Changed only on the main queue, which runs the answers one after another, so it needs no
    // lock.
    qsizetype answered = 0;
    UploadCompletion completion;
  };
  // Shared by the callbacks of all uploads: the batch lives until the last of them is released,
  // whatever becomes of the model.
  auto batch = std::make_shared<Batch>(Batch{files, 0, std::move(completion)});
  const QString url = api::url::httpsUrl(api::DomainConfig::instance().awsS3ServerV2Domain(), QString());
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QJsonObject fields = links.at(i).toObject().value(QStringLiteral("fields")).toObject();
    // The key comes from the form, not from the storage's answer. A form without one gives an
    // empty key, which the final check counts as not stored.
    const QString key = fieldText(fields.value(QStringLiteral("key"))).value_or(QString());
    auto answered = [model, batch, i, key](const api::ReplyData&, const api::HttpResponse& response,
                                           const std::optional<platform::Error>&) {
      // The status alone decides about a file; it is copied out because the response is only
      // borrowed for this call.
      const int status = response.statusCode;
      platform::DispatchQueue::main()->async([model, batch, i, key, status] {
        BoardUploadFile& file = batch->files[i];
        // 1 replaces 204 as the mark of success, and any other status is kept as it came: 204
        // becomes 1, 403 stays 403.
        file.status = status == kStorageStored ? 1 : status;
        if (status == kStorageStored) file.key = key;
        // Each answer counts, failed or not, so one failure does not end the batch early. With
        // three files the first two answers make 1 and 2 and return; the third makes 3 and goes on
        // to the result.
        if (++batch->answered < batch->files.size()) return;
        // Tested after the counting: with the model gone, the batch ends without a message and
        // without its completion.
        if (!model) return;
        // All or nothing: two stored files and one refused give a failed batch, and a 204 for a
        // form without a key does not count either.
        const bool stored = std::all_of(batch->files.cbegin(), batch->files.cend(),
                                        [](const BoardUploadFile& f) { return f.status == 1 && !f.key.isEmpty(); });
        if (!stored) {
          model->showError(uploadFailText());
          model->notifyDataLoading(false);
        }
        if (batch->completion) batch->completion(stored, batch->files, stored ? QString() : uploadFailText());
      });
    };
    // The project's upload task: its time-out is the deployment's, counted from the last progress.
    api::UploadTask::create(url, api::HeaderMap(), formOf(fields, files.at(i).data), {}, std::move(answered))->resume();
  }
}
