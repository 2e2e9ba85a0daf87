// Delete for me, resend, saving a row's file where the user picks and downloading a photo's full
// picture. The rows change on the GUI thread; records are read and written on the shared
// background queue, one task per call so that the steps keep their order.
#include <QJsonObject>
#include <limits>

#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/IMTableView.h"

namespace {

// Download answers that mean the connection failed or timed out: the picture may come later.
bool timedOut(qint64 state) {
  return state == -1009 || state == -999 || state == -599;
}

using PhotoDone = std::function<void(const QString& path, qint64 state)>;
// The state of a download that never started: the record is no longer stored.
constexpr qint64 kRecordGone = std::numeric_limits<qint64>::min();

}  // namespace

// ---- Delete for me ----

void BroadcastActions::deleteMessage(const IMMessageUIModelPtr& row) {
  deleteMessageByRow(indexOf(row));
}

void BroadcastActions::deleteMessageByRow(int index) {
  if (index < 0 || index >= view_.messages.size()) return;
  const std::shared_ptr<MessageProtocol> record = view_.messages.at(index)->tag;
  // The row goes at once; its record is hidden behind it.
  view_.messages.removeAt(index);
  view_.reloadMessageTable();
  view_.updateGoDownButtonAfterDelay();
  if (!record || !record->chatId()) return;
  const qint64 id = *record->chatId();
  const TagPtr tag = view_.roomInfo_;
  platform::DispatchQueue::global()->async([id, tag] {
    // A record that can no longer be read leaves nothing to hide and no gallery to reload.
    const BroadcastChatPtr stored = BroadcastChat::read(id);
    if (!stored) return;
    const int kind = stored->messageType.value_or(-1);
    stored->hide();
    if (kind != MessageProtocol::kTypeImage) return;
    platform::DispatchQueue::main()->async([tag] {
      platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                         QVariant::fromValue(tag));
    });
  });
}

// ---- Resend ----

void BroadcastActions::resendMessage(const IMMessageUIModelPtr& row) {
  const int index = indexOf(row);
  if (index < 0) {
    DLogInfo("%s -- no indexPath", "resendMessageByRow");
    return;
  }
  resendMessageByRow(index);
}

void BroadcastActions::resendMessageByRow(int index) {
  if (index < 0 || index >= view_.messages.size() || !view_.messages.at(index)->tag ||
      !view_.messages.at(index)->tag->chatId()) {
    DLogInfo("%s -- no indexPath", "resendMessageByRow");
    return;
  }
  const qint64 chatId = *view_.messages.at(index)->tag->chatId();
  // Chosen again before the first resend showed: one send is enough.
  if (resending_.contains(chatId)) return;
  resending_.insert(chatId);
  const TagPtr tag = view_.roomInfo_;
  QPointer<BroadcastIMViewController> weakView(&view_);
  platform::DispatchQueue::global()->async([weakView, chatId, tag] {
    const BroadcastChatPtr fresh = BroadcastChat::read(chatId);
    if (fresh) {
      fresh->time = platform::NetworkClock::sharedNetworkClock().networkDate();
      fresh->updateTime();
      // In the send cache it no longer counts as failed.
      DNMRIMWebServicer::broadcastCacheAdd(fresh);
    }
    platform::DispatchQueue::main()->async([weakView, chatId, tag, fresh] {
      if (weakView) weakView->actions().resending_.remove(chatId);
      if (!fresh) {
        DLogInfo("resend: message %@ is gone", chatId);
        return;
      }
      if (weakView) {
        BroadcastIMViewController& view = *weakView;
        // Its row, found by record: the list may have been built again meanwhile.
        const qsizetype at = chatrows::firstRowOf(view.messages, *fresh);
        if (at < 0) {
          // Deleted or cleared meanwhile: the user no longer wants it sent.
          DNMRIMWebServicer::broadcastCacheRemove(fresh);
          DLogInfo("resend: message %@ left the list", chatId);
          return;
        }
        view.messages.removeAt(at);
        view.tableView()->removeRowsAtIndexes({static_cast<int>(at)});
        const int added = view.addDataSourceByNewChat(fresh);
        if (added >= 0) view.tableView()->insertRowsAtIndexes({added});
      }
      // The record is in the send cache now: it is sent even when the view has gone.
      BroadcastIMViewController::sendCalls().sendMessageWithChat(fresh, tag);
    });
  });
}

