// Attachments: files prepared from attachment items, uploaded through presigned forms, and
// attached to, removed from and renamed on a card.
#include "core/foundation/TextKeys.h"
#include "core/kanban/BoardCardModel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextCut.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace {

// Size type 0: the longer side at most 2,560, JPEG quality 0.8.
constexpr int kCardImageSizeType = 0;
// Names the same editWorkQueue_ member that forwardCardToSelectContact may create first, so it has
// to match the label in BoardCardModelChecklist.cpp.
const QString kWorkQueueLabel = QStringLiteral("DNMR.BoardCard.work");

// A name for the temporary copy that cannot leave the temporary folder, whatever the item was
// called: separators and ".." become "_", and the copy gets a prefix of its own so two copies
// never meet.
QString temporaryCopyName(const QString& fileName) {
  // "../a/b.txt" first becomes ".._a_b.txt" and then "__a_b.txt", with the unique prefix added in
  // front.
  QString safe = fileName;
  safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  // Has to come before the search for "..": two dots with a null character between them would
  // otherwise pass it and become ".." afterwards.
  safe.remove(QChar(0));
  while (safe.contains(QLatin1String(".."))) safe.replace(QLatin1String(".."), QLatin1String("_"));
  // An empty name or a lone "." would not name a usable file, so a fixed word stands in.
  if (safe.isEmpty() || safe == QStringLiteral(".")) safe = QStringLiteral("file");
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('-') + safe;
}

// The bytes of a local file read through a temporary copy; nothing when it cannot be read.
std::optional<QByteArray> readThroughCopy(const QString& path, const QString& fileName) {
  const QString copy = DNMRMediaFileManager::getTempPathForFileName(temporaryCopyName(fileName));
  if (copy.isEmpty()) return std::nullopt;
  // QFile::copy refuses to overwrite an existing file, so the target path has to be free first.
  QFile::remove(copy);
  if (!QFile::copy(path, copy)) return std::nullopt;
  QFile file(copy);
  std::optional<QByteArray> data;
  // Only a failed copy or open gives no value. An empty file gives a present but empty array, so
  // it still counts as an attachment.
  if (file.open(QIODevice::ReadOnly)) data = file.readAll();
  // Closed before removal because some platforms, Windows among them, do not delete a file that is
  // still open. The copy is removed whether or not it could be opened.
  file.close();
  QFile::remove(copy);
  return data;
}

QString unknownErrorWithStatus(qint64 status) {
  return platform::stringWithFormat("%@ (%d)", foundation::localized(foundation::textkey::kUnknownError),
                                    static_cast<int>(status));
}

}  // namespace

// Turns attachment items into upload entries, in order. Items that are null, cannot be compressed,
// are not regular local files or cannot be read are skipped, so the result may be shorter than the
// input or empty, and callers have to check for that. It uses no model state, which is what lets
// it run on the work queue.
BoardCardModel::PreparedFiles BoardCardModel::prepareFiles(const QList<AttachItemPtr>& items, bool creating,
                                                           const QString& coverMarker) {
  PreparedFiles prepared;
  // Taken once for the whole batch; the index, not the time, keeps the generated names apart.
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  int imageIndex = 0;
  for (const AttachItemPtr& item : items) {
    if (!item) continue;
    if (!item->image.isNull()) {
      // Counts each image, including those that have a name or fail to compress. For an unnamed, a
      // named and another unnamed image, the generated names end in _0 and _2.
      const int index = imageIndex++;
      const QString name =
          !item->fileName.isEmpty() ? item->fileName : platform::stringWithFormat("JPEG_%@_%d.jpg", stamp, index);
      const std::optional<QByteArray> jpeg =
          DNMRMediaFileManager::compressAndResizeImage(item->image, kCardImageSizeType);
      if (!jpeg) continue;
      // Recorded only after compression has succeeded, so the cover name refers to a file that is
      // really in the list. The marker is compared with the original image, since the JPEG bytes
      // no longer carry its cache key.
      if (!coverMarker.isEmpty() && imageIdentityText(item->image) == coverMarker) prepared.coverFileName = name;
      prepared.files.append({*jpeg, name, jpeg->size(), QString(), std::nullopt});
      continue;
    }
    const QString path = item->url().toLocalFile();
    // A URL that is not a local file gives an empty path, and isFile also rules out folders.
    if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
    QString name = QFileInfo(path).fileName();
    // For an item named "plan.pdf" whose file on disk is "x1.pdf", creating a card sends
    // "plan.pdf", while adding to an existing card sends "x1.pdf".
    if (creating && !item->fileName.isEmpty()) name = item->fileName;
    const std::optional<QByteArray> data = readThroughCopy(path, name);
    if (!data) {
      DLogWarn("kanban card file: an attachment could not be read");
      continue;
    }
    prepared.files.append({*data, name, data->size(), QString(), std::nullopt});
  }
  return prepared;
}

