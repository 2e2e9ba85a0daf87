/*
 * Fills the web servicer's broadcast steps with five functions: packing an archive, uploading it,
 * asking whether a row is converting, converting a video and cancelling that conversion. Those
 * that need the hub's transfer handler fetch it when they run, and report failure, answer false or
 * do nothing when there is none.
 */
#include "core/filetransfer/BroadcastTransfer.h"

#include <QSaveFile>
#include <QUrl>

#include "core/engine/DNMRIMWebServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/filetransfer/ZipPacking.h"

namespace filetransfer {

void installBroadcastTransfer() {
  DNMRIMWebServicer::setBroadcastTransfer(
      {[](const QString& source, const QString& password, const QString& archivePath) {
         const std::optional<QByteArray> archive = ZipPacking::zipFileToUploadData(source, password);
         if (!archive) return false;
         // QSaveFile writes to a temporary file and puts it in place on commit(), so a short or
         // failed write returns false and leaves no partial archive at the path.
         QSaveFile file(archivePath);
         return file.open(QIODevice::WriteOnly) && file.write(*archive) == archive->size() && file.commit();
       },
       [](const QByteArray& data, const QString& fileName, const QString& mime, const QString& folder,
          const QString& postfix, std::function<void(double)> progress,
          std::function<void(qint64, const QString&)> completion) {
         const auto handler = DataTransferHandler::hubHandler();
         // Without a handler the completion is called before this step returns, so callers must be
         // ready for an immediate answer.
         if (!handler) return completion(0, QString());
         auto object = std::make_shared<UploadObject>();
         object->fileData = data;
         object->fileName = fileName;
         object->mime = mime;
         object->isProgessCallbackTarget = true;
         handler->uploadFileV5(
             {object}, folder, postfix,
             [progress](qint64 done, qint64 total) {
               // A total of zero is skipped to avoid dividing by it; 512 of 2048 bytes reports
               // 0.25.
               if (progress && total > 0) progress(static_cast<double>(done) / static_cast<double>(total));
             },
             [completion](qint64 code, const std::optional<QList<UploadObjectPtr>>& objects) {
               // The key is passed on only if the batch was stored and has an object; otherwise
               // the code goes through with a null key. One object was sent, so the first is the
               // one wanted.
               const bool stored = code == kUploadBatchStored && objects && !objects->isEmpty();
               completion(code, stored ? objects->first()->s3Key : QString());
             });
       },
       [](const std::shared_ptr<MessageProtocol>& row) {
         const auto handler = DataTransferHandler::hubHandler();
         return handler && handler->checkChatIsConverting(row);
       },
       [](const QString& source, const QString& dest, const QString& cacheKey, std::function<void(double)> progress,
          std::function<void(qint64)> completion) {
         const auto handler = DataTransferHandler::hubHandler();
         if (!handler) return completion(0);
         // The converter's yes or no becomes 1 or 0, the same 0 that a missing handler gives.
         handler->convertVideoToMP4(QUrl::fromLocalFile(source), dest, cacheKey, std::move(progress),
                                    [completion](bool success) { completion(success ? 1 : 0); });
       },
       [](const QString& cacheKey) {
         if (const auto handler = DataTransferHandler::hubHandler()) handler->cancelConverterByCacheKey(cacheKey);
       }});
}

}  // namespace filetransfer
