// The live batches every paging chat view shares: the batch of changed records and the batch of
// received ones. Where each record goes is the model's decision (core/conversation/LiveDecisions.h);
// what its rows look like is the conversation source's. The table is told only of the rows a batch
// touched.
#include "core/foundation/NotificationNames.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatLiveBatch.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ChatRowOrder.h"

chatlive::ShownRows BaseMessageViewController::shownRows() {
  ConversationSource* conversation = source();
  if (!conversation) return chatlive::ShownRows({}, {});
  return chatlive::ShownRows(conversation->pageRows(), [conversation](const chatlive::Rows& rows, int index) {
    return conversation->lowestQuickUnsend(rows, index);
  });
}

void BaseMessageViewController::showLiveRows(const chatlive::ShownRows& before, const chatlive::Touched& touched) {
  ConversationSource* conversation = source();
  if (!conversation) return;
  IMTableView& table = conversation->pageTable();
  IMTableRowChanges changes = before.changesTo(conversation->pageRows(), touched);
  if (changes.removed.empty() && changes.inserted.empty()) {
    // The same rows: those changed are measured and bound again where the table has them.
    table.noteHeightOfRowsWithIndexesChanged(changes.changed);
    table.reloadDataForRowIndexes(changes.changed);
    return;
  }
  if (!tableServesView() || table.numberOfRows() != before.size()) {
    reloadMessageTable();
    return;
  }
  table.changeRows(changes);
}

void BaseMessageViewController::messagesUpdatedMulti(const platform::Notification& notification) {
  ConversationSource* conversation = source();
  if (!conversation) return;
  const QVariantList records = conversation->liveBatchOf(notification.userInfo);
  if (records.isEmpty()) return;

  const chatlive::ShownRows shown = shownRows();
  chatlive::Rows copy = conversation->pageRows();
  chatlive::BatchFlags flags;
  for (const QVariant& value : records) {
    const conversation::RecordPtr record = chatrows::recordOf(value);
    if (!record) continue;
    if (conversation->ownsRecord(*record)) {
      const conversation::Change change = conversation->changeOfRecord(*record);
      if (change == conversation::Change::Refresh && chatrows::firstRowOf(copy, *record) < 0) lateChanges_.keep(record);
      if (change != conversation::Change::Refresh) {
        chatlive::rebuildRows(copy, record, change, [&](const IMMessageUIModel& shownRow) {
          return conversation->rebuiltRow(change, record, shownRow);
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
  // The working copy takes the rows' place in one step: the table never sees a half-changed list.
  if (flags.changed || flags.structural) {
    conversation->pageRows() = copy;
    showLiveRows(shown, flags.touched);
  }
  if (flags.structural)
    platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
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
  const chatlive::ShownRows shown = shownRows();
  chatlive::Touched touched;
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
    // The record's row is drawn afresh, whether the source made it anew or refreshed the one there.
    const qsizetype index = conversation->addRecordRow(record);
    if (index >= 0 && index < rows.size()) touched.insert(rows[index].get());
  }
  showLiveRows(shown, touched);
  updateGoDownButton();
  if (wasAtBottom) tableViewScrollToBottom();
  if (pinSeen) conversation->reloadLivePins();
}