// Compressing and reading can be slow, so they run on the work queue and done is called back on
// the model's thread. With no items, done runs immediately, inside this call, so a caller must
// finish its own setup before calling.
void BoardCardModel::prepareFilesAsync(const QList<AttachItemPtr>& items, bool creating, const QString& coverMarker,
                                       std::function<void(PreparedFiles)> done) {
  if (items.isEmpty()) {
    done(PreparedFiles{});
    return;
  }
  if (!editWorkQueue_) editWorkQueue_ = platform::DispatchQueue::create(kWorkQueueLabel);
  QPointer<BoardCardModel> self(this);
  editWorkQueue_->async([self, items, creating, coverMarker, done] {
    PreparedFiles prepared = prepareFiles(items, creating, coverMarker);
    // If the model was deleted during the preparation, onModelThread drops the result and done is
    // never called.
    onModelThread(self, [done, prepared] { done(prepared); });
  });
}

// Moves a reply or result onto the main queue, where the model is used. The pointer is tested when
// the work runs and not only when it is queued, because the model can be deleted in between. Work
// for a deleted model is silently dropped, so nothing that must happen regardless may be put in
// it.
void BoardCardModel::onModelThread(const QPointer<BoardCardModel>& self, std::function<void()> work) {
  platform::DispatchQueue::main()->async([self, work = std::move(work)] {
    if (self) work();
  });
}

// Uploads without attaching. A failure shows its message and ends loading here; on success loading
// stays on and completion receives the files with their storage keys for the next step.
void BoardCardModel::uploadFile(const QList<kanban::UploadFile>& files,
                                std::function<void(const QList<kanban::UploadFile>& files)> completion) {
  notifyDataLoading(true);
  QPointer<BoardCardModel> self(this);
  kanban::uploadToStorage(files, this, [self, completion](const kanban::UploadOutcome& outcome) {
    if (!self) return;
    if (!outcome.stored) {
      self->showError(outcome.errorText);
      self->notifyDataLoading(false);
      return;
    }
    if (completion) completion(outcome.files);
  });
}

// The entry form shared by card creation and addCardFile. objectId is the key the storage gave the
// file, so this can only be built after the upload.
QVariantMap BoardCardModel::createFileDict(const QString& objectId, const QString& fileName, qint64 size) {
  return {
      {QStringLiteral("objectId"), objectId}, {QStringLiteral("filename"), fileName}, {QStringLiteral("size"), size}};
}

// Prepares the files, uploads them, then attaches them all with one request. Besides loading, it
// drives the separate attachingFiles signal, which stays on until the last stage is over.
void BoardCardModel::addCardFile(const QList<AttachItemPtr>& items, FileCompletion completion) {
  // The ids are read now and carried through the stages, so the files go to this card even if the
  // model shows another one by the time the upload is done.
  const qint64 kanbanId = kanban ? kanban->kanbanId.value_or(0) : 0;
  const qint64 cardId = card ? card->cardId.value_or(0) : 0;
  notifyDataLoading(true);
  if (attachingFiles) attachingFiles(true);
  QPointer<BoardCardModel> self(this);
  // Every way out ends the attaching state once, on the GUI thread.
  const auto ended = [self] {
    // Looks up attachingFiles when the work ends, not when it starts, so a handler cleared in the
    // meantime is not called.
    if (self && self->attachingFiles) self->attachingFiles(false);
  };
  prepareFilesAsync(
      items, false, QString(), [self, kanbanId, cardId, completion, ended](const PreparedFiles& prepared) {
        if (!self) return;
        // No item survived the preparation, or none was given. The states end without a message
        // and completion is not called.
        if (prepared.files.isEmpty()) {
          self->notifyDataLoading(false);
          ended();
          return;
        }
        self->notifyDataLoading(true);
        kanban::uploadToStorage(prepared.files, self.data(),
                                [self, kanbanId, cardId, completion, ended](const kanban::UploadOutcome& outcome) {
                                  if (!self) return;
                                  if (!outcome.stored) {
                                    self->showError(outcome.errorText);
                                    self->notifyDataLoading(false);
                                    ended();
                                    return;
                                  }
                                  // Reached only when the upload reports its files as stored, so
                                  // the card is not given entries for files the storage lacks.
                                  QVariantList entries;
                                  for (const kanban::UploadFile& file : outcome.files)
                                    entries.append(createFileDict(file.key, file.fileName, file.size));
                                  LoginManager& login = LoginManager::instance();
                                  api::BoardCalls::instance().board_putCardFileWithUserID(
                                      QVariant(login.user_id()), login.loginAccountName(), login.token(), kanbanId,
                                      cardId, entries,
                                      [self, completion, ended](const api::ReplyData& data, const api::HttpResponse&,
                                                                const std::optional<platform::Error>& error) {
                                        if (!self) return;
                                        onModelThread(self, [self, data, error, completion, ended] {
                                          // The reply is handled first, so its message or
                                          // completion comes while the attaching state is still
                                          // on.
                                          self->handleFileReply(data, error, completion);
                                          ended();
                                        });
                                      });
                                });
      });
}

