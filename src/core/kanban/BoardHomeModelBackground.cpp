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
#include "core/kanban/PresignedUpload.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

namespace {

const QString kUploadFailKey = QStringLiteral("Upload fail");
constexpr int kPictureSizeType = 0;

QString uploadFailText() {
  return BundleEx::localizedStringForKey(kUploadFailKey);
}

}  // namespace

// ---------------------------------------------------------------- Built-in background

void BoardHomeModel::doSetBG(qint64 background, Completion completion) {
  const Account a = account();
  if (!kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  api::BoardCalls::instance().board_changeKanbanWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, QString(), static_cast<int>(background), QString(),
      [model = QPointer<BoardHomeModel>(this), background, completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [background, completion, outcome](BoardHomeModel& m) {
          if (!outcome.ok()) {
            // The chooser only closes on the completion: the failure is shown here.
            const QString text = failureText(outcome);
            m.showError(text);
            if (completion) completion(false, text);
            return;
          }
          if (m.kanban_) {
            m.kanban_->background = background;
            m.kanban_->coverObject = QString();
          }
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
        const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(image, kPictureSizeType);
        later(model, [image, completion, data](BoardHomeModel& m) {
          if (!data || data->isEmpty()) {
            m.showError(uploadFailText());
            if (completion) completion(false, uploadFailText());
            return;
          }
          BoardUploadFile file;
          file.data = *data;
          file.size = data->size();
          m.uploadFile({file}, [model = QPointer<BoardHomeModel>(&m), image, completion](
                                   bool stored, const QList<BoardUploadFile>& files, const QString& failure) {
            if (!model) return;
            if (!stored) {
              // The failure is shown already; the chooser learns it did not change.
              if (completion) completion(false, failure);
              return;
            }
            const QString key = files.isEmpty() ? QString() : files.first().key;
            if (key.isEmpty()) return;
            model->changeCover(key, image, completion);
          });
        });
      });
}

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
          m.notifyDataLoading(false);
          if (!outcome.ok()) {
            m.report(outcome);
            if (completion) completion(false, failureText(outcome));
            return;
          }
          if (m.kanban_) m.kanban_->coverObject = key;
          m.send(BoardHomeModelEventType::BackgroundChanged, image);
          if (completion) completion(true, QString());
        });
      });
}

// ---------------------------------------------------------------- Upload

void BoardHomeModel::uploadFile(const QList<BoardUploadFile>& files, UploadCompletion completion) {
  if (files.isEmpty()) return;
  notifyDataLoading(true);
  kanban::uploadToStorage(files, this,
                          [model = QPointer<BoardHomeModel>(this), files,
                           completion = std::move(completion)](const kanban::UploadOutcome& outcome) {
                            if (!model) return;
                            if (!outcome.stored) {
                              model->showError(outcome.errorText);
                              model->notifyDataLoading(false);
                              if (completion) completion(false, files, outcome.errorText);
                              return;
                            }
                            if (completion) completion(true, outcome.files, QString());
                          });
}
