// Clicks on the broadcast view's pictures and file icons (a sticker's tap goes to the sticker
// window) and the refresh tick;
// and the transfers they start.
#include "ui/broadcast/BroadcastActions.h"

#include <QJsonObject>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/foundation/LayerView.h"

namespace broadcastactions {

namespace {

Calls defaultCalls() {
  Calls c;
  chatcells::fillHubDownloads(c.transfers);
  chatcells::fillCommonTransfers(c.transfers);
  c.checkChatIsConverting = [](const BroadcastChatPtr& record) {
    const auto hub = filetransfer::DataTransferHandler::hubHandler();
    return hub && hub->checkChatIsConverting(record);
  };
  return c;
}

}  // namespace

void setCallsForTesting(Calls given) {
  Calls c = defaultCalls();
  chatcells::takeTransfers(c.transfers, given.transfers);
  chatcells::take(c.checkChatIsConverting, given.checkChatIsConverting);
  chatcells::callsStore<Calls, defaultCalls>() = std::move(c);
}

const Calls& calls() {
  return chatcells::callsStore<Calls, defaultCalls>();
}

}  // namespace broadcastactions

namespace {

void unset(const char* hook) {
  DLogDebug("broadcast view: %s is not available", hook);
}

}  // namespace

BroadcastActions::BroadcastActions(BroadcastIMViewController& view) : view_(view) {}

BroadcastActions::~BroadcastActions() = default;

IMMessageUIModelPtr BroadcastActions::rowOf(IMTableCellView* cell, int* index) const {
  const int row = view_.rowOfCell(cell);
  if (index) *index = row;
  return row >= 0 ? view_.messages.at(row) : nullptr;
}

int BroadcastActions::indexOf(const IMMessageUIModelPtr& row) const {
  return row ? static_cast<int>(view_.messages.indexOf(row)) : -1;
}

void BroadcastActions::onGalleryButton() {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kShowGalleryNotification,
      QVariantList{QVariant::fromValue(view_.roomInfo_), QVariant::fromValue(static_cast<QObject*>(&view_))});
}

// ---- The image or file icon ----

void BroadcastActions::tableViewDidClickImageByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  // An expired file or picture answers nothing.
  if (!row || row->maskType != 0) return;
  const chatcells::Transfers& transfers = broadcastactions::calls().transfers;
  switch (row->msgType) {
    case foundation::kTypeVideo:
      if (chatcells::clickVideo(transfers, row->tag, row->fileURL(), false, true, &view_) && cell) {
        cell->updateProgressViewProgress(0);
        cell->setIsDownloading(true);
      }
      return;
    case foundation::kTypeFile:
      if (!row->saveAsFileURL().isEmpty()) openFolderByRow(indexOf(row));
      return;
    case foundation::kTypeImage:
      clickPhoto(cell, row);
      return;
    case foundation::kTypeSticker:
      view_.source()->clickSticker(row->tag);
      return;
    default:
      return;
  }
}

void BroadcastActions::clickPhoto(IMTableCellView* cell, const IMMessageUIModelPtr& row) {
  if (!row->fileURL().isEmpty()) {
    broadcastactions::calls().transfers.openFile(row->fileURL().toLocalFile());
    return;
  }
  downloadOriImage(row, cell, {});
}

// ---- The tick ----

void BroadcastActions::refreshTimer() {
  platform::NotificationCenter::defaultCenter().post(foundation::kRefreshTimerNotification);
  if (!view_.stickerRedDotView) return;
  const auto& haveNew = ChatStickerWindow::hooks().haveNewSticker;
  if (!haveNew) {
    // Asked twice a second: said once.
    static bool told = false;
    if (!std::exchange(told, true)) unset("haveNewSticker");
  }
  view_.stickerRedDotView->setVisible(haveNew && haveNew());
}

namespace broadcastactions {

[[gnu::init_priority(101)]] const QString kResendKey = QStringLiteral("item_msg_resend");
[[gnu::init_priority(101)]] const QString kDownloadKey = QStringLiteral("item_msg_download");
[[gnu::init_priority(101)]] const QString kDeleteForMeKey = QStringLiteral("delete_for_me");

}  // namespace broadcastactions