// An empty object id marks a file that exists only locally. That case succeeds without a request;
// otherwise the one id goes out as a list and handleFileReply finishes.
void BoardCardModel::removeCardFile(const CardFileDataPtr& file, FileCompletion completion) {
  notifyDataLoading(true);
  const QString objectId = file ? file->objectID : QString();
  if (objectId.isEmpty()) {
    // Never stored: nothing to remove on the service.
    QPointer<BoardCardModel> self(this);
    // Queued like a real reply, so completion does not run inside the caller's own call.
    onModelThread(self, [self, completion] {
      if (completion) completion(true);
      self->notifyDataLoading(false);
    });
    return;
  }
  QPointer<BoardCardModel> self(this);
  LoginManager& login = LoginManager::instance();
  api::BoardCalls::instance().board_deleteCardFileWithUserID(
      QVariant(login.user_id()), login.loginAccountName(), login.token(), kanban ? kanban->kanbanId.value_or(0) : 0,
      card ? card->cardId.value_or(0) : 0, QStringList{objectId},
      [self, completion](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        if (!self) return;
        onModelThread(self, [self, data, error, completion] { self->handleFileReply(data, error, completion); });
      });
}

// The new name is taken from the file object itself, so the caller has to set fileName before
// calling. The sent name is cut to the limit, but the object keeps the full text.
void BoardCardModel::renameCardFile(const CardFileDataPtr& file, FileCompletion completion) {
  notifyDataLoading(true);
  QPointer<BoardCardModel> self(this);
  LoginManager& login = LoginManager::instance();
  const std::optional<qint64> kanbanId = kanban ? kanban->kanbanId : std::nullopt;
  const std::optional<qint64> cardId = card ? card->cardId : std::nullopt;
  const QString objectId = file ? file->objectID : QString();
  const QString name = file ? foundation::cutAtCharacterBoundary(file->fileName, kAttachmentNameLimit) : QString();
  // A null file gives an empty object id and name and so ends here too. The caller learns of it
  // only from the message, as completion is not called.
  if (!kanbanId || !cardId || objectId.isEmpty() || name.isEmpty()) {
    // The service call would send nothing and never answer: end here instead of loading forever.
    DLogWarn("kanban card file: rename without its ids or a name");
    showError(foundation::localized(foundation::textkey::kUnknownError));
    notifyDataLoading(false);
    return;
  }
  api::BoardCalls::instance().board_renameCardFileWithUserID(
      QVariant(login.user_id()), login.loginAccountName(), login.token(), kanbanId, cardId, objectId, name,
      [self, completion](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        if (!self) return;
        onModelThread(self, [self, data, error, completion] { self->handleFileReply(data, error, completion); });
      });
}

// The common end of adding, removing and renaming. It must run on the model's thread, since it
// shows messages and ends loading. completion is called with true on status 1 and not at all
// otherwise; loading ends last in each case.
void BoardCardModel::handleFileReply(const api::ReplyData& data, const std::optional<platform::Error>& error,
                                     const FileCompletion& completion) {
  if (error) {
    showError(getErrorMsgWithObj(*error));
  } else if (const qint64 status = api::replyStatus(data.json); status != 1) {
    showError(unknownErrorWithStatus(status));
  } else if (completion) {
    completion(true);
  }
  notifyDataLoading(false);
}
