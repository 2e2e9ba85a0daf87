#pragma once
// The user's cancel of a video or file transfer, alike for one-to-one and group rows: the caller
// reads the stored row again and checks whose it is; these hand it to the transfer hub, mark a
// cancelled upload and have the row shown again.
#include <memory>

#include "core/database/MessageHooks.h"
#include "core/database/records/MessageProtocol.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/session/LoginManager.h"

namespace sendcancel {

constexpr int kStatusCancelled = MessageProtocol::kStatusUploadCancelled;
constexpr int kUpdateChanged = 1;

// Stops the upload (or, for a video not converted yet, the conversion) of an own video or file
// that is not sent yet; other kinds and rows past their upload are left as they are.
template <class Row>
void cancelUpload(const std::shared_ptr<Row>& row) {
  const int kind = row->messageType.value_or(-1);
  const int status = row->sendStatus.value_or(-100);
  const std::shared_ptr<filetransfer::DataTransferHandler> transfer = filetransfer::DataTransferHandler::hubHandler();
  if (kind == foundation::kTypeFile) {
    if (status != 0 && status != 1) {
      DLogDebug("file chat already sent to server");
      return;
    }
    if (transfer) transfer->cancelUploadFileByMessageModel(row);
  } else if (kind == foundation::kTypeVideo) {
    if (status < 0 || status > 2) {
      DLogDebug("video chat already sent to server");
      return;
    }
    if (transfer) status == 0 ? transfer->cancelConverterBy(row) : transfer->cancelUploadVideoByMessageModel(row);
  } else {
    return;
  }
  row->sendStatus = kStatusCancelled;
  row->updateSendStatus();
  // A cancelled message keeps no place: what was sent after it goes.
  if (const auto web =
          DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(LoginManager::instance().loginAccountName()))
    web->dropUploadHold(row);
  MessageHooks::postMessageUpdateNotification(row, kUpdateChanged);
}

// Stops the download of a received video or file; other kinds are left as they are.
inline void cancelDownload(const std::shared_ptr<MessageProtocol>& row) {
  const int kind = row->messageType.value_or(-1);
  if (kind != foundation::kTypeVideo && kind != foundation::kTypeFile) return;
  if (const std::shared_ptr<filetransfer::DataTransferHandler> transfer =
          filetransfer::DataTransferHandler::hubHandler()) {
    kind == foundation::kTypeVideo ? transfer->cancelDownloadVideoByMessageModel(row)
                                   : transfer->cancelDownloadFileByMessageModel(row);
  }
  MessageHooks::postMessageUpdateNotification(row, kUpdateChanged);
}

}  // namespace sendcancel