// ---- Folders and saving ----

void BroadcastActions::openFolderByRow(int index) {
  if (index < 0 || index >= view_.messages.size()) return;
  const IMMessageUIModelPtr& row = view_.messages.at(index);
  if (row->msgType != MessageProtocol::kTypeFile || row->saveAsFileURL().isEmpty()) return;
  view_.save().openFolderByObject(row);
}

void BroadcastActions::saveAsFileByRow(int index, IMTableCellView* cell) {
  if (index < 0 || index >= view_.messages.size()) return;
  saveAsFile(view_.messages.at(index), cell);
}

void BroadcastActions::saveAsFile(const IMMessageUIModelPtr& row, IMTableCellView* cell) {
  if (!row || !row->tag) return;
  switch (row->msgType) {
    case MessageProtocol::kTypeFile:
    case MessageProtocol::kTypeVideo:
      // The file's own name (a missing file downloaded first), or the video's stored copy.
      view_.save().saveAsFileByObject(row);
      return;
    case MessageProtocol::kTypeImage:
    case foundation::kTypeAnnouncementPhoto: {
      const QString local = row->fileURL().isLocalFile() ? row->fileURL().toLocalFile() : QString();
      if (!local.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(local)) {
        view_.save().savePhoto(local);
        return;
      }
      QPointer<BroadcastIMViewController> weakView(&view_);
      downloadOriImage(row, cell, [weakView](const QString& path) {
        if (weakView && !path.isEmpty()) weakView->save().savePhoto(path);
      });
      return;
    }
    default:
      return;
  }
}

// ---- Photo downloads ----

namespace {

// Reads the record afresh and downloads its full picture; `done` runs on the GUI thread while the
// view lives, after the cell's progress indicator hid.
void fetchPhoto(BroadcastIMViewController& view, const IMMessageUIModelPtr& row, IMTableCellView* cell,
                PhotoDone done) {
  const std::optional<qint64> chatId = row && row->tag ? row->tag->chatId() : std::nullopt;
  if (!chatId) return done(QString(), kRecordGone);
  if (cell) cell->showProgressIndicator();
  QPointer<IMTableCellView> weakCell(cell);
  QPointer<BroadcastIMViewController> weakView(&view);
  const auto finish = [weakView, weakCell, done](const QString& path, qint64 state) {
    platform::DispatchQueue::main()->async([weakView, weakCell, done, path, state] {
      if (weakCell) weakCell->hideProgressIndicator();
      if (weakView) done(path, state);
    });
  };
  platform::DispatchQueue::global()->async([id = *chatId, finish] {
    const BroadcastChatPtr fresh = BroadcastChat::read(id);
    if (!fresh) return finish(QString(), kRecordGone);
    broadcastactions::calls().transfers.downLoadPhoto(
        fresh, [finish](const QString& path, qint64 state, const QString&) { finish(path, state); });
  });
}

}  // namespace

void BroadcastActions::downloadOriImage(const IMMessageUIModelPtr& row, IMTableCellView* cell,
                                        std::function<void(const QString& path)> completion) {
  if (!completion) {
    // A click: the picture opens, or the user hears why not.
    const auto record = row ? std::dynamic_pointer_cast<BroadcastChat>(row->tag) : nullptr;
    QPointer<BroadcastIMViewController> weakView(&view_);
    fetchPhoto(view_, row, cell, [weakView, record](const QString& path, qint64 state) {
      if (weakView) weakView->actions().photoDownloaded(record, path, state);
    });
    return;
  }
  fetchPhoto(view_, row, cell, [completion](const QString& path, qint64) { completion(path); });
}

void BroadcastActions::photoDownloaded(const BroadcastChatPtr& record, const QString& path, qint64 state) {
  if (path.isEmpty() && state == kRecordGone) {
    DLogInfo("photo download: the message is gone");
    return;
  }
  if (path.isEmpty() && timedOut(state)) {
    chatcells::postNormalAlert(foundation::localized(broadcastactions::kTimeoutKey));
    return;
  }
  // The cell's progress indicator is its download's own.
  chatrowclicks::pictureDownloaded(nullptr, broadcastactions::calls().transfers, record, path, state,
                                   [](qint64 id) { return BroadcastChat::readEvenHide(std::optional<qint64>(id)); });
}
