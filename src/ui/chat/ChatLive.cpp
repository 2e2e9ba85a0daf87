// The live batches every paging chat view shares: the batch of changed records and the batch of
// received ones. Where each record goes is the model's decision (core/conversation/LiveDecisions.h);
// what its rows look like is the conversation source's.
#include "core/rooms/AlbumMedia.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatLiveBatch.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ChatRowOrder.h"

void BaseMessageViewController::messagesUpdatedMulti(const platform::Notification& notification) {
  ConversationSource* conversation = source();
  if (!conversation) return;
  const QVariantList records = conversation->liveBatchOf(notification.userInfo);
  if (records.isEmpty()) return;

  chatlive::Rows copy = conversation->pageRows();
  chatlive::BatchFlags flags;
  for (const QVariant& value : records) {
    const conversation::RecordPtr record = chatrows::recordOf(value);
    if (!record) continue;
    if (conversation->ownsRecord(*record)) {
      const conversation::Change change = conversation->changeOfRecord(*record);
      if (change != conversation::Change::Refresh) {
        chatlive::rebuildRows(copy, record, change, [&](const IMMessageUIModel& shown) {
          return conversation->rebuiltRow(change, record, shown);
        });
        flags.structural = true;
      } else if (record->messageType.value_or(0) == MessageProtocol::kTypePin) {
        conversation->addLivePin(record);
        flags.pinSeen = true;
      }
      chatlive::refreshRow(copy, record, flags, [&](IMMessageUIModel& row, chatlive::BatchFlags& rowFlags) {
        conversation->patchRefreshedRow(row, record, rowFlags);
      });
    } else if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(record)) {
      conversation->albumPhotoChanged(copy, photo, flags);
    }
  }
  chatlive::takeBatch(
      conversation->pageRows(), copy, flags, conversation->pageTable(), [this] { reloadMessageTable(); },
      conversation->gallerySubject());
  if (flags.pinSeen) conversation->reloadLivePins();
}

void BaseMessageViewController::messagesIncoming(const platform::Notification& notification) {
  ConversationSource* conversation = source();
  if (!conversation) return;
  const QVariantList records = conversation->liveBatchOf(notification.userInfo);
  if (records.isEmpty()) return;
  conversation->willTakeReceived();
  const bool wasAtBottom = currentIsbottom();
  bool pinSeen = false;
  for (const QVariant& value : records) {
    const conversation::RecordPtr record = chatrows::recordOf(value);
    if (!record || !conversation->ownsRecord(*record)) continue;
    if (record->messageType.value_or(0) == MessageProtocol::kTypePin) {
      conversation->addLivePin(record);
      pinSeen = true;
      continue;
    }
    conversation->recordArrived(*record);
    QList<IMMessageUIModelPtr>& rows = conversation->pageRows();
    const qsizetype at = chatrows::firstRowOf(rows, *record);
    const conversation::Arrival arrival = conversation::arrivalOfReceived(paging_, *record, at >= 0);
    if (arrival == conversation::Arrival::WaitForPage) continue;
    if (arrival == conversation::Arrival::Replace && rows[at]->msgType == MessageProtocol::kTypeAlbum)
      conversation->albumPhotosArrived(*rows[at], record);
    conversation->addRecordRow(record);
  }
  reloadMessageTable();
  updateGoDownButton();
  if (wasAtBottom) tableViewScrollToBottom();
  if (pinSeen) conversation->reloadLivePins();
}
